#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::mine {

// The user's coupon list. It keeps what its callers set and sends no request
// yet; made by name through the class registry.
class ZQRCouponViewController : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRCouponViewController"; }
  void viewDidLoad() override;
};

}  // namespace qf::mine
