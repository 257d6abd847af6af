/*
 * Opens the help popup over the fixture's page and follows it through its life: the phone links,
 * the close button, the gate's sweep and the blurred backdrop. The tests move time on with
 * advance(), so open() steps past the presentation before returning and later checks can fall just
 * before or at the end of a transition.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/VisualEffectView.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/TelInfoBox.h"
#include "ui/ZQRHelpViewController.h"

namespace qf::ui::test {
namespace {

class HelpPopupTest : public UiComponentsFixture {
 public:
  std::shared_ptr<ZQRHelpViewController> open() {
    auto help = ZQRHelpViewController::showViewTitle("收益说明", "每日收益以实际到账为准。", page);
    advance(uikit::ViewController::kTransitionDuration);
    return help;
  }
};

TEST_F(HelpPopupTest, EachNumberPartOpensTheCallBoxWithThatPart) {
  auto help = open();
  EXPECT_TRUE(shows("收益说明"));
  EXPECT_TRUE(shows("每日收益以实际到账为准。"));
  auto link = help->linkLable.lock();
  ASSERT_TRUE(link);
  EXPECT_DOUBLE_EQ(link->width, 375 - 58);
  EXPECT_EQ(link->platText, "理财客服热线：400-000-0000  010-0000-0000");
  ASSERT_EQ(link->links().size(), 2u);
  for (const auto& [index, number] : {std::pair<size_t, std::string>{0, "400-000-0000"}, {1, "010-0000-0000"}}) {
    SCOPED_TRACE(number);
    const auto r = link->links()[index].rects.front();
    // Taps the middle of the link's first rectangle. A negative top is raised to 0 so that the
    // point is measured from inside the label.
    ASSERT_TRUE(uikit::TouchInjector::tap(link, uikit::Point{r.x() + r.width() / 2, std::max(r.y(), 0.0) + r.height() / 2}));
    EXPECT_TRUE(shows("客服电话"));
    auto boxes = ScreenDriver::findByClassName("TelInfoBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<TelInfoBox>(boxes.front())->telLabel->text(), number);
    // Both waits come before the next pass, which again expects exactly one TelInfoBox on screen.
    advance(0.45);
    ASSERT_TRUE(ScreenDriver::tap("取消"));
    advance(0.25);
  }
}

TEST_F(HelpPopupTest, ClosingRunsTheCallbackOnceAfterTheDismissal) {
  auto help = open();
  int closed = 0;
  help->disBlock = [&] { ++closed; };
  auto close = ScreenDriver::findByAccessibilityId(ZQRHelpViewController::kCloseButtonId);
  ASSERT_EQ(close.size(), 1u);
  ASSERT_TRUE(ScreenDriver::tapView(close.front()));
  // The callback belongs to the end of the dismissal, so the count is still 0 with 0.01 s left.
  advance(uikit::ViewController::kTransitionDuration - 0.01);
  EXPECT_EQ(closed, 0);
  advance(0.01);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(page->presentedViewController());
  advance(1);
  EXPECT_EQ(closed, 1);
}

TEST_F(HelpPopupTest, RegistersWithTheGateWhoseSweepClosesIt) {
  auto help = open();
  ASSERT_EQ(gate->pages.size(), 1u);
  // The gate's entry is weak, so it has to be locked to compare.
  EXPECT_EQ(gate->pages.front().lock(), help);
  gate->sweep();
  // No advance() comes after the sweep, so the popup has to be gone at once.
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_FALSE(shows("收益说明"));
}

TEST_F(HelpPopupTest, BlurredBackdropFromVersionEight) {
  // As text, 10.3.3 would sort before 8.0, so this list needs the major version compared as a
  // number.
  for (const auto& [version, blurred] : {std::pair<std::string, bool>{"7.1.2", false}, {"8.0", true}, {"10.3.3", true}}) {
    SCOPED_TRACE(version);
    platform::Device::current().systemVersion = version;
    auto help = std::make_shared<ZQRHelpViewController>();
    help->upToolbar();
    // A second call must not add a second blur view.
    help->upToolbar();
    EXPECT_EQ(static_cast<bool>(help->blurEffectView), blurred);
    size_t blurs = 0;
    for (const auto& v : help->view()->subviews()) blurs += v->className() == "VisualEffectView";
    EXPECT_EQ(blurs, blurred ? 1u : 0u);
    if (blurred) {
      EXPECT_EQ(help->view()->subviews().front(), help->blurEffectView);
      EXPECT_EQ(help->blurEffectView->frame(), uikit::Screen::bounds());
      EXPECT_EQ(*help->view()->backgroundColor, uikit::Color::clear());
    }
  }
}

}  // namespace
}  // namespace qf::ui::test
