/*
 * Drives the trade-password pages with key taps, button presses and a controlled clock, while the
 * verify, SMS and setup routes answer with replies a test can swap. The kind gives a page its
 * role: 0 and 7 ask for the present password, 1, 3 and 5 take a new one, and 2, 4 and 6 take it
 * again. What the user enters travels from page to page in the check object and ends up in the
 * setup request. Pages and views appear after short delays, so tests advance the clock and settle
 * before they read the navigation stack or the screen.
 */
#include <gtest/gtest.h>

#include "features/cards/base/ZQRSuccessView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "session/SafeInput.h"
#include "session/SafeKeyBoard.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRNameCertifyVc.h"
#include "session/ZQRPassVc.h"
#include "session/ZQRSingleFiled.h"
#include "platform/settings/AppSettings.h"
#include "tests/session/pages/PagesFixture.h"
#include "tests/session/security/SecureFieldDouble.h"
#include "ui/AnimationLabel.h"
#include "ui/LongPressButton.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRBtnBox.h"

namespace qf::session::test {
namespace {

using nlohmann::json;
constexpr const char* kVerify = "/api/pay/verifyTradePassword";
constexpr const char* kSms = "/api/pay/sendMessageCode";
constexpr const char* kSetup = "/api/pay/setupTradePassword";

// Records what the page's callbacks report: completes holds the index and object of each
// completion, actions counts runs of the action block. The callbacks capture the fixture itself
// and write straight into these members.
class PassVcTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    recordStatistics();
    signIn({{"userProperties", userFlags({1, 2})}, {"riskLevel", 0}});
    // The handler calls verifyReply when a request arrives, not now, so a test may assign another
    // reply after SetUp and the next request gets it. setupReply works the same way.
    route(kVerify, [this](const qf::testing::RecordedRequest&) { return verifyReply(); });
    route(kSms, [](const qf::testing::RecordedRequest&) { return ok({{"result", true}}); });
    route(kSetup, [this](const qf::testing::RecordedRequest&) { return setupReply(); });
    // The root of the first tab serves as the mark, the controller a finished or abandoned flow
    // comes back to. Tests compare the top of the stack with it.
    mark = navs[0]->viewControllers().front();
  }
  std::function<qf::testing::Reply()> verifyReply = [] { return ok({{"result", true}}); };
  std::function<qf::testing::Reply()> setupReply = [] { return ok({{"result", true}}); };

  // Sets the kind, the mark and the callbacks before the push, so the page has them by the time it
  // is shown. With withComplete false no completion is set and the page has to find its own way
  // back to the mark.
  std::shared_ptr<ZQRPassVc> open(int kind, bool withComplete = true) {
    auto page = std::make_shared<ZQRPassVc>();
    page->kind = kind;
    page->check->markVc = mark;
    if (withComplete)
      page->setCompleteBlock([this](int index, const json& object) { completes.emplace_back(index, object); });
    page->check->actionBlock = [this](const std::shared_ptr<uikit::ViewController>&) { ++actions; };
    navs[0]->push(page, false);
    settle();
    return page;
  }
  // Null when the controller on top is of another class, such as the certify page in the reset
  // flow, so check the result before using it.
  std::shared_ptr<ZQRPassVc> top() const {
    return std::dynamic_pointer_cast<ZQRPassVc>(navs[0]->viewControllers().back());
  }
  // Looks a key up by its title and not by its tag, so it works whichever digit a tag carries: for
  // '7' it goes through the tags until a button titled "7" turns up. A failed ASSERT ends this
  // helper but not the calling test.
  void typeDigits(ZQRPassVc& page, const std::string& digits) {
    auto& keyboard = *page.input->keyBoard();
    for (char d : digits) {
      bool tapped = false;
      for (int64_t tag : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
        auto key = std::dynamic_pointer_cast<uikit::Button>(keyboard.viewWithTag(tag));
        if (key && key->currentTitle() == std::string(1, d)) {
          ASSERT_TRUE(ScreenDriver::tapView(key).ok) << d;
          tapped = true;
          break;
        }
      }
      ASSERT_TRUE(tapped) << d;
    }
  }
  // The event goes to the button itself rather than through a tap on the screen, so the enabled
  // state is asserted here first.
  void press(ZQRPassVc& page) {
    ASSERT_TRUE(page.btn);
    ASSERT_TRUE(page.btn->enabled());
    page.btn->sendActions(uikit::TouchUpInside);
  }
  // Null while no success view is on screen. Tests use that to check that it comes some time after
  // the setup reply and not with it.
  std::shared_ptr<cards::ZQRSuccessView> successView() const {
    auto found = ScreenDriver::findByClassName("ZQRSuccessView");
    return found.empty() ? nullptr : std::dynamic_pointer_cast<cards::ZQRSuccessView>(found.front());
  }
  // The SMS box on screen: types the code and confirms.
  void confirmCode(ZQRPassVc& page, const std::string& code) {
    ASSERT_TRUE(page.box);
    ASSERT_TRUE(page.box->showing());
    // ScreenDriver::type names no target field, so the code field has to take the focus before the
    // digits are typed.
    page.box->filed->becomeFirstResponder();
    ASSERT_TRUE(ScreenDriver::type(code).ok);
    page.box->btn->sendActions(uikit::TouchUpInside);
  }

