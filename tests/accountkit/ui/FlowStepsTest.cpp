/*
 * Runs the account flow's steps against a scripted server: choosing a password, entering the code,
 * binding a face login and registering by upstream SMS. A test sets its routes, pushes a step with
 * a flow model, types or taps, and calls served() or settle() so that replies arrive before it
 * checks requests, toasts and counted events. The model is shared from step to step, so a password
 * kept by one is sent by the next. The kit closes with an animation after its last toast, so
 * finishAnimations() comes before checks that it has gone.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASExtension.h"
#include "accountkit/ui/base/RQASAccountMasker.h"
#include "accountkit/ui/flow/RQASCommonFlowPwdSet.h"
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"
#include "accountkit/ui/flow/RQASSMSRegViewController.h"
#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"
#include "tests/support/accountkit/PartnerSdkDoubles.h"

namespace qf::accountkit::ui::test {
namespace {

// Six characters, one for each label of the code step, so typing all of it submits.
constexpr const char* kFlowSmsCode = "837261";

class FlowStepsTest : public LoginFlowFixture {
 protected:
  // Both channels accept a code request by default. Routing the same path again replaces the
  // reply, which is how single tests turn it into a refusal.
  void SetUp() override {
    LoginFlowFixture::SetUp();
    secret(kFlowSmsCode);
    server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
    server().route("/sdkAccount/sendEmailCode/version/3.0", json{{"status", 1}});
  }
  // In these tests bizType 0 is the SMS login, 1 the registration and 2 the phone binding after a
  // face login. Empty captcha strings mean that no picture has been answered yet.
  static std::shared_ptr<RQASCommonFlowModel> model(long bizType, const std::string& account) {
    auto m = std::make_shared<RQASCommonFlowModel>();
    m->bizType = bizType;
    m->phoneNumber = account;
    m->captchaString = "";
    m->captchaId = "";
    return m;
  }
  // The login screen with `screen` pushed over it.
  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> screen) {
    // A kit already on screen is kept, so a second push in one test stacks on the first. Loops
    // that dismiss the kit get a new login screen here.
    if (!kitShowing()) openLogin();
    kitNavigation()->push(screen, true);
    finishAnimations();
    window->layoutIfNeeded();
    return screen;
  }
  std::shared_ptr<RQASCommonFlowSMSVerify> codeStep(long bizType, const std::string& account) {
    auto step = push(RQASCommonFlowSMSVerify::initFromNibWithModel(model(bizType, account)));
    // The step has no input field until this delay has passed; typing earlier would find nothing
    // to type into.
    advance(RQASCommonFlowSMSVerify::kKeyboardDelay);
    return step;
  }
  static std::vector<std::string> labels(const std::shared_ptr<RQASCommonFlowSMSVerify>& step) {
    // Labels are numbered from 1, not 0.
    std::vector<std::string> out;
    for (size_t i = 1; i <= RQASCommonFlowSMSVerify::kCodeLength; ++i) out.push_back(step->numLabel(i)->text());
    return out;
  }
};

// ---- Password step

TEST_F(FlowStepsTest, PasswordLengthAndCharacterRules) {
  auto step = push(RQASCommonFlowPwdSet::initFromNibWithModel(model(1, "13800000000")));
  auto field = step->pwdTextField();
  // Six to sixteen characters enable the button: 5 is off, 6 and 16 are on, 17 is off. The field
  // itself doesn't stop at sixteen; the seventeenth character stays in the text and only the
  // button reacts.
  struct Case {
    std::string typed;
    bool enabled;
  } cases[] = {{"abcde", false}, {"abcdef", true}, {std::string(16, 'x'), true}, {std::string(17, 'x'), false}};
  for (const auto& c : cases) {
    field->setText("");
    typeInto(field, c.typed);
    EXPECT_EQ(field->text(), c.typed);
    EXPECT_EQ(step->nextstepButton()->enabled(), c.enabled) << c.typed.size();
    EXPECT_FALSE(step->delpwdButton()->hidden);
  }
  // A typed space is refused; a pasted one counts.
  field->setText("");
  typeInto(field, " ");
  EXPECT_EQ(field->text(), "");
  // "ab cd " reaches the minimum of six only if both spaces are counted.
  EXPECT_TRUE(field->insertText("ab cd "));
  EXPECT_EQ(field->text(), "ab cd ");
  EXPECT_TRUE(step->nextstepButton()->enabled());
  // The clear control.
  step->delpwdTapGesture();
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(step->delpwdButton()->hidden);
  EXPECT_FALSE(step->nextstepButton()->enabled());
  EXPECT_EQ(count("page_Signup2_PV"), 1u);
  // A tap beside the field takes the keyboard away, one on it keeps it.
  tap(field);
  EXPECT_TRUE(field->isFirstResponder());
  tap(step->pwdtipLabel());
  EXPECT_FALSE(field->isFirstResponder());
}

// The step shows the login screen's password icon and eye, read from the
// kit's own files; the eye shows and hides what was typed.
TEST_F(FlowStepsTest, ThePasswordStepShowsItsIconAndEye) {
  auto step = push(RQASCommonFlowPwdSet::initFromNibWithModel(model(1, "13800000000")));
  // Returns the dump line that holds the mark, cut from its first '<' so that indentation doesn't
  // matter. For a mark on the very first line rfind gives npos, and adding 1 wraps it to 0, the
  // start of the dump. A missing mark returns the whole dump, so the failed comparison shows what
  // was on screen.
  const auto lineOf = [](const std::string& mark) {
    const std::string dump = ScreenDriver::dump();
    const auto at = dump.find(mark);
    if (at == std::string::npos) return "nothing shows " + mark + " in\n" + dump;
    const auto start = dump.find('<', dump.rfind('\n', at) + 1);
    return dump.substr(start, dump.find('\n', at) - start);
  };
  const std::string kit = "QuorLoginSDKResources/";
  EXPECT_EQ(lineOf(kit + "sdk_pwd_enable"),
            "<ImageView> (15,112,20,20) id=\"pwdImageView\" image=\"" + kit + "sdk_pwd_enable.png\"");
  EXPECT_EQ(step->pwdImageView()->image()->size(), (uikit::Size{20, 20})) << "the file's own size";
  const double width = step->view()->bounds().width();
  // The eye is 30 wide and ends 15 short of the right edge, so its x follows the view's width: 320
  // would give 275. The text stops after the folder, and each check adds the file name it expects.
  const std::string eye = "<Button> (" + std::to_string(static_cast<int>(width) - 45) +
                          ",112,30,20) id=\"pwdSwitchButton\" title=\"\" image=\"" + kit;
  // This mark is the beginning of both eye file names, so the same search finds the button in
  // either state.
  EXPECT_EQ(lineOf(kit + "sdk_pwdswitch"), eye + "sdk_pwdswitch.png\"");

  typeInto(step->pwdTextField(), "secret7");
  EXPECT_TRUE(ScreenDriver::findByText("secret7").empty());
  tap(step->pwdSwitchButton());
  EXPECT_EQ(lineOf(kit + "sdk_pwdswitch"), eye + "sdk_pwdswitch_mingwen.png\"");
  EXPECT_EQ(ScreenDriver::findByText("secret7").size(), 1u);
  tap(step->pwdSwitchButton());
  EXPECT_EQ(lineOf(kit + "sdk_pwdswitch"), eye + "sdk_pwdswitch.png\"");
  EXPECT_TRUE(ScreenDriver::findByText("secret7").empty());
}

TEST_F(FlowStepsTest, ThePasswordStepAsksForTheCodeByChannelThenKeepsThePassword) {
  struct Case {
    const char* account;
    const char* path;
    const char* key;
    const char* success;
  } cases[] = {
      {"13800000000", "/SdkAccount/clientSendCode", "mobile", "page_Signup2_result_SMSSendSuccess"},
      {"new@mail.example", "/sdkAccount/sendEmailCode/version/3.0", "email", "page_Signup2_result_EmailSendSuccess"},
  };
  // The account alone decides the channel: the phone number goes out under "mobile", the mail
  // address under "email", each to its own path and with its own success event.
  for (const auto& c : cases) {
    auto step = push(RQASCommonFlowPwdSet::initFromNibWithModel(model(1, c.account)));
    typeInto(step->pwdTextField(), kPassword);
    tap(step->nextstepButton());
    served();
    auto p = sent(c.path).back();
    EXPECT_EQ(p[c.key], c.account);
    EXPECT_EQ(p["action"], "reg");
    EXPECT_EQ(count(c.success), 1u);
    auto code = top<RQASCommonFlowSMSVerify>();
    ASSERT_TRUE(code);
    // Both steps hold one model object, not two equal ones. That is how the password set here
    // reaches the registration request later.
    EXPECT_EQ(code->flowModel(), step->flowModel());
    EXPECT_EQ(step->flowModel()->pwd, kPassword);
    // Closing the kit lets the next account start from a fresh login screen.
    host->dismiss(false, nullptr);
    finishAnimations();
  }
  // A refused request must leave the step as it was: no password in the model, and no longer
  // processing, so the user can try again.
  server().route("/SdkAccount/clientSendCode", refusal(5, "发送太频繁"));
  auto step = push(RQASCommonFlowPwdSet::initFromNibWithModel(model(1, "13800000001")));
  typeInto(step->pwdTextField(), kPassword);
  tap(step->nextstepButton());
  served();
  EXPECT_EQ(toastOnScreen(), "发送太频繁");
  EXPECT_EQ(count("page_Signup2_result_SMSSendFail"), 1u);
  EXPECT_FALSE(step->flowModel()->pwd);
  EXPECT_FALSE(step->isProcessing());
}

TEST_F(FlowStepsTest, TwoQuickTapsOnThePasswordStepSendOneRequest) {
  auto step = push(RQASCommonFlowPwdSet::initFromNibWithModel(model(1, "13800000000")));
  typeInto(step->pwdTextField(), kPassword);
  // Both clicks are counted, but the second comes before the first reply and sends nothing.
  step->nextStepBtnClick();
  step->nextStepBtnClick();
  served();
  EXPECT_EQ(count("page_Signup2_click_nextstep"), 2u);
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").size(), 1u);
  // Once the code has been sent, a further click on this step still makes no request.
  step->nextStepBtnClick();
  served();
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").size(), 1u);
}

TEST_F(FlowStepsTest, ThePasswordStepsCaptchaCycle) {
  // The server keeps asking for a picture with 1048 until the answer is "ab12", so the first
  // request brings up the panel and the second one passes.
  server().route("/SdkAccount/clientSendCode", [](const qf::testing::RecordedRequest& r) {
    auto p = accountkit::test::AccountServiceServer::parameters(r);
    if (p["captchaValue"] == "ab12") return qf::testing::Reply::json({{"status", 1}});
    return qf::testing::Reply::json(refusal(1048, "请输入图片验证码"));
  });
  scriptCaptcha("cap-p");
  auto step = push(RQASCommonFlowPwdSet::initFromNibWithModel(model(1, "13800000000")));
  typeInto(step->pwdTextField(), kPassword);
  tap(step->nextstepButton());
  served();
  ASSERT_TRUE(step->captchaPanelShown());
  // A first demand for a captcha is not an error to the user: the panel appears without the
  // server's message. While it is up, the back button is disabled.
  EXPECT_EQ(toastOnScreen(), "");
  EXPECT_EQ(step->flowModel()->captchaId, "cap-p");
  EXPECT_FALSE(step->navigationItem().leftBarButtonItem()->enabled);
  typeInto(step->picCaptchaView()->captchaTextField, "ab12");
  tap(step->picCaptchaView()->confirmButton);
  served();
  EXPECT_FALSE(step->captchaPanelShown());
  // The request carried the captcha id, but success empties both fields, so the code step that
  // shares this model doesn't start with a used answer.
  EXPECT_EQ(step->flowModel()->captchaString, "");
  EXPECT_EQ(step->flowModel()->captchaId, "");
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").back()["captchaId"], "cap-p");
  EXPECT_TRUE(top<RQASCommonFlowSMSVerify>());
  // The click event counts taps only, not the panel's request.
  EXPECT_EQ(count("page_Signup2_click_nextstep"), 1u);
}

// ---- Code step

TEST_F(FlowStepsTest, WhereTheCodeWentIsMasked) {
  // A number of eight characters or more keeps its first three and last four around four fixed
  // stars, so 12345678 becomes 123****5678 although only one digit is hidden. Seven are shown
  // whole. In a mail name longer than four, the first and last two stay and each hidden character
  // gets one star: abcde gives ab*de, abcdefgh gives ab****gh. The domain is never masked in these
  // cases.
  struct Case {
    const char* destination;
    const char* shown;
  } cases[] = {
      {"13812345678", "138****5678"}, {"12345678", "123****5678"}, {"1234567", "1234567"},
      {"abcd@mail.example", "abcd@mail.example"}, {"abcde@mail.example", "ab*de@mail.example"},
      {"abcdefgh@mail.example", "ab****gh@mail.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(RQAS_maskedDestination(c.destination), c.shown) << c.destination;
  auto step = codeStep(1, "abcdefgh@mail.example");
  EXPECT_EQ(step->phoneLabel()->text(), "ab****gh@mail.example");
  EXPECT_EQ(step->tipLabel()->text(), "邮件验证码已发送至您的邮箱");
  EXPECT_EQ(step->retryLabel()->text(), "如未收到邮件");
}

TEST_F(FlowStepsTest, CodeEntry) {
  // Refusing the login keeps the step on screen, so one test can enter the code several times.
  server().route("/SdkAccount/mobileShortRegAndLogin", refusal(2, "验证码错误"));
  auto step = codeStep(0, "13800000000");
  ASSERT_TRUE(step->inputTextField());
  ASSERT_TRUE(step->inputTextField()->isFirstResponder());
  ASSERT_TRUE(ScreenDriver::type("83726"));
  EXPECT_EQ(labels(step), (std::vector<std::string>{"8", "3", "7", "2", "6", ""}));
  EXPECT_EQ(sent("/SdkAccount/mobileShortRegAndLogin").size(), 0u);
  // Erasing the fifth and typing it again sends nothing either.
  step->inputTextField()->deleteBackward();
  EXPECT_EQ(step->numLabel(5)->text(), "");
  // The 6 refills the fifth label and the 1 completes the code, which sends the login. The 9 after
  // it is a seventh character and is turned away.
  ASSERT_TRUE(ScreenDriver::type("61"));
  ASSERT_TRUE(ScreenDriver::type("9"));
  // The field is read before served(), because the refusal that then arrives empties it.
  EXPECT_EQ(step->inputTextField()->text(), kFlowSmsCode);
  served();
  auto logins = sent("/SdkAccount/mobileShortRegAndLogin");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]["code"], kFlowSmsCode);
  EXPECT_EQ(logins[0]["mobile"], "13800000000");
  // The refusal clears the code.
  EXPECT_EQ(toastOnScreen(), "验证码错误");
  EXPECT_EQ(labels(step), std::vector<std::string>(6, ""));
  EXPECT_EQ(step->inputTextField()->text(), "");

  // Erasing the sixth character submits nothing.
  ASSERT_TRUE(ScreenDriver::type(kFlowSmsCode));
  served();
  ASSERT_EQ(sent("/SdkAccount/mobileShortRegAndLogin").size(), 2u);
  // The refusal has already emptied the field; clearing again makes the starting state plain
  // before the erase case.
  step->clearSmsCode();
  ASSERT_TRUE(ScreenDriver::type("83726"));
  step->inputTextField()->setText("837261");
  // The caret is put behind the sixth character so that deleteBackward erases exactly that one.
  // Neither setText nor the erase may add a third login request.
  step->inputTextField()->setSelectedRange({6, 0});
  step->inputTextField()->deleteBackward();
  served();
  EXPECT_EQ(sent("/SdkAccount/mobileShortRegAndLogin").size(), 2u);
  EXPECT_EQ(step->numLabel(6)->text(), "");
  // A paste lands in the label where it starts.
  step->clearSmsCode();
  EXPECT_TRUE(step->inputTextField()->insertText("8372"));
  EXPECT_EQ(step->numLabel(1)->text(), "8372");
  EXPECT_EQ(step->numLabel(2)->text(), "");
}

TEST_F(FlowStepsTest, ASeventhCharacterIsRefused) {
  server().route("/SdkAccount/mobileShortRegAndLogin", refusal(2, "验证码错误"));
  auto step = codeStep(0, "13800000000");
  // Five characters are set directly and the caret placed after them, so the next typed character
  // is the sixth.
  step->inputTextField()->setText("83726");
  step->inputTextField()->setSelectedRange({5, 0});
  // The 1 fills the last label and the 2 is refused, so the text ends as 837261 and not 8372612.
  ASSERT_TRUE(ScreenDriver::type("12"));
  EXPECT_EQ(step->inputTextField()->text(), "837261");
  EXPECT_EQ(step->numLabel(6)->text(), "1");
}

TEST_F(FlowStepsTest, AnSmsLoginClosesTheKitWithoutTheHostsCompletion) {
  for (bool reloadFails : {false, true}) {
    SCOPED_TRACE(reloadFails);
    server().route("/SdkAccount/mobileShortRegAndLogin", loggedIn("s1"));
    // In the second pass the login itself succeeds but fetching the user afterwards fails. The kit
    // must still close, with s1 logged in.
    if (reloadFails)
      server().route("/SdkAccount/getUserByID/*", refusal(500, "busy"));
    completions = 0;
    events.clear();
    auto step = codeStep(0, "13800000000");
    ASSERT_TRUE(ScreenDriver::type(kFlowSmsCode));
    settle();
    EXPECT_EQ(toastOnScreen(), "登录成功");
    finishAnimations();
    EXPECT_FALSE(kitShowing());
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin());
    EXPECT_EQ(RQASUserManager::defaultUserManager().currentUser()->uid, "s1");
    // The events are cleared at the start of each pass, so the 2 belongs to one login whose user
    // fetch failed; it is not a sum over both passes.
    EXPECT_EQ(count("page_SMSlogin2_result_loginsucess"), reloadFails ? 2u : 1u);
    // The user manager is shared, so the next pass needs it logged out, with the work that logout
    // starts finished.
    RQASUserManager::defaultUserManager().logout();
    runUntilIdle();
  }
}

TEST_F(FlowStepsTest, ARegistrationSendsThePasswordAndOpensTheProfile) {
  bool spinnerWhileSent = false;
  server().route("/sdkAccount/regUser/version/3.0", [&](const qf::testing::RecordedRequest&) {
    return qf::testing::Reply::json({{"status", 1}, {"bean", {{"ssouid", "r1"}, {"sso_tk", kSsoToken}}}});
  });
  record = userBean("r1");
  auto m = model(1, "13800000000");
  // The password step is not run here, so the test puts in the model what that step would have
  // kept. codeStep() can't be used below, as it builds its own model without a password.
  m->pwd = kPassword;
  auto step = push(RQASCommonFlowSMSVerify::initFromNibWithModel(m));
  advance(RQASCommonFlowSMSVerify::kKeyboardDelay);
  ASSERT_TRUE(ScreenDriver::type(kFlowSmsCode));
  // Read after the sixth character but before settle(), while the request is still unanswered. The
  // indicator with an empty text tells the bare spinner from a toast with a message.
  spinnerWhileSent = RQASToastView::sharedView()->showActivityIndicator && toastOnScreen() == "";
  settle();
  EXPECT_TRUE(spinnerWhileSent);
  auto p = sent("/sdkAccount/regUser/version/3.0").back();
  EXPECT_EQ(p["loginname"], "13800000000");
  EXPECT_EQ(p["password"], kPassword);
  EXPECT_EQ(p["code"], kFlowSmsCode);
  EXPECT_EQ(toastOnScreen(), "注册成功");
  finishAnimations();
  auto profile = top<RQASUserInfoModifyViewController>();
  ASSERT_TRUE(profile);
  // The profile opened after a registration can be skipped.
  EXPECT_TRUE(profile->showSkip());
  EXPECT_EQ(count("page_Signup3_result_SignupSuccess"), 1u);
  EXPECT_EQ(count("page_Signup3_PV"), 1u);
}

TEST_F(FlowStepsTest, CountdownsPerTypeAndTheKeyboardAfterHalfASecond) {
  openLogin();
  auto login0 = RQASCommonFlowSMSVerify::initFromNibWithModel(model(0, "13800000000"));
  // codeStep() would advance past the delay that is measured here, so the screen is pushed by hand
  // and without animation.
  kitNavigation()->push(login0, false);
  window->layoutIfNeeded();
  ASSERT_TRUE(login0->isViewLoaded());
  EXPECT_FALSE(login0->inputTextField());
  advance(0.4);
  EXPECT_FALSE(login0->inputTextField());
  // 0.4 and 0.11 make 0.51 seconds, just past the half second at which the field is created and
  // takes the focus.
  advance(0.11);
  ASSERT_TRUE(login0->inputTextField());
  EXPECT_TRUE(login0->inputTextField()->isFirstResponder());
  // Countdowns are looked up by the bizType written as text. Two screens of one type would share a
  // timer, while login and registration each run their own.
  EXPECT_EQ(login0->verifyTimer(), RQASRegVerifyTimer::instanceWithIdentifier("0"));
  EXPECT_FALSE(login0->retryButton()->enabled());
  auto reg1 = push(RQASCommonFlowSMSVerify::initFromNibWithModel(model(1, "13800000000")));
  EXPECT_EQ(reg1->verifyTimer(), RQASRegVerifyTimer::instanceWithIdentifier("1"));
  EXPECT_NE(reg1->verifyTimer(), login0->verifyTimer());
  // 61 seconds outlast the countdown, which leaves the resend button enabled.
  advance(61);
  EXPECT_TRUE(reg1->retryButton()->enabled());
}

TEST_F(FlowStepsTest, ResendByType) {
  struct Case {
    long bizType;
    const char* account;
    const char* path;
    const char* action;
    const char* click;
    const char* success;
  } cases[] = {
      {0, "13800000000", "/SdkAccount/clientSendCode", "shortloginreg", "page_SMSlogin2_click_resend",
       "page_SMSlogin2_result_SMSSendSuccess"},
      {1, "13800000000", "/SdkAccount/clientSendCode", "reg", "page_Signup3_click_resend",
       "page_Signup3_result_SMSSendSuccess"},
      {1, "r@mail.example", "/sdkAccount/sendEmailCode/version/3.0", "reg", "page_Signup3_click_resend",
       "page_Signup3_result_EmailSendSuccess"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    // Timers outlive the screens that use them. Without the reset, the second registration case
    // would pick up the timer that the first one's resend had restarted.
    RQASRegVerifyTimer::resetRegistry();
    auto step = codeStep(c.bizType, c.account);
    advance(61);
    ASSERT_TRUE(step->retryButton()->enabled());
    // Requests add up over the whole loop, and two cases share a path, so the check is for one
    // more than before and not for a total.
    size_t before = sent(c.path).size();
    tap(step->retryButton());
    served();
    ASSERT_EQ(sent(c.path).size(), before + 1);
    EXPECT_EQ(sent(c.path).back()["action"], c.action);
    // Both registration cases count the same click event, so the mail case, which runs second,
    // sees 2: its own and the phone case's.
    EXPECT_EQ(count(c.click), c.bizType == 1 && std::string(c.account).find('@') != std::string::npos ? 2u : 1u);
    EXPECT_GE(count(c.success), 1u);
    EXPECT_EQ(toastOnScreen(), std::string(c.account).find('@') != std::string::npos ? "激活码已发至您邮箱" : "短信已发至您手机");
    // The countdown starts again.
    EXPECT_FALSE(step->retryButton()->enabled());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(FlowStepsTest, TheCodeStepsCaptchaAnswers) {
  // `answered` says whether the model already holds a captcha answer when the request goes out.
  // With 1048, no answer means a silent first demand, and an answer means it was wrong, so the
  // message is shown. Any other refusal takes the panel away.
  struct Case {
    const char* name;
    json reply;
    bool answered;
    bool panel;
    const char* toast;
  } cases[] = {
      {"first demand", refusal(1048, "需要图片验证码"), false, true, ""},
      {"wrong answer", refusal(1048, "图片验证码错误"), true, true, "图片验证码错误"},
      {"other refusal", refusal(9, "发送失败"), true, false, "发送失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RQASRegVerifyTimer::resetRegistry();
    server().route("/SdkAccount/clientSendCode", c.reply);
    scriptCaptcha("cap-c");
    auto step = codeStep(0, "13800000000");
    advance(61);
    // A panel already up for the "other refusal" case, to see it go.
    if (c.answered) {
      step->loadPicCaptchaViewIfNeed();
      step->flowModel()->captchaString = "ab12";
      step->flowModel()->captchaId = "cap-old";
    }
    step->retryBtnClick();
    served();
    EXPECT_EQ(step->captchaPanelShown(), c.panel);
    EXPECT_EQ(toastOnScreen(), c.toast);
    // A failed resend must not start the countdown, or the user would have to wait before trying
    // again.
    EXPECT_TRUE(step->retryButton()->enabled());
    EXPECT_EQ(count("page_SMSlogin2_result_SMSSendFail") > 0, true);
    if (c.panel) {
      // The newly fetched picture's id has replaced "cap-old" where an earlier answer was present.
      EXPECT_EQ(step->flowModel()->captchaId, "cap-c");
    } else {
      EXPECT_EQ(step->flowModel()->captchaString, "");
    }
    host->dismiss(false, nullptr);
    finishAnimations();
    // Clears the toast and lets time pass, so the next case doesn't read this one's message.
    RQASToastView::dismiss();
    advance(1);
  }
}

// ---- Face-login phone binding

class BindingStepTest : public FlowStepsTest {
 protected:
  // Routes the whole chain so that it succeeds: login with the code, exchange for the access token
  // "face-at", then the binding. A test that needs a failing binding replaces only the last route.
  void SetUp() override {
    FlowStepsTest::SetUp();
    secret("face-at");
    server().route("/SdkAccount/mobileShortRegAndLogin", loggedIn("b1", "13900000000"));
    server().route("/Oauth/getThirdAccessTokenByCode", json{{"status", 1}, {"bean", {{"accessToken", "face-at"}}}});
    server().route("/Oauth/oauthBindQuorAndThird",
                   json{{"status", 1}, {"errorCode", 0}, {"message", "ok"}, {"bean", {{"result", 1}}}});
  }
  void TearDown() override {
    // The installed SDKs are static state, so an empty set is put back to keep the doubles from
    // reaching the next test.
    platform::partners::PartnerSdks::install({});
    FlowStepsTest::TearDown();
  }
  // Unlike codeStep(), this does not advance by the keyboard delay. served() answers the code
  // request that this step makes by itself, and tests that type call popKeyboard() first.
  std::shared_ptr<RQASCommonFlowSMSVerify> bindingStep() {
    auto step = push(RQASCommonFlowSMSVerify::initFromNibWithModel(model(2, "13900000000")));
    served();
    return step;
  }
  // The doubles take effect only once a test calls install(); until then the kit runs without a
  // face-login SDK.
  accountkit::test::AllPartnerDoubles partners;
};

TEST_F(BindingStepTest, TheCodeIsAskedForAtOnceWithoutACountdown) {
  auto step = bindingStep();
  ASSERT_EQ(sent("/SdkAccount/clientSendCode").size(), 1u);
  EXPECT_EQ(sent("/SdkAccount/clientSendCode")[0]["action"], "shortloginreg");
  // No timer is attached, so the resend button can be tapped straight away, as happens below.
  EXPECT_FALSE(step->verifyTimer());
  EXPECT_EQ(step->tipLabel()->text(), "请绑定您的手机");
  EXPECT_TRUE(step->phoneLabel()->hidden);
  EXPECT_FALSE(step->inputTextField());
  EXPECT_EQ(count("page_Signup3_PV"), 1u);
  EXPECT_TRUE(step->observesBinding());
  // Its resend is the SMS login's.
  tap(step->retryButton());
  served();
  EXPECT_EQ(count("page_SMSlogin2_click_resend"), 1u);
}

TEST_F(BindingStepTest, AFaceLoginTokenAlreadyHeldIsBoundAtOnce) {
  partners.install();
  // The face login comes first: the user manager exchanges the server token and holds the access
  // token before the binding step opens.
  RQASUserManager::defaultUserManager().onSuperIDLogin({std::nullopt, "server-token", "13900000000", nullptr});
  settle();
  ASSERT_TRUE(RQASUserManager::defaultUserManager().registerInSuperID());
  auto step = bindingStep();
  step->popKeyboard();
  ASSERT_TRUE(ScreenDriver::type(kFlowSmsCode));
  settle();
  // Once the SMS login succeeds, the binding request joins two tokens: the face-login one already
  // held and the session one from that login.
  auto bind = sent("/Oauth/oauthBindQuorAndThird");
  ASSERT_EQ(bind.size(), 1u);
  EXPECT_EQ(bind[0]["thirdType"], "21");
  EXPECT_EQ(bind[0]["thirdTk"], "face-at");
  EXPECT_EQ(bind[0]["ssoTk"], kSsoToken);
  EXPECT_EQ(toastOnScreen(), "三方绑定成功");
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(completions, 0);
  // With a token at hand, the SDK is not asked to make a user.
  EXPECT_TRUE(partners.superID->createdFor.empty());
}

TEST_F(BindingStepTest, TheSdkMakesItsUserThenTheBindingRuns) {
  partners.install();
  // Status 1 only says that the call was answered. The binding itself failed, as result 0 and
  // errorCode 31 tell, and that code and message end up in the toast.
  server().route("/Oauth/oauthBindQuorAndThird",
                 json{{"status", 1}, {"errorCode", 31}, {"message", "已绑定"}, {"bean", {{"result", 0}}}});
  auto step = bindingStep();
  step->popKeyboard();
  ASSERT_TRUE(ScreenDriver::type(kFlowSmsCode));
  settle();
  // No face-login token is held, so after the SMS login the SDK is asked to make a user for the
  // new session. The loading toast stays until it answers.
  ASSERT_EQ(partners.superID->createdFor, std::vector<std::string>{kSsoToken});
  EXPECT_EQ(toastOnScreen(), "正在加载中");
  // The SDK answers the user manager, which exchanges and notifies.
  auto delegate = partners.superID->creator.lock();
  ASSERT_TRUE(delegate);
  delegate->onSuperIDUserCreated({std::nullopt, "server-token-new", "", nullptr});
  // Settling covers the token exchange, the notification and the binding request that the step
  // sends on hearing it.
  settle();
  ASSERT_EQ(sent("/Oauth/oauthBindQuorAndThird").size(), 1u);
  EXPECT_EQ(toastOnScreen(), "三方绑定失败,errorCode:31,message:已绑定");
  finishAnimations();
  // The failed binding doesn't hold the user here; the kit closes as it does after a success.
  EXPECT_FALSE(kitShowing());
}

TEST_F(BindingStepTest, WithoutTheSdkTheKitClosesAfterTheFailure) {
  // The doubles are not installed and no token is held, so there is nothing to bind with and no
  // request is made.
  auto step = bindingStep();
  step->popKeyboard();
  ASSERT_TRUE(ScreenDriver::type(kFlowSmsCode));
  settle();
  EXPECT_EQ(toastOnScreen(), "三方绑定信息为空");
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_TRUE(sent("/Oauth/oauthBindQuorAndThird").empty());
}

TEST_F(BindingStepTest, OneNotificationStartsAtMostOneBinding) {
  auto binding = bindingStep();
  // Leaving the step ends its observation, and a type 0 step doesn't observe at all. The
  // notification below therefore finds no step to act on it, and the kit stays open.
  ASSERT_TRUE(ScreenDriver::back());
  finishAnimations();
  EXPECT_FALSE(binding->observesBinding());
  auto login0 = codeStep(0, "13800000000");
  EXPECT_FALSE(login0->observesBinding());
  platform::NotificationCenter::defaultCenter().post(kRQASSuperIDBindingNotification, nullptr,
                                                     json{{"accessToken", "face-at"}}, nullptr);
  settle();
  EXPECT_TRUE(sent("/Oauth/oauthBindQuorAndThird").empty());
  EXPECT_TRUE(kitShowing());

  // A binding step on screen binds once, however often it is told.
  saveSession("b0", kSsoToken);
  auto again = push(RQASCommonFlowSMSVerify::initFromNibWithModel(model(2, "13900000000")));
  served();
  // Both notifications are posted before settle(), so the second arrives while the first binding
  // is still unanswered and must not start another.
  for (int i = 0; i < 2; ++i)
    platform::NotificationCenter::defaultCenter().post(kRQASSuperIDBindingNotification, nullptr,
                                                       json{{"accessToken", "face-at"}}, nullptr);
  settle();
  EXPECT_EQ(sent("/Oauth/oauthBindQuorAndThird").size(), 1u);
  (void)again;
}

TEST_F(BindingStepTest, ANotificationWithoutATokenClosesTheKit) {
  bindingStep();
  // Without user info there is no access token to bind, so the step closes the kit and leaves the
  // host's completion uncalled.
  platform::NotificationCenter::defaultCenter().post(kRQASSuperIDBindingNotification, nullptr, nullptr, nullptr);
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(completions, 0);
}

// ---- Upstream SMS

TEST_F(FlowStepsTest, RegistrationByUpstreamSms) {
  auto screen = push(RQASSMSRegViewController::make());
  EXPECT_EQ(screen->title(), "短信注册");
  EXPECT_EQ(screen->smsChannelLabel()->text(), "10690001");
  EXPECT_TRUE(screen->agreeButton()->selected());
  EXPECT_TRUE(screen->sendButton()->enabled());
  // Agreement starts out given, and the send button follows it: one tap disables sending, the next
  // allows it again.
  tap(screen->agreeButton());
  EXPECT_FALSE(screen->sendButton()->enabled());
  tap(screen->agreeButton());
  EXPECT_TRUE(screen->sendButton()->enabled());
  // Each tap opens the message URL anew, unlike the password step, where a repeated click sends
  // nothing.
  tap(screen->sendButton());
  tap(screen->sendButton());
  EXPECT_EQ(uikit::Application::shared().openedURLs(), (std::vector<std::string>{"sms://10690001", "sms://10690001"}));
  tap(screen->serviceButton());
  EXPECT_TRUE(top<RQASUserProtocolViewController>());
}

TEST_F(FlowStepsTest, UpstreamSmsWithoutANumberOpensNothing) {
  // The reply has a channel for resetting the password but none for registering.
  server().route("/SdkAccount/getMsgChannel", json{{"status", 1}, {"bean", {{"resetpwd", "1"}}}});
  // Registering again makes the user manager fetch the channels from the new route. The assertion
  // after settle() confirms that the number is blank, without which the rest would prove nothing.
  RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), "CN", "zh-cn");
  settle();
  ASSERT_TRUE(RQAS_isBlankString(RQASUserManager::defaultUserManager().regMessageChannel()));
  auto screen = push(RQASSMSRegViewController::make());
  EXPECT_EQ(screen->smsChannelLabel()->text(), "");
  // The tap must leave no URL opened, not even one with an empty number.
  tap(screen->sendButton());
  EXPECT_TRUE(uikit::Application::shared().openedURLs().empty());
}

}  // namespace
}  // namespace qf::accountkit::ui::test
