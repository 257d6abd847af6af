#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::wealth {

// The staff validation page. It keeps what its callers set and sends no request
// yet; made by name through the class registry.
class ZQRStaffViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRStaffViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::wealth
