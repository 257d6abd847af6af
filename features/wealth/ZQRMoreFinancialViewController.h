#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"
#include "shell/routing/PageInputs.h"

namespace qf::wealth {

// The more-products list of one product kind. It keeps what its callers set and sends no request
// yet; made by name through the class registry.
class ZQRMoreFinancialViewController : public shell::ZQRBaseViewController,
                                       public shell::ZQRTitleStrInput,
                                       public shell::ZQRWealthTypeInput {
 public:
  std::string className() const override { return "ZQRMoreFinancialViewController"; }
  void viewDidLoad() override;
  void setTitleStr(const std::string& title) override { titleStr_ = title; }
  std::string titleStr() const override { return titleStr_; }
  void setWealthType(long long type) override { wealthType_ = type; }
  long long wealthType() const override { return wealthType_; }

 private:
  std::string titleStr_;
  long long wealthType_ = 0;
};

}  // namespace qf::wealth
