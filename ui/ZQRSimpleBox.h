#pragma once

#include "ui/ZQRBtnBox.h"

namespace qf::ui {

// The notice box: a title over one full-width button "知道了" (index 0).
class ZQRSimpleBox : public ZQRBtnBox {
 public:
  static std::shared_ptr<ZQRSimpleBox> initWithAction(std::function<void(int)> action) {
    return make<ZQRSimpleBox>(std::move(action));
  }
  std::string className() const override { return "ZQRSimpleBox"; }
  bool configShureBtn() override;
  void shureClick();
};

}  // namespace qf::ui
