/*
 * Runs selected start-up steps in process and checks that the account kit, the request core, the
 * card overlays and the access gate then share one session. A test first runs the steps, which
 * install the process-wide sources, gate and presenters, then adds tabs or a saved user as needed
 * and acts through the screen driver. Time moves only when a test advances it, so each tap or
 * presentation is followed by an advance before its result is read. TearDown takes the installed
 * parts out again.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASToastView.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASWebScreen.h"
#include "accountkit/ui/login/RQASLoginViewController.h"
#include "features/cards/base/CardUserFlags.h"
#include "features/cards/base/ZQRSuccessView.h"
#include "app/LaunchHooks.h"
#include "network/AccountAvatarSource.h"
#include "network/Functions.h"
#include "network/SessionGate.h"
#include "network/SessionSource.h"
#include "network/UiComponents.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/GatePages.h"
#include "session/LoginPage.h"
#include "session/SafeHandle.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/pages/ZQRNav.h"
#include "shell/services/KeyChainStore.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "ui/LongPressButton.h"

namespace qf::app::test {
namespace {

using uikit::driver::ScreenDriver;

// The gesture page as far as these tests need it: it shows until dismissed.
class WiringGesturePage : public shell::ZQRBaseViewController, public session::GestureLockPage {
 public:
  std::string className() const override { return kClassName; }
  void viewDidLoad() override {
    ZQRBaseViewController::viewDidLoad();
    // The gate makes the page by class name, so the test gets no pointer to it; the page leaves a
    // weak one here once its view loads.
    shown = std::static_pointer_cast<WiringGesturePage>(sharedController());
  }
  static inline std::weak_ptr<WiringGesturePage> shown;
};

// False also when no page was made or it has already been freed, because the weak pointer then
// locks to null.
bool gesturePageShows() {
  auto page = WiringGesturePage::shown.lock();
  return page && page->isVisible();
}

class SessionWiringTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    // Taken before the test registers a page class of its own, so that TearDown can restore
    // exactly this state.
    registered = platform::ClassRegistry::shared().snapshot();
    uikit::Application::reset();
    accountkit::RQASUserManager::resetShared();
    // The kit's start-up lookups fail at once instead of leaving the machine.
    platform::AppSettings settings;
    settings.accountService = "https://127.0.0.1:1/";
    platform::AppSettings::setShared(settings);
  }
  // Undoes what the steps installed, since these hooks outlive the fixture. The window is released
  // before the application is reset, and the default settings replace the ones from SetUp.
  void TearDown() override {
    network::setSessionSource(nullptr);
    network::setSessionGate(nullptr);
    network::setAccountAvatarSource(nullptr);
    cards::setCardUserFlags(nullptr);
    network::setUiComponents(nullptr);
    shell::setKeyChainStore(nullptr);
    session::setLoginPage(nullptr);
    accountkit::RQASToastView::installPresenter(nullptr);
    accountkit::RQASWebScreen::installPresenter(nullptr);
    uikit::LayoutResources::unregisterLayout(accountkit::ui::RQASLoginViewController::kLayoutName);
    platform::ClassRegistry::shared().restore(registered);
    window.reset();
    uikit::Application::reset();
    accountkit::RQASUserManager::resetShared();
    platform::AppSettings::setShared(platform::AppSettings());
    RuntimeFixture::TearDown();
  }
  // Runs just the steps this suite needs, in the order of the start-up list and not the order
  // named here. A step returns an error text on failure, so an empty optional means success.
  void runSteps() {
    for (const auto& step : LaunchHooks::startupSteps()) {
      if (step.name == "session keychain" || step.name == "environment and statistics" ||
          step.name == "account kit screens" ||
          step.name == "shared components and response cache" || step.name == "user session and access gate") {
        EXPECT_EQ(step.fn(LaunchContext{}), std::nullopt) << step.name;
      }
    }
  }
  // Builds four tabs, each with its own navigation controller, in a visible key window, which
  // gives overlays and login screens something to appear on.
  void makeTabs() {
    auto tabs = std::make_shared<uikit::TabBarController>();
    std::vector<std::shared_ptr<uikit::ViewController>> children;
    for (int i = 0; i < 4; ++i)
      children.push_back(shell::ZQRNav::initWithRootViewController(std::make_shared<shell::ZQRBaseViewController>()));
    tabs->setViewControllers(children);
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
  }
  void saveUser(const std::string& uid, const std::string& token) {
    auto user = std::make_shared<accountkit::RQUserModel>(accountkit::RQUserModel::initWithDictionary(
        {{"uid", uid}, {"mobile", "13800000000"}, {"picture", "https://img.example/a.png"}}));
    // Differs from the picture address above, so a test can tell which of the two the avatar uses.
    user->avatar200 = "https://img.example/a_200.png";
    // Logs the user in; the same value fills both token parameters.
    accountkit::RQASUserManager::defaultUserManager().saveUser(user, token, token);
  }
  std::shared_ptr<uikit::Window> window;
  platform::ClassRegistry::State registered;
};

TEST_F(SessionWiringTest, TheRequestCoreAndTheAvatarSeeTheSession) {
  runSteps();
  EXPECT_FALSE(network::sessionSource().isUserLogin());
  EXPECT_EQ(network::accountAvatarSource().avatar200(), "");
  saveUser("u7", "tk-wired");
  EXPECT_TRUE(network::sessionSource().isUserLogin());
  EXPECT_EQ(network::sessionSource().ssoToken(), "tk-wired");
  EXPECT_EQ(network::sessionSource().userId(), "u7");
  // The address is the 200 version saved above, which shows that the image view asks the installed
  // avatar source.
  EXPECT_EQ(network::Functions::headImgWithLoc({0, 0})->imageUrl(), "https://img.example/a_200.png");
}

TEST_F(SessionWiringTest, TheResultOverlayReadsTheLoggedInUsersFlags) {
  runSteps();
  makeTabs();
  // Shows one overlay and returns the title of its action button, or an empty string when there is
  // none. The title is read before the done button is tapped, and that tap clears the overlay for
  // the next call.
  auto overlayButton = [this](int kind) {
    auto view = cards::ZQRSuccessView::initWithAction([](int) {});
    view->setKind(kind);
    view->show();
    advance(1);
    std::string title = view->press ? view->press->currentTitle() : "";
    EXPECT_TRUE(ScreenDriver::tapView(view->doneButton));
    advance(1);
    return title;
  };
  // With nobody logged in both flags count as unset: kind 0 asks for a payment password and kind 1
  // for the risk questionnaire.
  EXPECT_EQ(overlayButton(0), "去设置支付密码");
  EXPECT_EQ(overlayButton(1), "立即风险测评");
  saveUser("u9", "tk-flags");
  auto user = session::ZQRUserInfoCenter::share()->userModel;
  // Setting the flags on the shared user model is enough: the next overlay reads them anew, so the
  // same two kinds give different results.
  user->setHasTradePassword(true);
  user->setIsRiskTested(true);
  EXPECT_EQ(overlayButton(0), "前往投资");
  EXPECT_EQ(overlayButton(1), "") << "a tested user is not sent to the questionnaire";
}

TEST_F(SessionWiringTest, TheGatePresentsTheKitLoginScreenAndItsCloseEndsTheRoadQuietly) {
  runSteps();
  makeTabs();
  bool called = false;
  session::SafeHandle::presentWithStep(1, [&](int, const nlohmann::json&) { called = true; });
  advance(1);
  // The text is the field's placeholder, which the driver also searches; the class check below
  // confirms that it found the field itself.
  auto accountField = ScreenDriver::findByText("手机号/邮箱/用户名");
  ASSERT_FALSE(accountField.empty());
  EXPECT_EQ(accountField.front()->className(), "TextField");
  auto close = ScreenDriver::findByAccessibilityId("nav_dismiss_button");
  ASSERT_EQ(close.size(), 1u);
  EXPECT_TRUE(ScreenDriver::tapView(close.front()));
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByText("手机号/邮箱/用户名").empty());
  // Closed without a login: the protected action does not run.
  EXPECT_FALSE(called);
}

TEST_F(SessionWiringTest, ALoginScreenThatCannotBeBuiltSaysSoAndShowsNothing) {
  // An empty layout load makes the construction of the login screen fail, which is the case under
  // test.
  uikit::LayoutResources::registerLayout(accountkit::ui::RQASLoginViewController::kLayoutName,
                                         [](const std::shared_ptr<uikit::Responder>&) { return uikit::LayoutLoad{}; });
  runSteps();
  makeTabs();
  bool called = false;
  session::SafeHandle::presentWithStep(1, [&](int, const nlohmann::json&) { called = true; });
  // Read before the loop runs again: the kit's failing start-up lookups toast too.
  EXPECT_FALSE(ScreenDriver::findByText("RQASLoginViewController 构造失败").empty()) << ScreenDriver::dump();
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByText("手机号/邮箱/用户名").empty());
  // The message is a toast and not a presented controller, so nothing may be presented here.
  EXPECT_FALSE(window->rootViewController()->presentedViewController());
  EXPECT_FALSE(called);
}

TEST_F(SessionWiringTest, TheStatisticsIdentifierSurvivesARestart) {
  runSteps();
  std::string first = shell::ZQRStatistic::share()->idfv();
  // Two empty identifiers would compare equal after the restart, so the first must hold something.
  ASSERT_FALSE(first.empty());
  restart();
  // The steps run again because a restarted client has to wire itself anew; the identifier must
  // then come from storage and not be made afresh.
  runSteps();
  EXPECT_EQ(shell::ZQRStatistic::share()->idfv(), first);
}

TEST_F(SessionWiringTest, AnExpiredSessionClosesTheVerifyPageAndLogsOut) {
  // Registered under the name by which the gate asks for its gesture page, before the gate needs
  // it.
  platform::ClassRegistry::shared().registerType<WiringGesturePage, uikit::ViewController>(
      session::GestureLockPage::kClassName, "");
  runSteps();
  makeTabs();
  saveUser("u8", "tk-expired");
  // A logged-in user with a stored gesture path gets the gesture page; without a login the gate
  // showed the login screen in the earlier test.
  session::ZQRGuestureCache::cachePath("1478");
  session::SafeHandle::presentWithStep(1, nullptr);
  advance(1);
  ASSERT_TRUE(gesturePageShows()) << ScreenDriver::dump();
  // Code 1014 brings up the prompt to log in again, while the gesture page is still showing.
  network::Functions::errorHandle(network::ZQRNetworkErrorModel::modelWithCode(1014, std::nullopt, std::nullopt));
  advance(1);
  std::shared_ptr<uikit::View> confirm;
  // The same text can appear on other views, so the cast picks out the button, which takes the
  // tap.
  for (const auto& v : ScreenDriver::findByText("重新登录"))
    if (std::dynamic_pointer_cast<uikit::Button>(v)) confirm = v;
  ASSERT_TRUE(confirm);
  ASSERT_TRUE(ScreenDriver::tapView(confirm));
  advance(1);
  // Both must follow from the one tap: the page is gone and the user is logged out.
  EXPECT_FALSE(gesturePageShows());
  EXPECT_FALSE(accountkit::RQASUserManager::defaultUserManager().isUserLogin());
}

}  // namespace
}  // namespace qf::app::test