  std::shared_ptr<uikit::ViewController> mark;
  std::vector<std::pair<int, json>> completes;
  int actions = 0;
};

// An empty button text stands for the kinds that move on by themselves after the sixth digit. For
// those, either no button or one without a title passes.
TEST_F(PassVcTest, KindsSetTitlePromptButtonAndForgotLink) {
  struct Case {
    int kind;
    std::string title, prompt, button;
    bool forgot;
  };
  const std::vector<Case> cases{
      {0, "修改支付密码", "请您输入原始密码", "下一步", true},
      {1, "修改支付密码", "请设置支付密码", "", false},
      {2, "修改支付密码", "请您再次输入新密码", "确认修改", false},
      {3, "设置支付密码", "请您设置支付密码", "", false},
      {4, "设置支付密码", "请您再次输入确认支付密码", "确认", false},
      {5, "实名认证", "请设置支付密码", "", false},
      {6, "实名认证", "请您再次输入新密码", "确认", false},
      {7, "输入密码", "请您输入支付密码，验证身份", "下一步", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto page = open(c.kind);
    EXPECT_EQ(page->titleLabel()->text(), c.title);
    EXPECT_EQ(page->label->str(), c.prompt);
    EXPECT_EQ(page->btn ? page->btn->currentTitle() : std::string(), c.button);
    if (page->btn) {
      // Nothing has been typed on a fresh page, so its button must start disabled.
      EXPECT_FALSE(page->btn->enabled());
    }
    EXPECT_EQ(static_cast<bool>(page->forgotButton), c.forgot);
    navs[0]->popToRoot(false);
    settle();
  }
}

// With the keypad up every kind shows its prompt and its boxes: the form
// ends well above the keypad, so nothing lifts it out of sight.
TEST_F(PassVcTest, ThePromptAndTheBoxesStayInViewWithTheKeypadUp) {
  for (int kind = 0; kind <= 7; ++kind) {
    SCOPED_TRACE(kind);
    auto page = open(kind);
    advance(0.5);
    settle();
    ASSERT_TRUE(page->input->keyBoard()->isShowing());
    // The order matters: a tap on the boxes must leave the keypad up, while the tap on the prompt
    // that follows closes it.
    const auto boxes = ScreenDriver::tapView(page->input);
    EXPECT_TRUE(boxes.ok) << boxes.error;
    ASSERT_TRUE(page->input->keyBoard()->isShowing());
    const auto prompt = ScreenDriver::tap(ZQRPassVc::promptForKind(kind));
    EXPECT_TRUE(prompt.ok) << prompt.error << "\n" << ScreenDriver::dump();
    // A tap on the page closes the keypad; the page has not moved.
    advance(0.5);
    settle();
    EXPECT_FALSE(page->input->keyBoard()->isShowing());
    EXPECT_EQ(page->scroll->contentOffset().y, 0);
    navs[0]->popToRoot(false);
    settle();
  }
}

// Walks kinds 0, 1 and 2: the old password 135790 is verified, the new one 246802 is typed twice,
// and the SMS code goes out with both passwords in one setup request.
TEST_F(PassVcTest, ChangeFlowVerifiesConfirmsAndPostsWithTheCode) {
  auto first = open(0);
  typeDigits(*first, "135790");
  press(*first);
  awaitRequests(kVerify, 1);
  EXPECT_EQ(lastTo(kVerify)->paramMap()["tradePassWord"], "135790");
  auto second = top();
  ASSERT_EQ(second->kind, 1);
  // The verified password is kept here because the setup request at the end sends it again as
  // originPassWord.
  EXPECT_EQ(first->check->originPass, "135790");
  typeDigits(*second, "246802");
  // The confirm page comes between 0.2 and 0.3 s after the sixth digit: at 0.2 s the entry page is
  // still on top, and another 0.1 s brings kind 2.
  advance(0.2);
  EXPECT_EQ(top(), second);
  advance(0.1);
  settle();
  auto third = top();
  ASSERT_EQ(third->kind, 2);
  EXPECT_EQ(third->check->md5Pass, "246802");
  typeDigits(*third, "246802");
  press(*third);
  // For a change, the setup request carries the messageCode, so the SMS request has to come before
  // it.
  awaitRequests(kSms, 1);
  confirmCode(*third, "8642");
  awaitRequests(kSetup, 1);
  auto params = lastTo(kSetup)->paramMap();
  EXPECT_EQ(params["tradePassWord"], "246802");
  EXPECT_EQ(params["originPassWord"], "135790");
  EXPECT_EQ(params["messageCode"], "8642");
  EXPECT_TRUE(params.count("appKey"));
  // The success view follows the setup reply within 0.3 s, so it must be absent before the clock
  // moves and present afterwards.
  EXPECT_FALSE(successView());
  advance(0.3);
  auto view = successView();
  ASSERT_TRUE(view);
  // The success view has numbers of its own, apart from the page's kind: 2 after a change, 1 after
  // a first setting and 4 after a reset.
  EXPECT_EQ(view->kind(), 2);
  EXPECT_EQ(view->lab->text(), "更改支付密码成功");
  EXPECT_FALSE(view->press) << "a changed password leads nowhere further";
  ASSERT_TRUE(ScreenDriver::tapView(view->doneButton));
  // With a completion set, Done reports index 0 with a null object, exactly once.
  EXPECT_EQ(completes, (std::vector<std::pair<int, json>>{{0, nullptr}}));
}

// With no completion block to call, Done takes the stack back to check->markVc.
TEST_F(PassVcTest, SuccessWithoutACompletionReturnsToTheMark) {
  auto page = open(2, false);
  // Starting at kind 2 skips the first entry, so md5Pass is set to what that entry would have
  // left. Typing the same digits then counts as a match.
  page->check->md5Pass = "111111";
  typeDigits(*page, "111111");
  press(*page);
  awaitRequests(kSms, 1);
  confirmCode(*page, "1234");
  awaitRequests(kSetup, 1);
  advance(0.3);
  ASSERT_TRUE(successView());
  ASSERT_TRUE(ScreenDriver::tapView(successView()->doneButton));
  advance(1);
  EXPECT_EQ(navs[0]->viewControllers().back(), mark);
}

// Types 123456 and then 123450. The confirm page gives way to the same entry page object, now with
// empty boxes and the mismatch text, and no SMS is requested.
TEST_F(PassVcTest, MismatchReturnsToTheNewEntryWithTheRedText) {
  auto newEntry = open(1);
  typeDigits(*newEntry, "123456");
  advance(0.3);
  settle();
  auto confirm = top();
  ASSERT_EQ(confirm->kind, 2);
  typeDigits(*confirm, "123450");
  press(*confirm);
  settle();
  advance(1);
  EXPECT_EQ(top(), newEntry);
  EXPECT_EQ(newEntry->label->str(), ZQRPassVc::kMismatchText);
  EXPECT_EQ(newEntry->input->index(), 0u);
  // The flag must be down again once the text shows, so that this mismatch is not carried into the
  // next attempt.
  EXPECT_FALSE(newEntry->check->noMatch);
  EXPECT_EQ(requestsTo(kSms), 0u);
}

// Code 4010 adds the tries left and 4011 the minutes to wait, and the ending needs its own number:
// 4011 with 2 tries but no minutes gives the bare message. The comma joins message and ending, so
// an empty message leaves the ending alone. With nothing to show, the service error text is used.
TEST_F(PassVcTest, RefusalTexts) {
  struct Case {
    const char* code;
    const char* message;
    const char* remain;
    const char* minutes;
    std::string text;
  };
  const std::vector<Case> cases{
      {"4010", "密码错误", "2", "", "密码错误,您还可以尝试2次"},
      {"4011", "密码已锁定", "0", "30", "密码已锁定,请30分钟后再试"},
      {"4010", "密码错误", "", "", "密码错误"},
      {"4011", "密码已锁定", "2", "", "密码已锁定"},
      {"4010", "", "2", "", "您还可以尝试2次"},
      {"4011", "", "", "15", "请15分钟后再试"},
      {"", "", "", "", ZQRPassVc::kServiceErrorText},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQRPassVc::refusalText(c.code, c.message, c.remain, c.minutes), c.text);
}

// Runs kind 7 against five replies, of which the accepted one alone runs the action block. A
// refusal inside the result, or a reply without a usable model, turns the prompt red. A failed
// request keeps the normal prompt and colour.
TEST_F(PassVcTest, VerificationBeforeAnAction) {
  struct Case {
    const char* name;
    std::function<qf::testing::Reply()> reply;
    int actions;
    std::string prompt;
    bool red;
  };
  // remainNum comes as a number and remianMinute as a string, and both reach the text. The
  // spelling of the keys has to match what the page reads.
  const std::vector<Case> cases{
      {"accepted", [] { return ok({{"result", true}}); }, 1, "请您输入支付密码，验证身份", false},
      {"refused", [] { return ok({{"result", false}, {"code", "4010"}, {"message", "密码错误"}, {"remainNum", 3}}); },
       0, "密码错误,您还可以尝试3次", true},
      {"locked",
       [] { return ok({{"result", false}, {"code", "4011"}, {"message", "已锁定"}, {"remianMinute", "20"}}); }, 0,
       "已锁定,请20分钟后再试", true},
      {"no model", [] { return qf::testing::Reply::json({{"result", 1}, {"code", 0}}); }, 0,
       ZQRPassVc::kServiceErrorText, true},
      {"failed", [] { return refused("down"); }, 0, "请您输入支付密码，验证身份", false},
  };
  // awaitRequests takes the running total for the route, so the expected number rises by one with
  // each case.
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    verifyReply = c.reply;
    actions = 0;
    auto page = open(7);
    typeDigits(*page, "123456");
    press(*page);
    awaitRequests(kVerify, ++sent);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(page->label->str(), c.prompt);
    EXPECT_EQ(page->label->textColor == uikit::Color::rgb(254, 78, 78), c.red);
    // A rejected entry is wiped, so six new digits are needed: five leave the button disabled and
    // the sixth enables it.
    if (c.actions == 0) {
      EXPECT_EQ(page->input->index(), 0u);
      EXPECT_FALSE(page->btn->enabled());
      typeDigits(*page, "12345");
      EXPECT_FALSE(page->btn->enabled());
      typeDigits(*page, "6");
      EXPECT_TRUE(page->btn->enabled());
    }
    // An alert left over from a failing case could otherwise cover the page of the next one.
    ui::UIApplicationMCAlertView::resetAlertWindow();
    navs[0]->popToRoot(false);
    settle();
  }
}

