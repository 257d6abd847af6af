#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::wealth {

// The experience-money page. It keeps what its callers set and sends no request
// yet; made by name through the class registry.
class ZQRExperienceViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRExperienceViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::wealth
