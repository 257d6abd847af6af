/*
 * Presses keys and moves a test clock to check three pieces of the transfer flow: a money keypad,
 * a resend countdown and a box that asks for a short message code. The keypad types into whatever
 * field it is handed. The countdown view sits at the right end of the box's code field and starts
 * when the box is shown. The box passes the typed code to one callback and then a number to
 * another. Time passes through advance(), so the texts, frames and callback counts checked after
 * it depend on how many seconds a test has let go by.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/holdings/ZQRTransferApplyKeyboardView.h"
#include "features/holdings/ZQRTransferApplyShortMsSendBox.h"
#include "features/holdings/ZQRTransferShortMsSendView.h"
#include "network/SessionGate.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/ZQRSingleFiled.h"
#include "tests/session/security/SecurityFixture.h"

namespace qf::holdings {
namespace {

using uikit::Color;
using uikit::Rect;
using session::test::ScreenDriver;

// The security fixture's key window with a plain page and its recording
// gate, whose sweep closes the boxes as a logout does.
class TransferKeypadTest : public session::test::SecurityFixture {
 protected:
  void TearDown() override {
    // The base teardown goes first, and only then is the shared device given back, so a screen
    // size picked by one test does not carry over into the next.
    SecurityFixture::TearDown();
    platform::Device::resetCurrent();
  }
  // The window takes its size from the current screen, so a test that wants another size must
  // select it before calling this. A second call replaces both the page and the window.
  void openWindow() {
    page = std::make_shared<uikit::ViewController>();
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  // The keypad at the bottom of the page, typing into a field above it.
  std::shared_ptr<ZQRTransferApplyKeyboardView> keypad(std::optional<int64_t> maxInput) {
    field = std::make_shared<uikit::TextField>(Rect{16, 100, 200, 30});
    page->view()->addSubview(field);
    // Only the origin counts here: the keypad sets its own width and height. Subtracting its
    // height of 218 rests it on the bottom edge of the screen.
    auto pad = ZQRTransferApplyKeyboardView::initWithFrame({0, uikit::Screen::height() - 218, 0, 0});
    pad->responsTxt = field;
    pad->maxInput = maxInput;
    page->view()->addSubview(pad);
    return pad;
  }
  // Looks a key up by tag and not by place, since 0 sits at index 10 while its tag is 0. The
  // result is null when no key has the tag.
  static std::shared_ptr<uikit::Button> key(const ZQRTransferApplyKeyboardView& pad, int64_t tag) {
    for (const auto& k : pad.keys())
      if (k->tag == tag) return k;
    return nullptr;
  }
  static void press(const ZQRTransferApplyKeyboardView& pad, const std::string& keys) {
    for (char c : keys) {
      // Besides digits, '<' stands for the delete key and '_' for the blank one. Any other
      // character has to be a digit, because its distance from '0' is used as the tag: '7' gives
      // 7.
      const int64_t tag = c == '<' ? ZQRTransferApplyKeyboardView::kDeleteTag
                          : c == '_' ? ZQRTransferApplyKeyboardView::kBlankTag
                                     : c - '0';
      // A failed assertion here leaves only this helper, so the calling test goes on to its own
      // expectations.
      ASSERT_TRUE(ScreenDriver::tapView(key(pad, tag))) << c;
    }
  }

  std::shared_ptr<uikit::TextField> field;
};

TEST_F(TransferKeypadTest, KeysFillThreeColumnsOfFourRowsAtEachWidth) {
  for (auto size : {platform::Device::ScreenSize::Tiny320x480, platform::Device::ScreenSize::Medium375x667}) {
    platform::Device::current().selectScreen(size);
    const double w = uikit::Screen::width();
    SCOPED_TRACE(w);
    auto pad = ZQRTransferApplyKeyboardView::initWithFrame({0, 10, 0, 0});
    EXPECT_EQ(pad->frame(), (Rect{0, 10, w, 218}));
    EXPECT_FALSE(pad->userInputDot);
    ASSERT_EQ(pad->keys().size(), 12u);
    const std::vector<std::string> titles{"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", ""};
    for (size_t i = 0; i < 12; ++i) {
      const auto& k = pad->keys()[i];
      // The row comes from whole-number division and the column from the remainder. Key 4 is in
      // column 1 and row 1, so it starts at w / 3 and 54.5 and shows "5". Four rows of 54.5 make
      // up the height of 218.
      EXPECT_EQ(k->frame(), (Rect{(i % 3) * w / 3, (i / 3) * 54.5, w / 3, 54.5})) << i;
      EXPECT_EQ(k->currentTitle(), titles[i]) << i;
      EXPECT_EQ(k->backgroundColor, Color::white());
    }
    EXPECT_EQ(pad->keys()[4]->tag, 5);
    EXPECT_EQ(pad->keys()[10]->tag, 0);
    EXPECT_EQ(pad->keys()[4]->currentTitleColor(), Color::black());
    EXPECT_EQ(pad->keys()[4]->titleLabel()->font.size, 28);
    ASSERT_TRUE(pad->keys()[11]->currentImage());
    EXPECT_EQ(pad->keys()[11]->currentImage()->name(), "keyboard-delete");

    std::vector<Rect> lines;
    for (const auto& line : pad->lines()) {
      lines.push_back(line->frame());
      EXPECT_EQ(line->backgroundColor, (Color{0.6, 0.6, 0.6, 1}));
    }
    // Order matters, as the two lists are compared element by element: four horizontal lines from
    // the top down, then the two column lines. There is no line along the bottom edge at 218.
    const std::vector<Rect> expected{{0, 0, w, 0.5},      {0, 54.5, w, 0.5}, {0, 109, w, 0.5},
                                     {0, 163.5, w, 0.5},  {w / 3, 0, 0.5, 218}, {2 * w / 3, 0, 0.5, 218}};
    EXPECT_EQ(lines, expected);
  }
}

// Each case types into an empty field. The amount already in the field, times 100, is what counts
// against maxInput, so the digit being typed may itself carry the amount past the limit.
TEST_F(TransferKeypadTest, DigitsGrowTheBidUntilTheNumberTypedPassesTheLimit) {
  struct Case {
    const char* name;
    std::optional<int64_t> maxInput;
    const char* keys;
    const char* text;
  } cases[] = {
      {"leading_zero", 100000, "0", ""},
      {"zero_after_digit", 100000, "70", "70"},
      {"bound_reached_then_refused", 6000, "6000", "600"},
      {"no_bound_takes_one_digit", std::nullopt, "55", "5"},
      {"last_digit_may_pass", 100000, "100000", "10000"},
      {"blank_key", 100000, "_", ""},
      {"delete_on_empty", 100000, "<", ""},
      {"delete_then_type", 100000, "12<3", "13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pad = keypad(c.maxInput);
    press(*pad, c.keys);
    EXPECT_EQ(field->text(), c.text);
    // Each round adds a new keypad and field to the same page in the same place, so the old pair
    // has to go before the next one is tapped.
    pad->removeFromSuperview();
    field->removeFromSuperview();
  }
}

TEST_F(TransferKeypadTest, KeysWithoutAFieldAndTheDotKeepTheirRules) {
  auto pad = keypad(100000);
  // The field stays on the page but the keypad no longer points at it, so digits and delete must
  // both pass without touching its text.
  pad->responsTxt = nullptr;
  press(*pad, "5<");
  EXPECT_EQ(field->text(), "");

  pad->responsTxt = field;
  // The point is entered by a direct call because none of the twelve keys carries it.
  pad->touchDotBtn();
  EXPECT_FALSE(pad->userInputDot) << "no point on an empty field";
  press(*pad, "12");
  int changes = 0;
  // Counting starts after "12" is typed, so only the points are counted. The second point is
  // refused and must not send a change.
  field->addAction([&](uikit::Control&) { ++changes; }, uikit::EditingChanged);
  pad->touchDotBtn();
  pad->touchDotBtn();
  EXPECT_EQ(field->text(), "12.");
  EXPECT_TRUE(pad->userInputDot);
  EXPECT_EQ(changes, 1) << "the page hears each change";
  press(*pad, "5");
  EXPECT_EQ(field->text(), "12.5") << "the whole part counts for the bound";
  // The first delete takes the 5 and the second takes the point, after which userInputDot is false
  // again.
  press(*pad, "<<");
  EXPECT_EQ(field->text(), "12");
  EXPECT_FALSE(pad->userInputDot);
}

TEST_F(TransferKeypadTest, LongTextsAndLargeBoundsAreComparedExactly) {
  auto pad = keypad(INT64_MAX);
  // This number and the one below it round to the same double, so only whole-number arithmetic can
  // put them on different sides of the bound.
  field->setText("92233720368547759");  // × 100 is 93 fen above the bound
  press(*pad, "1");
  EXPECT_EQ(field->text(), "92233720368547759");
  field->setText("92233720368547758");  // × 100 is 7 fen below it
  press(*pad, "1");
  EXPECT_EQ(field->text(), "922337203685477581");
  // This text has more digits than int64_t can hold, so it has to count as above the bound instead
  // of wrapping round to a small or negative number.
  field->setText("99999999999999999999999999");
  press(*pad, "1");
  EXPECT_EQ(field->text(), "99999999999999999999999999");
}

TEST_F(TransferKeypadTest, CountdownEndsOnceThenOffersAResend) {
  auto view = ZQRTransferShortMsSendView::initWithFrame({200, 200, 60, 33});
  page->view()->addSubview(view);
  EXPECT_EQ(view->titleLabel->frame(), (Rect{0.5, 0.5, 59, 32}));
  EXPECT_EQ(view->titleLabel->font.size, 12);
  int stops = 0;
  std::vector<bool> asks;
  view->getShortMsCodeBlock = [&](bool first) { asks.push_back(first); };
  view->startWithCountdown(60, [&] { ++stops; });
  // The first text is only read once pending work has run.
  runUntilIdle();
  EXPECT_EQ(view->titleLabel->text(), "60秒");
  EXPECT_EQ(view->titleLabel->textColor, Color::rgb(163, 176, 186));
  EXPECT_FALSE(view->resendTapGes->enabled);
  ASSERT_TRUE(ScreenDriver::tapView(view));
  EXPECT_TRUE(asks.empty()) << "no tap while counting";
  // At 59 seconds the text is still "1秒". The next second goes straight to the resend text, and
  // the stop block runs then and not before.
  advance(59);
  EXPECT_EQ(view->titleLabel->text(), "1秒");
  EXPECT_EQ(stops, 0);
  advance(1);
  EXPECT_EQ(view->titleLabel->text(), "重新发送");
  EXPECT_EQ(view->titleLabel->textColor, Color::rgb(0, 122, 255));
  EXPECT_TRUE(view->resendTapGes->enabled);
  EXPECT_EQ(stops, 1);
  advance(30);
  EXPECT_EQ(stops, 1);

  // The tap asks for a code with false, meaning it is not the first request, and the view starts
  // again from 60 without another startWithCountdown call.
  ASSERT_TRUE(ScreenDriver::tapView(view));
  EXPECT_EQ(asks, std::vector<bool>{false});
  runUntilIdle();
  EXPECT_EQ(view->titleLabel->text(), "60秒");
  EXPECT_FALSE(view->resendTapGes->enabled);
  advance(60);
  EXPECT_EQ(view->titleLabel->text(), "重新发送");
  EXPECT_EQ(stops, 2) << "the resend keeps the stop block";
}

TEST_F(TransferKeypadTest, ANewerCountdownEndsTheTicksOfTheOlderOne) {
  auto view = ZQRTransferShortMsSendView::initWithFrame({200, 200, 60, 33});
  page->view()->addSubview(view);
  int firstStops = 0, secondStops = 0;
  view->startWithCountdown(10, [&] { ++firstStops; });
  advance(5);
  view->startWithCountdown(60, [&] { ++secondStops; });
  // Fifteen seconds have now passed since the first start, so the 10-second count would have ended
  // if it were still alive. The text is 60 - 10 = 50, which also shows that only one count is
  // ticking.
  advance(10);
  EXPECT_EQ(view->titleLabel->text(), "50秒");
  EXPECT_EQ(firstStops, 0);
  advance(50);
  EXPECT_EQ(secondStops, 1);
}

class TransferCodeBoxTest : public TransferKeypadTest {
 protected:
  // Either pointer may be null when a test does not care about that callback. The callbacks keep
  // the raw pointers, so the vectors must live as long as the box can call them. The closing
  // advance(1) takes one second off the countdown.
  std::shared_ptr<ZQRTransferApplyShortMsSendBox> show(std::vector<int>* actions, std::vector<std::string>* codes) {
    auto box = ZQRTransferApplyShortMsSendBox::initWithAction([actions](int a) {
      if (actions) actions->push_back(a);
    });
    box->codeInfoBlock = [codes, actions](const std::string& code) {
      if (codes) codes->push_back(code);
      if (actions) actions->push_back(-1);  // marks the order: the code comes first
    };
    box->setPhoneNumber("13800138000");
    box->show();
    advance(1);
    return box;
  }
};

TEST_F(TransferCodeBoxTest, BoxLaysOutItsPartsAndSitsAFifthDown) {
  struct Case {
    platform::Device::ScreenSize size;
    double top;
  } cases[] = {{platform::Device::ScreenSize::Medium375x667, 667.0 / 5},
               {platform::Device::ScreenSize::Small320x568, 568.0 / 5},
               {platform::Device::ScreenSize::Tiny320x480, 480.0 / 5 - 50}};
  for (const auto& c : cases) {
    // The screen is selected before the window is made, because the window and the box both take
    // their places from it.
    platform::Device::current().selectScreen(c.size);
    openWindow();
    auto box = show(nullptr, nullptr);
    SCOPED_TRACE(uikit::Screen::height());
    EXPECT_DOUBLE_EQ(box->offHeight(), c.top);
    EXPECT_EQ(box->frame(), (Rect{(uikit::Screen::width() - 268) / 2, c.top, 268, 180}));
    EXPECT_EQ(box->imagePlace->frame(), (Rect{17, 21, 19, 19}));
    EXPECT_EQ(box->closeButton->frame().maxX(), 268 - 17);
    EXPECT_EQ(box->closeButton->frame().size, (uikit::Size{14, 14}));
    EXPECT_EQ(box->closeButton->tag, 1);
    EXPECT_EQ(box->closeButton->currentImage()->name(), "helpClose");
    EXPECT_EQ(box->titleLabel->text(), "请输入验证码");
    EXPECT_EQ(box->titleLabel->textColor, Color::rgb(33, 33, 33));
    EXPECT_EQ(box->infoLabel->frame().y(), 21 + 19 + 19);
    EXPECT_EQ(box->infoLabel->text(), "验证码已发送到：13800138000");
    EXPECT_EQ(box->infoLabel->textColor, Color::rgb(189, 189, 189));
    EXPECT_EQ(box->filed->frame().y(), box->infoLabel->frame().maxY() + 15.5);
    // The field keeps the same 17-point margin on each side as the image and the close button,
    // hence 268 - 34.
    EXPECT_EQ(box->filed->frame().size, (uikit::Size{268 - 34, 33}));
    EXPECT_EQ(box->filed->placeholder, "输入短信验证码");
    EXPECT_EQ(box->filed->keyboardType, uikit::KeyboardType::NumberPad);
    EXPECT_EQ(box->filed->rightView(), box->msSendView);
    EXPECT_EQ(box->filed->rightViewMode(), uikit::TextField::ViewMode::Always);
    EXPECT_EQ(box->msSendView->frame().size, (uikit::Size{60, 33}));
    EXPECT_EQ(box->confirmButton->frame(), (Rect{0, 140, 268, 40}));
    EXPECT_EQ(box->confirmButton->tag, 2);
    EXPECT_EQ(box->confirmButton->currentTitleColor(), Color::rgb(37, 145, 255));
    // The box is closed and given a second to go before the next round opens another window.
    box->hiden();
    advance(1);
  }
}

TEST_F(TransferCodeBoxTest, ConfirmHandsOverTheCodeThenTellsTheAction) {
  std::vector<int> actions;
  std::vector<std::string> codes;
  auto box = show(&actions, &codes);
  EXPECT_TRUE(box->filed->isFirstResponder());
  EXPECT_EQ(box->msSendView->titleLabel->text(), "59秒") << "60 when shown, a second ago";

  ASSERT_TRUE(ScreenDriver::tapView(box->vision()));
  advance(1);
  EXPECT_TRUE(box->showing()) << "a tap beside the box does nothing";
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  EXPECT_TRUE(actions.empty()) << "no code, nothing happens";

  // The text goes to whichever view has the focus, which is why the test first checks that the
  // code field is first responder.
  ASSERT_TRUE(ScreenDriver::type("8888"));
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  EXPECT_EQ(codes, std::vector<std::string>{"8888"});
  // The -1 is left by the code callback and the 1 by the action. The action's number is not the
  // confirm button's tag, which is 2.
  EXPECT_EQ(actions, (std::vector<int>{-1, 1}));
  EXPECT_TRUE(box->showing()) << "the owner decides when it goes";

  ASSERT_TRUE(ScreenDriver::tapView(box->closeButton));
  advance(1);
  EXPECT_FALSE(box->showing());
  EXPECT_FALSE(box->window());
  EXPECT_FALSE(box->filed->isFirstResponder());
  EXPECT_EQ(actions, (std::vector<int>{-1, 1})) << "closing tells nobody";
}

TEST_F(TransferCodeBoxTest, LogoutHidesTheBoxAndAFreedBoxIsLeftAlone) {
  std::vector<int> actions;
  auto box = show(&actions, nullptr);
  // The sweep closes the box as a logout would, and the action must not hear of it.
  gate->sweep();
  advance(1);
  EXPECT_FALSE(box->showing());
  EXPECT_FALSE(box->window());
  EXPECT_TRUE(actions.empty());

  std::weak_ptr<ZQRTransferApplyShortMsSendBox> weakBox;
  std::weak_ptr<ZQRTransferShortMsSendView> weakCounter;
  {
    // The scope drops the test's own pointer to the box, so the weak pointers below show whether
    // anything else still holds it or its countdown view.
    auto other = show(nullptr, nullptr);
    weakBox = other;
    weakCounter = other->msSendView;
    other->hiden();
    advance(1);
  }
  EXPECT_FALSE(weakBox.lock()) << "the countdown does not keep the box";
  EXPECT_FALSE(weakCounter.lock());
  // Seventy seconds run past the full 60 of the countdown, so a tick left behind by the freed view
  // would show up here.
  advance(70);
}

}  // namespace
}  // namespace qf::holdings
