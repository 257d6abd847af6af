/*
 * Drives the helper that slides a drawer up over a dimming shade. The fixture fixes the screen at
 * 320 by 568 and builds a panel 149 high that waits just below the bottom edge. Tests show and
 * hide it through the helper, move the clock with advance(), and read frames and window membership
 * in between. Frames take their end value as soon as an animation starts, while the views are
 * removed only when it ends.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRShadeDrawerHelper.h"

namespace qf::ui {
namespace {

using uikit::driver::ScreenDriver;

struct TapLog : ZQRShadeDrawerHelperDelegate {
  int taps = 0;
  // Runs on each tap after the count has gone up. Left empty, the tap is only counted.
  std::function<void()> onTap;
  void shadeViewTapped() override {
    ++taps;
    if (onTap) onTap();
  }
};

class ShadeDrawerTest : public test::UiComponentsFixture {
 protected:
  void SetUp() override {
    UiComponentsFixture::SetUp();
    platform::Device::current().selectScreen(platform::Device::ScreenSize::Small320x568);
    // The window and page come from the base SetUp, so they are resized here to match the screen
    // chosen just above.
    window->setFrame(uikit::Screen::bounds());
    page->view()->setFrame(uikit::Screen::bounds());
    panel = std::make_shared<uikit::View>(uikit::Rect{0, 568, 320, 149});
    panel->backgroundColor = uikit::Color::white();
    auto title = std::make_shared<uikit::Label>(uikit::Rect{0, 10, 320, 20});
    title->setText("分享到");
    panel->addSubview(title);
  }
  void TearDown() override {
    // The height is shared by all tests, and one below changes it to 44, so it goes back before
    // the base class cleans up.
    uikit::StatusBar::setHeight(uikit::StatusBar::kDefaultHeight);
    UiComponentsFixture::TearDown();
  }
  std::shared_ptr<uikit::View> panel;
};

TEST_F(ShadeDrawerTest, SlidesUpOverTheShadeAndAwayAgain) {
  auto helper = ZQRShadeDrawerHelper::initWithDrawerView(panel, uikit::Color::black(), 0.4, false);
  // With the status bar left out, the shade starts at 20 and is 568 - 20 = 548 high.
  EXPECT_EQ(helper->shadeView()->frame(), (uikit::Rect{0, 20, 320, 548}));
  helper->showWithDuration(0.3);
  EXPECT_EQ(panel->window(), window);
  EXPECT_EQ(helper->shadeView()->window(), window);
  // The drawer rests on the bottom edge, 568 - 149 = 419. This is the end value, read while the
  // slide is still to run.
  EXPECT_EQ(panel->frame(), (uikit::Rect{0, 419, 320, 149}));
  EXPECT_EQ(helper->shadeView()->alpha, 0.4);
  EXPECT_EQ(helper->shadeView()->backgroundColor, uikit::Color::black());
  const auto records = uikit::ViewAnimation::records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().duration, 0.3);
  advance(0.3);
  EXPECT_TRUE(shows("分享到"));
  // The drawer sits above the shade.
  auto& children = window->subviews();
  EXPECT_LT(std::find(children.begin(), children.end(), helper->shadeView()),
            std::find(children.begin(), children.end(), panel));

  helper->hideWithDuration(0.3);
  EXPECT_EQ(panel->frame(), (uikit::Rect{0, 568, 320, 149}));
  EXPECT_EQ(helper->shadeView()->alpha, 0);
  EXPECT_EQ(panel->window(), window);  // until the animation ends
  advance(0.3);
  EXPECT_FALSE(panel->window());
  EXPECT_FALSE(helper->shadeView()->window());

  // Shown again, twice in a row: the same views, the same end state.
  helper->showWithDuration(0.3);
  // A second show must not add the panel again, so the count below stays at 1.
  helper->showWithDuration(0.3);
  advance(0.3);
  EXPECT_EQ(std::count(window->subviews().begin(), window->subviews().end(), panel), 1);
  EXPECT_EQ(panel->frame(), (uikit::Rect{0, 419, 320, 149}));
  EXPECT_TRUE(shows("分享到"));

  // A hide overtaken by a new show leaves the drawer on screen.
  helper->hideWithDuration(0.3);
  // Only a third of the hide has run here. The next wait of 0.5 goes past the end of both
  // animations, so a hide that still removed the views at its end would show up.
  advance(0.1);
  helper->showWithDuration(0.3);
  advance(0.5);
  EXPECT_EQ(panel->window(), window);
  EXPECT_EQ(panel->frame(), (uikit::Rect{0, 419, 320, 149}));
}

TEST_F(ShadeDrawerTest, ShadeCoversTheStatusBarOnlyWhenAsked) {
  auto full = ZQRShadeDrawerHelper::initWithDrawerView(panel, uikit::Color::black(), 0.5, true);
  EXPECT_EQ(full->shadeView()->frame(), (uikit::Rect{0, 0, 320, 568}));
  auto below = ZQRShadeDrawerHelper::initWithDrawerView(panel, uikit::Color::black(), 0.5, false);
  // The shade was made while the bar was 20 high. After this change the show has to give 568 - 44
  // = 524 instead of 548.
  uikit::StatusBar::setHeight(44);
  below->showWithDuration(0);  // the height is read again on each show
  EXPECT_EQ(below->shadeView()->frame(), (uikit::Rect{0, 44, 320, 524}));
}

TEST_F(ShadeDrawerTest, TapsOnTheShadeReachTheDelegateWhichDecides) {
  auto helper = ZQRShadeDrawerHelper::initWithDrawerView(panel, uikit::Color::black(), 0.4, false);
  helper->showWithDuration(0.25);
  advance(0.25);
  // No delegate: nothing happens.
  ASSERT_TRUE(ScreenDriver::tapView(helper->shadeView()).ok);
  // The drawer stays, so the helper does not close itself on a tap.
  EXPECT_TRUE(shows("分享到"));

  auto log = std::make_shared<TapLog>();
  helper->delegate = log;
  ASSERT_TRUE(ScreenDriver::tapView(panel).ok);  // on the drawer: not the shade
  EXPECT_EQ(log->taps, 0);
  ASSERT_TRUE(ScreenDriver::tapView(helper->shadeView()).ok);
  EXPECT_EQ(log->taps, 1);
  EXPECT_TRUE(shows("分享到"));  // the delegate has not closed it

  // Now the delegate closes the drawer itself. The count ends at 2 because the first tap on the
  // shade came before any delegate was set.
  log->onTap = [&] { helper->hideWithDuration(0.25); };
  ASSERT_TRUE(ScreenDriver::tapView(helper->shadeView()).ok);
  advance(0.25);
  EXPECT_FALSE(shows("分享到"));
  EXPECT_EQ(log->taps, 2);
}

}  // namespace
}  // namespace qf::ui
