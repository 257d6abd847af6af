#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"

namespace qf::ui {

// An image with a second image laid over its top; the overlay shrinks from
// the bottom as the percent grows, uncovering the image beneath.
class ZQRTopImageView : public uikit::ImageView {
 public:
  static constexpr double kOverlayWidth = 111;
  static constexpr double kOverlayHeight = 27;

  using ImageView::ImageView;
  std::string className() const override { return "ZQRTopImageView"; }

  const std::shared_ptr<uikit::ImageView>& otherImageViwe() const { return overlay_; }
  const std::optional<std::string>& otherImageName() const { return otherImageName_; }
  void setOtherImageName(const std::string& name);
  void setPercent(double q);
  void originalHeight();

 private:
  std::shared_ptr<uikit::ImageView> overlay_;
  std::optional<std::string> otherImageName_;
};

}  // namespace qf::ui
