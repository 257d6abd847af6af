#pragma once

#include <memory>
#include <string>

#include "features/cards/base/ChangeCardParamModel.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::ui {
class LongPressButton;
}

namespace qf::cards {

class InPutView;

// Asks for the old card's full number and has the server certify it before
// the change goes on to the registration region.
class ZQROriginCardnfoVc : public shell::ZQRMineScrollVc {
 public:
  static constexpr const char* kHint = "输入原银行卡完整卡号";

  std::string className() const override { return "ZQROriginCardnfoVc"; }
  void viewDidLoad() override;

  std::shared_ptr<ChangeCardParamModel> param;
  std::shared_ptr<InPutView> input;
  std::shared_ptr<ui::LongPressButton> press;

 private:
  void nextAction();
};

}  // namespace qf::cards
