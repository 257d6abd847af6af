/*
 * Drives the registration screen from its opening to an accepted or refused registration, judging
 * it by toasts, button states and the parameters that reach the scripted server. SetUp scripts
 * accepting answers, open() presents the screen from the host and keeps it in the shared screen
 * field, and each test then types, taps or calls the actions directly. A test that wants a refusal
 * scripts the route again before the action that meets it. Answers arrive asynchronously, so
 * results are read after settle() or served(), and changes of screen after finishAnimations().
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/flow/RQASRegisterViewController.h"
#include "accountkit/ui/flow/RQASSMSRegViewController.h"
#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/accountkit/ui/CountryRows.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"

namespace qf::accountkit::ui::test {
namespace {


// The screen field stays empty until open() has run, so fillAll() and direct uses of screen must
// come after it; lastParams() depends on the server's recorded requests alone.
class RegisterScreenTest : public LoginFlowFixture {
 protected:
  void SetUp() override {
    LoginFlowFixture::SetUp();
    // The screen asks for a captcha picture as it opens, so this answer has to be in place before
    // open().
    scriptCaptcha("cap-1");
    server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
    server().route("/SdkAccount/reg", json{{"status", 1}, {"bean", {{"ssouid", "42"}, {"sso_tk", "reg-token"}}}});
    // These literals recur in the reg answer above and in fillAll(), so a changed value has to
    // change in both places.
    secret("reg-token");
    secret("pass-word-1");
    secret("998877");  // the activation code
  }
  // Presents the screen, then finishes the animation, lays the window out and settles, so that
  // frames are final and the first captcha has arrived when a test starts. Tests wrap the call in
  // ASSERT_TRUE to stop at once if there is no screen.
  std::shared_ptr<RQASRegisterViewController> open() {
    screen = RQASRegisterViewController::presentRegisterViewControllerFrom(host.get());
    // Counting the runs, instead of setting a flag, lets a test tell one call from two and also
    // prove that the block has not run.
    screen->completion = [this] { ++completions; };
    finishAnimations();
    window->layoutIfNeeded();
    settle();
    return screen;
  }
  // Fills the four fields with values that the tests later compare with the sent parameters. Only
  // the phone number can be varied by the caller.
  void fillAll(const std::string& phone = "13800000000") {
    typeInto(screen->phoneField(), phone);
    typeInto(screen->secretField(), "pass-word-1");
    typeInto(screen->captchaField(), "ab12");
    typeInto(screen->codeField(), "998877");
    screen->singleTap();
  }
  // Takes the last entry recorded for the path. With no request it returns empty parameters,
  // because back() on an empty container is undefined; the caller's comparison then fails in the
  // ordinary way.
  Params lastParams(const std::string& path) {
    auto all = sent(path);
    return all.empty() ? Params{} : all.back();
  }

  std::shared_ptr<RQASRegisterViewController> screen;
};

TEST_F(RegisterScreenTest, OpensInAStandardNavigationWhoseCloseButtonRunsTheBlock) {
  ASSERT_TRUE(open());
  auto nav = host->presentedViewController();
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->className(), "NavigationController");
  EXPECT_EQ(topScreen(), screen);
  EXPECT_EQ(imageDownloads(), 1u) << "the captcha row asks for an image";
  EXPECT_EQ(screen->captchaId(), "cap-1");
  EXPECT_FALSE(screen->registerButton()->enabled());
  // The tap has to do two things: remove the presented controller from the host and run the
  // completion block exactly once.
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("nav_dismiss_button"))) << ScreenDriver::dump();
  finishAnimations();
  EXPECT_FALSE(host->presentedViewController());
  EXPECT_EQ(completions, 1);
}

TEST_F(RegisterScreenTest, RegisterNeedsAllFourFieldsAndThePasswordStopsAtSixteen) {
  ASSERT_TRUE(open());
  // One to three characters per field are enough here, since the button depends on the fields
  // being filled and not on their content being valid.
  typeInto(screen->phoneField(), "138");
  typeInto(screen->secretField(), "x");
  typeInto(screen->captchaField(), "c");
  EXPECT_FALSE(screen->registerButton()->enabled());
  typeInto(screen->codeField(), "1");
  EXPECT_TRUE(screen->registerButton()->enabled());
  // The captcha field holds the single character "c", so one backward delete empties it and must
  // disable the button again.
  screen->captchaField()->becomeFirstResponder();
  screen->captchaField()->deleteBackward();
  EXPECT_FALSE(screen->registerButton()->enabled());

  auto secret = screen->secretField();
  // The field still holds "x" from above; clearing it makes the count of the 17 typed characters
  // start from zero.
  secret->setText("");
  typeInto(secret, "abcdefghijklmnopq");
  EXPECT_EQ(secret->text(), "abcdefghijklmnop") << "the 17th character is refused";
  secret->setText("");
  typeInto(secret, "a");
  EXPECT_EQ(secret->text(), "a") << "no lower bound";
  // A paste that would pass 16 is refused whole.
  EXPECT_FALSE(screen->shouldChangeCharacters(*secret, {1, 0}, "0123456789abcdef"));
  // The field holds "a" and the range {1, 0} inserts after it: 1 + 16 = 17 is over the limit,
  // while 1 + 15 = 16 just fits.
  EXPECT_TRUE(screen->shouldChangeCharacters(*secret, {1, 0}, "0123456789abcde"));
  // The limit belongs to the password field alone; the phone field accepts 40 characters in one
  // go.
  EXPECT_TRUE(screen->shouldChangeCharacters(*screen->phoneField(), {0, 0}, std::string(40, '1')));
}

TEST_F(RegisterScreenTest, TheNumberGoesAsTypedOrAfterTheChosenCountrysCode) {
  // Without a country the number goes as typed. Code "0086" is put in front, giving 0086 +
  // 13800000000, whereas code "86" leaves the eleven digits as they are.
  struct Case {
    std::shared_ptr<RQASCountryCodeModel> model;
    const char* sent;
  } cases[] = {{nullptr, "13800000000"}, {countryRow("中国", "0086"), "008613800000000"}, {countryRow("中国", "86"), "13800000000"}};
  for (const auto& c : cases) EXPECT_EQ(RQASRegisterViewController::numberToSend("13800000000", c.model), c.sent);

  // On the wire, after a choice in the chooser.
  ASSERT_TRUE(open());
  ASSERT_TRUE(ScreenDriver::tapView(screen->foldBtn())) << ScreenDriver::dump();
  finishAnimations();
  // The chooser comes up inside a navigation controller of its own, presented by the registration
  // screen and not by the host, so it is looked up as the front controller of that navigation.
  auto chooserNav = std::dynamic_pointer_cast<uikit::NavigationController>(screen->presentedViewController());
  ASSERT_TRUE(chooserNav);
  ASSERT_TRUE(std::dynamic_pointer_cast<RQASCountryCodeViewController>(chooserNav->viewControllers().front()));
  ASSERT_TRUE(ScreenDriver::tap("中国")) << ScreenDriver::dump();
  finishAnimations();
  ASSERT_TRUE(screen->currentModel());
  EXPECT_EQ(screen->currentModel()->code, "0086");
  fillAll();
  // Both actions are called directly, and both requests must carry the prefixed number: the chosen
  // country applies to the activation code request as well as to the registration.
  screen->getCodeAction();
  screen->registerButtonAction();
  served();
  EXPECT_EQ(lastParams("/SdkAccount/clientSendCode")["mobile"], "008613800000000");
  EXPECT_EQ(lastParams("/SdkAccount/reg")["mobile"], "008613800000000");
}

TEST_F(RegisterScreenTest, TheCodeRequestChecksThenSendsAndCountsDown) {
  ASSERT_TRUE(open());
  // Counting from here keeps the later comparisons independent of anything sent earlier.
  size_t before = server().operationsOn("/SdkAccount/clientSendCode").size();
  // The phone number is checked before the captcha, and each failed check shows its own toast and
  // sends nothing.
  screen->getCodeAction();
  EXPECT_EQ(toastOnScreen(), "请输入手机号码");
  typeInto(screen->phoneField(), "13800000000");
  screen->getCodeAction();
  EXPECT_EQ(toastOnScreen(), "请输入验证码");
  settle();
  EXPECT_EQ(server().operationsOn("/SdkAccount/clientSendCode").size(), before);

  typeInto(screen->captchaField(), "ab12");
  ASSERT_TRUE(ScreenDriver::tapView(screen->vertifyBtn()));
  EXPECT_TRUE(screen->vertifyBtn()->enabled()) << "stays enabled while the request runs";
  // The first answer has not been processed yet, as settle() comes later, so this second tap
  // produces a second request: before + 2 in total.
  ASSERT_TRUE(ScreenDriver::tapView(screen->vertifyBtn()));
  settle();
  EXPECT_EQ(server().operationsOn("/SdkAccount/clientSendCode").size(), before + 2) << "a second tap sends again";
  auto p = lastParams("/SdkAccount/clientSendCode");
  EXPECT_EQ(p["mobile"], "13800000000");
  // This value tells the server what the activation code is for; the SMS login screen sends
  // "shortloginreg" to the same path.
  EXPECT_EQ(p["action"], "reg");
  EXPECT_EQ(p["captchaValue"], "ab12");
  EXPECT_EQ(p["captchaId"], "cap-1");
  EXPECT_EQ(toastOnScreen(), "激活码短信已发送至您填写的手机,请查收");
  // The button is disabled once the code has been accepted, in contrast to the time while the
  // request was running.
  EXPECT_FALSE(screen->vertifyBtn()->enabled());
}

TEST_F(RegisterScreenTest, RefusedCodeRequestsKeepOrRenewTheCaptcha) {
  ASSERT_TRUE(open());
  typeInto(screen->phoneField(), "13800000000");
  typeInto(screen->captchaField(), "ab12");
  // For 1012 the screen shows its own text in place of the server's "registered", and the picture
  // stays, so the download count remains 1.
  server().route("/SdkAccount/clientSendCode", json{{"status", 0}, {"errorCode", 1012}, {"message", "registered"}});
  screen->getCodeAction();
  settle();
  EXPECT_EQ(toastOnScreen(), "该手机号已注册，请直接登录");
  EXPECT_EQ(imageDownloads(), 1u);
  // The new picture is scripted before the request because the 1013 refusal itself makes the
  // screen fetch one. Here the server's message is shown unchanged.
  scriptCaptcha("cap-2");
  server().route("/SdkAccount/clientSendCode", json{{"status", 0}, {"errorCode", 1013}, {"message", "图片验证码错误"}});
  screen->getCodeAction();
  settle();
  EXPECT_EQ(toastOnScreen(), "图片验证码错误");
  EXPECT_EQ(imageDownloads(), 2u);
  EXPECT_EQ(screen->captchaId(), "cap-2");
}

TEST_F(RegisterScreenTest, AnUnreadableCaptchaKeepsTheOldPictureAndItsId) {
  ASSERT_TRUE(open());
  ASSERT_EQ(screen->captchaId(), "cap-1");
  // Kept as the reference for the loop: after every bad answer the button must still show this
  // very picture.
  auto image = screen->captchaImage()->backgroundImageForState(uikit::Normal);
  ASSERT_TRUE(image);
  for (const auto& c : unreadablePictures()) {
    // Every bad answer carries an id of its own, so a screen that took over the id without the
    // picture would fail the captchaId check below.
    scriptCaptcha("bad-" + std::string(c.name), c.body);
    ASSERT_TRUE(ScreenDriver::tapView(screen->captchaImage())) << ScreenDriver::dump();
    settle();
    EXPECT_EQ(toastOnScreen(), "图片数据格式错误") << c.name;
    EXPECT_EQ(screen->captchaId(), "cap-1") << c.name;
    EXPECT_EQ(screen->captchaImage()->backgroundImageForState(uikit::Normal), image) << c.name;
  }
  // The answer typed for the picture on screen goes with that picture's id.
  typeInto(screen->phoneField(), "13800000000");
  typeInto(screen->captchaField(), "ab12");
  ASSERT_TRUE(ScreenDriver::tapView(screen->vertifyBtn())) << ScreenDriver::dump();
  settle();
  EXPECT_EQ(lastParams("/SdkAccount/clientSendCode")["captchaId"], "cap-1");

  // A readable answer after the failures must replace picture and id together, which shows that
  // the earlier errors do not block a later reload.
  scriptCaptcha("cap-2");
  ASSERT_TRUE(ScreenDriver::tapView(screen->captchaImage()));
  settle();
  EXPECT_EQ(screen->captchaId(), "cap-2");
  EXPECT_NE(screen->captchaImage()->backgroundImageForState(uikit::Normal), image);
}

// Each step fills just the field that the previous toast complained about, which pins the order:
// phone, password, activation code, agreement. The captcha field stays empty throughout and no
// check here asks for it.
TEST_F(RegisterScreenTest, RegisterChecksInOrderAndTheAgreementBox) {
  ASSERT_TRUE(open());
  size_t before = server().operationsOn("/SdkAccount/reg").size();
  screen->registerButtonAction();
  EXPECT_EQ(toastOnScreen(), "请输入正确的手机号码");
  // Setting the text and calling the action directly bypasses the button's enabled state, so the
  // checks inside the action are what is tested.
  screen->phoneField()->setText("138");
  screen->registerButtonAction();
  EXPECT_EQ(toastOnScreen(), "请输入密码");
  screen->secretField()->setText("pw");
  screen->registerButtonAction();
  EXPECT_EQ(toastOnScreen(), "请输入激活码");
  screen->codeField()->setText("1");
  // The box starts ticked, so the first tap clears it (flag 0) and the tap at the end of the test
  // ticks it again (flag 1).
  ASSERT_TRUE(ScreenDriver::tapView(screen->protocolBtn()));
  EXPECT_EQ(screen->protocolFlag(), 0);
  EXPECT_EQ(kitImageName(screen->protocolBtn()->imageForState(uikit::Normal)), "uncheck_button");
  screen->registerButtonAction();
  EXPECT_EQ(toastOnScreen(), "请同意并勾选珂垣用户使用协议");
  settle();
  EXPECT_EQ(server().operationsOn("/SdkAccount/reg").size(), before);
  ASSERT_TRUE(ScreenDriver::tapView(screen->protocolBtn()));
  EXPECT_EQ(screen->protocolFlag(), 1);
}

TEST_F(RegisterScreenTest, ASuccessfulRegistrationLogsInAndOpensTheProfile) {
  // The uid matches the ssouid in the scripted reg answer, and the login event checked below names
  // the same 42.
  record = {{"uid", "42"}, {"mobile", "13800000000"}};
  ASSERT_TRUE(open());
  fillAll();
  ASSERT_TRUE(ScreenDriver::tapView(screen->registerButton()));
  // Checked before settle(), while the request is still running: the button must be disabled from
  // the tap onwards.
  EXPECT_FALSE(screen->registerButton()->enabled());
  settle();
  finishAnimations();
  auto p = lastParams("/SdkAccount/reg");
  EXPECT_EQ(p["mobile"], "13800000000");
  EXPECT_EQ(p["password"], "pass-word-1");
  EXPECT_EQ(p["code"], "998877");
  // fillAll() typed a captcha answer, but that belongs to the activation code request and must not
  // travel with the registration.
  EXPECT_EQ(p.count("captchaValue"), 0u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "DidLogin:42 record session"), 1);
  EXPECT_EQ(toastOnScreen(), "注册成功");
  EXPECT_TRUE(std::dynamic_pointer_cast<RQASUserInfoModifyViewController>(topScreen()));
  // The kit stays open on the profile screen, so the host's completion block must not have run
  // yet.
  EXPECT_EQ(completions, 0);
}

TEST_F(RegisterScreenTest, AFailedRegistrationKeepsTheFields) {
  server().route("/SdkAccount/reg", json{{"status", 0}, {"errorCode", 1001}, {"message", "激活码错误"}});
  ASSERT_TRUE(open());
  fillAll();
  screen->registerButtonAction();
  settle();
  EXPECT_EQ(toastOnScreen(), "激活码错误");
  // The button comes back and the input survives, so a user can correct the activation code and
  // try again on the same screen.
  EXPECT_TRUE(screen->registerButton()->enabled());
  EXPECT_EQ(screen->phoneField()->text(), "13800000000");
  EXPECT_EQ(screen->codeField()->text(), "998877");
  EXPECT_EQ(topScreen(), screen);
}

TEST_F(RegisterScreenTest, LinksOpenTheTermsAndTheSmsRegistration) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(ScreenDriver::tapView(screen->termsButton()));
  served();
  EXPECT_TRUE(std::dynamic_pointer_cast<RQASUserProtocolViewController>(topScreen()));
  // Pops the terms without animation so that the registration screen, with its second link, is on
  // top again.
  std::dynamic_pointer_cast<uikit::NavigationController>(host->presentedViewController())->pop(false);
  finishAnimations();
  ASSERT_TRUE(ScreenDriver::tapView(screen->messageRegisterButton()));
  finishAnimations();
  EXPECT_TRUE(std::dynamic_pointer_cast<RQASSMSRegViewController>(topScreen()));
}

TEST_F(RegisterScreenTest, TheKeyboardShrinksThePageAndReturnMovesThroughTheFields) {
  ASSERT_TRUE(open());
  double full = screen->contentScrollView()->frame().height();
  // Drops the records made while opening, so that the last record read below comes from the
  // keyboard's appearance.
  uikit::ViewAnimation::clearRecords();
  typeInto(screen->phoneField(), "1");
  auto records = uikit::ViewAnimation::records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().duration, 0.25);
  EXPECT_LT(screen->contentScrollView()->frame().height(), full);
  EXPECT_TRUE(screen->isKeyboardShow());

  // Return follows the order phone, password, captcha, activation code; on the last field it gives
  // up focus, which hides the keyboard.
  EXPECT_TRUE(screen->textFieldShouldReturn(*screen->phoneField()));
  EXPECT_TRUE(screen->secretField()->isFirstResponder());
  screen->textFieldShouldReturn(*screen->secretField());
  EXPECT_TRUE(screen->captchaField()->isFirstResponder());
  screen->textFieldShouldReturn(*screen->captchaField());
  EXPECT_TRUE(screen->codeField()->isFirstResponder());
  screen->textFieldShouldReturn(*screen->codeField());
  EXPECT_FALSE(screen->codeField()->isFirstResponder());
  EXPECT_FALSE(screen->isKeyboardShow());
  // One second outlasts the 0.25 second animation, so the height compared next is the final one.
  advance(1);
  EXPECT_EQ(screen->contentScrollView()->frame().height(), full);
  EXPECT_EQ(uikit::ViewAnimation::records().back().duration, 0.25);
}

TEST_F(RegisterScreenTest, TheDropDownCodeRelaysOutThePhoneField) {
  ASSERT_TRUE(open());
  auto controller = screen->tableController();
  // With the list replaced by a single country, row {0, 0} is sure to be the one with code 001.
  // The table still has to reload before the row is selected.
  controller->countryCodeArray = {countryRow("美国", "001")};
  auto table = std::dynamic_pointer_cast<uikit::TableView>(controller->countryCodeTableView.lock());
  ASSERT_TRUE(table);
  table->reloadData();
  table->userSelectRow({0, 0});
  EXPECT_EQ(screen->countryCodeLabel()->text(), "+001");
  EXPECT_EQ(screen->countryCodeLabel()->frame().y(), 20);
  // The phone field is placed 10 to the right of the label's edge, so its position has to follow
  // when the label's text changes.
  EXPECT_EQ(screen->phoneField()->frame().x(), screen->countryCodeLabel()->frame().maxX() + 10);
}

}  // namespace
}  // namespace qf::accountkit::ui::test
