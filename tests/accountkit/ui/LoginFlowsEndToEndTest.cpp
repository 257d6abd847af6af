/*
 * Follows three complete journeys: a risky account that ends in a code login, a registration with
 * a changed password, and a code login with a foreign number. Each scripts the service, goes
 * through the screens by visible text, and checks both what went over the wire and what the user
 * ends up with. The journeys share the code step in typeCode(), which must find the verification
 * screen on top. They end with the kit closed and, where it is checked, one login announced and
 * the host's completion not called.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/flow/RQASCommonFlowMobileFill.h"
#include "accountkit/ui/flow/RQASCommonFlowPwdSet.h"
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"
#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"

namespace qf::accountkit::ui::test {
namespace {

constexpr const char* kEndToEndSmsCode = "604915";

// Whole journeys through the kit, as a person taps and types them.
class LoginFlowsEndToEndTest : public LoginFlowFixture {
 protected:
  void SetUp() override {
    LoginFlowFixture::SetUp();
    secret(kEndToEndSmsCode);
    server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
    // The number is part of the path, so the route ends in a wildcard and serves the different
    // mobiles of all three tests.
    server().route("/sdkAccount/checkMobileExists/mobile/*", json{{"status", 1}, {"bean", {{"result", 0}}}});
  }
  size_t didLogins() const {
    // Matches the beginning of the entry, so any text recorded after the event's name does not
    // matter.
    return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                             [](const std::string& e) { return e.rfind("DidLogin", 0) == 0; }));
  }
  void typeCode() {
    auto code = top<RQASCommonFlowSMSVerify>();
    ASSERT_TRUE(code) << ScreenDriver::dump();
    // The code is typed without tapping a field: the screen takes the focus itself after this
    // delay, and typing earlier would find no field. The closing settle() lets the service answer
    // but leaves the animations unfinished, so the success toast can still be read.
    advance(RQASCommonFlowSMSVerify::kKeyboardDelay);
    ASSERT_TRUE(ScreenDriver::type(kEndToEndSmsCode)) << ScreenDriver::dump();
    settle();
  }
};

TEST_F(LoginFlowsEndToEndTest, AnAccountAtRiskLogsInBySms) {
  server().route("/SdkAccount/login", refusal(1114, "risk"));
  server().route("/SdkAccount/mobileShortRegAndLogin", loggedIn("e1", "13812345678"));
  openLogin();
  // The leading space must be gone by the time the number reaches the code step, as the requests
  // below show.
  typeInto(visibleById("accountTextField"), " 13812345678");
  typeInto(visibleById("passwordTextField"), kPassword);
  tapText("登录");
  served();
  answer("确定");
  window->layoutIfNeeded();
  tapText("下一步");
  served();
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").back()["mobile"], "13812345678");
  typeCode();
  EXPECT_EQ(sent("/SdkAccount/mobileShortRegAndLogin").back()["mobile"], "13812345678");
  // Read before finishAnimations(), which closes the kit.
  EXPECT_EQ(toastOnScreen(), "登录成功");
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(didLogins(), 1u);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(RQASUserManager::defaultUserManager().currentUser()->uid, "e1");
}

TEST_F(LoginFlowsEndToEndTest, ARegistrationEndsOnTheProfilesSkip) {
  server().route("/sdkAccount/regUser/version/3.0",
                 json{{"status", 1}, {"bean", {{"ssouid", "n1"}, {"sso_tk", kSsoToken}}}});
  record = userBean("n1", "13700000000");
  openLogin();
  tapText("注册新帐号");
  typeInto(top<RQASCommonFlowMobileFill>()->phonenumberTextField(), "13700000000");
  tapText("下一步");
  served();
  auto pwd = top<RQASCommonFlowPwdSet>();
  ASSERT_TRUE(pwd) << ScreenDriver::dump();
  // Typing adds to what the field holds: "short" and "1" make "short1". After the way back the
  // same field still holds it, so "2" makes "short12", the password expected in the registration.
  typeInto(pwd->pwdTextField(), "short");
  typeInto(pwd->pwdTextField(), "1");
  tapText("下一步");
  served();
  // Back to the password, a new choice: the new one is registered.
  ASSERT_TRUE(ScreenDriver::back());
  finishAnimations();
  typeInto(pwd->pwdTextField(), "2");
  tapText("下一步");
  served();
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").back()["action"], "reg");
  typeCode();
  EXPECT_EQ(sent("/sdkAccount/regUser/version/3.0").back()["password"], "short12");
  EXPECT_EQ(sent("/sdkAccount/regUser/version/3.0").back()["loginname"], "13700000000");
  finishAnimations();
  // The registration itself does not close the kit; it leads to the profile screen, and skipping
  // that closes it.
  ASSERT_TRUE(top<RQASUserInfoModifyViewController>());
  tapText("跳过");
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(didLogins(), 1u);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin());
}

TEST_F(LoginFlowsEndToEndTest, AChangedCountryGoesOnTheWireOfTheSmsLogin) {
  server().route("/SdkAccount/mobileShortRegAndLogin", loggedIn("j1", "00819012345678"));
  openLogin();
  tapText("短信验证码登录");
  auto step = top<RQASCommonFlowMobileFill>();
  ASSERT_TRUE(step);
  tap(step->countryImageView());
  EXPECT_EQ(count("page_SMSlogin1_click_flag"), 1u);
  tapText("日本");
  typeInto(step->phonenumberTextField(), "+819012345678");
  tapText("下一步");
  served();
  // The plus becomes "00", so +819012345678 goes out as 00819012345678. The existence check, the
  // code request and the login must agree on this form.
  EXPECT_EQ(wirePaths("/sdkAccount/checkMobileExists/mobile/").back(),
            "/sdkAccount/checkMobileExists/mobile/00819012345678");
  EXPECT_EQ(sent("/SdkAccount/clientSendCode").back()["mobile"], "00819012345678");
  typeCode();
  EXPECT_EQ(sent("/SdkAccount/mobileShortRegAndLogin").back()["mobile"], "00819012345678");
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  // The country picked on the step outlives the closed kit as the user manager's current one.
  EXPECT_EQ(RQASUserManager::defaultUserManager().currentCountryCodeModel()->countryId, "JP");
}

}  // namespace
}  // namespace qf::accountkit::ui::test
