/*
 * Exercises login by phone number and SMS code: when the buttons work, which checks come before a
 * request, how the number is formed, and how captcha, country and countdown behave. The tests go
 * through open(), which stores the screen, and mostly through fill(), then tap or call an action
 * and read the outcome after settle(). Two kinds of state outlive a screen and so tie successive
 * openings together: the current country held by the user manager and the countdown held in the
 * timer registry.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/flow/RQASSMSLoginViewController.h"
#include "accountkit/ui/widgets/RQASRegVerifyTimer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Utf16.h"
#include "tests/accountkit/ui/CountryRows.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"

namespace qf::accountkit::ui::test {
namespace {

// Puts the id first, to match the order used in the tables below; countryRow() takes name, code
// and then id, so the arguments are rearranged here.
std::shared_ptr<RQASCountryCodeModel> country(const std::string& id, const std::string& name, const std::string& code) {
  return countryRow(name, code, id);
}

// As screen is filled by open(), fill() and the tests' direct calls need it to have run; a test
// that opens several times leaves the newest screen in the field.
class SMSLoginScreenTest : public LoginFlowFixture {
 protected:
  void SetUp() override {
    LoginFlowFixture::SetUp();
    server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
    // The token stands beside the bean in this answer, not inside it, and the uid "s1" is what the
    // login event must later name.
    server().route("/SdkAccount/mobileShortRegAndLogin",
                   json{{"status", 1}, {"sso_tk", "sms-token"}, {"bean", {{"uid", "s1"}, {"mobile", "13800000000"}}}});
    secret("sms-token");
    secret("123456");  // the SMS codes the tests type
  }
  // Returns once the presentation has finished and the layout is done, but does not settle; a test
  // that depends on a request's answer waits for it itself.
  std::shared_ptr<RQASSMSLoginViewController> open() {
    screen = RQASBaseViewController::presentViewControllerFrom<RQASSMSLoginViewController>(host.get());
    if (screen) screen->completion = [this] { ++completions; };
    finishAnimations();
    window->layoutIfNeeded();
    return screen;
  }
  // Clears the field directly and then types, so repeated use replaces the text instead of adding
  // to it. An empty text therefore types nothing. ASSERT_TRUE ends only this helper on failure,
  // not the calling test.
  static void retype(const std::shared_ptr<uikit::TextField>& field, const std::string& text) {
    ASSERT_TRUE(field);
    field->setText("");
    typeInto(field, text);
  }
  // An empty code is allowed and leaves that field blank, which suits the tests that go on to
  // request an SMS code.
  void fill(const std::string& phone, const std::string& code) {
    retype(screen->accountTextField(), phone);
    retype(screen->verifyCodeTextField(), code);
    screen->singleTap();
  }
  Params lastParams(const std::string& path) {
    auto all = sent(path);
    return all.empty() ? Params{} : all.back();
  }

  std::shared_ptr<RQASSMSLoginViewController> screen;
};

TEST_F(SMSLoginScreenTest, LoginIsEnabledByNumberCodeAndTheCaptchaOnlyWhileItsRowShows) {
  ASSERT_TRUE(open());
  EXPECT_FALSE(screen->loginButton()->enabled());
  EXPECT_TRUE(screen->captchaContainer()->hidden);
  // A hidden captcha row takes no space: its height constraint is 0 here and 46 at the end, after
  // the last case has shown it.
  EXPECT_EQ(screen->captchaHeight()->constant(), 0);
  EXPECT_TRUE(screen->hintLabel()->hidden);
  // The third and fourth cases differ only in whether the row shows: "138" and "1234" are enough
  // without it, but not with it. The fifth adds the captcha answer and enables the button again.
  struct Case {
    const char* phone;
    const char* code;
    const char* captcha;
    bool rowShown;
    bool enabled;
  } cases[] = {
      {"", "1234", "", false, false},   {"138", "", "", false, false},  {"138", "1234", "", false, true},
      {"138", "1234", "", true, false}, {"138", "1234", "ab", true, true},
  };
  for (const auto& c : cases) {
    // Row and captcha text are set before the phone and code are typed, because it is the typing
    // that makes the screen work out the button's state anew.
    screen->showCaptchaView(c.rowShown);
    screen->captchaTextField()->setText(c.captcha);
    retype(screen->accountTextField(), c.phone);
    retype(screen->verifyCodeTextField(), c.code);
    // For an empty code retype() types nothing, so a character is typed and deleted to produce a
    // real edit that leaves the field empty.
    if (std::string(c.code).empty()) {
      // Emptied by a person, so the screen hears of it.
      retype(screen->verifyCodeTextField(), "1");
      screen->verifyCodeTextField()->deleteBackward();
    }
    EXPECT_EQ(screen->loginButton()->enabled(), c.enabled) << c.phone << "/" << c.code << "/" << c.rowShown;
  }
  EXPECT_EQ(screen->captchaHeight()->constant(), 46);
}

// Pins the order of the checks. Requesting a code needs the phone number and, while its row shows,
// the captcha; logging in needs phone number, SMS code and then the captcha. In the second case
// the SMS code is empty too, yet requesting one does not complain about it.
TEST_F(SMSLoginScreenTest, ChecksStopBeforeAnyRequest) {
  ASSERT_TRUE(open());
  size_t before = server().operations().size();
  struct Case {
    const char* phone;
    const char* code;
    bool rowShown;
    // A pointer to the action lets one loop run both of them through the same set-up and checks.
    void (RQASSMSLoginViewController::*action)();
    const char* toast;
  } cases[] = {
      {"", "1", false, &RQASSMSLoginViewController::requireSMSAction, "请输入手机号"},
      {"138", "", true, &RQASSMSLoginViewController::requireSMSAction, "请输入图片验证码"},
      {"", "1", false, &RQASSMSLoginViewController::loginAction, "请输入手机号"},
      {"138", "", false, &RQASSMSLoginViewController::loginAction, "请输入验证码"},
      {"138", "1", true, &RQASSMSLoginViewController::loginAction, "请输入图片验证码"},
  };
  for (const auto& c : cases) {
    screen->showCaptchaView(c.rowShown);
    screen->accountTextField()->setText(c.phone);
    screen->verifyCodeTextField()->setText(c.code);
    screen->captchaTextField()->setText("");
    ((*screen).*c.action)();
    EXPECT_EQ(toastOnScreen(), c.toast);
    // A request stopped by a check must leave the button usable, as no countdown or answer would
    // come to enable it again.
    EXPECT_TRUE(screen->smsCodeButton()->enabled());
    advance(5);
  }
  // Gives any request that was started by mistake the time to reach the server before the totals
  // are compared.
  settle();
  EXPECT_EQ(server().operations().size(), before);
}

// The SMS request puts the country's code in front unless it is 86, even if it was typed already:
// 00852 + 0085291234567. Login depends on the region: in CN a code at the start is removed,
// leaving 91234567, and abroad it is added only when absent, so 0012125550100 stays as it is.
// Without a country, or with an empty code, both send the number as typed.
TEST_F(SMSLoginScreenTest, EachRequestFormsTheNumberItsOwnWay) {
  struct Case {
    const char* name;
    const char* region;
    std::shared_ptr<RQASCountryCodeModel> model;
    const char* typed;
    const char* smsNumber;
    const char* loginNumber;
  } cases[] = {
      {"code 86", "CN", country("CN", "中国", "86"), "8613800000000", "8613800000000", "13800000000"},
      {"CN, another code at the start", "CN", country("HK", "中国香港", "00852"), "0085291234567", "008520085291234567",
       "91234567"},
      {"CN, another code not typed", "CN", country("HK", "中国香港", "00852"), "91234567", "0085291234567", "91234567"},
      {"abroad, code not typed", "US", country("US", "美国", "001"), "2125550100", "0012125550100", "0012125550100"},
      {"abroad, code typed", "US", country("US", "美国", "001"), "0012125550100", "0010012125550100", "0012125550100"},
      {"no country", "CN", nullptr, "13800000000", "13800000000", "13800000000"},
      {"empty code", "US", country("X", "无", ""), "13800000000", "13800000000", "13800000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both functions are static and take the country as an argument, so the whole table is checked
    // without a screen.
    EXPECT_EQ(RQASSMSLoginViewController::numberForSMSRequest(c.typed, c.model), c.smsNumber);
    EXPECT_EQ(RQASSMSLoginViewController::numberForLogin(c.typed, c.region, c.model), c.loginNumber);
  }
  // On the wire, with the kit's current country.
  for (const auto& c : {cases[1], cases[3]}) {
    // One case from CN and one from abroad are enough to show that the actions use these functions
    // with the right region and country.
    SCOPED_TRACE(c.name);
    // Timers are kept in a registry that outlasts a screen, so without this the second pass would
    // open with the countdown of the first still running.
    RQASRegVerifyTimer::resetRegistry();
    if (std::string(c.region) != "CN") {
      // The region is given at registration, so a case from abroad registers the kit again and
      // lets the resulting requests finish.
      RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), c.region, "zh-cn");
      settle();
    }
    // Comes after the registration has settled, because the start-up lookups set a country
    // themselves and could replace this one.
    RQASUserManager::defaultUserManager().setCurrentCountryCodeModel(c.model);
    ASSERT_TRUE(open());
    fill(c.typed, "123456");
    screen->requireSMSAction();
    settle();
    EXPECT_EQ(lastParams("/SdkAccount/clientSendCode")["mobile"], c.smsNumber);
    EXPECT_EQ(lastParams("/SdkAccount/clientSendCode")["action"], "shortloginreg");
    screen->loginAction();
    settle();
    finishAnimations();
    EXPECT_EQ(lastParams("/SdkAccount/mobileShortRegAndLogin")["mobile"], c.loginNumber);
    EXPECT_EQ(lastParams("/SdkAccount/mobileShortRegAndLogin")["code"], "123456");
    // A successful login closes the kit by itself; the dismissal covers a screen that is still up,
    // so that the next pass can present from the host again.
    if (host->presentedViewController()) host->dismiss(false);
    finishAnimations();
  }
}

TEST_F(SMSLoginScreenTest, A1048ShowsTheCaptchaRowAndTheNextRequestCarriesItsAnswer) {
  scriptCaptcha("cap-1");
  // The answer depends on the request: without captchaValue it is a 1048 refusal, with it success.
  // The same route thus serves both halves of the test.
  server().route("/SdkAccount/clientSendCode", [](const qf::testing::RecordedRequest& r) {
    auto p = accountkit::test::AccountServiceServer::parameters(r);
    if (p.count("captchaValue")) return qf::testing::Reply::json({{"status", 1}});
    return qf::testing::Reply::json({{"status", 0}, {"errorCode", 1048}, {"message", "需要图片验证码"}});
  });
  ASSERT_TRUE(open());
  fill("13800000000", "");
  ASSERT_TRUE(ScreenDriver::tapView(screen->smsCodeButton()));
  EXPECT_FALSE(screen->smsCodeButton()->enabled()) << "disabled while the request runs";
  settle();
  EXPECT_EQ(toastOnScreen(), "需要图片验证码");
  // The refusal has to reveal the row, fetch one picture, keep its id and enable the button again,
  // so that the user can answer and retry.
  EXPECT_FALSE(screen->captchaContainer()->hidden);
  EXPECT_EQ(imageDownloads(), 1u);
  EXPECT_EQ(screen->captchaId(), "cap-1");
  EXPECT_TRUE(screen->verifyCodeButton()->backgroundImageForState(uikit::Normal));
  EXPECT_TRUE(screen->smsCodeButton()->enabled());

  screen->captchaTextField()->setText("ab12");
  ASSERT_TRUE(ScreenDriver::tapView(screen->smsCodeButton()));
  settle();
  auto p = lastParams("/SdkAccount/clientSendCode");
  EXPECT_EQ(p["captchaValue"], "ab12");
  EXPECT_EQ(p["captchaId"], "cap-1");
  // After the accepted request the button is disabled again, this time by the countdown and not by
  // a running request, which is why its title has changed as well.
  EXPECT_FALSE(screen->smsCodeButton()->enabled()) << "the countdown owns the button";
  EXPECT_NE(screen->smsCodeButton()->currentTitle(), "获取验证码");
}

TEST_F(SMSLoginScreenTest, AnUnreadableCaptchaKeepsTheOldPictureAndItsId) {
  scriptCaptcha("cap-1");
  // The captcha row is hidden when the screen opens, so a 1048 refusal is needed to bring it up
  // and load the first, readable picture.
  server().route("/SdkAccount/clientSendCode", json{{"status", 0}, {"errorCode", 1048}, {"message", "需要图片验证码"}});
  ASSERT_TRUE(open());
  fill("13800000000", "");
  ASSERT_TRUE(ScreenDriver::tapView(screen->smsCodeButton()));
  settle();
  ASSERT_EQ(screen->captchaId(), "cap-1");
  auto image = screen->verifyCodeButton()->backgroundImageForState(uikit::Normal);
  ASSERT_TRUE(image);
  for (const auto& c : unreadablePictures()) {
    // The distinct id per bad answer makes it visible if the screen keeps the old picture but
    // takes over the new id.
    scriptCaptcha("bad-" + std::string(c.name), c.body);
    ASSERT_TRUE(ScreenDriver::tapView(screen->verifyCodeButton())) << ScreenDriver::dump();
    settle();
    EXPECT_EQ(toastOnScreen(), "图片数据格式错误") << c.name;
    EXPECT_EQ(screen->captchaId(), "cap-1") << c.name;
    EXPECT_EQ(screen->verifyCodeButton()->backgroundImageForState(uikit::Normal), image) << c.name;
    // The loading indicator must also disappear when the picture cannot be read, not just after a
    // good one.
    EXPECT_TRUE(screen->captchaIndicator()->hidden) << c.name;
  }
  // The answer typed for the picture on screen goes with that picture's id.
  typeInto(screen->captchaTextField(), "ab12");
  ASSERT_TRUE(ScreenDriver::tapView(screen->smsCodeButton()));
  settle();
  // The route still refuses with 1048, which does not matter here: only the id in the request that
  // was sent is checked.
  EXPECT_EQ(lastParams("/SdkAccount/clientSendCode")["captchaId"], "cap-1");

  // Picture and id must change together as soon as a readable answer arrives.
  scriptCaptcha("cap-2");
  ASSERT_TRUE(ScreenDriver::tapView(screen->verifyCodeButton()));
  settle();
  EXPECT_EQ(screen->captchaId(), "cap-2");
  EXPECT_NE(screen->verifyCodeButton()->backgroundImageForState(uikit::Normal), image);
}

TEST_F(SMSLoginScreenTest, ASuccessfulLoginClosesTheKitWithTheHostsBlock) {
  ASSERT_TRUE(open());
  fill("13800000000", "123456");
  ASSERT_TRUE(ScreenDriver::tapView(screen->loginButton()));
  // Read before settle(), while the login is under way: the button shows as selected and takes no
  // touches, so a second tap cannot send another login.
  EXPECT_TRUE(screen->loginButton()->selected());
  EXPECT_FALSE(screen->loginButton()->userInteractionEnabled);
  settle();
  finishAnimations();
  // Unlike the registration, which goes on to the profile, this login ends the flow: the kit is
  // gone and the host's block has run once.
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(toastOnScreen(), "登录成功");
  EXPECT_EQ(std::count(events.begin(), events.end(), "DidLogin:s1 record session"), 1);
}

TEST_F(SMSLoginScreenTest, AFailedLoginRestoresTheButton) {
  server().route("/SdkAccount/mobileShortRegAndLogin", json{{"status", 0}, {"errorCode", 1010}, {"message", "验证码错误"}});
  ASSERT_TRUE(open());
  fill("13800000000", "000000");
  ASSERT_TRUE(ScreenDriver::tapView(screen->loginButton()));
  settle();
  EXPECT_EQ(toastOnScreen(), "验证码错误");
  // Both signs of a running login must be undone, otherwise the user could not try again; the kit
  // stays open and the host's block is not run.
  EXPECT_FALSE(screen->loginButton()->selected());
  EXPECT_TRUE(screen->loginButton()->userInteractionEnabled);
  EXPECT_TRUE(kitShowing());
  EXPECT_EQ(completions, 0);
}

// The label has two forms: the name for the kit's own country, as in "中国", and "+" with the code
// after another choice, as in "+0081" for Japan.
TEST_F(SMSLoginScreenTest, TheCountryLabelFollowsTheKitCountryTheChooserAndTheDropDown) {
  // The kit's country of its region, from the start-up lookups.
  ASSERT_TRUE(open());
  EXPECT_EQ(screen->countryCodeLabel()->text(), "中国");
  host->dismiss(false);
  finishAnimations();

  auto hk = country("HK", "中国香港", "00852");
  RQASUserManager::defaultUserManager().setCurrentCountryCodeModel(hk);
  ASSERT_TRUE(open());
  EXPECT_EQ(screen->countryCodeLabel()->text(), "中国香港");
  // Choosing the same country changes nothing; the chooser opens from the flag.
  ASSERT_TRUE(ScreenDriver::tapView(screen->currentCountryImageView())) << ScreenDriver::dump();
  finishAnimations();
  auto chooserNav = std::dynamic_pointer_cast<uikit::NavigationController>(screen->presentedViewController());
  ASSERT_TRUE(chooserNav);
  auto chooser = std::dynamic_pointer_cast<RQASCountryCodeViewController>(chooserNav->viewControllers().front());
  ASSERT_TRUE(chooser);
  // The host presented the login screen, so dismissing from there closes the chooser along with
  // the screen below it.
  host->dismiss(false);
  finishAnimations();

  // The kit's own country again changes nothing; another one takes over.
  RQASUserManager::defaultUserManager().setCurrentCountryCodeModel(nullptr);
  ASSERT_TRUE(open());
  // Kept for comparison, to show that picking the same country leaves the manager's current model
  // as it was.
  auto kitCountry = RQASUserManager::defaultUserManager().currentCountryCodeModel();
  screen->unfoldAction();
  finishAnimations();
  ASSERT_TRUE(ScreenDriver::tap("中国")) << ScreenDriver::dump();
  finishAnimations();
  EXPECT_EQ(screen->countryCodeLabel()->text(), "中国");
  EXPECT_EQ(RQASUserManager::defaultUserManager().currentCountryCodeModel(), kitCountry);
  screen->unfoldAction();
  finishAnimations();
  ASSERT_TRUE(ScreenDriver::tap("日本")) << ScreenDriver::dump();
  finishAnimations();
  EXPECT_EQ(screen->countryCodeLabel()->text(), "+0081");
  // Another choice has to reach both places: the manager, which later screens read, and this
  // screen's own model.
  EXPECT_EQ(RQASUserManager::defaultUserManager().currentCountryCodeModel()->countryId, "JP");
  EXPECT_EQ(screen->currentModel()->code, "0081");

  // The drop-down's code shows with "+".
  ASSERT_TRUE(screen->tableController());
  // Replacing the list and reloading puts the one known country at row {0, 0}, whatever the list
  // held before.
  screen->tableController()->countryCodeArray = {country("US", "美国", "001")};
  screen->countryCodeTableView()->reloadData();
  screen->countryCodeTableView()->userSelectRow({0, 0});
  EXPECT_EQ(screen->countryCodeLabel()->text(), "+001");
}

TEST_F(SMSLoginScreenTest, TheKeyboardOverAnOpenListOpensTheChooser) {
  ASSERT_TRUE(open());
  // The selected state of the unfold button confirms that the list is open; giving the phone field
  // focus in that state must bring up the full chooser.
  screen->tableController()->showCountryCodeTable();
  ASSERT_TRUE(screen->unfoldButton()->selected());
  screen->accountTextField()->becomeFirstResponder();
  finishAnimations();
  EXPECT_TRUE(std::dynamic_pointer_cast<uikit::NavigationController>(screen->presentedViewController()));
}

TEST_F(SMSLoginScreenTest, TheCountdownIsSharedAcrossAReopenAndLetsGoOfAClosedScreensButton) {
  ASSERT_TRUE(open());
  fill("13800000000", "");
  screen->requireSMSAction();
  settle();
  // The title shows the running count, so keeping it allows a comparison after the reopening.
  std::string running = screen->smsCodeButton()->currentTitle();
  std::weak_ptr<uikit::Button> oldButton = screen->smsCodeButton();
  host->dismiss(false);
  finishAnimations();
  // The test's own reference would keep the closed screen alive; it is released and pending work
  // is run before the timer is examined.
  screen.reset();
  runUntilIdle();
  // The timer is found by its identifier, not through a screen, which is how the countdown can go
  // on while no login screen exists.
  auto timer = RQASRegVerifyTimer::instanceWithIdentifier("RQASSMSLoginViewController");
  EXPECT_FALSE(timer->countDownButton()) << "the closed screen's button is detached";
  advance(3);
  ASSERT_TRUE(open());
  // The new screen has requested nothing, so a disabled button can only come from the countdown it
  // joined.
  EXPECT_FALSE(screen->smsCodeButton()->enabled());
  EXPECT_NE(screen->smsCodeButton()->currentTitle(), running) << "the same countdown, three seconds on";
  // The running timer must now drive the new screen's button, after having let go of the old one.
  EXPECT_EQ(timer->countDownButton(), screen->smsCodeButton());
}

TEST_F(SMSLoginScreenTest, TheHotlineLineCallsTheKitHotline) {
  ASSERT_TRUE(open());
  auto kefu = screen->kefuLabel();
  ASSERT_TRUE(kefu->attributedText());
  // Measured in UTF-16 units, the unit of the attribute positions, because the byte length of a
  // UTF-8 text with Chinese characters would be larger.
  size_t length = uikit::utf16::length(kefu->text());
  // The last 12 units are the link: the one at length - 13 lies just before it and is plain, the
  // one at length - 12 is the first underlined.
  EXPECT_FALSE(kefu->attributedText()->attributesAt(length - 13).underline);
  EXPECT_TRUE(kefu->attributedText()->attributesAt(length - 12).underline);
  ASSERT_TRUE(uikit::TouchInjector::tap(kefu));
  ASSERT_FALSE(uikit::Application::shared().openedURLs().empty());
  // The number comes from the app settings, so the test holds for whatever hotline is configured
  // there.
  EXPECT_EQ(uikit::Application::shared().openedURLs().back(), "tel:" + platform::AppSettings::shared().accountKitHotline);
}

}  // namespace
}  // namespace qf::accountkit::ui::test
