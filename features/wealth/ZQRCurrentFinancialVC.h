#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"
#include "shell/routing/PageInputs.h"

namespace qf::wealth {

// The current-deposit product page. It keeps what its callers set and sends no request yet; made by name
// through the class registry.
class ZQRCurrentFinancialVC : public shell::ZQRBaseViewController, public shell::ZQRDisplayCodeInput {
 public:
  std::string className() const override { return "ZQRCurrentFinancialVC"; }
  void viewDidLoad() override;
  void setDisplayCode(const std::string& code) override { displayCode_ = code; }
  std::string displayCode() const override { return displayCode_; }

 private:
  std::string displayCode_;
};

}  // namespace qf::wealth
