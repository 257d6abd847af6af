#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace qf::ui {

// The 44-point bar on top of a keyboard: a title image and a close button.
class ZQRInputAccessoryView : public uikit::View {
 public:
  // The bar, built.
  static std::shared_ptr<ZQRInputAccessoryView> init();
  // An empty view of that frame.
  static std::shared_ptr<ZQRInputAccessoryView> initWithFrame(uikit::Rect frame);
  using View::View;
  std::string className() const override { return "ZQRInputAccessoryView"; }

  void initAccessoryView();
  // Closes the keyboard of the input the bar belongs to.
  void arrowClick();
};

}  // namespace qf::ui