// Kinds 0 and 7 leave at once, while 1, 4 and 5 first ask a question that names the flow. Until
// that question is confirmed, nothing may reach the completion.
TEST_F(PassVcTest, BackLeavesAtOnceOrAfterConfirming) {
  struct Case {
    int kind;
    std::string question;  // "" when the page leaves at once
  };
  for (const Case& c : {Case{0, ""}, Case{7, ""}, Case{1, "确定放弃修改支付密码?"}, Case{5, "确定放弃实名认证?"},
                        Case{4, "确定放弃设置支付密码?"}}) {
    SCOPED_TRACE(c.kind);
    completes.clear();
    // This page lies underneath so that going one page back and leaving the whole flow end at
    // different controllers.
    auto under = open(1);
    auto page = open(c.kind);
    ASSERT_TRUE(ScreenDriver::back().ok);
    settle();
    if (!c.question.empty()) {
      EXPECT_TRUE(completes.empty());
      EXPECT_TRUE(shows(c.question));
      ASSERT_FALSE(ScreenDriver::findByClassName("ZQRBtnBox").empty());
      ASSERT_TRUE(ScreenDriver::tap("确定").ok);
    }
    advance(1);
    EXPECT_EQ(completes, (std::vector<std::pair<int, json>>{{0, nullptr}}));
    // Kind 7 goes one page back; the others leave the whole flow.
    EXPECT_EQ(navs[0]->viewControllers().back(), c.kind == 7 ? std::shared_ptr<uikit::ViewController>(under) : mark);
    navs[0]->popToRoot(false);
    settle();
  }
}

