#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "ui/Vision.h"

namespace qf::ui {

// A button that answers a tap with a ripple: a disc grows past its edges
// and fades out.
class VisionBtn : public uikit::Button {
 public:
  // The button with its disc; the way to make one.
  static std::shared_ptr<VisionBtn> initWithFrame(uikit::Rect frame);
  explicit VisionBtn(uikit::Rect frame = {});
  std::string className() const override { return "VisionBtn"; }

  const std::shared_ptr<Vision>& vision() const { return vision_; }
  std::function<void(VisionBtn&)> clickBlock;

  void clickAction();

 private:
  std::shared_ptr<Vision> vision_;
};

}  // namespace qf::ui
