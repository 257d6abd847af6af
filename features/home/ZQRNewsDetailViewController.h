#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::home {

// The news detail page; the article comes in its route parameters. It keeps what its callers set and sends no request
// yet; made by name through the class registry.
class ZQRNewsDetailViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRNewsDetailViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::home
