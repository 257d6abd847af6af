#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "session/LoginPage.h"
#include "session/SafeHandle.h"
#include "session/ZQRUserCheckBox.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/pages/ZQRNav.h"
#include "tests/platform/web/FarPageTimeLimit.h"
#include "tests/session/TestGatePages.h"
#include "tests/support/accountkit/AccountKitFixture.h"
#include "tests/support/net/LoopbackServer.h"

namespace qf::session::test {

// A tab root page that says which tab it is.
class TabRootPage : public shell::ZQRBaseViewController {
 public:
  explicit TabRootPage(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// The login screen as tests drive it: presented as a plain page; the test
// logs a user in (or not) and closes it, which runs the gate's completion.
class TestLoginPage : public LoginPage {
 public:
  class Screen : public uikit::ViewController, public LoginScreen {
   public:
    std::string className() const override { return "TestLoginScreen"; }
    void setCompletion(std::function<void()> completion) override { completion_ = std::move(completion); }
    void close() {
      auto keep = sharedController();
      auto completion = std::move(completion_);
      dismiss(false, [completion] {
        if (completion) completion();
      });
    }

   private:
    std::function<void()> completion_;
  };

  std::shared_ptr<LoginScreen> presentViewControllerFrom(
      const std::shared_ptr<uikit::ViewController>& presenter) override {
    ++presented;
    auto screen = std::make_shared<Screen>();
    if (presenter) presenter->present(screen, false);
    last = screen;
    return screen;
  }
  int presented = 0;
  std::weak_ptr<Screen> last;
};

// The account service and the backend on loopback TLS, the request core and
// the session wired as the launcher wires them, a key window whose root is a
// tab controller of four navigation controllers with base pages as roots,
// the test gate pages and the test login page.
class SessionFixture : public accountkit::test::AccountKitFixture {
 protected:
  SessionFixture();
  ~SessionFixture() override;
  void SetUp() override;
  void TearDown() override;

  qf::testing::LoopbackServer& backend() { return *backend_; }
  // Logs `uid` in as the kit does after a login (session saved, then the
  // login notification) and lets the requests that follow finish.
  void logIn(const std::string& uid, const std::string& token);
  // Logs `uid` in with the gesture "1478" stored and passes one gate run on
  // the gesture page, so that later gate runs pass; fails the test otherwise.
  void logInUnlocked(const std::string& uid, const std::string& token, const std::string& userProperties);
  void logOutThroughKit();
  // Scripts the backend's user info for the next loads.
  void userInfo(const nlohmann::json& data);
  // Makes the tab controller and the window (gate not made yet).
  void makeTabs();
  std::shared_ptr<SafeHandle> gate();

  // The gate's gesture page on screen, if any.
  std::shared_ptr<TestGesturePage> gesturePage() const;
  // The gate's check box showing on the window, if any.
  std::shared_ptr<ZQRUserCheckBox> checkBox() const;
  template <class Page>
  std::shared_ptr<Page> presentedPage() const;
  std::string presentedClassName() const;

  // The application's life cycle, told to the gate by the test's app
  // delegate as the app's own delegate tells it.
  void leaveApp();
  void returnToApp();
  void terminateApp();

  std::shared_ptr<uikit::TabBarController> tabs;
  std::vector<std::shared_ptr<shell::ZQRNav>> navs;
  std::shared_ptr<uikit::Window> window;
  std::shared_ptr<TestLoginPage> login;
  // Logger lines written during the test.
  std::vector<std::string> loggerLines;
  // Gives the statistics facade a tracker of its own (its uploads go
  // nowhere), so that its events show as logger lines.
  void recordStatistics();
  // How many events the statistics facade recorded under the widget name.
  size_t statistics(const std::string& widgetName) const;

 private:
  struct StatisticsTracker;
  std::unique_ptr<StatisticsTracker> statistics_;
  std::unique_ptr<qf::testing::LoopbackServer> backend_;
  platform::ClassRegistry::State registeredClasses_;
  // The pages' scripts here are about what they do, never about how long
  // they take.
  std::optional<uikit::test::FarPageTimeLimit> farPageTimeLimit_;
};

}  // namespace qf::session::test
