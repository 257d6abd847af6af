#include <gtest/gtest.h>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit {
namespace {

class StandInAdditionsTest : public test::UiFixture {};

struct LayoutCounting : ViewController {
  void viewDidLayoutSubviews() override { ++layouts; }
  int layouts = 0;
};

TEST_F(StandInAdditionsTest, APageHearsEveryLayoutPassOfItsView) {
  auto page = std::make_shared<LayoutCounting>();
  auto window = showWindow(page);
  int after = page->layouts;
  EXPECT_GE(after, 1);
  window->layoutIfNeeded();
  window->layoutIfNeeded();
  EXPECT_EQ(page->layouts, after + 2);
}

TEST_F(StandInAdditionsTest, PagesTurnWithTheDeviceUnlessTheySayOtherwise) {
  ViewController page;
  EXPECT_TRUE(page.shouldAutorotate());
  EXPECT_EQ(page.supportedInterfaceOrientations(), InterfaceOrientationMaskAllButUpsideDown);
  EXPECT_EQ(page.preferredInterfaceOrientationForPresentation(), InterfaceOrientation::Portrait);
}

TEST_F(StandInAdditionsTest, ASpinnerShowsWhileItTurns) {
  ActivityIndicatorView small(ActivityIndicatorView::Style::White), large(ActivityIndicatorView::Style::WhiteLarge);
  EXPECT_EQ(small.frame().size, (Size{20, 20}));
  EXPECT_EQ(large.frame().size, (Size{37, 37}));
  EXPECT_TRUE(small.hidden);
  small.startAnimating();
  EXPECT_TRUE(small.isAnimating());
  EXPECT_FALSE(small.hidden);
  small.stopAnimating();
  EXPECT_TRUE(small.hidden);
  small.hidesWhenStopped = false;
  small.startAnimating();
  small.stopAnimating();
  EXPECT_FALSE(small.hidden);
}

TEST_F(StandInAdditionsTest, BackgroundTasksAreCountedEndedAndExpired) {
  auto& app = Application::shared();
  int expired = 0;
  auto a = app.beginBackgroundTask([&] { ++expired; });
  Application::BackgroundTaskIdentifier b = Application::kInvalidBackgroundTask;
  b = app.beginBackgroundTask([&] {
    ++expired;
    app.endBackgroundTask(b);
  });
  EXPECT_NE(a, Application::kInvalidBackgroundTask);
  EXPECT_NE(a, b);
  EXPECT_EQ(app.backgroundTaskCount(), 2u);
  app.expireBackgroundTasks();
  EXPECT_EQ(expired, 2);
  EXPECT_EQ(app.backgroundTaskCount(), 1u);
  app.endBackgroundTask(a);
  app.endBackgroundTask(a);
  app.endBackgroundTask(Application::kInvalidBackgroundTask);
  EXPECT_EQ(app.backgroundTaskCount(), 0u);
  EXPECT_EQ(app.backgroundTasksBegun(), 2u);
}

}  // namespace
}  // namespace qf::uikit
