#pragma once

#include <memory>

#include "session/LoginPage.h"

namespace qf::session {

// Until the account kit's login screens are installed: a page with account
// and password fields that signs in through the account kit and closes.
class InterimLoginPage : public LoginPage {
 public:
  std::shared_ptr<LoginScreen> presentViewControllerFrom(
      const std::shared_ptr<uikit::ViewController>& presenter) override;
};

}  // namespace qf::session
