/*
 * Checks separate behaviours of the UI layer that app code relies on: layout callbacks, rotation
 * defaults, settings links, spinners, bar tints, background tasks and constraint priorities.
 * Application and the navigation bar appearance are shared state, so the tests that change them
 * also check that resetForNewProcess brings the defaults back. The last two tests build small view
 * trees and read the frames that layout gives them.
 */
#include <gtest/gtest.h>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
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
  // Showing the window may lay the page out more than once, so later checks count from this value
  // and not from a fixed number.
  int after = page->layouts;
  EXPECT_GE(after, 1);
  // A pass runs only for a view marked since the last one.
  window->layoutIfNeeded();
  EXPECT_EQ(page->layouts, after);
  // Each mark is followed by its own pass, so two marks give two calls.
  page->view()->setNeedsLayout();
  window->layoutIfNeeded();
  page->view()->setNeedsLayout();
  window->layoutIfNeeded();
  EXPECT_EQ(page->layouts, after + 2);
}

TEST_F(StandInAdditionsTest, PagesTurnWithTheDeviceUnlessTheySayOtherwise) {
  ViewController page;
  EXPECT_TRUE(page.shouldAutorotate());
  EXPECT_EQ(page.supportedInterfaceOrientations(), InterfaceOrientationMaskAllButUpsideDown);
  EXPECT_EQ(page.preferredInterfaceOrientationForPresentation(), InterfaceOrientation::Portrait);
}

TEST_F(StandInAdditionsTest, TheSettingsPageOpensWhileOfferedAndTheDeviceOrientationIsSettable) {
  auto& app = Application::shared();
  EXPECT_TRUE(app.openURL(Application::kOpenSettingsURLString));
  // With the settings page withdrawn, both the question and the opening fail, and the refused
  // address is not added to openedURLs, which keeps the single entry from before.
  app.offersSettingsURL = false;
  EXPECT_FALSE(app.canOpenURL(Application::kOpenSettingsURLString));
  EXPECT_FALSE(app.openURL(Application::kOpenSettingsURLString));
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{Application::kOpenSettingsURLString});

  EXPECT_EQ(app.deviceOrientation, DeviceOrientation::Portrait);
  app.deviceOrientation = DeviceOrientation::FaceUp;
  Application::resetForNewProcess();
  EXPECT_EQ(Application::shared().deviceOrientation, DeviceOrientation::Portrait);
  EXPECT_TRUE(Application::shared().offersSettingsURL);
}

TEST_F(StandInAdditionsTest, ASpinnerShowsWhileItTurns) {
  ActivityIndicatorView small(ActivityIndicatorView::Style::White), large(ActivityIndicatorView::Style::WhiteLarge);
  EXPECT_EQ(small.frame().size, (Size{20, 20}));
  EXPECT_EQ(large.frame().size, (Size{37, 37}));
  // A spinner starts out stopped and hidesWhenStopped is on by default, so it is hidden before its
  // first start.
  EXPECT_TRUE(small.hidden);
  small.startAnimating();
  EXPECT_TRUE(small.isAnimating());
  EXPECT_FALSE(small.hidden);
  small.stopAnimating();
  EXPECT_TRUE(small.hidden);
  // With this off, stopping ends the animation but leaves the view showing.
  small.hidesWhenStopped = false;
  small.startAnimating();
  small.stopAnimating();
  EXPECT_FALSE(small.hidden);
}

// A bar takes the shared appearance when it is made, so one controller has to be built before the
// tint is set and one after it.
TEST_F(StandInAdditionsTest, NewBarsTakeTheAppearanceTint) {
  auto before = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  EXPECT_FALSE(before->navigationBar()->barTintColor);
  NavigationBar::appearance().barTintColor = Color::white();
  auto after = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  EXPECT_EQ(after->navigationBar()->barTintColor, Color::white());
  EXPECT_EQ(NavigationBar().barTintColor, Color::white()) << "a bar of its own too";
  EXPECT_FALSE(before->navigationBar()->barTintColor) << "a bar already made keeps its own";
  Application::resetForNewProcess();
  EXPECT_FALSE(NavigationBar().barTintColor) << "a new process starts without one";
}

TEST_F(StandInAdditionsTest, BackgroundTasksAreCountedEndedAndExpired) {
  auto& app = Application::shared();
  int expired = 0;
  auto a = app.beginBackgroundTask([&] { ++expired; });
  // Declared before the task begins because the handler captures it by reference: by the time the
  // handler runs, b holds the real identifier and can be ended from inside.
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
  // Expiring runs both handlers but does not itself end a task. The second handler ended its own,
  // so only a is left.
  EXPECT_EQ(app.backgroundTaskCount(), 1u);
  app.endBackgroundTask(a);
  // Ending a task twice, or ending the invalid identifier, changes nothing. The count stays at 0
  // and does not wrap below it, and the total begun stays at 2.
  app.endBackgroundTask(a);
  app.endBackgroundTask(Application::kInvalidBackgroundTask);
  EXPECT_EQ(app.backgroundTaskCount(), 0u);
  EXPECT_EQ(app.backgroundTasksBegun(), 2u);
}

}  // namespace
}  // namespace qf::uikit

namespace qf::uikit {
namespace {

class PriorityLayoutTest : public test::UiFixture {};

// Two widths are asked of one view, 40 at priority 250 and 80 at 750. Both orders of activation
// must give 80, so that the priority decides and not which constraint came last.
TEST_F(PriorityLayoutTest, TheStrongerEqualityWinsInEitherOrder) {
  for (bool strongFirst : {true, false}) {
    auto parent = std::make_shared<View>(Rect{0, 0, 300, 300});
    auto child = std::make_shared<View>(Rect{0, 0, 10, 10});
    parent->addSubview(child);
    auto weak = LayoutConstraint::size(child, LayoutAttribute::Width, 40);
    weak->priority = 250;
    auto strong = LayoutConstraint::size(child, LayoutAttribute::Width, 80);
    strong->priority = 750;
    for (auto& c : strongFirst ? std::vector{strong, weak} : std::vector{weak, strong}) c->activate();
    parent->layoutIfNeeded();
    EXPECT_EQ(child->frame().width(), 80) << strongFirst;
  }
}

// The edges leave 300 - 20 - 20 = 260. At priority 999 the width of 100 yields to them; at 1000 it
// is as strong as they are and wins.
TEST_F(PriorityLayoutTest, AnOptionalSizeGivesWayToRequiredEdges) {
  auto parent = std::make_shared<View>(Rect{0, 0, 300, 300});
  auto child = std::make_shared<View>(Rect{0, 0, 10, 10});
  parent->addSubview(child);
  child->pin(LayoutAttribute::Left, parent, LayoutAttribute::Left, 20);
  child->pin(LayoutAttribute::Right, parent, LayoutAttribute::Right, -20);
  auto width = child->setDimension(LayoutAttribute::Width, 100);
  width->priority = 999;
  parent->layoutIfNeeded();
  EXPECT_EQ(child->frame().x(), 20);
  EXPECT_EQ(child->frame().width(), 260);
  width->priority = 1000;
  // The view was laid out just above, so it is marked again for the new priority to be taken up.
  parent->setNeedsLayout();
  parent->layoutIfNeeded();
  EXPECT_EQ(child->frame().width(), 100) << "equally strong: as before, the size holds";
}

}  // namespace
}  // namespace qf::uikit
