#pragma once

#include <memory>

#include "session/LoginPage.h"

namespace qf::app {

// The access gate's login page: the account kit's login screen, presented
// in a kit navigation of its own. The gate learns that it closed through the
// screen's completion, which the kit runs after a password login or when the
// user dismisses it.
class KitLoginPage : public session::LoginPage {
 public:
  std::shared_ptr<session::LoginScreen> presentViewControllerFrom(
      const std::shared_ptr<uikit::ViewController>& presenter) override;
};

}  // namespace qf::app
