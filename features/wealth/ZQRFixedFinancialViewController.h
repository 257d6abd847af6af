#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"
#include "shell/routing/PageInputs.h"

namespace qf::wealth {

// The fixed-term list; style 1 is the staff list. It keeps what its callers set and sends no request
// yet; made by name through the class registry.
class ZQRFixedFinancialViewController : public shell::ZQRBaseViewController, public shell::ZQRFinancialStyleInput {
 public:
  std::string className() const override { return "ZQRFixedFinancialViewController"; }
  void viewDidLoad() override;
  void setFinancialStyle(long long style) override { financialStyle_ = style; }
  long long financialStyle() const override { return financialStyle_; }

 private:
  long long financialStyle_ = 0;
};

}  // namespace qf::wealth
