#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/refresh/RefreshHeader.h"

namespace qf::uikit {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A header with an arrow beside its state title.
class RefreshNormalHeader : public RefreshHeader {
 public:
  std::string className() const override { return "RefreshNormalHeader"; }

  // Made on first use; subclasses may give their own.
  virtual std::shared_ptr<ImageView> arrowView();
  ActivityIndicatorStyle activityIndicatorViewStyle() const { return indicatorStyle_; }
  virtual void setActivityIndicatorViewStyle(ActivityIndicatorStyle style) { indicatorStyle_ = style; }

 protected:
  void placeSubviews() override;

 private:
  std::shared_ptr<ImageView> arrow_;
  ActivityIndicatorStyle indicatorStyle_ = ActivityIndicatorStyle::Gray;
};

}  // namespace qf::uikit
