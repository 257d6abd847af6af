/*
 * Shows the interim login form inside a navigation controller and returns the form itself, on
 * which the caller sets its completion. Without a presenter nothing is shown.
 */
#include "session/InterimLoginPage.h"

#include "session/InterimLoginViewController.h"
#include "shell/pages/ZQRNav.h"

namespace qf::session {

std::shared_ptr<LoginScreen> InterimLoginPage::presentViewControllerFrom(
    const std::shared_ptr<uikit::ViewController>& presenter) {
  if (!presenter) return nullptr;
  auto page = std::make_shared<InterimLoginViewController>();
  auto nav = shell::ZQRNav::initWithRootViewController(page);
  presenter->present(nav, true);
  return page;
}

}  // namespace qf::session
