/*
 * Checks the login screen from its first layout to the end of a login. The first tests cover the
 * form itself: buttons, flag, text limits, return key, input checks and the account's normalised
 * form. The failure suite scripts refusals by error code and follows each to its toast, alert or
 * captcha row, and the success suite follows the closing order and the fingerprint offer. A
 * typical test scripts the route, opens the screen, taps, calls served() or settle(), and then
 * reads the screen and the requests. Loops that open the screen again dismiss it first or let the
 * login close it.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/base/RQASPhoneNumberNormaliser.h"
#include "accountkit/ui/flow/RQASCommonFlowMobileFill.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/web/RQASFindPasswordViewController.h"
#include "platform/ui/AlertController.h"
#include "tests/support/accountkit/PartnerSdkDoubles.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class LoginScreenTest : public LoginFlowFixture {
 protected:
  // Types an account and a password and taps the login button.
  void logIn(const std::string& account, const std::string& password = kPassword) {
    // The tap sends the request but does not wait for the reply, so a test can look at the busy
    // state before it calls served() or settle().
    typeInto(login->accountTextField(), account);
    typeInto(login->passwordTextField(), password);
    tap(login->loginButton());
  }
  // Replaces the field's text by typing, so that its change is announced.
  void retype(const std::shared_ptr<uikit::TextField>& field, const std::string& text) {
    field->setText("");
    // An empty text cannot be typed, so a letter is typed and deleted again; that leaves the field
    // empty through a real edit.
    typeInto(field, text.empty() ? "x" : text);
    if (text.empty()) field->deleteBackward();
  }
  static std::shared_ptr<RQASCountryCodeModel> country(const std::string& id, const std::string& code) {
    auto m = std::make_shared<RQASCountryCodeModel>();
    m->countryId = id;
    m->code = code;
    m->countryName = id;
    m->countryFlag = "https://flags.example/" + id + ".png";
    return m;
  }
  std::string lastLoginName() {
    auto all = sent("/SdkAccount/login");
    // The placeholder avoids back() on an empty vector and makes a comparison fail readably when
    // no login was sent.
    return all.empty() ? "<none>" : all.back()["loginname"];
  }
};

TEST_F(LoginScreenTest, LoadingSetsTheFormUp) {
  // The code login is offered for CN and not for US, and presentation type 1 comes without the
  // close button.
  struct Case {
    const char* region;
    unsigned presentationType;
    bool smsLogin;
    bool closeButton;
  } cases[] = {{"CN", 0, true, true}, {"CN", 1, true, false}, {"US", 0, false, true}};
  for (const auto& c : cases) {
    RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), c.region, "zh-cn");
    // Registering with another region starts work that has to end before the screen opens, since
    // the screen reads the region while loading.
    settle();
    openLogin(c.presentationType);
    EXPECT_FALSE(login->loginButton()->enabled());
    EXPECT_TRUE(login->captchaContainer()->hidden);
    EXPECT_EQ(login->captchaHeight()->constant(), 0);
    EXPECT_EQ(!login->smsLoginButton()->hidden, c.smsLogin) << c.region;
    // This app registers no partner and no face login.
    EXPECT_TRUE(login->thirdPartyButton()->hidden);
    EXPECT_FALSE(login->guideDue());
    EXPECT_EQ(ScreenDriver::findByAccessibilityId("nav_dismiss_button").size(), c.closeButton ? 1u : 0u)
        << ScreenDriver::dump();
    EXPECT_TRUE(login->errorHintLabel()->hidden);
    // The host can present the next login only after this one is gone.
    host->dismiss(false, nullptr);
    finishAnimations();
  }
  // One page event for each of the three openings, and none of them sends a login by itself.
  EXPECT_EQ(count("page_login_PV"), 3u);
  EXPECT_EQ(sent("/SdkAccount/login").size(), 0u);
}

TEST_F(LoginScreenTest, PartnerEntriesFollowTheRegionAndTheRegistrations) {
  openLogin();
  // With the face-login id the guide is due once per installation.
  accountkit::test::AllPartnerDoubles partners;
  partners.install();
  RQASUserManager::registerSuerIDWithAppId(std::string("face-app"), std::string("s"), std::string("t"));
  EXPECT_TRUE(login->presentThirdParty());
  EXPECT_TRUE(login->guideDue());
  // The stored flag is what ends the offer; the registrations and the screen stay the same between
  // the two checks.
  platform::UserDefaults::standard().setBool(RQASLoginViewController::kGuideShownKey, true);
  EXPECT_FALSE(login->guideDue());
  // Elsewhere only the other partners count.
  RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), "US", "zh-cn");
  settle();
  // The face login still has its id, yet it does not count outside its region. The Google id is
  // then enough on its own.
  EXPECT_FALSE(login->presentThirdParty());
  RQASUserManager::registerGoogleWithClientID(std::string("google-id"), {});
  EXPECT_TRUE(login->presentThirdParty());
  // Takes the doubles out again before `partners` goes out of scope, so that later tests start
  // without them.
  platform::partners::PartnerSdks::install({});
}

TEST_F(LoginScreenTest, TheFlagAndChooserFollowTheAccountText) {
  openLogin();
  auto account = login->accountTextField();
  // The chooser shows while the text can still become a phone number: digits with an optional plus
  // in front. A plus alone is enough, while one letter anywhere or an empty text hides it.
  struct Case {
    const char* text;
    bool shown;
  } cases[] = {{"123", true}, {"+", true}, {"+86", true}, {"", false}, {"a", false}, {"12a", false}, {"+a", false}};
  for (const auto& c : cases) {
    retype(account, c.text);
    EXPECT_EQ(!login->countryImageView()->hidden, c.shown) << c.text;
    EXPECT_EQ(!login->moreCountryBtn()->hidden, c.shown) << c.text;
    // The two priorities lie on either side of 750. At 749 the zero-width constraint gives way to
    // one of 750 and the flag keeps its width; at 751 it wins and the flag collapses.
    EXPECT_EQ(login->countryImageViewZeroWidth()->priority, c.shown ? 749 : 751) << c.text;
  }
}

TEST_F(LoginScreenTest, TheLoginButtonFollowsTheEditedFieldOnly) {
  openLogin();
  retype(login->passwordTextField(), "p");
  EXPECT_TRUE(login->loginButton()->enabled());
  retype(login->accountTextField(), "13800000000");
  retype(login->passwordTextField(), "");
  // The account is filled in, but the last edit emptied the password, and that edit alone decides.
  EXPECT_FALSE(login->loginButton()->enabled());
  // Enabled by the account alone, the tap then asks for the password.
  retype(login->accountTextField(), "13800000001");
  ASSERT_TRUE(login->loginButton()->enabled());
  tap(login->loginButton());
  EXPECT_EQ(toastOnScreen(), "请输入密码");
}

TEST_F(LoginScreenTest, APasswordTakesSixteenCharactersTypedOrPasted) {
  openLogin();
  auto password = login->passwordTextField();
  // Typed characters arrive one after another, so the first 16 stay and the seventeenth is
  // refused.
  typeInto(password, std::string(17, 'k'));
  EXPECT_EQ(password->text(), std::string(16, 'k'));
  password->setText("");
  // Inserted in one piece, 17 characters are refused as a whole and the field stays empty; nothing
  // is cut to fit. Exactly 16 pass.
  EXPECT_FALSE(password->insertText(std::string(17, 'p')));
  EXPECT_EQ(password->text(), "");
  EXPECT_TRUE(password->insertText(std::string(16, 'p')));
  EXPECT_EQ(password->text(), std::string(16, 'p'));
  // The other fields take any length.
  typeInto(login->accountTextField(), std::string(40, '1'));
  EXPECT_EQ(login->accountTextField()->text().size(), 40u);
}

TEST_F(LoginScreenTest, TheReturnKeyMovesThroughTheFields) {
  server().route("/SdkAccount/login", refusal(1, "refused"));
  openLogin();
  // The newline stands for the return key. From the account it moves to the password, and from
  // there it logs in as long as no captcha row shows.
  typeInto(login->accountTextField(), "acc\n");
  EXPECT_TRUE(login->passwordTextField()->isFirstResponder());
  ASSERT_TRUE(ScreenDriver::type(std::string(kPassword) + "\n"));
  served();
  EXPECT_EQ(sent("/SdkAccount/login").size(), 1u);

  // With the row open the password is no longer the last field: return now moves to the captcha,
  // and the return there sends the second login.
  login->showCaptchaView(true, false);
  EXPECT_EQ(login->passwordTextField()->returnKeyType, uikit::ReturnKeyType::Next);
  typeInto(login->passwordTextField(), "\n");
  EXPECT_TRUE(login->captchaTextField()->isFirstResponder());
  ASSERT_TRUE(ScreenDriver::type("abcd\n"));
  served();
  EXPECT_EQ(sent("/SdkAccount/login").size(), 2u);
}

TEST_F(LoginScreenTest, InputChecksInOrderSendNothing) {
  // Each row passes one check more than the row before or keeps a later fault in play. The second
  // has the captcha missing too, yet the account is asked for first; the password comes next and
  // the captcha last.
  struct Case {
    const char* account;
    const char* password;
    bool captchaRow;
    const char* toast;
  } cases[] = {{"", "", false, "请输入帐号"},
               {"", "pw", true, "请输入帐号"},
               {"acc", "", true, "请输入密码"},
               {"acc", "pw", true, "请输入验证码"}};
  for (const auto& c : cases) {
    openLogin();
    login->showCaptchaView(c.captchaRow, false);
    if (*c.account) typeInto(login->accountTextField(), c.account);
    if (*c.password) typeInto(login->passwordTextField(), c.password);
    // Called directly because the button is disabled while nothing has been typed, as in the first
    // row, and a tap would not reach the check.
    login->loginAction();
    EXPECT_EQ(toastOnScreen(), c.toast);
    EXPECT_FALSE(login->loginButton()->selected());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
  EXPECT_EQ(sent("/SdkAccount/login").size(), 0u);
  // A failed input check counts as a failed login in the analytics, once for each of the four
  // rows, although no request went out.
  EXPECT_EQ(count("page_login_result_loginfail"), 4u);
}

TEST_F(LoginScreenTest, TheButtonIsBusyWhileALoginRuns) {
  server().route("/SdkAccount/login", refusal(1, "refused"));
  openLogin();
  logIn("acc");
  auto button = login->loginButton();
  // The reply is still outstanding here, so this is the busy state: selected, deaf to further
  // taps, and with its icon turning. served() brings the reply and undoes it.
  EXPECT_TRUE(button->selected());
  EXPECT_FALSE(button->userInteractionEnabled);
  const auto* turn = button->imageView()->layer()->animationForKey("rotate");
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->duration, 2.0);
  served();
  EXPECT_FALSE(button->selected());
  EXPECT_TRUE(button->userInteractionEnabled);
  EXPECT_EQ(toastOnScreen(), "refused");
}

TEST_F(LoginScreenTest, AccountsAreNormalisedForTheCountry) {
  // Abroad the number goes out with the country's code: for GB, a leading plus becomes "00", a
  // code already there stays, and 7700900123 gets "0044" in front. For CN the code is removed
  // instead. The space inside "+86 13800000000" remains, since the ends are trimmed before the
  // prefix goes. A text that is no number, an empty code and a missing country leave the account
  // as typed.
  struct Case {
    std::shared_ptr<RQASCountryCodeModel> country;
    std::string typed;
    std::string expected;
  } cases[] = {
      {country("CN", "0086"), "+86 13800000000", " 13800000000"},
      {country("CN", "0086"), "008613800000000", "13800000000"},
      {country("CN", "0086"), "13800000000", "13800000000"},
      {country("CN", "0086"), "  13800000000\t", "13800000000"},
      {country("GB", "0044"), "+447700900123", "00447700900123"},
      {country("GB", "0044"), "00447700900123", "00447700900123"},
      {country("GB", "0044"), "7700900123", "00447700900123"},
      {country("US", "001"), "+12025550123", "0012025550123"},
      {country("US", "001"), "0012025550123", "0012025550123"},
      {country("US", "001"), "2025550123", "0012025550123"},
      {country("GB", "0044"), "a+44b@mail.example", "a+44b@mail.example"},
      {country("XX", ""), "+447700900123", "+447700900123"},
      {nullptr, "+8613800000000", "+8613800000000"},
  };
  // The pure rule, also in the code flow's form (taken as typed).
  for (const auto& c : cases) {
    EXPECT_EQ(RQAS_normalisedAccount(c.typed, c.country, true), c.expected) << c.typed;
  }
  // With `false` the text is not trimmed, so the leading space hides the "+44" and the whole text
  // gets "0044" in front. For CN no prefix is found at the start, and the text stays unchanged.
  EXPECT_EQ(RQAS_normalisedAccount(" +44 1", country("GB", "0044"), false), "0044 +44 1");
  EXPECT_EQ(RQAS_normalisedAccount(" +86 1", country("CN", "0086"), false), " +86 1");

  // On the wire, with the user manager's current country.
  server().route("/SdkAccount/login", refusal(1, "refused"));
  for (const auto& c : cases) {
    // This row needs a manager without any country, which the next test sets up through an unknown
    // region.
    if (!c.country) continue;
    RQASUserManager::defaultUserManager().setCurrentCountryCodeModel(c.country);
    openLogin();
    logIn(c.typed);
    served();
    EXPECT_EQ(lastLoginName(), c.expected) << c.typed;
    // The password travels as its MD5 digest, not as typed.
    EXPECT_EQ(sent("/SdkAccount/login").back()["password"], RQAS_md5(kPassword));
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(LoginScreenTest, WithNoCountryAnywhereTheAccountGoesAsTyped) {
  RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), "ZZ", "zh-cn");
  settle();
  ASSERT_FALSE(RQASUserManager::defaultUserManager().currentCountryCodeModel());
  server().route("/SdkAccount/login", refusal(1, "refused"));
  openLogin();
  logIn("+8613800000000");
  served();
  EXPECT_EQ(lastLoginName(), "+8613800000000");
}

}  // namespace
}  // namespace qf::accountkit::ui::test

namespace qf::accountkit::ui::test {
namespace {

TEST_F(LoginScreenTest, EntriesPushTheirScreensAndRecordTheirEvents) {
  // The number is the bizType the pushed step must carry: 0 for the code login, 1 for the
  // registration. The recovery is a different screen without one, hence the -1.
  struct Case {
    const char* title;
    const char* event;
    long bizType;  // -1: the password recovery
  } cases[] = {{"短信验证码登录", "page_login_click_SMSlogin", 0},
               {"注册新帐号", "page_login_click_signup", 1},
               {"忘记密码", "page_login_click_resetpassword", -1}};
  openLogin();
  for (const auto& c : cases) {
    tapText(c.title);
    EXPECT_EQ(count(c.event), 1u) << c.title;
    if (c.bizType < 0) {
      EXPECT_TRUE(top<RQASFindPasswordViewController>()) << c.title;
    } else {
      auto step = top<RQASCommonFlowMobileFill>();
      ASSERT_TRUE(step) << c.title;
      EXPECT_EQ(step->bizType(), c.bizType);
      EXPECT_EQ(step->presentationType(), 0u);
      // A pushed step shows the back button.
      EXPECT_EQ(ScreenDriver::findByAccessibilityId("nav_back_button").size(), 1u);
    }
    ASSERT_TRUE(ScreenDriver::back());
    finishAnimations();
  }
  // The whole list in order: each tap records its click before the pushed step records its own
  // page event. The recovery adds none, and going back to the login does not record the login page
  // again.
  EXPECT_EQ(analytics->names, (std::vector<std::string>{"page_login_PV", "page_login_click_SMSlogin", "page_SMSlogin1_PV",
                                                         "page_login_click_signup", "page_Signup1_PV",
                                                         "page_login_click_resetpassword"}));
}

TEST_F(LoginScreenTest, ATapBesideTheFieldsTakesTheKeyboardAway) {
  openLogin();
  tap(login->accountTextField());
  EXPECT_TRUE(login->accountTextField()->isFirstResponder());
  tap(login->passwordTextField());
  EXPECT_TRUE(login->passwordTextField()->isFirstResponder());
  // The logo stands for any place outside the fields; the tap must take the focus from the
  // password without giving it to the account.
  tap(login->logoImageView());
  EXPECT_FALSE(login->passwordTextField()->isFirstResponder());
  EXPECT_FALSE(login->accountTextField()->isFirstResponder());
}

TEST_F(LoginScreenTest, ThePasswordSwitchShowsAndHidesTheText) {
  openLogin();
  auto password = login->passwordTextField();
  ASSERT_TRUE(password->secureTextEntry);
  tap(login->pwdSwitchBtn());
  EXPECT_FALSE(password->secureTextEntry);
  // The picture changes together with the field: "sdk_pwdswitch_mingwen" while the text is
  // readable, "sdk_pwdswitch" while it is hidden.
  EXPECT_EQ(kitImageName(login->pwdSwitchBtn()->imageForState(uikit::Normal)), "sdk_pwdswitch_mingwen");
  tap(login->pwdSwitchBtn());
  EXPECT_TRUE(password->secureTextEntry);
  EXPECT_EQ(kitImageName(login->pwdSwitchBtn()->imageForState(uikit::Normal)), "sdk_pwdswitch");
}

class LoginFailureTest : public LoginScreenTest {};

TEST_F(LoginFailureTest, AnAccountAtRiskOffersTheSmsLogin) {
  server().route("/SdkAccount/login", refusal(1114, "risk"));
  openLogin();
  // The spaces around the number matter at the end of the test, where the code step must show it
  // without them.
  logIn("  13800000000 ");
  served();
  auto alert = ScreenDriver::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "您的帐号存在风险，为了您的帐号安全，请您进行安全验证");
  // While the alert asks, no toast may show; the failure is announced only once the user declines.
  EXPECT_EQ(toastOnScreen(), "");
  answer("取消");
  EXPECT_EQ(toastOnScreen(), "登录失败");
  EXPECT_EQ(topScreen(), login);

  // The form keeps its texts after the refusal, so a second tap is enough to log in again.
  tap(login->loginButton());
  served();
  answer("确定");
  auto step = top<RQASCommonFlowMobileFill>();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->bizType(), 0);
  // Trimmed, not normalised.
  EXPECT_EQ(step->phonenumberTextField()->text(), "13800000000");
  EXPECT_TRUE(step->nextStepButton()->enabled());
  // This refusal is answered by the alert alone and must not fetch a captcha.
  EXPECT_EQ(imageDownloads(), 0u);
  EXPECT_EQ(sent("/SdkAccount/getCaptcha").size(), 0u);
}

TEST_F(LoginFailureTest, AFrozenAccountLeadsToThePasswordRecovery) {
  server().route("/SdkAccount/login", refusal(1003, "frozen"));
  openLogin();
  logIn("acc");
  served();
  auto alert = ScreenDriver::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "您的帐号已经被冻结");
  EXPECT_EQ(alert->message, "请点击解冻，重置密码后登录");
  answer("取消");
  EXPECT_EQ(topScreen(), login);
  // The recovery event belongs to opening that screen, so declining the alert leaves it at zero
  // and the unlock button raises it to one.
  EXPECT_EQ(count("page_login_click_resetpassword"), 0u);
  tap(login->loginButton());
  served();
  answer("解冻");
  EXPECT_TRUE(top<RQASFindPasswordViewController>());
  EXPECT_EQ(count("page_login_click_resetpassword"), 1u);
  EXPECT_EQ(sent("/SdkAccount/getCaptcha").size(), 0u);
}

TEST_F(LoginFailureTest, ACaptchaDemandShowsTheRowAndFetchesAnImage) {
  server().route("/SdkAccount/login", refusal(1035, "captcha please"));
  scriptCaptcha("cap-1");
  openLogin();
  logIn("acc");
  // Cleared after the tap and before the reply, so that the records read below come from showing
  // the row and not from opening the screen.
  uikit::ViewAnimation::clearRecords();
  served();
  EXPECT_EQ(toastOnScreen(), "captcha please");
  EXPECT_TRUE(login->captchaRowShown());
  EXPECT_EQ(login->captchaContainer()->alpha, 1);
  EXPECT_EQ(login->captchaHeight()->constant(), RQASLoginViewController::kCaptchaRowHeight);
  // Shown at once: the row's animation takes no time.
  auto records = uikit::ViewAnimation::records();
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& r) {
    return r.options == uikit::ViewAnimation::BeginFromCurrentState && r.duration == 0;
  }));
  EXPECT_FALSE(std::any_of(records.begin(), records.end(), [](const auto& r) { return r.duration == 1.0; }));
  EXPECT_EQ(sent("/SdkAccount/getCaptcha").size(), 1u);
  EXPECT_EQ(imageDownloads(), 1u);
  // The id comes from the cookie on the picture's reply, not from the JSON that names its address.
  EXPECT_EQ(login->captchaId(), "cap-1");
  EXPECT_TRUE(login->captchaButton()->backgroundImageForState(uikit::Normal));

  tap(login->loginButton());
  EXPECT_EQ(toastOnScreen(), "请输入验证码");
  // Still one login: the empty captcha field stopped the second tap before any request.
  EXPECT_EQ(sent("/SdkAccount/login").size(), 1u);

  // The answer and the id go with the next login.
  server().route("/SdkAccount/login", refusal(1, "wrong"));
  typeInto(login->captchaTextField(), "ab12");
  tap(login->loginButton());
  served();
  EXPECT_EQ(sent("/SdkAccount/login").back()["verify"], "ab12");
  EXPECT_EQ(sent("/SdkAccount/login").back()["captchaId"], "cap-1");
  // Any failure while the row shows fetches a fresh image.
  EXPECT_EQ(sent("/SdkAccount/getCaptcha").size(), 2u);
}

TEST_F(LoginFailureTest, OtherFailuresToastAndFetchOnlyWhileTheRowShows) {
  server().route("/SdkAccount/login", refusal(7, "nope"));
  openLogin();
  logIn("acc");
  served();
  EXPECT_EQ(toastOnScreen(), "nope");
  EXPECT_EQ(sent("/SdkAccount/getCaptcha").size(), 0u);

  scriptCaptcha("cap-2");
  // Opens the row without fetching a picture, so there is no captcha id yet and the typed "zz" has
  // nothing to go with.
  login->showCaptchaView(true, false);
  typeInto(login->captchaTextField(), "zz");
  tap(login->loginButton());
  served();
  // This refusal has an ordinary code; it is the open row that causes the fetch. The first
  // failure, with the row closed, fetched nothing.
  EXPECT_EQ(sent("/SdkAccount/getCaptcha").size(), 1u);
  // Without a captcha id, nothing of the captcha is sent.
  EXPECT_EQ(sent("/SdkAccount/login").back().count("verify"), 0u);

  // The service unreachable: the transport's message, type 4.
  server().route("/SdkAccount/login", [](const qf::testing::RecordedRequest&) {
    return qf::testing::Reply::text("not json", "text/html", 502);
  });
  tap(login->loginButton());
  served();
  EXPECT_EQ(toastOnScreen(), "网络连接失败，请检查您的网络");
  EXPECT_EQ(sent("/SdkAccount/getCaptcha").size(), 2u);
  // One failure event at each tap and one at each failed request.
  EXPECT_EQ(count("page_login_result_loginfail"), 6u);
}

TEST_F(LoginFailureTest, AFailedOrUnreadableCaptchaKeepsTheOldImageAndId) {
  server().route("/SdkAccount/login", refusal(1035, "captcha please"));
  scriptCaptcha("good-1");
  openLogin();
  logIn("acc");
  served();
  ASSERT_EQ(login->captchaId(), "good-1");
  auto image = login->captchaButton()->backgroundImageForState(uikit::Normal);
  ASSERT_TRUE(image);
  for (const auto& c : unreadablePictures()) {
    // Each unreadable reply brings a cookie of its own, such as "bad-gif". The id must still stay
    // "good-1": taking the new one while the old picture shows would make the user's answer belong
    // to the wrong captcha.
    scriptCaptcha("bad-" + std::string(c.name), c.body);
    login->captchaAction();
    served();
    EXPECT_EQ(toastOnScreen(), "图片数据格式错误") << c.name;
    EXPECT_EQ(login->captchaId(), "good-1") << c.name;
    EXPECT_EQ(login->captchaButton()->backgroundImageForState(uikit::Normal), image) << c.name;
    // The indicator has to stop on this path as well, or the button would look as if it were
    // loading for good.
    EXPECT_TRUE(login->captchaIndicator()->hidden) << c.name;
  }
}

class LoginSuccessTest : public LoginScreenTest {};

TEST_F(LoginSuccessTest, DidLoginThenTheToastAndTheCloseThenTheCompletionOnce) {
  server().route("/SdkAccount/login", loggedIn("u7"));
  openLogin();
  std::vector<std::string> order;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kRQASDidLoginNotification, nullptr,
      [&](const platform::Notification&) { order.push_back("didLogin:" + toastOnScreen()); });
  // Replaces the counter that openLogin() installed, so it has to count for itself. It also notes
  // whether the kit is still presented, which shows that the completion runs after the close.
  login->completion = [&] {
    ++completions;
    order.push_back("completion:" + std::string(kitShowing() ? "shown" : "closed"));
  };
  logIn("13812345678");
  // settle() and not served(): the animations must still be open for the toast to be read.
  settle();
  EXPECT_EQ(toastOnScreen(), "登录成功");
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"didLogin:", "completion:closed"}));
  EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin());
  EXPECT_EQ(count("page_login_result_loginsuccess"), 1u);
  // With the setting off (this app), the account is stored as not offered.
  runUntilIdle();
  EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("u7"), "");
}

TEST_F(LoginSuccessTest, TheFingerprintOfferFollowsSupportTagAndSetting) {
  // The conditions apply in order. Without support nothing is asked and no tag is stored. A tag
  // already there, YES or NO, stays as it is. With the setting off, NO is stored without asking.
  // What remains gets the offer: declining stores NO and turns the setting off, accepting stores
  // YES. The toast is expected just where no offer was made, since the alert's title already tells
  // of the success.
  struct Case {
    bool support;
    const char* tag;  // nullptr: no record yet
    bool setting;
    const char* answer;  // nullptr: no offer expected
    const char* tagAfter;
    bool settingAfter;
    bool toast;
  } cases[] = {
      {false, nullptr, true, nullptr, "", true, true},
      {true, "YES", true, nullptr, "YES", true, true},
      {true, "NO", true, nullptr, "NO", true, true},
      {true, nullptr, false, nullptr, "NO", false, true},
      {true, nullptr, true, "取消", "NO", false, false},
      {true, nullptr, true, "启用", "YES", true, false},
  };
  server().route("/SdkAccount/login", loggedIn("u8"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tagAfter) + (c.answer ? c.answer : "-"));
    platform::Device::current().biometrics = c.support;
    RQASUserManager::setCustomTouchIdInAppSetting(c.setting);
    // Plants a record from an earlier login under the same uid, so that the login finds the user's
    // choice already made.
    if (c.tag) {
      auto lite = RQASLiteUserInKeychain::initWithRQUserModel(RQUserModel::initWithDictionary(userBean("u8")));
      lite.touchIdTag = c.tag;
      RQASUserManager::keychainUpdateUser(lite);
    }
    openLogin();
    // The fixture's counter runs through all rows, so it starts again here and the check for one
    // completion holds for this row alone.
    completions = 0;
    logIn("13812345678");
    settle();
    if (c.answer) {
      auto alert = ScreenDriver::frontAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), "登录成功");
      // The number is masked to its first three and last three digits with five stars between:
      // 13812345678 becomes 138*****678.
      EXPECT_EQ(alert->message, "是否启用指纹服务，用于登录帐号\r\n138*****678");
      answer(c.answer);
    }
    EXPECT_EQ(toastOnScreen() == "登录成功", c.toast);
    finishAnimations();
    runUntilIdle();
    EXPECT_FALSE(kitShowing());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("u8"), c.tagAfter);
    EXPECT_EQ(RQASUserManager::readCustomTouchIdFromAppSetting(), c.settingAfter);
    // The stored record goes first, while the manager still has a current user to name it by. If
    // it stayed, this row's tag would decide the next row and the offer would never appear.
    RQASUserManager::defaultUserManager().keychainRemoveUser(RQASUserManager::defaultUserManager().currentUser());
    RQASUserManager::defaultUserManager().logout();
    runUntilIdle();
  }
}

TEST_F(LoginSuccessTest, TheCloseButtonRunsTheCompletionWithoutALogin) {
  openLogin();
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("nav_dismiss_button")));
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  // The completion says that the login screen has closed, not that anyone logged in; a host has to
  // ask the user manager for that.
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(RQASUserManager::defaultUserManager().isUserLogin());
}

}  // namespace
}  // namespace qf::accountkit::ui::test
