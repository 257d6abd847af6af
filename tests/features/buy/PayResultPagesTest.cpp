#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "network/UiComponents.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::buy {
namespace {

using uikit::driver::ScreenDriver;

// The app's main window with a page, and what the tab shell heard.
class PayResultPagesTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    mainWindow = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    mainWindow->setRootViewController(std::make_shared<uikit::ViewController>());
    mainWindow->makeKeyAndVisible();
    token = platform::NotificationCenter::defaultCenter().addObserver(
        "ZQRPopRootVCNoticeFication", nullptr, [this](const platform::Notification&) { ++popRoots; });
  }
  void TearDown() override {
    token.reset();
    network::setUiComponents(nullptr);
    ui::UIApplicationMCAlertView::resetAlertWindow();
    mainWindow.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  std::shared_ptr<ZQRNomoalPayResultsViewController> show(int64_t status, const std::string& message, int64_t type) {
    auto page = std::make_shared<ZQRNomoalPayResultsViewController>();
    page->showPayResultWith(status, message, type);
    page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
    advance(1);
    return page;
  }

  std::shared_ptr<uikit::Window> mainWindow;
  std::shared_ptr<platform::ObserverToken> token;
  int popRoots = 0;
  std::vector<int64_t> tags;
};

TEST_F(PayResultPagesTest, OtherResultsShowTheirStatusByOrderType) {
  struct Case {
    int64_t status;
    int64_t type;
    std::string icon, label, message, button, title;
  } cases[] = {
      {3, 1, "wealth_paying", "处理中", "您的订单正在处理中，请耐心等待", "查看订单", "支付结果"},
      {3, 6, "wealth_paying", "处理中", "您的订单正在处理中，请耐心等待", "查看订单", "转让结果"},
      {1, 1, "wealth_failure", "支付失败", "余额不足", "重新支付", "支付结果"},
      {1, 7, "wealth_failure", "支付失败", "余额不足", "完成", "支付结果"},
      {2, 6, "wealth_failure", "支付失败", "余额不足", "重新支付", "转让结果"},
      {9, 1, "wealth_failure", "支付失败", "余额不足", "重新支付", "支付结果"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.type));
    auto page = show(c.status, "余额不足", c.type);
    EXPECT_EQ(page->statusIconName, c.icon);
    EXPECT_EQ(page->statusLabel->text(), c.label);
    EXPECT_EQ(page->messageLabel->text(), c.message);
    EXPECT_FALSE(page->messageLabel->hidden);
    EXPECT_EQ(page->mainButton->currentTitle(), c.button);
    ASSERT_TRUE(page->titleLabel());
    EXPECT_EQ(page->titleLabel()->text(), c.title);
    page->dissMissShowView();
  }
}

TEST_F(PayResultPagesTest, TheResultWindowCoversTheAppUntilItCloses) {
  auto page = show(1, "m", 1);
  auto window = page->showWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->accessibilityValue, "ZQRPayResultBaseViewController");
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowLevel, uikit::Window::kLevelNormal);
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(window->rootViewController());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->className(), "ZQRNav");
  EXPECT_EQ(nav->topViewController(), page);

  page->showStatuNexBtnClick();
  advance(1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(mainWindow->isKeyWindow()) << "the main window is key again";
  EXPECT_EQ(tags, std::vector<int64_t>{0});
  EXPECT_EQ(popRoots, 0);

  std::weak_ptr<uikit::Window> weakWindow = window;
  std::weak_ptr<ZQRNomoalPayResultsViewController> weakPage = page;
  window.reset();
  nav.reset();
  page.reset();
  advance(1);
  EXPECT_FALSE(weakPage.lock()) << "a closed page goes with its caller";
  EXPECT_FALSE(weakWindow.lock());
}

TEST_F(PayResultPagesTest, CancellingAskesOnlyForAFailedPayment) {
  auto processing = show(3, "", 1);
  processing->canCleBtnClcik();
  advance(1);
  EXPECT_EQ(popRoots, 1) << "a processing result closes at once";
  EXPECT_FALSE(processing->showWindow()->isVisible());
  EXPECT_FALSE(ScreenDriver::frontAlert());

  auto failed = show(1, "m", 1);
  for (const char* answer : {"取消", "确定"}) {
    SCOPED_TRACE(answer);
    failed->canCleBtnClcik();
    advance(1);
    ASSERT_TRUE(ScreenDriver::tapAlertButton(answer));
    advance(1);
  }
  EXPECT_EQ(popRoots, 2) << "only the confirmation closes and returns to the root";
  EXPECT_FALSE(failed->showWindow()->isVisible());
  EXPECT_TRUE(tags.empty());
}

}  // namespace
}  // namespace qf::buy
