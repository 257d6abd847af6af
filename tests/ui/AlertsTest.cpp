/*
 * Runs the alert and action sheet tests once with the alert controller available and once without
 * it, and checks that button numbers, clean-up and key window come out the same. A show takes
 * effect on a later turn of the main queue, so tests call settle before they tap a title and again
 * to let the dismissal end. Answers come back through completion blocks that record the button
 * index. A second fixture checks where a sheet points on a pad and how the topmost controller is
 * found.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/runtime/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/MCActionSheet.h"
#include "ui/MCAlertContainerViewController.h"
#include "ui/MCAlertView.h"

namespace qf::ui::test {
namespace {

class AlertsTest : public UiComponentsFixture, public ::testing::WithParamInterface<bool> {
 public:
  void SetUp() override {
    UiComponentsFixture::SetUp();
    // The parameter decides which of the two presentation paths the alerts and sheets take in this
    // run.
    uikit::AlertController::setAvailable(GetParam());
  }
  // Lets the show run and any presentation end.
  void settle() { advance(0.4); }
  std::shared_ptr<uikit::Window> alertWindow() { return UIApplicationMCAlertView::alertWindow(); }
};

// In an alert the cancel button is 0 and the others follow from 1; without a cancel title the
// others start at 0. In a sheet the destructive button comes first, then the others, and cancel is
// last: 删除 0, 拍照 1, 相册 2, 取消 3. With no destructive button 拍照 moves up to 0 and cancel to 1.
TEST_P(AlertsTest, ButtonsAreNumberedTheSameOnBothSystems) {
  using Make = std::function<void(std::function<void(int)>)>;
  struct Case {
    const char* name;
    Make show;
    const char* tapped;
    int index;
  };
  const Case cases[] = {
      {"alert cancel", [](auto cb) { MCAlertView::initWithMessage("是否取消支付", "取消", {"确定"})->showWithCompletionBlock(cb); }, "取消", 0},
      {"alert other", [](auto cb) { MCAlertView::initWithMessage("是否取消支付", "取消", {"确定"})->showWithCompletionBlock(cb); }, "确定", 1},
      {"no cancel, first", [](auto cb) { MCAlertView::initWithTitle("t", "m", "", {"开启相机", "稍后"})->showWithCompletionBlock(cb); }, "开启相机", 0},
      {"no cancel, second", [](auto cb) { MCAlertView::initWithTitle("t", "m", "", {"开启相机", "稍后"})->showWithCompletionBlock(cb); }, "稍后", 1},
      {"list ends at an empty entry", [](auto cb) { MCAlertView::initWithTitle("t", "m", "取消", {"甲", "", "乙"})->showWithCompletionBlock(cb); }, "甲", 1},
      {"sheet destructive", [](auto cb) { MCActionSheet::initWithTitle("", "取消", "删除", {"拍照", "相册"})->showWithCompletionBlock(cb); }, "删除", 0},
      {"sheet first", [](auto cb) { MCActionSheet::initWithTitle("", "取消", "删除", {"拍照", "相册"})->showWithCompletionBlock(cb); }, "拍照", 1},
      {"sheet second", [](auto cb) { MCActionSheet::initWithTitle("", "取消", "删除", {"拍照", "相册"})->showWithCompletionBlock(cb); }, "相册", 2},
      {"sheet cancel", [](auto cb) { MCActionSheet::initWithTitle("", "取消", "删除", {"拍照", "相册"})->showWithCompletionBlock(cb); }, "取消", 3},
      {"sheet without title", [](auto cb) { MCActionSheet::initWithOtherButtonTitles({"拍照"})->showWithCompletionBlock(cb); }, "取消", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> answers;
    c.show([&](int i) { answers.push_back(i); });
    EXPECT_FALSE(shows(c.tapped));  // shown on the next turn of the main queue
    settle();
    ASSERT_TRUE(ScreenDriver::tap(c.tapped));
    // Comparing the whole list also catches a block that is called twice for one tap.
    EXPECT_EQ(answers, std::vector<int>{c.index});
    settle();
    EXPECT_FALSE(shows(c.tapped));
    // Neither the page nor the alert container may keep a child, or the next case would start with
    // leftovers.
    EXPECT_TRUE(page->children().empty());
    EXPECT_TRUE(UIApplicationMCAlertView::alertContainer()->children().empty());
  }
}

TEST_P(AlertsTest, AfterAnAnswerThePageBelowIsKeyAndTakesTaps) {
  int pageTaps = 0;
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 100, 375, 50});
  button->setTitle("下一步");
  button->addAction([&](uikit::Control&) { ++pageTaps; }, uikit::TouchUpInside);
  page->view()->addSubview(button);

  auto alert = MCAlertView::showWithMessage("已提交");
  settle();
  // The older alert brings a window of its own.
  EXPECT_EQ(alertWindow()->isVisible(), GetParam());
  // While the alert is up the page's window is not key on either path; after the answer it must
  // become key again, or the tap on 下一步 would not prove that the page is usable.
  EXPECT_FALSE(window->isKeyWindow());
  EXPECT_FALSE(shows("取消"));
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  settle();
  EXPECT_FALSE(alertWindow()->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  ASSERT_TRUE(ScreenDriver::tap("下一步"));
  EXPECT_EQ(pageTaps, 1);
  // showWithMessage was given no block, and the tap on 确定 has to work without one.
  EXPECT_FALSE(alert->completeBlock);
}

TEST_P(AlertsTest, ASecondAlertDropsTheFirstUnanswered) {
  std::vector<std::string> answers;
  auto first = MCAlertView::initWithTitle("第一个", "", "取消", {"好"});
  std::weak_ptr<MCAlertView> watchFirst = first;
  first->showWithCompletionBlock([&](int i) { answers.push_back("first " + std::to_string(i)); });
  // With the test's own reference gone, the weak pointer shows whether the alert machinery still
  // keeps the first alert alive.
  first.reset();
  settle();
  MCAlertView::initWithTitle("第二个", "", "取消", {"好"})->showWithCompletionBlock([&](int i) {
    answers.push_back("second " + std::to_string(i));
  });
  // Runs the queued show without letting time pass: replacing the first alert must not wait for an
  // animation.
  advance(0);
  EXPECT_TRUE(watchFirst.expired());
  EXPECT_FALSE(shows("第一个"));
  settle();
  EXPECT_TRUE(shows("第二个"));
  EXPECT_EQ(UIApplicationMCAlertView::alertContainer()->children().size(), 1u);
  ASSERT_TRUE(ScreenDriver::tap("好"));
  settle();
  // The first alert's block is never called, not even with its cancel index. 好 is 1 because 取消
  // takes 0.
  EXPECT_EQ(answers, std::vector<std::string>{"second 1"});
}

TEST_P(AlertsTest, AnAnswerMayOpenTheNextAlert) {
  std::vector<std::string> answers;
  // The second alert is requested from inside the first one's block, while the first is still
  // being answered. Both blocks refer to answers, which outlives them because the test settles
  // before it returns. The second has an empty cancel title, so 好的 is 0.
  MCAlertView::initWithTitle("确认", "", "取消", {"继续"})->showWithCompletionBlock([&](int i) {
    answers.push_back("first " + std::to_string(i));
    MCAlertView::initWithTitle("再次确认", "", "", {"好的"})->showWithCompletionBlock([&](int j) {
      answers.push_back("second " + std::to_string(j));
    });
  });
  settle();
  ASSERT_TRUE(ScreenDriver::tap("继续"));
  settle();
  EXPECT_TRUE(shows("再次确认"));
  ASSERT_TRUE(ScreenDriver::tap("好的"));
  settle();
  EXPECT_EQ(answers, (std::vector<std::string>{"first 1", "second 0"}));
  // The window may go once the second answer is in; dismissing the first alert must not have taken
  // the second one down with it.
  EXPECT_FALSE(alertWindow()->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
}

// The returned text becomes part of the test name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Systems, AlertsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithAlertController" : "Older"; });

class AlertPlacementTest : public UiComponentsFixture {};

TEST_F(AlertPlacementTest, OnAPadASheetPointsAtNothingFromThePageCentre) {
  // Set before the show, since the placement depends on the idiom. This is shared state, which is
  // why the second half sets it to Phone explicitly.
  platform::Device::current().idiom = platform::Device::Idiom::Pad;
  auto sheet = MCActionSheet::initWithOtherButtonTitles({"拍照", "相册"});
  sheet->showWithCompletionBlock(nullptr);
  advance(0.4);
  auto controller = sheet->alertController;
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->popoverSourceView.lock(), page->view());
  // The centre of the 375 by 667 page is 187.5, 333.5; a 1 by 1 rectangle there gives the popover
  // a point to stand on.
  EXPECT_EQ(controller->popoverSourceRect, (uikit::Rect{187.5, 333.5, 1, 1}));
  // In UIKit no permitted direction means a popover drawn without an arrow.
  EXPECT_EQ(controller->popoverArrowDirections, 0u);
  EXPECT_EQ(page->presentedViewController(), controller);
  ASSERT_TRUE(ScreenDriver::tap("取消"));
  advance(0.4);

  platform::Device::current().idiom = platform::Device::Idiom::Phone;
  auto phone = MCActionSheet::initWithOtherButtonTitles({"拍照"});
  phone->showWithCompletionBlock(nullptr);
  advance(0.4);
  EXPECT_FALSE(phone->alertController->popoverSourceView.lock());
  ASSERT_TRUE(ScreenDriver::tap("取消"));
  advance(0.4);
}

// The search goes down through the selected tab, the top of a navigation stack and presented
// controllers, and repeats this on what it finds. Each step below adds one level and expects the
// new innermost controller.
TEST_F(AlertPlacementTest, TopMostControllerFollowsTabsStacksAndPresentations) {
  EXPECT_EQ(UIApplicationMCAlertView::topMostController(), page);

  auto home = std::make_shared<uikit::ViewController>();
  auto detail = std::make_shared<uikit::ViewController>();
  auto mine = std::make_shared<uikit::ViewController>();
  auto nav = std::make_shared<uikit::NavigationController>(home);
  auto tabs = std::make_shared<uikit::TabBarController>();
  tabs->setViewControllers({nav, mine});
  window->setRootViewController(tabs);
  window->layoutIfNeeded();
  EXPECT_EQ(UIApplicationMCAlertView::topMostController(), home);
  nav->push(detail, false);
  EXPECT_EQ(UIApplicationMCAlertView::topMostController(), detail);

  auto modal = std::make_shared<uikit::ViewController>();
  auto modalNav = std::make_shared<uikit::NavigationController>(modal);
  // The presented controller is itself a stack, so the answer is the stack's top and not the
  // navigation controller.
  detail->present(modalNav, false);
  EXPECT_EQ(UIApplicationMCAlertView::topMostController(), modal);
  auto sheetLike = std::make_shared<uikit::ViewController>();
  modal->present(sheetLike, false);
  EXPECT_EQ(UIApplicationMCAlertView::topMostController(), sheetLike);
  auto alone = std::make_shared<uikit::ViewController>();
  // A controller that presents nothing is its own answer, and null gives null.
  EXPECT_EQ(UIApplicationMCAlertView::getModalViewControllerOfControllerIfExists(alone), alone);
  EXPECT_FALSE(UIApplicationMCAlertView::getModalViewControllerOfControllerIfExists(nullptr));
}

}  // namespace
}  // namespace qf::ui::test
