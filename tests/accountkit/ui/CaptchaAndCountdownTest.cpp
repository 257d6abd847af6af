/*
 * Checks the picture captcha panel, the resend countdown and the defaults of a flow model. The
 * panel is laid over the host's view and reports to a CaptchaOwner, which logs its callbacks in
 * order; the tests type, paste and tap, then compare that log. The countdown tests move time with
 * advance() and read the button the timer currently drives. Timers are looked up by identifier, so
 * the count belongs to the timer and outlives any button attached to it.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/flow/RQASCommonFlowModel.h"
#include "accountkit/ui/widgets/RQASCommonFlowPicCaptchaView.h"
#include "accountkit/ui/widgets/RQASRegVerifyTimer.h"
#include "platform/ui/Application.h"
#include "platform/ui/TouchInjector.h"
#include "tests/accountkit/ui/KitScreenFixture.h"

namespace qf::accountkit::ui::test {
namespace {

// Writes callbacks down as text, so one comparison checks their order, their arguments and that
// nothing else was reported. A null superview means the panel is being taken out.
struct CaptchaOwner : RQASCommonFlowPicCaptchaViewDelegate {
  void refreshCaptcha() override { events.push_back("refresh"); }
  void submitCaptchaString(const std::string& c) override { events.push_back("submit:" + c); }
  void viewWillMoveToSuperview(uikit::View* v) override { events.push_back(v ? "shown" : "removed"); }
  std::vector<std::string> events;
};

class CaptchaPanelTest : public KitScreenFixture {
 protected:
  void SetUp() override {
    KitScreenFixture::SetUp();
    panel = RQASCommonFlowPicCaptchaView::instanceWithNib();
    ASSERT_TRUE(panel);
    // Set before addSubview(), otherwise the "shown" event would be missed.
    panel->delegate = owner;
    panel->setFrame(host->view()->bounds());
    host->view()->addSubview(panel);
    window->layoutIfNeeded();
  }
  std::shared_ptr<CaptchaOwner> owner = std::make_shared<CaptchaOwner>();
  std::shared_ptr<RQASCommonFlowPicCaptchaView> panel;
};

// Typing drops the hyphen, so "ab-1" leaves three characters and confirm stays off; "Z" makes four
// and turns it on. Deleting one turns it off again.
TEST_F(CaptchaPanelTest, InputIsFilteredAndConfirmNeedsExactlyFour) {
  auto& field = *panel->captchaTextField;
  ASSERT_TRUE(ScreenDriver::tapView(panel->captchaTextField));
  ASSERT_TRUE(ScreenDriver::type("ab-1"));
  EXPECT_EQ(field.text(), "ab1");
  EXPECT_FALSE(panel->confirmButton->enabled());
  ASSERT_TRUE(ScreenDriver::type("Z"));
  EXPECT_EQ(field.text(), "ab1Z");
  EXPECT_TRUE(panel->confirmButton->enabled());
  ASSERT_TRUE(ScreenDriver::type("q"));  // a fifth character is refused
  EXPECT_EQ(field.text(), "ab1Z");
  field.deleteBackward();
  EXPECT_FALSE(panel->confirmButton->enabled());
  ASSERT_TRUE(ScreenDriver::type("\n"));  // return hides the keyboard and submits nothing
  EXPECT_FALSE(field.isFirstResponder());
  EXPECT_EQ(owner->events, (std::vector<std::string>{"shown"}));

  // Pasting into an empty field filters but does not cut: "ab12cd34" stays whole, and confirm is
  // off because eight is not four. Full-width and accented letters and emoji are dropped, so
  // "é1x2y" leaves exactly four characters and turns confirm on.
  struct Paste {
    std::string text;
    std::string kept;
    bool confirm;
  } pastes[] = {{"ab12cd34", "ab12cd34", false},
                {"ＡＢ12", "12", false},
                {"é1x2y", "1x2y", true},
                {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "", false},
                {"", "", false}};
  for (const auto& p : pastes) {
    // Starts each paste from an empty field with the caret at 0, so characters of the previous
    // case don't count.
    field.setText("");
    field.setSelectedRange({0, 0});
    field.insertText(p.text);
    EXPECT_EQ(field.text(), p.kept) << p.text;
    EXPECT_EQ(panel->confirmButton->enabled(), p.confirm) << p.text;
  }
  field.setText("abcd");
  field.setSelectedRange({4, 0});
  // Once four characters are in, an insert is refused outright and returns false.
  EXPECT_FALSE(field.insertText("e"));
}

TEST_F(CaptchaPanelTest, ButtonsReportAndTheDimmedAreaRemovesThePanel) {
  // What the owner does once an image has arrived.
  panel->captchaButton->hidden = false;
  panel->captchaIndicator->stopAnimating();
  window->layoutIfNeeded();
  ASSERT_TRUE(ScreenDriver::tapView(panel->captchaButton));
  panel->captchaTextField->setText("ab12");
  // The text was set directly rather than typed, so the button is enabled by hand.
  panel->confirmButton->setEnabled(true);
  auto confirmed = ScreenDriver::tap("确定");
  ASSERT_TRUE(confirmed) << confirmed.error << ScreenDriver::dump();
  // A bare corner of the card.
  auto card = panel->backgroundImageView;
  ASSERT_TRUE(uikit::TouchInjector::tap(card, uikit::Point{card->bounds().size.width - 10, card->bounds().size.height - 10}));
  // A touch on the card must not count as one on the dimmed area behind it.
  EXPECT_TRUE(panel->superview());
  // A corner of the panel outside the card.
  ASSERT_TRUE(uikit::TouchInjector::tap(panel, uikit::Point{5, 5}));
  EXPECT_FALSE(panel->superview());
  EXPECT_EQ(owner->events, (std::vector<std::string>{"shown", "refresh", "submit:ab12", "removed"}));
}

TEST_F(CaptchaPanelTest, WithoutADelegateTheButtonsDoNothing) {
  // panel->delegate is not cleared; the test relies on the panel not keeping its owner alive.
  owner.reset();
  panel->captchaButton->hidden = false;
  panel->captchaIndicator->stopAnimating();
  panel->confirmButton->setEnabled(true);
  window->layoutIfNeeded();
  ASSERT_TRUE(ScreenDriver::tapView(panel->captchaButton));
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  EXPECT_TRUE(panel->superview());
  ASSERT_TRUE(uikit::TouchInjector::tap(panel, uikit::Point{5, 5}));
  EXPECT_FALSE(panel->superview());
}

class CountdownTest : public KitScreenFixture {
 protected:
  std::shared_ptr<uikit::Button> button() {
    auto b = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 100, 40});
    host->view()->addSubview(b);
    return b;
  }
};

// The count starts at 59: after 10 seconds it shows 49, after 48 more 1, and the next tick ends
// it. The running title is read for the disabled state, because the button stays disabled until
// then.
TEST_F(CountdownTest, CountsFiftyNineTicksThenOffersAResend) {
  auto timer = RQASRegVerifyTimer::instanceWithIdentifier("0");
  auto b = button();
  timer->setCountDownButton(b);
  EXPECT_EQ(b->currentTitle(), "获取");
  EXPECT_TRUE(b->enabled());
  timer->startCountDown();
  EXPECT_EQ(b->titleForState(uikit::Disabled), "重新获取(59s)");
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(uikit::Application::shared().backgroundTaskCount(), 1u);
  advance(10);
  // A second start must neither reset the seconds nor begin another background task; the total of
  // one task begun, checked below, confirms it.
  timer->startCountDown();  // changes nothing
  EXPECT_EQ(b->titleForState(uikit::Disabled), "重新获取(49s)");
  advance(48);
  EXPECT_EQ(b->titleForState(uikit::Disabled), "重新获取(1s)");
  advance(1);
  EXPECT_EQ(b->currentTitle(), "重新获取");
  EXPECT_TRUE(b->enabled());
  EXPECT_EQ(uikit::Application::shared().backgroundTaskCount(), 0u);
  EXPECT_EQ(uikit::Application::shared().backgroundTasksBegun(), 1u);
  EXPECT_EQ(timer->bgTask, uikit::Application::kInvalidBackgroundTask);

  // A button attached after the count has ended gets the first title, not the resend one.
  auto later = button();
  timer->setCountDownButton(later);
  EXPECT_EQ(later->currentTitle(), "获取");
  EXPECT_TRUE(later->enabled());
}

TEST_F(CountdownTest, ANewButtonPicksUpTheSecondsLeftAndIdentifiersAreIndependent) {
  auto login = RQASRegVerifyTimer::instanceWithIdentifier("0");
  EXPECT_EQ(RQASRegVerifyTimer::instanceWithIdentifier("0"), login);
  login->setCountDownButton(button());
  login->startCountDown();
  advance(19);  // 40 left
  // The timer goes on without a button: 59 - 19 = 40 here, and 10 seconds later the new button
  // starts at 30.
  login->setCountDownButton(nullptr);
  advance(10);
  auto back = button();
  login->setCountDownButton(back);
  EXPECT_EQ(back->titleForState(uikit::Disabled), "重新获取(30s)");
  EXPECT_FALSE(back->enabled());

  auto reg = button();
  // Timer "1" is idle although "0" is still counting.
  RQASRegVerifyTimer::instanceWithIdentifier("1")->setCountDownButton(reg);
  EXPECT_EQ(reg->currentTitle(), "获取");
  EXPECT_TRUE(reg->enabled());
}

// Expiry ends the background task but not the count: one second later 58 of the 59 seconds remain.
// No button is needed for the timer to run.
TEST_F(CountdownTest, AnExpiringBackgroundTaskIsEnded) {
  auto timer = RQASRegVerifyTimer::instanceWithIdentifier("RQASSMSLoginViewController");
  timer->startCountDown();
  uikit::Application::shared().expireBackgroundTasks();
  EXPECT_EQ(uikit::Application::shared().backgroundTaskCount(), 0u);
  advance(1);
  EXPECT_EQ(timer->remainTime, 58);
}

TEST(FlowModelTest, ANewModelIsAnSmsLoginWithNothingSet) {
  RQASCommonFlowModel model;
  EXPECT_EQ(model.bizType, 0);
  // Checks that no field holds a value at all, which is stricter than holding empty text.
  EXPECT_FALSE(model.phoneNumber || model.pwd || model.captchaString || model.captchaId);
}

}  // namespace
}  // namespace qf::accountkit::ui::test
