#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::wealth {

// The Wealth tab's root page. It keeps what its callers set and sends no request yet; made by name
// through the class registry.
class ZQRProductViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRProductViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::wealth
