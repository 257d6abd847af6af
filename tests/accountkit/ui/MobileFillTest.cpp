/*
 * Drives the number-entry step of login and registration with simulated typing and taps against a
 * scripted account server, then checks the screen, the requests and the page events. A test
 * scripts the replies, opens the step over the login screen, types, and lets the traffic finish
 * before reading results. The step first asks whether the account exists; SMS login then requests
 * a code, while registration goes on to the password step. Region is set before the step is made,
 * since keyboard, icon and entries depend on it. Loops that reopen the login screen dismiss the
 * host after a pass, so the next one starts afresh.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/flow/RQASCommonFlowMobileFill.h"
#include "accountkit/ui/flow/RQASCommonFlowPwdSet.h"
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"
#include "accountkit/ui/flow/RQASSMSRegViewController.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TouchInjector.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class MobileFillTest : public LoginFlowFixture {
 protected:
  // The login screen, then the step of `bizType` pushed from it.
  void openStep(long bizType) {
    // The ASSERT below ends only this helper, not the test that called it. Callers therefore wrap
    // openStep in ASSERT_NO_FATAL_FAILURE; without that, a test would go on with a null step.
    openLogin();
    tapText(bizType == 0 ? "短信验证码登录" : "注册新帐号");
    step = top<RQASCommonFlowMobileFill>();
    ASSERT_TRUE(step);
    window->layoutIfNeeded();
  }
  // Types and taps but does not wait for the answer. A test calls served() afterwards, except
  // where the refusal is local and no request is expected.
  void next(const std::string& typed) {
    typeInto(step->phonenumberTextField(), typed);
    tap(step->nextStepButton());
  }
  // Reply of the existence check: a result of 1 means the account is taken, 0 means it is free.
  // The outer status of 1 says only that the request itself succeeded.
  static json exists(int result) { return {{"status", 1}, {"bean", {{"result", result}}}}; }
  // Registers the platform again with another region. Call it before openLogin() and before the
  // step is made, as the tests here do.
  void setRegion(const std::string& region) {
    RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), region, "zh-cn");
    settle();
  }

  // Holding the step here keeps it alive after another screen covers it or the host is dismissed,
  // so its model and its processing flag can still be read.
  std::shared_ptr<RQASCommonFlowMobileFill> step;
};

// The type alone decides the page event, while keyboard, icon, flag and placeholder also follow
// the region. The extra entries (SMS registration, hotline) show for type 1 in "CN" but not for
// type 0 there, nor for type 1 in "US".
TEST_F(MobileFillTest, ModesFollowTheTypeAndTheRegion) {
  struct Case {
    long bizType;
    const char* region;
    uikit::KeyboardType keyboard;
    const char* icon;
    bool flag;
    bool entries;
    const char* placeholder;
    const char* pv;
  } cases[] = {
      {0, "CN", uikit::KeyboardType::PhonePad, "sdk_mobile_disable", true, false, "请输入手机号", "page_SMSlogin1_PV"},
      {1, "CN", uikit::KeyboardType::PhonePad, "sdk_mobile_disable", true, true, "请输入手机号", "page_Signup1_PV"},
      {1, "US", uikit::KeyboardType::EmailAddress, "account_icon_disable", false, false, "请输入手机号/邮箱",
       "page_Signup1_PV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bizType) + c.region);
    setRegion(c.region);
    // Outside "CN" the login screen has no SMS login; the step opens the same way.
    openLogin();
    // Two rows share page_Signup1_PV and the counts run on through the loop, so the test checks
    // the increase: the "US" row starts from 1 and ends at 2.
    size_t pvBefore = count(c.pv);
    step = RQASCommonFlowMobileFill::initFromNibWithType(c.bizType, 0);
    login->navigationController()->push(step, true);
    finishAnimations();
    window->layoutIfNeeded();
    auto field = step->phonenumberTextField();
    EXPECT_EQ(field->keyboardType, c.keyboard);
    EXPECT_EQ(field->placeholder, c.placeholder);
    EXPECT_EQ(imageName(step->mobileImageView()), c.icon);
    EXPECT_EQ(!step->countryImageView()->hidden, c.flag);
    EXPECT_EQ(!step->moreCountryButton()->hidden, c.flag);
    EXPECT_EQ(!step->smsRegisterBtn()->hidden, c.entries);
    EXPECT_EQ(!step->kefuLabel()->hidden, c.entries);
    EXPECT_EQ(!step->smsImageView()->hidden, c.entries);
    EXPECT_FALSE(step->nextStepButton()->enabled());
    EXPECT_EQ(count(c.pv), pvBefore + 1);
    EXPECT_EQ(step->flowModel()->bizType, c.bizType);
    EXPECT_EQ(step->flowModel()->phoneNumber, "");

    // One character is enough to switch the step on: the button is enabled although "5" is no
    // usable number, because the format is judged only after "next".
    typeInto(field, "5");
    // Derives the active icon from the inactive one by replacing the 7 letters of "disable":
    // "sdk_mobile_disable" becomes "sdk_mobile_enable". An icon name without that word would make
    // replace() throw, so a new row needs it.
    EXPECT_EQ(imageName(step->mobileImageView()), std::string(c.icon).replace(std::string(c.icon).find("disable"), 7, "enable"));
    EXPECT_TRUE(step->nextStepButton()->enabled());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

// In "US" the field takes a number or an email address, so the flag has to follow the text while
// it is edited. A lone "+" already counts as the start of a number; letters and an empty field do
// not.
TEST_F(MobileFillTest, OutsideChinaTheFlagFollowsWhatReadsAsANumber) {
  setRegion("US");
  openLogin();
  step = RQASCommonFlowMobileFill::initFromNibWithType(1, 0);
  login->navigationController()->push(step, true);
  finishAnimations();
  auto field = step->phonenumberTextField();
  for (auto [text, shown] : std::vector<std::pair<std::string, bool>>{
           {"abc", false}, {"+", true}, {"+12", true}, {"12", true}, {"", false}}) {
    // Typing adds to what is there, so the field is emptied first; otherwise "12" would be typed
    // behind "+12" from the row before.
    field->setText("");
    // Nothing can be typed for the empty row. Typing "x" and deleting it reaches the empty text
    // through a real edit, which is what the step reacts to.
    if (text.empty()) {
      typeInto(field, "x");
      field->deleteBackward();
    } else {
      typeInto(field, text);
    }
    EXPECT_EQ(!step->countryImageView()->hidden, shown) << text;
    // The priorities lie on either side of 750. At 751 the zero-width constraint beats a rival of
    // priority 750 and folds the button away; at 749 it gives way and the button keeps its width.
    EXPECT_EQ(step->moreCountryButtonZeroWidth()->priority, shown ? 749 : 751) << text;
  }
}

// SMS login serves new and existing accounts alike, so results 0 and 1 must both lead to the code
// step. Registration, in contrast, stops at 1.
TEST_F(MobileFillTest, SmsLoginChecksThenAsksForTheCodeWhateverTheResult) {
  for (int result : {0, 1}) {
    server().route("/sdkAccount/checkMobileExists/mobile/*", exists(result));
    server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
    ASSERT_NO_FATAL_FAILURE(openStep(0));
    // The typed "+86" is cut off but the space behind it stays. The model and the code request
    // then hold " 13800000000", and the path of the check carries that space as %20.
    next("+86 13800000000");
    served();
    auto code = top<RQASCommonFlowSMSVerify>();
    ASSERT_TRUE(code) << result;
    // Both steps must hold the same model, not equal copies, so that what one step writes is there
    // for the next.
    EXPECT_EQ(code->flowModel(), step->flowModel());
    EXPECT_EQ(step->flowModel()->phoneNumber, " 13800000000");
    EXPECT_EQ(step->flowModel()->captchaString, "");
    EXPECT_EQ(step->flowModel()->captchaId, "");
    EXPECT_FALSE(step->flowModel()->pwd);
    auto send = sent("/SdkAccount/clientSendCode").back();
    EXPECT_EQ(send["action"], "shortloginreg");
    EXPECT_EQ(send["mobile"], " 13800000000");
    // The first code request goes out without a captcha answer; the field is absent rather than
    // empty. It is added once the server has asked for one.
    EXPECT_EQ(send.count("captchaValue"), 0u);
    EXPECT_FALSE(step->isProcessing());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
  // The number is the path segment of the check.
  EXPECT_EQ(wirePaths("/sdkAccount/checkMobileExists/mobile/").back(),
            "/sdkAccount/checkMobileExists/mobile/%2013800000000");
  // One click for each of the two passes.
  EXPECT_EQ(count("page_SMSlogin1_click_nextstep"), 2u);
}

// Calls the click handler directly, so the guard in the handler is tested and not the hit-testing
// of covered views. The second call comes while the check is still running, the third when the
// code step is already on top. Neither may send a check or count a click.
TEST_F(MobileFillTest, TwoQuickTapsSendOneCheckAndNothingWhileTheNextStepIsOnTop) {
  server().route("/sdkAccount/checkMobileExists/mobile/*", exists(0));
  server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
  ASSERT_NO_FATAL_FAILURE(openStep(0));
  typeInto(step->phonenumberTextField(), "13800000000");
  step->nextStepBtnClick();
  step->nextStepBtnClick();
  served();
  EXPECT_EQ(server().operationsOn("/sdkAccount/checkMobileExists/mobile/13800000000").size(), 1u);
  ASSERT_TRUE(top<RQASCommonFlowSMSVerify>());
  step->nextStepBtnClick();
  served();
  EXPECT_EQ(server().operationsOn("/sdkAccount/checkMobileExists/mobile/13800000000").size(), 1u);
  EXPECT_EQ(count("page_SMSlogin1_click_nextstep"), 1u);
}

// Covers the gap between the end of the check and the end of the push. The processing flag no
// longer blocks a click there, and the button can still receive the end of a touch that began
// earlier.
TEST_F(MobileFillTest, InRegistrationANextLiftedOverThePasswordStepPushesNothingMore) {
  server().route("/sdkAccount/checkMobileExists/mobile/*", exists(0));
  ASSERT_NO_FATAL_FAILURE(openStep(1));
  typeInto(step->phonenumberTextField(), "13800000001");
  auto next = step->nextStepButton();
  ASSERT_TRUE(ScreenDriver::tapView(next)) << ScreenDriver::dump();
  // A second finger comes down on "next" while the check runs and lifts
  // while the password step is already sliding in over it.
  ASSERT_TRUE(uikit::TouchInjector::began(next));
  // Lets the check finish and the push begin while the second finger is still down. Lifting it
  // before this point would test only the guard for a running check.
  settle();
  ASSERT_TRUE(top<RQASCommonFlowPwdSet>());
  ASSERT_TRUE(uikit::TouchInjector::ended(next));
  // Gives a wrongly started second check time to reach the server; without this wait the count
  // below could pass too early.
  served();
  EXPECT_EQ(server().operationsOn("/sdkAccount/checkMobileExists/mobile/13800000001").size(), 1u);
  EXPECT_EQ(count("page_Signup1_click_nextstep"), 1u);
  ASSERT_TRUE(top<RQASCommonFlowPwdSet>());
  // A second push would show here as a fourth controller, even though the top screen would still
  // be a password step.
  EXPECT_EQ(kitNavigation()->viewControllers().size(), 3u) << "login, number, password";
}

// An "@" address goes to the email check and a number to the mobile check. A taken account gives a
// toast and an event and stays on the step; a free one opens the password step with the account as
// typed.
TEST_F(MobileFillTest, RegistrationChecksTheNumberOrTheAddress) {
  struct Case {
    const char* region;
    const char* typed;
    const char* route;
    json reply;
    const char* toast;
    const char* event;
    bool passwordStep;
  } cases[] = {
      {"CN", "13800000000", "/sdkAccount/checkMobileExists/mobile/*", exists(1), "该手机号已注册珂垣帐号，请直接登录",
       "page_Signup1_result_phoneexist", false},
      {"CN", "13800000001", "/sdkAccount/checkMobileExists/mobile/*", exists(0), "", nullptr, true},
      {"US", "a@mail.example", "/sdkAccount/checkEmailExists/email/*", exists(1), "该邮箱已注册珂垣帐号，请直接登录",
       "page_Signup1_result_emailexist", false},
      {"US", "b@mail.example", "/sdkAccount/checkEmailExists/email/*", exists(0), "", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    setRegion(c.region);
    server().route(c.route, c.reply);
    openLogin();
    step = RQASCommonFlowMobileFill::initFromNibWithType(1, 0);
    login->navigationController()->push(step, true);
    finishAnimations();
    next(c.typed);
    served();
    EXPECT_EQ(toastOnScreen(), c.toast);
    if (c.event) {
      // The plain count of 1 works because the two events differ. A further row with the same
      // event would need a count taken beforehand.
      EXPECT_EQ(count(c.event), 1u);
    }
    auto pwd = top<RQASCommonFlowPwdSet>();
    EXPECT_EQ(pwd != nullptr, c.passwordStep);
    if (pwd) {
      EXPECT_EQ(pwd->flowModel()->phoneNumber, c.typed);
      EXPECT_EQ(pwd->flowModel()->bizType, 1);
    }
    EXPECT_FALSE(step->isProcessing());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
  // Registration has only reached the password step, so no code may have been requested in any of
  // the four rows.
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").size(), 0u);
}

// SMS login works with phone numbers only, so the step refuses an address itself. The event is
// still the one named after Signup1, although the flow is SMS login.
TEST_F(MobileFillTest, AnAddressInSmsLoginIsRefusedWithoutARequest) {
  ASSERT_NO_FATAL_FAILURE(openStep(0));
  next("a@mail.example");
  EXPECT_EQ(toastOnScreen(), "请输入正确的手机号码");
  EXPECT_EQ(count("page_Signup1_result_phonewrong"), 1u);
  EXPECT_FALSE(step->isProcessing());
  EXPECT_TRUE(server().operationsOn("/sdkAccount/checkEmailExists/email/a@mail.example").empty());
  // The shared prefix covers the mobile and the email check, so a request sent to the wrong one
  // would be caught too.
  EXPECT_EQ(wirePaths("/sdkAccount/check").size(), 0u);
}

// Whatever the answer, the step must stay on top and stop processing, or the user could not try
// again. Codes 1011 and 1005 also log an event, and 1011 counts as a number or as text. A null
// toast or event in a row means that it is not checked.
TEST_F(MobileFillTest, ExistenceCheckAnswers) {
  struct Case {
    const char* name;
    bool email;
    qf::testing::Reply reply;
    const char* toast;
    const char* event;
  } cases[] = {
      {"1011", false, qf::testing::Reply::json(refusal(1011, "号码有误")), "号码有误", "page_Signup1_result_phonewrong"},
      {"1011 as text", false, qf::testing::Reply::json(refusal("1011", "号码有误")), "号码有误",
       "page_Signup1_result_phonewrong"},
      {"1005", true, qf::testing::Reply::json(refusal(1005, "邮箱有误")), "邮箱有误", "page_Signup1_result_emailwrong"},
      {"another code", false, qf::testing::Reply::json(refusal(9, "别的")), "别的", nullptr},
      {"no object bean", false, qf::testing::Reply::json({{"status", 1}, {"bean", "x"}}), "数据格式错误", nullptr},
      {"odd status", false, qf::testing::Reply::json({{"status", "yes"}, {"bean", {{"result", 1}}}}), nullptr, nullptr},
      {"not an object", false, qf::testing::Reply::json(json::array({1, 2})), "网络连接失败，请检查您的网络", nullptr},
      {"not json", true, qf::testing::Reply::text("oops", "text/plain"), "网络连接失败，请检查您的网络", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setRegion(c.email ? "US" : "CN");
    // The handler stays on the server and runs later, so it captures its own copy of the reply
    // instead of a reference into the table.
    auto reply = c.reply;
    server().route(c.email ? "/sdkAccount/checkEmailExists/email/*" : "/sdkAccount/checkMobileExists/mobile/*",
                   [reply](const qf::testing::RecordedRequest&) { return reply; });
    openLogin();
    step = RQASCommonFlowMobileFill::initFromNibWithType(1, 0);
    login->navigationController()->push(step, true);
    finishAnimations();
    size_t before = c.event ? count(c.event) : 0;
    next(c.email ? "x@mail.example" : "13800000000");
    served();
    if (c.toast) {
      EXPECT_EQ(toastOnScreen(), c.toast);
    }
    if (c.event) {
      EXPECT_EQ(count(c.event), before + 1);
    }
    EXPECT_FALSE(step->isProcessing());
    EXPECT_EQ(topScreen(), step);
    host->dismiss(false, nullptr);
    finishAnimations();
    // Removes the message before the next row, which could otherwise read an old toast as its own.
    RQASToastView::dismiss();
    advance(1);
  }
}

// Three code requests are expected: one without an answer, one with "zz99" and one with "ab12".
// Code 1048 stands for a missing as well as a wrong answer, so the step has to tell the two apart
// by whether it had sent one.
TEST_F(MobileFillTest, TheCaptchaCycleOfTheCodeRequest) {
  server().route("/sdkAccount/checkMobileExists/mobile/*", exists(0));
  int sends = 0;
  server().route("/SdkAccount/clientSendCode", [&sends](const qf::testing::RecordedRequest& r) {
    ++sends;
    auto p = accountkit::test::AccountServiceServer::parameters(r);
    if (p["captchaValue"] == "ab12") return qf::testing::Reply::json({{"status", 1}});
    return qf::testing::Reply::json(refusal(1048, "请输入图片验证码"));
  });
  scriptCaptcha("cap-9");
  ASSERT_NO_FATAL_FAILURE(openStep(0));
  next("13800000000");
  served();
  // The first refusal asks for an answer: the panel, no toast.
  auto panel = step->picCaptchaView();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(step->captchaPanelShown());
  EXPECT_EQ(toastOnScreen(), "");
  EXPECT_TRUE(panel->captchaButton->backgroundImageForState(uikit::Normal));
  EXPECT_EQ(step->flowModel()->captchaId, "cap-9");
  // Going back is blocked while the panel is open, and allowed again once it closes.
  EXPECT_FALSE(step->navigationItem().leftBarButtonItem()->enabled);

  // A wrong answer: the message and a new image.
  scriptCaptcha("cap-10");
  typeInto(panel->captchaTextField, "zz99");
  tap(panel->confirmButton);
  served();
  EXPECT_EQ(toastOnScreen(), "请输入图片验证码");
  EXPECT_EQ(step->flowModel()->captchaId, "cap-10");
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").back()["captchaValue"], "zz99");
  // The answer belongs to the image that was on screen when it was typed. The request therefore
  // carries "cap-9", although the model has moved on to "cap-10" by the time of this check.
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").back()["captchaId"], "cap-9");

  // The right one: the panel goes, the captcha fields empty, the code step opens.
  typeInto(panel->captchaTextField, "ab12");
  tap(panel->confirmButton);
  served();
  EXPECT_FALSE(step->captchaPanelShown());
  EXPECT_EQ(step->flowModel()->captchaString, "");
  EXPECT_EQ(step->flowModel()->captchaId, "");
  EXPECT_TRUE(top<RQASCommonFlowSMSVerify>());
  EXPECT_TRUE(step->navigationItem().leftBarButtonItem()->enabled);
  EXPECT_EQ(sends, 3);
}

// The test takes the panel out of its superview directly. The clean-up therefore has to hang on
// the removal itself, whichever control causes it.
TEST_F(MobileFillTest, ATapOnTheDimmedAreaClosesThePanel) {
  server().route("/sdkAccount/checkMobileExists/mobile/*", exists(0));
  server().route("/SdkAccount/clientSendCode", refusal(1048, "captcha"));
  scriptCaptcha("cap-1");
  ASSERT_NO_FATAL_FAILURE(openStep(0));
  next("13800000000");
  served();
  ASSERT_TRUE(step->captchaPanelShown());
  // Sets an answer by hand; an already empty string would not show that closing the panel clears
  // it.
  step->flowModel()->captchaString = "abcd";
  step->picCaptchaView()->removeFromSuperview();
  EXPECT_TRUE(step->navigationItem().leftBarButtonItem()->enabled);
  EXPECT_EQ(step->flowModel()->captchaString, "");
  EXPECT_EQ(step->flowModel()->captchaId, "");
}

TEST_F(MobileFillTest, SideControls) {
  ASSERT_NO_FATAL_FAILURE(openStep(1));
  // The hotline: a call offered through a telephone address of the setting.
  auto settings = platform::AppSettings::shared();
  settings.accountKitHotline = "+86 21 5555 0100";
  // The settings changed above are a local copy and take effect only when stored back.
  platform::AppSettings::setShared(settings);
  tap(step->kefuLabel());
  EXPECT_EQ(uikit::Application::shared().openedURLs(), std::vector<std::string>{"tel:+86 21 5555 0100"});
  // Agreement.
  tap(step->serviceButton());
  EXPECT_TRUE(top<RQASUserProtocolViewController>());
  EXPECT_EQ(count("page_Signup1_click_TNC"), 1u);
  ASSERT_TRUE(ScreenDriver::back());
  finishAnimations();
  // Upstream SMS.
  tap(step->smsRegisterBtn());
  EXPECT_TRUE(top<RQASSMSRegViewController>());
  EXPECT_EQ(count("page_Signup1_click_SMSsignup"), 1u);
  ASSERT_TRUE(ScreenDriver::back());
  finishAnimations();
  // The clear control.
  typeInto(step->phonenumberTextField(), "138");
  ASSERT_TRUE(step->nextStepButton()->enabled());
  tap(visibleById("delPhoneNumberButton"));
  EXPECT_EQ(step->phonenumberTextField()->text(), "");
  EXPECT_FALSE(step->nextStepButton()->enabled());
  EXPECT_EQ(imageName(step->mobileImageView()), "sdk_mobile_disable");
}

// Before the push there is no field to fill, so the number must be kept until the view is built;
// afterwards it goes straight into the field. Both ways must also enable the button, and an empty
// default leaves the present text alone.
TEST_F(MobileFillTest, ADefaultNumberFillsTheFieldBeforeOrAfterTheViewIsBuilt) {
  openLogin();
  auto early = RQASCommonFlowMobileFill::initFromNibWithType(0, 0);
  early->fillDefaultPhone("13900000000");
  login->navigationController()->push(early, true);
  finishAnimations();
  EXPECT_EQ(early->phonenumberTextField()->text(), "13900000000");
  EXPECT_TRUE(early->nextStepButton()->enabled());
  ASSERT_TRUE(ScreenDriver::back());
  finishAnimations();

  auto late = RQASCommonFlowMobileFill::initFromNibWithType(0, 0);
  login->navigationController()->push(late, true);
  finishAnimations();
  late->fillDefaultPhone("13700000000");
  EXPECT_EQ(late->phonenumberTextField()->text(), "13700000000");
  EXPECT_TRUE(late->nextStepButton()->enabled());
  late->fillDefaultPhone("");
  EXPECT_EQ(late->phonenumberTextField()->text(), "13700000000");
}

// The step does not filter odd characters and leaves the verdict to the server. The text must stay
// a single path segment: the slash becomes %2F, the emoji and the Chinese character become their
// UTF-8 bytes, and the dots stay as they are.
TEST_F(MobileFillTest, NumbersWithOtherCharactersGoAsTypedAndTheRefusalShows) {
  server().route("/sdkAccount/checkMobileExists/mobile/*", refusal(1011, "手机号格式不正确"));
  ASSERT_NO_FATAL_FAILURE(openStep(0));
  next("138😀号/..");
  served();
  EXPECT_EQ(toastOnScreen(), "手机号格式不正确");
  ASSERT_EQ(wirePaths("/sdkAccount/checkMobileExists/mobile/").size(), 1u);
  EXPECT_EQ(wirePaths("/sdkAccount/checkMobileExists/mobile/")[0],
            "/sdkAccount/checkMobileExists/mobile/138%F0%9F%98%80%E5%8F%B7%2F..");
  EXPECT_FALSE(step->isProcessing());
}

}  // namespace
}  // namespace qf::accountkit::ui::test