// A first setting, kinds 5 and 6, posts without an SMS code or an appKey and marks the user in
// memory as having a trade password.
TEST_F(PassVcTest, FirstSettingMarksTheUserAndRecordsOnce) {
  // The reloads after the set fail, so the mark is the page's own.
  auto first = open(5);
  // The event belongs to the confirm page: the count is 0 on kind 5 and becomes 1 once kind 6
  // opens.
  EXPECT_EQ(statistics("IdPassSetVc"), 0u);
  typeDigits(*first, "192837");
  advance(0.3);
  settle();
  auto confirm = top();
  ASSERT_EQ(confirm->kind, 6);
  EXPECT_EQ(statistics("IdPassSetVc"), 1u);
  typeDigits(*confirm, "192837");
  // Has to be set before the press, since the reload follows the setup reply.
  userInfoDown = true;
  press(*confirm);
  awaitRequests(kSetup, 1);
  auto params = lastTo(kSetup)->paramMap();
  EXPECT_EQ(params["tradePassWord"], "192837");
  EXPECT_FALSE(params.count("appKey"));
  std::string keys;
  for (const auto& [key, value] : params) keys += key + " ";
  // The size check catches a parameter added or dropped, and the key list in the message shows
  // which one.
  EXPECT_EQ(params.size(), 6u) << keys;
  EXPECT_TRUE(ZQRUserInfoCenter::share()->userModel->hasTradePassword());
  EXPECT_FALSE(successView());
  advance(0.3);
  ASSERT_TRUE(successView());
  EXPECT_EQ(successView()->kind(), 1);
  EXPECT_EQ(statistics("IdPassSetSuccess"), 1u);
  EXPECT_EQ(requestsTo(kSms), 0u);
}

