/*
 * Pins down how toasts are filtered, timed, sized and placed. All toasts go through one shared
 * view, so a new message takes over from the one showing, and resetShared gives a fresh start
 * where a leftover would blur the result. Time is moved by hand with advance, which lets the tests
 * stop just before or after a toast's end. An empty result from toastOnScreen means no text is
 * visible.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "tests/accountkit/ui/KitScreenFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class ToastTest : public KitScreenFixture {};

// A typed toast shows when its type shares at least one bit with the mask. Type 6 passes mask 4
// because 6 & 4 is 4, type 2 does not because 2 & 4 is 0, and type 0 shares no bit with any mask.
TEST_F(ToastTest, TheMaskFiltersTypedToastsOnly) {
  struct Case {
    unsigned mask;
    unsigned type;
    bool shown;
  } cases[] = {{7, 1, true}, {7, 2, true}, {7, 4, true}, {7, 3, true}, {7, 0, false},
               {4, 1, false}, {4, 2, false}, {4, 4, true}, {4, 6, true}};
  for (const auto& c : cases) {
    // Without a reset, the "typed" toast of the previous case would still be showing and make a
    // filtered one look shown.
    RQASToastView::resetShared();
    RQASToastView::setEnabledToastType(c.mask);
    RQASToastView::showWithMessage("typed", c.type);
    EXPECT_EQ(toastOnScreen() == "typed", c.shown) << c.mask << "/" << c.type;
  }
  // The loop last set the mask to 4; a message without a type and a spinner must both appear.
  RQASToastView::resetShared();
  RQASToastView::showWithMessage("plain");
  EXPECT_EQ(toastOnScreen(), "plain");
  RQASToastView::showActivityIndicatorWithMessage("busy");
  EXPECT_EQ(toastOnScreen(), "busy");
}

TEST_F(ToastTest, TheMaskStartsAtSeven) {
  EXPECT_EQ(accountkit::RQASToastView::enabledToastType(), 7u);
}

TEST_F(ToastTest, DisplayTimeGrowsWithUtf16UnitsUpToFiveSeconds) {
  struct Case {
    std::string text;
    double seconds;
  } cases[] = {{"", 0.5},
               {std::string(10, 'a'), 1.1},
               {std::string(74, 'a'), 4.94},
               {std::string(75, 'a'), 5.0},
               {std::string(100, 'a'), 5.0},
               {"登录成功", 0.74},
               {"\xF0\x9F\x98\x80", 0.62},
               {std::string(100000, 'x'), 5.0}};
  for (const auto& c : cases) EXPECT_NEAR(RQASToastView::displayDurationForString(c.text), c.seconds, 1e-9) << c.text.size();
}

TEST_F(ToastTest, EmptyAndHugeTextsShowAndGo) {
  RQASToastView::showWithMessage("");
  // The visible text is empty whether or not this toast is up, so the view's window is checked
  // instead.
  EXPECT_NE(RQASToastView::sharedView()->window(), nullptr);
  advance(0.5 + RQASToastView::kFadeDuration + 0.01);
  EXPECT_EQ(RQASToastView::sharedView()->window(), nullptr);
  RQASToastView::showWithMessage(std::string(20000, 'x'));
  EXPECT_LE(RQASToastView::sharedView()->messageLabel->frame().size.width, uikit::Screen::width() / 2);
  advance(5 + RQASToastView::kFadeDuration + 0.01);
  EXPECT_EQ(toastOnScreen(), "");
}

TEST_F(ToastTest, ANewToastReplacesTheOldAndGetsItsOwnFullTime) {
  RQASToastView::showWithMessage(std::string(10, 'a'));  // 1.1 s
  advance(1.0);
  RQASToastView::showWithMessage("bbbbbbbbbbbbbbbbbbbb");  // 20 units: 1.7 s
  EXPECT_EQ(toastOnScreen(), "bbbbbbbbbbbbbbbbbbbb");
  // At 2.6 s in total, the first toast's end at 1.1 s is long past, while the second still has 0.1
  // s left of its 1.7 s. A timer left over from the first would have removed it by now.
  advance(1.6);
  EXPECT_EQ(toastOnScreen(), "bbbbbbbbbbbbbbbbbbbb");
  advance(0.1 + RQASToastView::kFadeDuration + 0.01);
  EXPECT_EQ(toastOnScreen(), "");
}

TEST_F(ToastTest, ASpinnerToastStaysUntilAPlainOneEnds) {
  RQASToastView::showActivityIndicatorWithMessage("正在加载中");
  auto view = RQASToastView::sharedView();
  EXPECT_TRUE(view->activityIndicator->isAnimating());
  double spinnerBox = view->messageBackgroundImageView->frame().size.width;
  advance(60);
  EXPECT_EQ(toastOnScreen(), "正在加载中");
  RQASToastView::showWithMessage("正在加载中");
  EXPECT_FALSE(view->activityIndicator->isAnimating());
  // The spinner box is wider by the indicator plus a gap of 5; with the same text, that is the
  // whole difference.
  EXPECT_NEAR(view->messageBackgroundImageView->frame().size.width, spinnerBox - view->indicatorSize.width - 5, 1e-9);
  advance(RQASToastView::displayDurationForString("正在加载中") + RQASToastView::kFadeDuration + 0.01);
  EXPECT_EQ(toastOnScreen(), "");
}

TEST_F(ToastTest, AShowDuringTheFadeOutKeepsTheNewToast) {
  RQASToastView::showWithMessage("first");
  // Five letters display for 0.8 s, so this stops 0.05 s into the fade-out. The end of that fade
  // must not take the second toast away.
  advance(RQASToastView::displayDurationForString("first") + 0.05);  // fading
  RQASToastView::showActivityIndicatorWithMessage("second");
  advance(1);
  EXPECT_EQ(toastOnScreen(), "second");
}

TEST_F(ToastTest, TheBoxWrapsAroundTheScreensCentre) {
  std::string text(200, 'w');
  // Puts a space at 8, 17, 26 and so on, making words of eight letters that the label can wrap
  // between.
  for (size_t i = 8; i < text.size(); i += 9) text[i] = ' ';
  RQASToastView::showWithMessage(text);
  auto view = RQASToastView::sharedView();
  double maxWidth = uikit::Screen::width() / 2;
  auto fitted = view->messageLabel->sizeThatFits({maxWidth, 1e9});
  auto box = view->messageBackgroundImageView->frame();
  EXPECT_GT(fitted.height, uikit::TextMetrics::lineHeight(view->messageLabel->font) * 2);
  // The box adds 30 to the text's width and 15 to its height, which leaves 7.5 above the label.
  EXPECT_NEAR(box.size.width, std::min(fitted.width, maxWidth) + 30, 1e-9);
  EXPECT_NEAR(box.size.height, fitted.height + 15, 1e-9);
  EXPECT_NEAR(box.center().x, uikit::Screen::width() / 2, 1e-9);
  EXPECT_NEAR(box.center().y, uikit::Screen::height() / 2, 1e-9);
  EXPECT_NEAR(view->messageLabel->frame().origin.y, 7.5, 1e-9);
}

TEST_F(ToastTest, TheToastGoesIntoTheLastNormalLevelWindowOrStaysDetached) {
  // This window is shown later and sits higher, yet its alert level must keep the toast from
  // choosing it.
  auto alertLevel = std::make_shared<uikit::Window>();
  alertLevel->windowLevel = uikit::Window::kLevelAlert;
  alertLevel->show();
  RQASToastView::showWithMessage("over the page");
  EXPECT_EQ(RQASToastView::sharedView()->window(), window);

  RQASToastView::resetShared();
  window->hide();
  RQASToastView::showWithMessage("nowhere");
  EXPECT_EQ(RQASToastView::sharedView()->window(), nullptr);
  EXPECT_EQ(toastOnScreen(), "");
  // Lets the detached toast's display time run out with no window to show it in.
  advance(10);
}

TEST_F(ToastTest, TheServicesOwnToastsShowOnScreen) {
  RQASUserManager::defaultUserManager().checkThirdBindQuorWithType(21, std::nullopt, std::nullopt, nullptr, nullptr);
  EXPECT_EQ(toastOnScreen(), "三方绑定信息为空");
}

}  // namespace
}  // namespace qf::accountkit::ui::test
