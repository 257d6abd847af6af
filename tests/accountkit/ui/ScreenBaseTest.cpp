/*
 * Drives the base screen class through a real presentation on the fixture's host: building,
 * showing, pushing, closing and laying out. Most tests start from presentRoot, which gives a
 * screen at the root of its own navigation, and some add a second screen with pushOn. Both helpers
 * run the animations to their end, so a test sees a settled state and can then start the one
 * transition it is about. Layouts are registered under a screen's class name in shared state, so
 * they are removed after each test.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASBaseNavigationController.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/TextField.h"
#include "tests/accountkit/ui/KitScreenFixture.h"

namespace qf::accountkit::ui::test {
namespace {

// The string returned by className ties the type to its layout: a layout registered as "KitScreen"
// builds this screen. With none registered the screen still builds, which most tests here rely on.
struct KitScreen : RQASBaseViewController {
  std::string className() const override { return "KitScreen"; }
};

// A type of its own, so that a failing layout can be registered under its name without touching
// KitScreen.
struct BrokenScreen : RQASBaseViewController {
  std::string className() const override { return "BrokenScreen"; }
};

class ScreenBaseTest : public KitScreenFixture {
 protected:
  // Runs after each test, including those that registered nothing. A layout left behind would
  // build the screens of later tests in the same process.
  void TearDown() override {
    uikit::LayoutResources::unregisterLayout("BrokenScreen");
    uikit::LayoutResources::unregisterLayout("KitScreen");
    KitScreenFixture::TearDown();
  }
  // Gives null when the screen could not be built, so callers that go on to use the result assert
  // it first.
  std::shared_ptr<KitScreen> presentRoot() {
    auto screen = RQASBaseViewController::presentViewControllerFrom<KitScreen>(host.get());
    finishAnimations();
    return screen;
  }
  // Unlike the presenting call, a push is handed a finished object, so the screen is created and
  // built here by hand before it goes onto the navigation.
  std::shared_ptr<KitScreen> pushOn(const std::shared_ptr<KitScreen>& root) {
    auto pushed = std::make_shared<KitScreen>();
    EXPECT_TRUE(pushed->initWithNib());
    root->navigationController()->push(pushed, true);
    finishAnimations();
    return pushed;
  }
  bool kitShowing() const { return host->presentedViewController() != nullptr; }
};

TEST_F(ScreenBaseTest, APresentedScreenIsTheRootOfANewKitNavigationWithTheCloseButtonOnTheRight) {
  auto root = presentRoot();
  ASSERT_TRUE(root);
  auto nav = std::dynamic_pointer_cast<RQASBaseNavigationController>(host->presentedViewController());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->viewControllers().front(), root);
  ASSERT_TRUE(root->navigationItem().rightBarButtonItem());
  EXPECT_FALSE(root->navigationItem().leftBarButtonItem());
  EXPECT_TRUE(visibleById("nav_dismiss_button"));
  // The bar's background is checked through one pixel: opaque light grey, with red, green and blue
  // all 0xF8.
  EXPECT_EQ(nav->navigationBar()->backgroundImage()->bitmap().pixel(0, 0), (std::array<uint8_t, 4>{0xF8, 0xF8, 0xF8, 0xFF}));

  auto pushed = pushOn(root);
  ASSERT_TRUE(pushed->navigationItem().leftBarButtonItem());
  EXPECT_FALSE(pushed->navigationItem().rightBarButtonItem());
  EXPECT_TRUE(visibleById("nav_back_button"));
  ASSERT_TRUE(ScreenDriver::back());
  finishAnimations();
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(ScreenBaseTest, TheRootsCompletionRunsOnceAfterTheCloseButtonsAnimationLoggedInOrNot) {
  // The order matters: the saved session stays for the rest of the test, so the logged-out round
  // has to come first.
  for (bool loggedIn : {false, true}) {
    if (loggedIn) saveSession("42", "sso-token-42");
    auto root = presentRoot();
    int runs = 0;
    bool sawLogin = false;
    // The completion reads the login state when it runs, not when it is set. It captures the
    // round's locals by reference, which holds because the screen is closed before the round ends.
    root->completion = [&] {
      ++runs;
      sawLogin = RQASUserManager::defaultUserManager().isUserLogin();
    };
    ASSERT_TRUE(ScreenDriver::tapView(visibleById("nav_dismiss_button")));
    EXPECT_EQ(runs, 0) << "before the animation ends";
    finishAnimations();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawLogin, loggedIn);
    EXPECT_FALSE(kitShowing());
    // Five more seconds would bring out a second, delayed run of the completion.
    advance(5);
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(ScreenBaseTest, WithoutACompletionTheCloseButtonOnlyDismisses) {
  auto root = presentRoot();
  root->dismissSelf();
  finishAnimations();
  EXPECT_FALSE(kitShowing());
}

// Three rounds share the counters, which are not reset, so a root completion that ran in an
// earlier round would still show in the last check. Round one closes from a pushed screen without
// a completion, round two from one that has it, and round three bypasses dismissSelf.
TEST_F(ScreenBaseTest, APushedScreensDismissSelfClosesTheWholeKitWithItsOwnCompletion) {
  auto root = presentRoot();
  int rootRuns = 0, pushedRuns = 0;
  root->completion = [&] { ++rootRuns; };
  auto pushed = pushOn(root);
  pushed->dismissSelf();
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(rootRuns, 0);

  root = presentRoot();
  root->completion = [&] { ++rootRuns; };
  pushed = pushOn(root);
  pushed->completion = [&] { ++pushedRuns; };
  pushed->dismissSelf();
  finishAnimations();
  EXPECT_EQ(pushedRuns, 1);
  EXPECT_EQ(rootRuns, 0);

  // Dismissing the kit navigation directly runs no completion.
  root = presentRoot();
  root->completion = [&] { ++rootRuns; };
  pushed = pushOn(root);
  pushed->navigationController()->dismiss(true);
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(rootRuns, 0);
}

TEST_F(ScreenBaseTest, AFailingBuilderGivesTheErrorToastAndPresentsNothing) {
  // An empty load has no top-level object to serve as the screen's view, and that makes the build
  // fail. The caller gets null and the toast names the class.
  uikit::LayoutResources::registerLayout("BrokenScreen", [](const std::shared_ptr<uikit::Responder>&) { return uikit::LayoutLoad{}; });
  EXPECT_EQ(RQASBaseViewController::presentViewControllerFrom<BrokenScreen>(host.get()), nullptr);
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(toastOnScreen(), "BrokenScreen 构造失败");
}

TEST_F(ScreenBaseTest, ARegisteredLayoutBuildsTheScreen) {
  uikit::LayoutResources::registerLayout("KitScreen", [](const std::shared_ptr<uikit::Responder>&) {
    auto root = std::make_shared<uikit::View>(uikit::Rect{0, 0, 320, 480});
    root->accessibilityIdentifier = "kitScreenLayout";
    uikit::LayoutLoad load;
    // The first top-level view becomes part of the screen, and its identifier is how the test
    // recognises it.
    load.topLevelObjects.push_back(root);
    return load;
  });
  auto root = presentRoot();
  ASSERT_TRUE(root);
  EXPECT_TRUE(visibleById("kitScreenLayout"));
}

// The field sits three levels below the screen's view (outer, inner, field), so a search of direct
// subviews alone would miss it.
TEST_F(ScreenBaseTest, ADisappearingScreenResignsAFieldDeepInAContainer) {
  auto root = presentRoot();
  auto outer = std::make_shared<uikit::View>(uikit::Rect{0, 100, 320, 200});
  auto inner = std::make_shared<uikit::View>(uikit::Rect{0, 0, 320, 100});
  auto field = std::make_shared<uikit::TextField>(uikit::Rect{10, 10, 200, 40});
  field->placeholder = "deep field";
  root->view()->addSubview(outer);
  outer->addSubview(inner);
  inner->addSubview(field);
  window->layoutIfNeeded();
  ASSERT_TRUE(ScreenDriver::tap("deep field"));
  // The keyboard has to be up first, or the final checks would pass without anything having been
  // resigned.
  ASSERT_TRUE(uikit::Keyboard::shared().isVisible());
  pushOn(root);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(uikit::Keyboard::shared().isVisible());
}

TEST_F(ScreenBaseTest, EveryLayoutPassPostsTheLayoutNotification) {
  auto root = presentRoot();
  int posts = 0;
  // Added after the presentation, so the layout passes of presenting are not counted. The filter
  // on root leaves out posts from other screens.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kRQASViewDidLayoutSubviewsNotification, root.get(), [&](const platform::Notification&) { ++posts; });
  // Each pass has to be requested again, because layoutIfNeeded does nothing for a view that is
  // already laid out. Two requests therefore give two posts.
  root->view()->setNeedsLayout();
  window->layoutIfNeeded();
  root->view()->setNeedsLayout();
  window->layoutIfNeeded();
  EXPECT_EQ(posts, 2);
}

TEST_F(ScreenBaseTest, ScreensAndTheKitNavigationStayPortrait) {
  auto root = presentRoot();
  auto nav = host->presentedViewController();
  // The cast gives both pointers one common type, which the braced list needs for its element type
  // to be deduced.
  for (const uikit::ViewController* c : {static_cast<uikit::ViewController*>(root.get()), nav.get()}) {
    EXPECT_FALSE(c->shouldAutorotate());
    EXPECT_EQ(c->supportedInterfaceOrientations(), uikit::InterfaceOrientationMaskPortrait);
    EXPECT_EQ(c->preferredInterfaceOrientationForPresentation(), uikit::InterfaceOrientation::Portrait);
  }
}

}  // namespace
}  // namespace qf::accountkit::ui::test