// Setup can go wrong in two ways: a reply whose result is false, with the server's message, or a
// failed request that goes through the error handler. Either way the SMS box stays open and no
// success view appears.
TEST_F(PassVcTest, RefusedOrFailedSetupKeepsTheBox) {
  struct Case {
    const char* name;
    std::function<qf::testing::Reply()> reply;
    const char* shown;
    double delay;
  };
  const std::vector<Case> cases{
      {"refused", [] { return ok({{"result", false}, {"message", "验证码错误"}}); }, "验证码错误", 0},
      {"failed", [] { return refused("服务器繁忙", 3001); }, "", 0.25},
  };
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setupReply = c.reply;
    auto page = open(2);
    page->check->md5Pass = "555555";
    typeDigits(*page, "555555");
    press(*page);
    if (sent == 0) awaitRequests(kSms, 1);
    settle();
    confirmCode(*page, "0000");
    awaitRequests(kSetup, ++sent);
    EXPECT_TRUE(page->box->showing());
    // The error handler's toast waits 0.25 s; the server's refusal shows at once.
    auto toasts = [] { return ScreenDriver::findByClassName("TCShortAlertView").size(); };
    if (c.delay > 0) {
      // 0.25 - 0.05 = 0.2 s, still too early for the toast. The 0.1 s added below takes the clock
      // to 0.3 s, past the delay.
      advance(c.delay - 0.05);
      settle();
      EXPECT_EQ(toasts(), 0u);
    }
    advance(0.1);
    settle();
    EXPECT_EQ(toasts(), 1u);
    // An empty text skips this check, so the failed case proves just that one toast came up.
    if (*c.shown) {
      EXPECT_TRUE(shows(c.shown)) << ScreenDriver::dump();
    }
    EXPECT_TRUE(page->box->showing());
    EXPECT_FALSE(successView());
    page->box->hiden();
    // Lets the toast run out. The check counts the toasts on screen, so one left over would spoil
    // the next round's numbers.
    advance(5);
    ui::UIApplicationMCAlertView::resetAlertWindow();
    navs[0]->popToRoot(false);
    settle();
  }
}

}  // namespace
}  // namespace qf::session::test

