/*
 * Forwards each free function to the matching factory of ZQBusMediatorTipsViewController, so
 * callers can get a tip page without including that class.
 */
#include "shell/routing/UIViewControllerTips.h"

#include "shell/routing/ZQBusMediatorTipsViewController.h"

namespace qf::shell {

std::shared_ptr<uikit::ViewController> notFoundController() {
  return ZQBusMediatorTipsViewController::notFoundTipController();
}
std::shared_ptr<uikit::ViewController> notSupportController() {
  return ZQBusMediatorTipsViewController::notSupportTipController();
}
std::shared_ptr<uikit::ViewController> errorParamsController() {
  return ZQBusMediatorTipsViewController::errorParamsTipController();
}

}  // namespace qf::shell
