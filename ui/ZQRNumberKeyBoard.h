#pragma once

#include "ui/ZQRKeyboardNumber.h"

namespace qf::ui {

// The amount keypad laid out with delete at the top right and a confirm
// key ("确认", a return) at the bottom right. Every key highlights.
class ZQRNumberKeyBoard : public ZQRKeyboardNumber {
 public:
  static std::shared_ptr<ZQRNumberKeyBoard> init() { return make<ZQRNumberKeyBoard>(); }
  std::string className() const override { return "ZQRNumberKeyBoard"; }

  std::string resetKey(int row, int column, int index) override;
  void noNumberKeyWithIndex(int index, const std::string& key, KeyView& keyView, uikit::Rect rect) override;

 protected:
  bool isPointKey(int64_t) const override { return false; }
};

}  // namespace qf::ui
