/*
 * Tests the per-controller flags for privacy, hidden navigation bar and light status bar, which
 * free functions read and write on any view controller. Base pages connect these flags to their
 * own state and to the network layer's hooks, and the app's navigation controller uses them to
 * show or hide its bar as pages come and go.
 */
#include <gtest/gtest.h>

#include <memory>

#include "network/ShellHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/pages/UIViewControllerZQRParam.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/pages/ZQRNav.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::shell {
namespace {

class PageFlagsTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
  }
  void TearDown() override {
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
};

TEST_F(PageFlagsTest, APlainControllerReadsNoUntilAFlagIsSet) {
  auto page = std::make_shared<uikit::ViewController>();
  EXPECT_FALSE(privateMark(*page));
  EXPECT_FALSE(navHiden(*page));
  EXPECT_FALSE(statusLight(*page));

  setPrivateMark(*page, true);
  setStatusLight(*page, true);
  EXPECT_TRUE(privateMark(*page));
  EXPECT_FALSE(navHiden(*page)) << "flags are independent";
  EXPECT_TRUE(statusLight(*page));
  setPrivateMark(*page, false);
  EXPECT_FALSE(privateMark(*page));

  auto other = std::make_shared<uikit::ViewController>();
  EXPECT_FALSE(statusLight(*other)) << "flags belong to one controller";
}

// Each page is freed at the end of its round, so a later one may get the same address. Flags kept
// by address alone and not dropped with the controller would show up as already set; twenty rounds
// make such reuse likely.
TEST_F(PageFlagsTest, AFreedControllersFlagsDoNotReachTheNextOne) {
  for (int i = 0; i < 20; ++i) {
    auto page = std::make_shared<uikit::ViewController>();
    ASSERT_FALSE(privateMark(*page)) << "round " << i;
    setPrivateMark(*page, true);
  }
}

TEST_F(PageFlagsTest, ABasePageIsPrivateOnceItsViewLoads) {
  auto page = std::make_shared<ZQRBaseViewController>();
  EXPECT_FALSE(privateMark(*page));
  page->view();
  EXPECT_TRUE(privateMark(*page));
  setPrivateMark(*page, false);
  EXPECT_FALSE(page->privateMark()) << "the shared flag writes the page's own";
}

TEST_F(PageFlagsTest, HideNavBarReachesTheNetworkLayerAndTheSharedFlags) {
  auto page = std::make_shared<ZQRBaseViewController>();
  // The network layer has a navHiden of its own that takes a pointer; both must agree after
  // hideNavBar().
  EXPECT_FALSE(network::navHiden(page.get()));
  page->hideNavBar();
  EXPECT_TRUE(network::navHiden(page.get()));
  EXPECT_TRUE(navHiden(*page));
  EXPECT_TRUE(statusLight(*page));
  EXPECT_TRUE(network::performRetry(page, nullptr)) << "every base page has a retry hook";
}

TEST_F(PageFlagsTest, TheAppNavigationBarFollowsEachPagesFlag) {
  auto root = std::make_shared<ZQRBaseViewController>();
  auto nav = ZQRNav::initWithRootViewController(root);
  ASSERT_TRUE(nav->navigationBar()->barTintColor);
  EXPECT_EQ(*nav->navigationBar()->barTintColor, uikit::Color::rgb(17, 123, 206));
  auto window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  EXPECT_FALSE(nav->isNavigationBarHidden());

  auto ownBar = std::make_shared<uikit::ViewController>();
  // The flag is set before the push, because the bar is decided when the page is shown.
  setNavHiden(*ownBar, true);
  nav->push(ownBar, false);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  // The root never had the flag set, so returning to it brings the bar back.
  nav->pop(false);
  EXPECT_FALSE(nav->isNavigationBarHidden());

  auto hiddenRoot = std::make_shared<ZQRBaseViewController>();
  hiddenRoot->hideNavBar();
  // The root's flag counts from the start, even without a window or a push.
  EXPECT_TRUE(ZQRNav::initWithRootViewController(hiddenRoot)->isNavigationBarHidden());
}

}  // namespace
}  // namespace qf::shell
