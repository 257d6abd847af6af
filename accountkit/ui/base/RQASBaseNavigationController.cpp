/*
 * Constructs the navigation and then runs adoptChildren on it, a step that a bare make_shared
 * would leave out.
 */
#include "accountkit/ui/base/RQASBaseNavigationController.h"

namespace qf::accountkit::ui {

std::shared_ptr<RQASBaseNavigationController> RQASBaseNavigationController::make(
    std::shared_ptr<uikit::ViewController> root) {
  auto nav = std::make_shared<RQASBaseNavigationController>(std::move(root));
  nav->adoptChildren();
  return nav;
}

}  // namespace qf::accountkit::ui
