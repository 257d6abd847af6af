#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace qf::uikit {
class ImageView;
class LayoutConstraint;
}  // namespace qf::uikit

namespace qf::ui {

// The spinner: a logo on a background picture with a ring turning around
// it for as long as the spinner exists. Made with initWithFrame (or built
// by a layout through awakeFromNib); sized and placed by its user.
class ZQRLoadingGif : public uikit::View {
 public:
  static constexpr const char* kRotationKey = "animate";

  static std::shared_ptr<ZQRLoadingGif> initWithFrame(uikit::Rect frame = {});
  using uikit::View::View;
  std::string className() const override { return "ZQRLoadingGif"; }
  // Builds the content (once).
  void awakeFromNib();

  // Moves the content down by the offset, laid out at once.
  void setTopLayoutConstraint(double offset);

  std::shared_ptr<uikit::LayoutConstraint> topconstraint;
  std::shared_ptr<uikit::ImageView> ring;
};

}  // namespace qf::ui
