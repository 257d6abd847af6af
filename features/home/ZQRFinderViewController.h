#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::home {

// The Discover tab's root page. It keeps what its callers set and sends no request yet; made by name
// through the class registry.
class ZQRFinderViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRFinderViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::home
