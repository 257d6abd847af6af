/*
 * Exercises the shared pieces of the screens: the login box, the empty and no-network view, the
 * loading view and the tappable label. Each test puts its component on the fixture's window, acts
 * on it by tap or direct call, and moves the clock where an animation has to finish. Besides what
 * is shown, the tests check the order of callbacks and how long the objects live.
 */
#include <gtest/gtest.h>

#include "network/Functions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/MarkLabel.h"
#include "ui/TelInfoBox.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRMessageShow.h"
#include "ui/ZQRNetWorkLoadingView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::ui {
namespace {

using uikit::driver::ScreenDriver;

class SharedComponentsTest : public test::UiComponentsFixture {
 protected:
  // A reference, not a copy: it is bound before SetUp runs and so still sees a window assigned
  // there.
  std::shared_ptr<uikit::Window>& window_ = window;
};

TEST_F(SharedComponentsTest, TelBoxHidesBeforeTellingItsAction) {
  const std::string info = "系统监测到您有长时间未登录\n需要重新登录一次";
  // Both buttons take the same path and differ only in the index they report, 0 for cancelling and
  // 1 for confirming.
  for (auto [button, index] : {std::pair<std::string, int>{"取消", 0}, {"重新登录", 1}}) {
    std::vector<std::string> events;
    auto box = TelInfoBox::initWithAction([&](int tapped) {
      // Records whether the message was still visible at the moment of the call, which is how the
      // order of hiding and telling is proved.
      events.push_back("tapped " + std::to_string(tapped) + (shows(info) ? " while shown" : " after hiding"));
    });
    box->configTitle("重新登录", info);
    box->configShure("重新登录");
    box->show();
    box->show();  // already showing: nothing more
    advance(0.45);
    std::weak_ptr<TelInfoBox> watch = box;
    box.reset();  // a showing box keeps itself
    EXPECT_TRUE(shows(info));
    EXPECT_EQ(ScreenDriver::findByTag(InfoBox::kVisionTag).size(), 1u);
    auto buttons = ScreenDriver::findByText(button);
    ASSERT_FALSE(buttons.empty());
    // The title has the same text as the confirm button, so the search can find both. The last
    // match is the button.
    ASSERT_TRUE(ScreenDriver::tapView(buttons.back()).ok) << button;
    EXPECT_EQ(events, std::vector<std::string>{"tapped " + std::to_string(index) + " after hiding"});
    advance(0.25);  // the slide-out
    // The box held itself while it was shown. Once the slide-out is over nothing does, and it is
    // freed.
    EXPECT_TRUE(watch.expired());
  }
}

TEST_F(SharedComponentsTest, NoNetworkViewRunsItsClosureOnTap) {
  auto view = std::make_shared<ZQRDefaultView>(uikit::Screen::bounds());
  window_->addSubview(view);
  int taps = 0;
  view->backBlock([&] { ++taps; });
  // The flag reads the other way round from what one may expect: true shows the network failure
  // and lets a tap run the closure, while false shows the empty list and ignores taps.
  view->setIsNetWotk(false);
  EXPECT_TRUE(shows("还没有相关记录"));
  ScreenDriver::tapView(view);
  EXPECT_EQ(taps, 0);
  view->setIsNetWotk(true);
  EXPECT_TRUE(shows("网络不给力，点击屏幕重试"));
  EXPECT_FALSE(shows("还没有相关记录"));
  ASSERT_TRUE(ScreenDriver::tap("网络不给力，点击屏幕重试").ok);
  EXPECT_EQ(taps, 1);

  // A closure that removes the view while it runs is safe.
  view->backBlock([&, weak = std::weak_ptr<ZQRDefaultView>(view)] {
    // The pointer v ends with this statement, so the view may be freed before the count goes up.
    // The next line still reads its reference from the closure, which therefore has to outlive the
    // view.
    if (auto v = weak.lock()) v->removeFromSuperview();
    ++taps;
  });
  // Held on its own so that the control can be fired after the test has let go of the view. From
  // then on the window's list of subviews keeps the view alive.
  std::shared_ptr<uikit::View> tapArea;
  for (const auto& v : view->subviews()) {
    if (std::dynamic_pointer_cast<uikit::Control>(v)) tapArea = v;
  }
  ASSERT_TRUE(tapArea);
  view.reset();
  std::static_pointer_cast<uikit::Control>(tapArea)->sendActions(uikit::TouchUpInside);
  EXPECT_EQ(taps, 2);
}

TEST_F(SharedComponentsTest, LoadingViewFadesInAndLeavesAfterItsDelay) {
  // One shared instance serves every caller, so this test has to see it leave its container again.
  auto& loading = *ZQRNetWorkLoadingView::sharedView();
  auto container = std::make_shared<uikit::View>(uikit::Rect{0, 0, 200, 300});
  window_->addSubview(container);
  uikit::ViewAnimation::clearRecords();
  loading.showLoadingViewForSuperView(container, {10, 0, 0, 0});
  EXPECT_EQ(loading.view()->superview(), container);
  EXPECT_EQ(loading.view()->alpha, 1);
  container->layoutIfNeeded();
  // The first inset is the top one: the view starts at 10 and is 300 - 10 = 290 high.
  EXPECT_EQ(loading.view()->frame(), (uikit::Rect{0, 10, 200, 290}));
  // The delay runs first and the fade after it, each 0.25 long here. The view stays in the
  // container until 0.5 in total.
  loading.dissSharViewDelay(0.25);
  advance(0.25);
  EXPECT_EQ(loading.view()->superview(), container);  // fading out
  advance(0.25);
  EXPECT_EQ(loading.view()->superview(), nullptr);
}

TEST_F(SharedComponentsTest, MarkLabelHandsBackItsTextAndDrawsItsLine) {
  std::string tapped;
  auto label = MarkLabel::initWithFrame({20, 30, 100, 16}, uikit::Color::rgb(189, 189, 189), true,
                                        [&](const std::string& text) { tapped = text; });
  label->setText("400-820-8820");
  window_->addSubview(label);
  ASSERT_EQ(label->subviews().size(), 1u);
  // The line takes the last point of the height, 16 - 1 = 15, over the full width.
  EXPECT_EQ(label->subviews()[0]->frame(), (uikit::Rect{0, 15, 100, 1}));
  ASSERT_TRUE(ScreenDriver::tapView(label).ok);
  EXPECT_EQ(tapped, "400-820-8820");
}

}  // namespace
}  // namespace qf::ui