namespace qf::session::test {
namespace {

// Follows the forgot link from kind 7 through the card list and the certify page to kinds 3 and 4,
// then an SMS code and the setup request. No completion is set, so Done returns to the mark.
TEST_F(PassVcTest, ResetFlowFromTheForgotLink) {
  // The forgot link asks for the user's cards before the certify page opens, so this route has to
  // answer.
  route("/api/user/myCards/", [](const qf::testing::RecordedRequest&) {
    return ok({{"result", json::array({{{"bankCardNoMask", "6222********2233"}}})}});
  });
  route("/api/user/setupTradePasswordCertification",
        [](const qf::testing::RecordedRequest&) { return ok({{"result", true}}); });
  auto first = open(7, false);
  ASSERT_TRUE(first->forgotButton);
  first->forgotButton->sendActions(uikit::TouchUpInside);
  awaitRequests("/api/user/myCards/", 1);
  advance(1);
  auto certify = std::dynamic_pointer_cast<ZQRNameCertifyVc>(navs[0]->viewControllers().back());
  ASSERT_TRUE(certify);
  EXPECT_EQ(certify->kind, 1);
  // The mark is handed on to the certify page, so the pages opened after it can still lead back to
  // where the flow began.
  EXPECT_EQ(certify->markVc.lock(), mark);
  const std::vector<std::string> values{"张三", "11010519491231002X", "6222020200112233"};
  // The fields are filled by index: 0 is the name, 1 the ID number and 2 the card. The setup
  // request below must carry the same three values.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(certify->inputWithIndex(i)->filed()->becomeFirstResponder());
    ASSERT_TRUE(ScreenDriver::type(values[i]).ok);
  }
  certify->press->sendActions(uikit::TouchUpInside);
  awaitRequests("/api/user/setupTradePasswordCertification", 1);
  advance(1);
  auto newEntry = top();
  ASSERT_TRUE(newEntry);
  ASSERT_EQ(newEntry->kind, 3);
  typeDigits(*newEntry, "314159");
  advance(0.3);
  settle();
  auto confirm = top();
  ASSERT_EQ(confirm->kind, 4);
  EXPECT_EQ(confirm->btn->currentTitle(), "确认");
  typeDigits(*confirm, "314159");
  press(*confirm);
  awaitRequests(kSms, 1);
  confirmCode(*confirm, "2718");
  awaitRequests(kSetup, 1);
  auto params = lastTo(kSetup)->paramMap();
  EXPECT_EQ(params["setupType"], "3");
  EXPECT_EQ(params["tradePassWord"], "314159");
  EXPECT_EQ(params["bankCardNo"], "6222020200112233");
  EXPECT_EQ(params["userName"], "张三");
  EXPECT_EQ(params["cardId"], "11010519491231002X");
  EXPECT_EQ(params["messageCode"], "2718");
  EXPECT_TRUE(params.count("appKey"));
  // Seven parameters are checked by name above. The total of 13 also catches one that is added or
  // lost among the rest.
  EXPECT_EQ(params.size(), 13u);
  // In own-keyboard mode the flow carries the digits themselves.
  EXPECT_EQ(confirm->check->md5Pass, "314159");
  EXPECT_EQ(confirm->check->passWord, "314159");
  advance(0.3);
  auto view = successView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->kind(), 4);
  EXPECT_FALSE(view->press);
  ASSERT_TRUE(ScreenDriver::tapView(view->doneButton));
  advance(1);
  EXPECT_EQ(navs[0]->viewControllers().back(), mark);
}

