#pragma once

#include <functional>
#include <memory>

namespace qf::uikit {
class ViewController;
}

namespace qf::session {

// The login screen as the access gate uses it: presented from a page, it
// runs its completion once it is dismissed, after a login or when the user
// closed it.
class LoginScreen {
 public:
  virtual ~LoginScreen() = default;
  virtual void setCompletion(std::function<void()> completion) = 0;
};

// Presents the account kit's login screen. The kit's screens sit above this
// folder, so the app installs an adapter over them; the default is the
// interim login page of this folder.
class LoginPage {
 public:
  virtual ~LoginPage() = default;
  // The presented screen; none when it could not be made.
  virtual std::shared_ptr<LoginScreen> presentViewControllerFrom(
      const std::shared_ptr<uikit::ViewController>& presenter) = 0;
};

// Installs the app's login page; nullptr restores the interim page.
void setLoginPage(std::shared_ptr<LoginPage> page);
LoginPage& loginPage();

}  // namespace qf::session
