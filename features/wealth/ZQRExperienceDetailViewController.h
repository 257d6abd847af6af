#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::wealth {

// The experience-money detail page; its product comes in its route parameters. It keeps what its callers set and sends
// no request yet; made by name through the class registry.
class ZQRExperienceDetailViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRExperienceDetailViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::wealth
