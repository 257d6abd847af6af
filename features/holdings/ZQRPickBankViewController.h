#pragma once

#include <memory>
#include <string>

#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::holdings {

// The redemption amount page. It keeps the account it is given (the same
// instance the account page holds) and sends nothing yet; made by name
// through the class registry.
class ZQRPickBankViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRPickBankViewController"; }
  void viewDidLoad() override;

  void setCurrentDepositDetailModel(std::shared_ptr<ZQRcurrentDepositDetailModel> model) {
    currentDepositDetailModel_ = std::move(model);
  }
  const std::shared_ptr<ZQRcurrentDepositDetailModel>& currentDepositDetailModel() const {
    return currentDepositDetailModel_;
  }

 private:
  std::shared_ptr<ZQRcurrentDepositDetailModel> currentDepositDetailModel_;
};

}  // namespace qf::holdings
