#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::mine {

// The Mine tab's root page. It keeps what its callers set and sends no request yet; made by name
// through the class registry.
class ZQRMineViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRMineViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::mine
