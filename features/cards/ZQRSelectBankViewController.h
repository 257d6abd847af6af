#pragma once

#include <functional>
#include <optional>
#include <string>

#include "features/cards/base/ZQRBankCardModel.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::cards {

// The pay-card chooser as the purchase pages see it: they hand it the card
// chosen so far, the business type ("1" current deposit, "2" fixed term) and
// a block that receives the card the user picks. The list itself is not here
// yet: the page keeps what it is given and sends nothing. Made by name, so a
// fuller chooser can take the name over.
class ZQRSelectBankViewController : public shell::ZQRBaseViewController {
 public:
  static constexpr const char* kClassName = "ZQRSelectBankViewController";
  using SelectBankBlock = std::function<void(const ZQRBankCardModel& card)>;

  std::string className() const override { return kClassName; }
  void viewDidLoad() override;

  virtual void setSelectBank(const std::optional<ZQRBankCardModel>& card, const std::string& busiType,
                             SelectBankBlock backSelectBankBlock);

  const std::optional<ZQRBankCardModel>& selectBank() const { return selectBank_; }
  const std::string& busiType() const { return busiType_; }
  const SelectBankBlock& selectBankBlock() const { return selectBankBlock_; }

 private:
  std::optional<ZQRBankCardModel> selectBank_;
  std::string busiType_;
  SelectBankBlock selectBankBlock_;
};

}  // namespace qf::cards
