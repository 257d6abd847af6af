#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/cards/base/ZQRBankCardModel.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::cards {

class ZQRChangeCardInfoVc;

// "选择银行卡": the user's cards as pictures, without the card the info page
// leaves out; a tap hands the card back and closes the chooser.
class ZQRCardSelectVc : public shell::ZQRMineScrollVc {
 public:
  std::string className() const override { return "ZQRCardSelectVc"; }
  void viewDidLoad() override;
  void makeArrWithBlock(const std::function<void()>& block);

  std::weak_ptr<ZQRChangeCardInfoVc> infoVc;
  std::vector<std::shared_ptr<ZQRBankCardModel>> list;

 private:
  void layoutCards();
  void didSelect(size_t index);
};

}  // namespace qf::cards
