/*
 * Runs the launch step that connects the account kit's service layer to its screens, then checks
 * the connection from both ends: the type of the web presenter installed, and a toast requested
 * through the service class that must appear in the ui class of the same name.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASToastView.h"
#include "accountkit/service/RQASWebScreen.h"
#include "accountkit/ui/web/RQASKitWebScreenPresenter.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "app/LaunchHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::app::test {
namespace {

class AccountKitWiringTest : public qf::testing::RuntimeFixture {
 protected:
  void TearDown() override {
    // Presenters and the shared toast are static state, so they are cleared here or they would
    // carry over into the next test.
    accountkit::RQASToastView::installPresenter(nullptr);
    accountkit::RQASWebScreen::installPresenter(nullptr);
    accountkit::ui::RQASToastView::resetShared();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
};

TEST_F(AccountKitWiringTest, StartUpInstallsTheKitScreensIntoTheService) {
  // Cleared first, so a presenter found below can only come from the step.
  accountkit::RQASWebScreen::installPresenter(nullptr);
  bool ran = false;
  for (const auto& step : LaunchHooks::startupSteps()) {
    if (step.name != "account kit screens") continue;
    EXPECT_EQ(step.fn(LaunchContext{}), std::nullopt);
    ran = true;
  }
  // Fails if no step bears that name, when the loop would otherwise check nothing.
  ASSERT_TRUE(ran);
  EXPECT_TRUE(std::dynamic_pointer_cast<accountkit::ui::RQASKitWebScreenPresenter>(accountkit::RQASWebScreen::presenter()));

  // The toast is expected to land in this window, so it is made key before the message is shown.
  auto window = std::make_shared<uikit::Window>();
  window->setRootViewController(std::make_shared<uikit::ViewController>());
  window->makeKeyAndVisible();
  accountkit::RQASToastView::showWithMessage("三方绑定信息为空");
  auto toast = accountkit::ui::RQASToastView::sharedView();
  EXPECT_EQ(toast->window(), window);
  EXPECT_EQ(toast->messageLabel->text(), "三方绑定信息为空");
}

}  // namespace
}  // namespace qf::app::test