TEST_F(PassVcTest, FirstSettingOnTheThirdTabOpensTheQuestionnaireForAnUntestedUser) {
  tabs->setSelectedIndex(2);
  mark = navs[2]->viewControllers().front();
  // Built by hand because open() pushes on the first tab, while this flow has to run on the third,
  // with that tab's root as its mark.
  auto page = std::make_shared<ZQRPassVc>();
  page->kind = 6;
  page->check->markVc = mark;
  page->check->md5Pass = "999999";
  navs[2]->push(page, false);
  settle();
  typeDigits(*page, "999999");
  press(*page);
  awaitRequests(kSetup, 1);
  advance(0.3);
  ASSERT_TRUE(successView());
  // Unlike after a change or a reset, the success view here has a press button, which leads to the
  // risk questionnaire.
  ASSERT_TRUE(successView()->press);
  ASSERT_TRUE(ScreenDriver::tapView(successView()->press));
  advance(1);
  settle();
  EXPECT_EQ(presentedClassName(), "ZQRRiskEvaluationViewController");
  EXPECT_EQ(statistics("IdGotoRisk"), 1u);
}

// The sixth digit starts the short wait before the confirm page is pushed. The page goes before
// that wait is over, and a timer that still pushed would leave two controllers on the stack and
// not one.
TEST_F(PassVcTest, TimersOfAPageThatWentDoNothing) {
  auto page = open(1);
  typeDigits(*page, "123456");
  navs[0]->popToRoot(false);
  // The test's own reference has to go too, or the page would outlive the pop.
  page.reset();
  advance(1);
  settle();
  EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace qf::session::test

namespace qf::session::test {
namespace {

// With the secure keyboard component: the entries travel in its forms and one
// factor serves the whole flow.
TEST_F(PassVcTest, SecureModeCarriesTheFactorAndTheComponentsForms) {
  SecureModeOn secure;
  auto settings = platform::AppSettings::shared();
  // This changes a local copy, which takes effect through setShared. That has to happen before
  // open() so that the page finds the certificate.
  settings.secureKeyboardCertificate = "MIIBCgKCAQEAcert==";
  platform::AppSettings::setShared(settings);
  route("/api/pay/passwordFactor", [](const qf::testing::RecordedRequest&) { return ok({{"result", "F4C70R"}}); });
  auto first = open(0);
  awaitRequests("/api/pay/passwordFactor", 1);
  ASSERT_EQ(secure.made.size(), 1u);
  for (char c : std::string("135790")) secure.made.back()->typeKeys(std::string(1, c));
  press(*first);
  awaitRequests(kVerify, 1);
  // In this mode originPass holds what the field puts out and not the digits typed.
  EXPECT_EQ(first->check->originPass, first->input->outString());
  EXPECT_NE(first->check->originPass, "135790");
  EXPECT_EQ(first->check->ranNum, "F4C70R");
  auto second = top();
  ASSERT_EQ(second->kind, 1);
  // Each page opened so far has made one secure field, so back() is the field of the page on top.
  ASSERT_EQ(secure.made.size(), 2u);
  // The second field works with the factor fetched for the first page.
  EXPECT_EQ(secure.made.back()->factor(), "F4C70R");
  for (char c : std::string("246802")) secure.made.back()->typeKeys(std::string(1, c));
  advance(0.3);
  settle();
  EXPECT_EQ(second->check->md5Pass, "DIG(246802)");
  // Gives a late second factor request time to show up before the count is read.
  advance(1);
  EXPECT_EQ(requestsTo("/api/pay/passwordFactor"), 1u);
}

}  // namespace
}  // namespace qf::session::test
