#pragma once

#include "platform/ui/NavigationController.h"

namespace qf::accountkit::ui {

// The navigation of every kit presentation; portrait only.
class RQASBaseNavigationController : public uikit::NavigationController {
 public:
  // Made with make_shared only (the root learns its parent at once).
  static std::shared_ptr<RQASBaseNavigationController> make(std::shared_ptr<uikit::ViewController> root);
  explicit RQASBaseNavigationController(std::shared_ptr<uikit::ViewController> root) : NavigationController(std::move(root)) {}
  std::string className() const override { return "RQASBaseNavigationController"; }

  bool shouldAutorotate() const override { return false; }
  unsigned supportedInterfaceOrientations() const override { return uikit::InterfaceOrientationMaskPortrait; }
  uikit::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
    return uikit::InterfaceOrientation::Portrait;
  }
};

}  // namespace qf::accountkit::ui
