#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

namespace qf::shell {

// The app's navigation controller: a blue bar without a shadow line, hidden
// for pages that draw their own top bar. It is its own delegate.
class ZQRNav : public uikit::NavigationController {
 public:
  static std::shared_ptr<ZQRNav> initWithRootViewController(const std::shared_ptr<uikit::ViewController>& root);
  explicit ZQRNav(std::shared_ptr<uikit::ViewController> root);
  std::string className() const override { return "ZQRNav"; }

 private:
  class BarFollower;
  std::shared_ptr<BarFollower> follower_;
};

}  // namespace qf::shell
