/*
 * Declares a refresh header that adds its own views to the base component and reacts to it by
 * overriding the layout, state and pull hooks; the drag and the refresh callback stay with the
 * base class.
 */
#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/refresh/RefreshHeader.h"
#include "ui/ZQRTopImageView.h"

namespace qf::ui {

// A pull-down header with a slogan above it that rides up and fills with
// colour as the list is pulled.
class PlDIYHeader : public uikit::RefreshHeader {
 public:
  static std::shared_ptr<PlDIYHeader> headerWithRefreshingBlock(Callback callback) {
    return withRefreshingBlock<PlDIYHeader>(std::move(callback));
  }
  std::string className() const override { return "PlDIYHeader"; }

  // Serves as the slogan's height and, negated, as its resting y; prepare() sets it to 27 again.
  double logoOriginalHeight = 27;
  std::shared_ptr<ZQRTopImageView> logo() const { return logo_.lock(); }
  std::shared_ptr<uikit::Label> statusText() const { return statusText_.lock(); }
  std::shared_ptr<uikit::ImageView> logoText() const { return logoText_.lock(); }

  void setState(uikit::RefreshState state) override;
  void setPullingPercent(double percent) override;
  void refrshUIAnimate(bool up);
  void begainCricle();
  void endCricle();

 protected:
  void prepare() override;
  void placeSubviews() override;

 private:
  // Weak, since the view tree owns these views; the accessors give null before prepare() or once a
  // view is gone, so callers check.
  std::weak_ptr<ZQRTopImageView> logo_;
  std::weak_ptr<uikit::Label> statusText_;
  std::weak_ptr<uikit::ImageView> logoText_;
};

}  // namespace qf::ui
