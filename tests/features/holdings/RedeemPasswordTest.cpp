/*
 * Drives the redemption password page by taps against a scripted backend, from typing six digits
 * through the password check and the SMS code box to the result page. Three routes answer from
 * reply members read at request time, so a test changes the backend's behaviour by assigning a
 * member between steps. Order matters: an accepted check must enable the long-press button before
 * confirm() can bring up the box, and the box must exist before sendCode() can redeem. Helpers
 * count requests before they act and wait for a higher count. After each test the collected log
 * lines are searched for the password and the code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "features/holdings/ZQRRedeemResultVc.h"
#include "features/holdings/ZQRRedeemTradePasswordViewController.h"
#include "features/holdings/net/ZQRorderRedeemModel.h"
#include "network/Functions.h"
#include "platform/ui/Button.h"
#include "session/GatePages.h"
#include "session/SafeInput.h"
#include "session/SafeKeyBoard.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRSingleFiled.h"
#include "tests/features/holdings/RedemptionFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "ui/InfoBox.h"
#include "ui/LongPressButton.h"

namespace qf::holdings::test {
namespace {

using uikit::Color;

const json kChecked = {{"result", true}};

// The amount, account and password pages as the amount page leaves them
// ("12.50" chosen), with the backend's password check, SMS code and
// redemption scripted per test.
class RedeemPasswordTest : public RedemptionFixture {
 protected:
  // The defaults describe the path where everything succeeds, so a test assigns only the reply it
  // wants to differ. The deposit must be complete before open(), because the page takes its amount
  // from it: "1250" is in hundredths and appears as "12.50".
  void SetUp() override {
    RedemptionFixture::SetUp();
    checkReply = ok(kChecked);
    codeReply = ok({{"result", 1}});
    redeemReply = ok({{"result", "1"}, {"nowTime", "2017-03-05 00:00:00"}, {"effectTime", "2017-03-06 00:00:00"}});
    route("/api/pay/verifyTradePassword", [this](const RecordedRequest&) { return checkReply; });
    route("/api/order/sendMessageCode/", [this](const RecordedRequest&) { return codeReply; });
    route("/api/order/redeem/", [this](const RecordedRequest&) { return redeemReply; });
    deposit = model({{"projectName", "珂垣活期"}, {"projectCode", "P1"}, {"venderCode", "V1"}});
    deposit->inPutRedeemMoney = "1250";
    // A placeholder takes the amount page's position in the stack, so the password page has
    // something beneath it when it is popped.
    nav->push(std::make_shared<session::test::TabRootPage>("ZQRPickBankViewController"), false);
    page = std::make_shared<ZQRRedeemTradePasswordViewController>();
    page->currentDepositDetailModel = deposit;
    open(page);
  }
  // The test's own references go first, so nothing here still holds the page when the base fixture
  // takes down what it set up. The log is searched last and so covers teardown too.
  void TearDown() override {
    page.reset();
    deposit.reset();
    RedemptionFixture::TearDown();
    // Random ids in the log are hex and dash runs, so a digit secret counts only where it
    // stands on its own; otherwise a device id holding "8888" would fail the run now and then.
    for (const char* secret : {"123456", "8888"}) {
      // The secret counts when both neighbours are a line edge or something other than a letter,
      // digit or dash. "code=8888" matches; "18888" and "a1-8888-b2" do not.
      const std::regex alone(std::string("(^|[^0-9A-Za-z-])") + secret + "([^0-9A-Za-z-]|$)");
      for (const auto& line : loggerLines) EXPECT_FALSE(std::regex_search(line, alone)) << line;
    }
    // The check is a GET, so its digits travel as parameters. The endpoint name followed by "?" in
    // a log line would mean the address was written together with them.
    for (const auto& line : loggerLines) EXPECT_EQ(line.find("verifyTradePassword?"), std::string::npos) << line;
  }

  // Taps the password keyboard's keys: digits, "<" deletes.
  void typePassword(const std::string& keys) {
    // Works on whatever the boxes already hold; it does not clear them first. A failed ASSERT
    // leaves only this helper, so the calling test runs on with the failure recorded.
    auto keyboard = page->input->keyBoard();
    ASSERT_TRUE(keyboard);
    page->input->showKeyBoard();
    advance(0.5);
    for (char c : keys) {
      // Keys are found by view tag: '7' has tag 7, but '0' has tag 11, so the digit's value cannot
      // be used for it.
      const int64_t tag = c == '<' ? session::SafeKeyBoard::kDeleteTag : c == '0' ? 11 : c - '0';
      const auto tapped = ScreenDriver::tapView(keyboard->viewWithTag(tag));
      ASSERT_TRUE(tapped) << c << ": " << tapped.error;
    }
  }
  // Expects empty boxes, since the sixth digit is what sends the request. The count is taken
  // before typing so that checks made earlier in the same test do not satisfy the wait.
  void checkPassword() {
    const size_t before = requestsTo("/api/pay/verifyTradePassword");
    typePassword("123456");
    awaitRequests("/api/pay/verifyTradePassword", before + 1);
  }
  // "确认", then the code request until the box shows (or not).
  void confirm() {
    // The box object can exist before the code reply has arrived, so the end of the pump does not
    // mean the box is on screen. Callers must ask boxShowing() afterwards.
    const size_t before = requestsTo("/api/order/sendMessageCode/");
    ASSERT_TRUE(ScreenDriver::tapView(page->longPress));
    pump([&] { return requestsTo("/api/order/sendMessageCode/") > before || page->weakBox(); });
    settle();
    advance(1);
  }
  // Types only when the field holds something else, so a second call with the same code proves
  // that the box kept its text. A shorter wait lets a test look at the page before delayed work
  // has run.
  void sendCode(const std::string& code, double wait = 0.3) {
    auto box = page->weakBox();
    ASSERT_TRUE(box);
    if (box->filed->text() != code) {
      box->filed->setText("");
      ASSERT_TRUE(ScreenDriver::tapView(box->filed));
      ASSERT_TRUE(ScreenDriver::type(code));
    }
    const size_t before = requestsTo("/api/order/redeem/");
    ASSERT_TRUE(ScreenDriver::tapView(box->btn));
    awaitRequests("/api/order/redeem/", before + 1);
    advance(wait);
  }
  // Tracker events that wrote no log line (the redeem event is one of them).
  size_t silentEvents() const {
    // rfind with position 0 matches only at the start of a line, and each match adds one. Five
    // tracker events with four such lines give 1. Callers compare a value taken before a step with
    // one taken after it, so events from opening the page cancel out.
    size_t lines = 0;
    for (const auto& line : loggerLines) lines += line.rfind("统计---[", 0) == 0;
    return trackerEvents - lines;
  }
  // Closes the popups still up, as the user would before leaving.
  void closeBoxes() {
    // Looks the popups up by class name, so it also reaches one the page holds no reference to,
    // such as the new-login box.
    for (const char* kind : {"TelInfoBox", "ShortMsSendBox"}) {
      for (const auto& v : ScreenDriver::findByClassName(kind)) {
        if (auto box = std::dynamic_pointer_cast<ui::InfoBox>(v)) box->hiden();
      }
    }
    advance(1);
  }
  // A box that is still waiting for its code exists without showing, so a non-null pointer alone
  // is not enough.
  bool boxShowing() const {
    auto box = page->weakBox();
    return box && box->showing() && box->window();
  }

  // The routes read these when a request is answered, so assign them before the step that sends
  // it.
  Reply checkReply, codeReply, redeemReply;
  // Shared with the page, which writes the accepted password into it. It outlives a single page,
  // which lets a test open a second page on the same deposit.
  std::shared_ptr<ZQRcurrentDepositDetailModel> deposit;
  // A strong reference: popping the page does not destroy it until this is reset. The helpers all
  // act on this page, so a test that opens another must assign it here.
  std::shared_ptr<ZQRRedeemTradePasswordViewController> page;
};

TEST_F(RedeemPasswordTest, TheHeaderShowsTheAmountAndFiveDigitsAskNothing) {
  EXPECT_EQ(page->titleLabel()->text(), "赎回");
  EXPECT_EQ(page->amountLabel->text(), "12.50");
  EXPECT_EQ(page->amountLabel->font.size, 43);
  EXPECT_EQ(page->amountLabel->textColor, Color::rgb(254, 78, 78));
  EXPECT_EQ(page->tipLabel->text(), "请输入珂垣金融支付密码");
  EXPECT_TRUE(page->input->keyBoard()->isShowing()) << "the keyboard shows when the page has appeared";
  EXPECT_FALSE(page->longPress->enabled());

  // One digit short of the length that starts a check. The waiting afterwards gives an unwanted
  // request time to appear before the count is read as zero.
  typePassword("12345");
  settle();
  advance(1);
  EXPECT_EQ(requestsTo("/api/pay/verifyTradePassword"), 0u);
  EXPECT_FALSE(page->longPress->enabled());

  ASSERT_TRUE(ScreenDriver::tapView(page->tipLabel));
  advance(0.5);
  EXPECT_FALSE(page->input->keyBoard()->isShowing()) << "a tap on the page hides the keyboard";
}

// The rows run one after another on the same page, so each begins with the tip and button state
// the last one left. The two locked rows swap the JSON types of code and remianMinute between text
// and number and must give the same tip, so the page has to read both forms.
TEST_F(RedeemPasswordTest, TheSixthDigitIsCheckedAtOnce) {
  struct Case {
    const char* name;
    Reply reply;
    const char* tip;
    bool confirm;
  } cases[] = {
      {"right", ok(kChecked), "密码正确", true},
      {"locked_text", ok({{"result", false}, {"code", "4011"}, {"message", "密码已锁定"}, {"remianMinute", 30}}),
       "密码已锁定,请30秒后再试", false},
      {"locked_number", ok({{"result", false}, {"code", 4011}, {"message", "密码已锁定"}, {"remianMinute", "30"}}),
       "密码已锁定,请30秒后再试", false},
      {"wrong", ok({{"result", false}, {"code", "4012"}, {"message", "密码错误"}, {"remainNum", 2}}),
       "密码错误,您还可以尝试2次", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    checkReply = c.reply;
    // In the first row the boxes are already empty; the deletes must then change nothing, and the
    // six digits that follow must still fill them.
    typePassword("<<<<<<");
    const size_t verified = events("PayPassWordSuccess").size();
    const size_t sent = requestsTo("/api/pay/verifyTradePassword");
    typePassword("123456");
    // Read before awaitRequests, while the reply has not been handled; afterwards the tip already
    // shows the outcome.
    EXPECT_EQ(page->tipLabel->text(), "密码验证中......");
    awaitRequests("/api/pay/verifyTradePassword", sent + 1);
    auto query = lastTo("/api/pay/verifyTradePassword")->paramMap();
    bool carried = false;
    // Searches by value, so the test does not depend on the parameter's name.
    for (const auto& [key, value] : query) carried = carried || value == "123456";
    EXPECT_TRUE(carried) << "the check carries the six digits";
    EXPECT_EQ(page->tipLabel->text(), c.tip);
    EXPECT_EQ(page->tipLabel->textColor, Color::rgb(244, 98, 79));
    EXPECT_EQ(page->longPress->enabled(), c.confirm);
    EXPECT_EQ(events("PayPassWordSuccess").size(), verified + (c.confirm ? 1 : 0));
  }
  // The digits are still there although the last row's check was refused. Every row types the same
  // six, so this does not tell which row stored them.
  EXPECT_EQ(deposit->tradePassWord, "123456");

  // Here the request itself fails, unlike the rows above, where a successful reply says the
  // password is not accepted. The page leaves its tip as it was and the message comes from the
  // shared handler.
  checkReply = refused("系统繁忙", 3001);
  typePassword("<<<<<<");
  EXPECT_FALSE(page->longPress->enabled()) << "erasing a digit withdraws the confirmation";
  checkPassword();
  EXPECT_TRUE(shows("系统繁忙")) << "the error handler shows the failure";
  EXPECT_EQ(page->tipLabel->text(), "密码验证中......");
}

// The backend holds the check for 123456 while a digit is erased, so a reply that accepts the
// password arrives when the boxes hold 12345. It must not enable the button, store the password or
// send the success event.
TEST_F(RedeemPasswordTest, ACheckReplyForDigitsSinceChangedIsIgnored) {
  const size_t sent = requestsTo("/api/pay/verifyTradePassword");
  backend().hold();
  typePassword("123456");
  ASSERT_TRUE(backend().waitForHeldRequest());
  typePassword("<");
  backend().release();
  awaitRequests("/api/pay/verifyTradePassword", sent + 1);
  // The reply says nothing the page shows: give it the time to arrive.
  qf::testing::pumpUntil([] { return false; }, 0.3);
  settle();
  EXPECT_FALSE(page->longPress->enabled());
  EXPECT_EQ(page->tipLabel->text(), "密码验证中......");
  EXPECT_EQ(page->tradePassword, "");
  EXPECT_EQ(deposit->tradePassWord, "");
  EXPECT_TRUE(events("PayPassWordSuccess").empty());

  // Full again, the boxes' own check decides.
  typePassword("7");
  // Two above the starting count: the held check and this one. The boxes held 12345, so the new
  // digit makes 123457, which is what must be stored.
  awaitRequests("/api/pay/verifyTradePassword", sent + 2);
  EXPECT_TRUE(page->longPress->enabled());
  EXPECT_EQ(page->tipLabel->text(), "密码正确");
  EXPECT_EQ(page->tradePassword, "123457");
}

// The entry on screen and the accepted password are separate state. Returning empties the boxes
// and restores the prompt, yet the stored password and the enabled button stay, so the user can
// confirm without typing again.
TEST_F(RedeemPasswordTest, ComingBackClearsTheBoxesButKeepsTheConfirmation) {
  checkPassword();
  ASSERT_TRUE(page->longPress->enabled());
  nav->push(std::make_shared<session::test::TabRootPage>("Elsewhere"), false);
  settle();
  advance(0.5);
  EXPECT_FALSE(page->input->keyBoard()->isShowing()) << "the keyboard goes with the page";
  nav->pop(false);
  settle();
  advance(0.5);
  EXPECT_EQ(page->input->index(), 0u);
  EXPECT_EQ(page->tipLabel->text(), "请输入珂垣金融支付密码");
  EXPECT_EQ(page->tipLabel->textColor, Color::rgb(153, 153, 153));
  EXPECT_TRUE(page->longPress->enabled());
  EXPECT_EQ(page->tradePassword, "123456");
}

// Taps the button directly instead of calling confirm(), because the checks need the moment
// between the tap and the code reply, which confirm() would wait past.
TEST_F(RedeemPasswordTest, ConfirmAsksForACodeThenTheBoxRedeems) {
  checkPassword();
  ASSERT_TRUE(ScreenDriver::tapView(page->longPress));
  auto box = page->weakBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->sendBtn->currentTitle(), "获取中....");
  EXPECT_TRUE(page->longPress->isRequesting());
  EXPECT_TRUE(window->viewWithTag(network::Functions::kTopVisionTag)) << "touches are blocked";
  EXPECT_FALSE(box->showing()) << "the box waits for the code";
  awaitRequests("/api/order/sendMessageCode/", 1);
  advance(1);
  EXPECT_EQ(events("MessageCodeCountExpose").size(), 1u);
  EXPECT_FALSE(page->longPress->isRequesting());
  ASSERT_TRUE(boxShowing());
  EXPECT_EQ(box->infoLabel->text(), "验证码已发送到:138****000");

  const size_t silent = silentEvents();
  sendCode("8888");
  // One request carries both the password and the code. The amount goes out as stored, "1250", not
  // as the label formats it.
  auto body = lastTo("/api/order/redeem/")->paramMap();
  EXPECT_EQ(body["projectCode"], "P1");
  EXPECT_EQ(body["venderCode"], "V1");
  EXPECT_EQ(body["redeemAmount"], "1250");
  EXPECT_EQ(body["tradePassWord"], "123456");
  EXPECT_EQ(body["messageCode"], "8888");
  EXPECT_FALSE(box->showing());
  auto result = std::dynamic_pointer_cast<ZQRRedeemResultVc>(nav->topViewController());
  ASSERT_TRUE(result);
  // These compare pointers: the result page must receive the very same objects, not copies.
  EXPECT_EQ(result->currentDepositDetailModel, deposit);
  EXPECT_EQ(result->orderRedeemModel, page->orderRedeemModel);
  EXPECT_FALSE(result->isSafeRisk);
  EXPECT_EQ(silentEvents(), silent + 1) << "the redeem event";
  const auto clicks = events("RedeemNextBtnClickCount");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_NE(clicks[0].find("5.3.1"), std::string::npos) << "the result page is the target";
}

// One box lives through three replies. "0" and a refusal leave it open with its text, so
// sendCode() taps again without retyping; "2" closes it and opens the result page with the risk
// flag set.
TEST_F(RedeemPasswordTest, RedemptionRepliesDecideWhatFollows) {
  checkPassword();
  confirm();
  ASSERT_TRUE(boxShowing());

  redeemReply = ok({{"result", "0"}});
  sendCode("8888");
  EXPECT_TRUE(boxShowing()) << "nothing accepted: the box stays";
  EXPECT_EQ(page->weakBox()->filed->text(), "8888");
  EXPECT_TRUE(page->weakBox()->btn->enabled());
  EXPECT_FALSE(page->longPress->isRequesting());
  EXPECT_EQ(nav->topViewController(), page);

  redeemReply = refused("验证码错误", 3001);
  sendCode("8888");
  EXPECT_TRUE(boxShowing());
  EXPECT_TRUE(shows("验证码错误"));
  auto body = lastTo("/api/order/redeem/")->paramMap();
  EXPECT_EQ(body["tradePassWord"], "123456") << "a second try sends the same entries";
  EXPECT_EQ(body["messageCode"], "8888");
  advance(3);

  redeemReply = ok({{"result", "2"}, {"nowTime", "2017-03-05 00:00:00"}});
  const size_t silent = silentEvents();
  sendCode("8888");
  // The box may have been destroyed or merely hidden; either passes.
  EXPECT_FALSE(page->weakBox() && page->weakBox()->showing());
  auto result = std::dynamic_pointer_cast<ZQRRedeemResultVc>(nav->topViewController());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->isSafeRisk);
  EXPECT_EQ(silentEvents(), silent) << "no redeem event under a security risk";
  // Three codes were sent, but only the "0" and "2" replies count; the refusal adds no event.
  EXPECT_EQ(events("RedeemNextBtnClickCount").size(), 2u) << "every successful reply";
}

TEST_F(RedeemPasswordTest, AnExpiredSessionOffersANewLoginAndTheBoxStays) {
  checkPassword();
  confirm();
  redeemReply = refused("登录失效", 1014);
  // The short wait looks at 0.1 s, before the delayed login box; the 0.2 s added below reaches 0.3
  // s, just past it.
  sendCode("8888", 0.1);
  EXPECT_TRUE(boxShowing()) << "the page leaves its box alone";
  EXPECT_FALSE(shows("重新登录"));
  advance(0.2);
  EXPECT_TRUE(shows("重新登录")) << "the new-login box follows at 0.25 s";
  EXPECT_EQ(nav->topViewController(), page);
  closeBoxes();
}

TEST_F(RedeemPasswordTest, TheCodeRequestDecidesWhetherTheBoxShows) {
  checkPassword();
  codeReply = ok({{"result", 0}, {"message", "发送过于频繁"}});
  confirm();
  EXPECT_FALSE(boxShowing());
  EXPECT_TRUE(shows("发送过于频繁"));
  advance(3);

  codeReply = refused("短信通道繁忙", 3001);
  confirm();
  EXPECT_FALSE(boxShowing());
  EXPECT_TRUE(shows("短信通道繁忙"));
  advance(3);

  codeReply = ok({{"result", 1}});
  confirm();
  ASSERT_TRUE(boxShowing());
  // Taken after the accepted code request, so the comparison at the end covers only what the
  // reopened page sends.
  const size_t sent = requestsTo("/api/order/sendMessageCode/");
  page->weakBox()->hiden();
  advance(1);

  // Leaving and reopening the page within the minute opens the box at once.
  nav->pop(false);
  settle();
  auto again = std::make_shared<ZQRRedeemTradePasswordViewController>();
  again->currentDepositDetailModel = deposit;
  // The second page is a new object, so the time of the last code must be kept somewhere other
  // than in the page.
  page = open(again);
  checkPassword();
  // Twenty seconds and the short waits around it stay well inside the minute.
  advance(20);
  ASSERT_TRUE(ScreenDriver::tapView(page->longPress));
  runUntilIdle();
  advance(1);
  EXPECT_TRUE(boxShowing());
  EXPECT_EQ(requestsTo("/api/order/sendMessageCode/"), sent) << "no new code within 60 s";
  closeBoxes();
}

TEST_F(RedeemPasswordTest, TheForgottenPasswordRoadComesBackToAnEmptyEntry) {
  checkPassword();
  ASSERT_TRUE(ScreenDriver::tap("忘记支付密码?"));
  settle();
  advance(1);
  // This strong reference keeps the certification page alive while its own block runs and takes it
  // off the stack; the raw pointer below relies on it.
  auto top = nav->topViewController();
  auto* certify = dynamic_cast<session::NameCertifyPage*>(top.get());
  ASSERT_TRUE(certify);
  EXPECT_EQ(certify->kind, 1);
  EXPECT_EQ(certify->markVc.lock(), page);
  ASSERT_TRUE(certify->completeBlock);
  // Calls the completion directly in place of going through the certification steps. The password
  // page must come back on top with its entry cleared but its confirmation kept.
  certify->completeBlock(1, json::object());
  settle();
  advance(1);
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_EQ(page->input->index(), 0u);
  EXPECT_EQ(page->tipLabel->text(), "请输入珂垣金融支付密码");
  EXPECT_TRUE(page->longPress->enabled());
}

TEST_F(RedeemPasswordTest, RepliesForAPageThatHasGoneDoNothing) {
  std::weak_ptr<ZQRRedeemTradePasswordViewController> weak = page;
  const size_t sent = requestsTo("/api/pay/verifyTradePassword");
  typePassword("123456");
  nav->popTo(account, false);
  // Drops the test's reference while the check is still unanswered. If the request's callback held
  // the page strongly, the weak pointer below would still lock.
  page.reset();
  awaitRequests("/api/pay/verifyTradePassword", sent + 1);
  advance(1);
  EXPECT_FALSE(weak.lock());
  EXPECT_EQ(nav->topViewController(), account);
  EXPECT_EQ(lastTo("/api/pay/verifyTradePassword")->method, "GET");
}

TEST_F(RedeemPasswordTest, LogoutClosesTheBoxAndThePages) {
  checkPassword();
  confirm();
  ASSERT_TRUE(boxShowing());
  // Held weakly so that the test itself does not keep the box alive through the logout.
  std::weak_ptr<session::ShortMsSendBox> box = page->weakBox();
  logOutThroughKit();
  advance(1);
  auto shown = box.lock();
  EXPECT_FALSE(shown && shown->showing());
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace qf::holdings::test
