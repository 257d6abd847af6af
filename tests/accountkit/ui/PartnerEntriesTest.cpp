/*
 * Drives the login screen's partner logins: which partner button shows, what its actions start,
 * and how a partner's answer ends in a login, a failure toast or the phone-binding step.
 * PartnerRegistration puts doubles in place of the partner SDKs, and the tests play the SDK's
 * answer through a manager callback, a prepared answer or a notification. Outcomes are read from
 * the toast, the screen on top, the completion count and the manager's session. Region, partner
 * keys and the guide flag have to be in place before openLogin, because the tests judge the screen
 * by what it finds as it opens.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASWebScreen.h"
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"
#include "accountkit/ui/login/RQASIntegratedThirdPartyEntranceView.h"
#include "accountkit/ui/login/RQASLoginGuideView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"
#include "tests/accountkit/ui/PartnerRegistration.h"

namespace qf::accountkit::ui::test {
namespace {

// A page the face-login SDK shows.
struct FaceScreen : uikit::ViewController {
  // The name by which the face-login test finds this screen in the chain of presented ones.
  std::string className() const override { return "FaceScreen"; }
};

class PartnerEntriesTest : public LoginFlowFixture {
 protected:
  void SetUp() override {
    LoginFlowFixture::SetUp();
    // The reply is worked out per request, so a test can turn the profile into a failure through
    // profileFails without replacing the route.
    server().route("/SdkAccount/getUserByID/*", [this](const qf::testing::RecordedRequest& r) {
      // Recorded before the outcome is chosen, so refused requests are listed as well.
      profileRequests.push_back(accountkit::test::AccountServiceServer::wirePath(r));
      if (profileFails) return qf::testing::Reply::json(refusal(1001, "用户不存在"));
      return qf::testing::Reply::json({{"status", 1}, {"bean", userBean("f1")}});
    });
    secret("face-access-token");
    secret("face-sso");
    // The binding step asks for its code as it opens.
    server().route("/SdkAccount/clientSendCode", nlohmann::json{{"status", 1}});
    auto& center = platform::NotificationCenter::defaultCenter();
    // The sender is kept because the binding test checks that the login screen itself posted the
    // notification.
    loginObserver = center.addObserver(kRQASDidLoginNotification, nullptr, [this](const platform::Notification& n) {
      loginSenders.push_back(n.sender);
    });
  }
  void TearDown() override {
    // The observer's block captures this fixture, so its token is given up before the rest is torn
    // down.
    loginObserver.reset();
    LoginFlowFixture::TearDown();
  }
  // Plays the face-login side of the check. The info is passed on unchanged, so tests can also
  // send a missing or wrongly typed token.
  void postCheckBinding(const nlohmann::json& info) {
    platform::NotificationCenter::defaultCenter().post(kRQASSuperIDCheckBindingNotification, {}, info);
  }
  void postVerifyMobile(const nlohmann::json& info) {
    platform::NotificationCenter::defaultCenter().post(kRQASSuperIDVerifyMobileNotification, {}, info);
  }
  // Goes through the button like a user would, so it needs an open login screen whose partner
  // button is shown.
  std::shared_ptr<RQASIntegratedThirdPartyEntranceView> openPanel() {
    tap(login->thirdPartyButton());
    return login->thirdView();
  }

  PartnerRegistration partners;
  std::vector<std::string> profileRequests;
  // Bare addresses, used for comparing identity and not for reaching the sender.
  std::vector<const void*> loginSenders;
  std::shared_ptr<platform::ObserverToken> loginObserver;
  // Read when the profile request arrives, so it has to be set before the login that triggers it.
  bool profileFails = false;
};

TEST_F(PartnerEntriesTest, ThePartnerButtonShowsForARegisteredPartnerOfTheRegion) {
  // A partner shows when its key is registered and it belongs to the region: Google is hidden in
  // CN and QQ in US although both are registered. WeChat also needs its app on the device.
  struct Case {
    const char* region;
    const char* key;
    bool wechatInstalled;
    bool shown;
  } cases[] = {
      {"CN", kThirdLoginSuperID, true, true},  {"CN", kThirdLoginQQ, true, true},
      {"CN", kThirdLoginWechat, true, true},   {"CN", kThirdLoginWechat, false, false},
      {"CN", kThirdLoginWeibo, true, true},    {"CN", kThirdLoginGoogle, true, false},
      {"US", kThirdLoginFacebook, true, true}, {"US", kThirdLoginTwitter, true, true},
      {"US", kThirdLoginGoogle, true, true},   {"US", kThirdLoginQQ, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + c.key + (c.wechatInstalled ? "" : " without the app"));
    // A new manager for each row, then the region, then the key, and the login screen last. One
    // key at a time makes the button's state depend on that partner alone.
    RQASUserManager::resetShared();
    PartnerRegistration::setRegion(c.region);
    settle();
    partners.registerKeys({c.key}, c.wechatInstalled);
    // The guide stays out of the way of this check.
    platform::UserDefaults::standard().setBool(RQASLoginViewController::kGuideShownKey, true);
    openLogin();
    EXPECT_EQ(!login->thirdPartyButton()->hidden, c.shown);
    // Closes the kit so that the next row opens a new login screen under its own region and key.
    host->dismiss(false);
    finishAnimations();
  }
}

TEST_F(PartnerEntriesTest, EachPartnerActionRecordsItsEventAndStartsItsLogin) {
  platform::UserDefaults::standard().setBool(RQASLoginViewController::kGuideShownKey, true);
  partners.registerKeys({kThirdLoginQQ, kThirdLoginWechat, kThirdLoginWeibo});
  openLogin();
  // The calls are fetched through a function because each returns a copy: a list stored in this
  // table would be taken before the action ran.
  struct Case {
    void (RQASLoginViewController::*action)();
    const char* event;
    std::function<std::vector<std::string>()> calls;
    const char* call;
  } cases[] = {
      {&RQASLoginViewController::qqAction, "page_login_click_qq", [&] { return partners.doubles.qq->calls; }, "authorize"},
      {&RQASLoginViewController::wechatAction, "page_login_click_wechat", [&] { return partners.wechat->calls; },
       "auth:snsapi_userinfo"},
      {&RQASLoginViewController::weiboAction, "page_login_click_sina", [&] { return partners.doubles.weibo->calls; },
       "authorize:follow_app_official_microblog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    ((*login).*c.action)();
    EXPECT_EQ(count(c.event), 1u);
    auto calls = c.calls();
    ASSERT_FALSE(calls.empty());
    // Tests for a prefix, so the recorded call may carry further details after the expected text.
    EXPECT_EQ(calls.back().rfind(c.call, 0), 0u) << calls.back();
  }
  EXPECT_EQ(partners.wechat->page, static_cast<void*>(login.get())) << "the login screen is the presenting page";
  // The others record theirs too, whatever their SDK does (here: no web
  // screen for Twitter's web login, no SDK for the rest).
  accountkit::RQASWebScreen::installPresenter(nullptr);
  // No SDK call is checked for these three; what counts is that the event is recorded once even
  // though the login cannot go ahead.
  for (auto [action, event] : {std::pair{&RQASLoginViewController::facebookAction, "page_login_click_facebook"},
                               std::pair{&RQASLoginViewController::twitterAction, "page_login_click_twitter"},
                               std::pair{&RQASLoginViewController::googleAction, "page_login_click_google"}}) {
    ((*login).*action)();
    served();
    EXPECT_EQ(count(event), 1u) << event;
  }
}

TEST_F(PartnerEntriesTest, APartnerLoginClosesTheKitWithTheHostsBlockOrShowsTheFailure) {
  platform::UserDefaults::standard().setBool(RQASLoginViewController::kGuideShownKey, true);
  partners.registerKeys({kThirdLoginQQ});
  secret("qq-at");
  secret("qq-sso");
  // The exchange of the QQ token is refused first; a later route replaces this reply with a
  // success.
  server().route("/oauth/appssoqq", nlohmann::json{{"status", 0}, {"errorCode", 1}, {"message", "QQ 登录失败"}});
  openLogin();
  auto panel = openPanel();
  ASSERT_TRUE(panel);
  tap(panel->buttonFor(kThirdLoginQQ));
  // Choosing a partner takes the panel away at once, before the SDK has answered.
  EXPECT_FALSE(panel->superview());
  // Stands for the SDK's answer, with the token first and the open id second.
  RQASUserManager::defaultUserManager().onQQLoginDone({"qq-at", "qq-oid"});
  served();
  EXPECT_EQ(toastOnScreen(), "QQ 登录失败");
  // A failed exchange leaves the kit open with the login screen on top, so the user can try again.
  EXPECT_EQ(topScreen(), login);
  // An error toast: a host that filters errors out sees nothing.
  advance(5);
  // With 3 the failure toast is held back though the exchange fails just as before; 7 is set
  // afterwards so that the success toast below can be read.
  accountkit::RQASToastView::setEnabledToastType(3);
  login->qqAction();
  RQASUserManager::defaultUserManager().onQQLoginDone({"qq-at", "qq-oid"});
  served();
  EXPECT_EQ(toastOnScreen(), "");
  accountkit::RQASToastView::setEnabledToastType(7);
  // An SDK answer without a token goes nowhere: no exchange, the screen stays.
  advance(5);
  // The server's list grows over the whole test, so the count is taken before the answer without a
  // token and compared with the one after it.
  size_t exchanges = server().operationsOn("/oauth/appssoqq").size();
  login->qqAction();
  RQASUserManager::defaultUserManager().onQQLoginDone({"", "qq-oid"});
  served();
  EXPECT_EQ(server().operationsOn("/oauth/appssoqq").size(), exchanges);
  EXPECT_EQ(topScreen(), login);
  EXPECT_EQ(completions, 0);

  advance(5);
  server().route("/oauth/appssoqq",
                 nlohmann::json{{"status", 1}, {"sso_tk", "qq-sso"}, {"bean", {{"uid", "q1"}, {"nickname", "Q"}}}});
  login->qqAction();
  RQASUserManager::defaultUserManager().onQQLoginDone({"qq-at", "qq-oid"});
  served();
  // Success closes the kit and runs the host's completion once; the three attempts before it left
  // the count at 0.
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(toastOnScreen(), "登录成功");
}

TEST_F(PartnerEntriesTest, FaceLoginShowsTheSdkScreenItsErrorOrBoth) {
  platform::UserDefaults::standard().setBool(RQASLoginViewController::kGuideShownKey, true);
  partners.registerKeys({kThirdLoginSuperID});
  // The four combinations of a screen and an error in the SDK's answer; with neither, no alert
  // appears and the login screen simply stays.
  struct Case {
    bool screen;
    bool error;
  } cases[] = {{false, true}, {true, false}, {true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen) + std::to_string(c.error));
    openLogin();
    // Emptied first, because the answer belongs to the shared double and would otherwise keep the
    // previous round's screen or error.
    partners.superID->answer = {};
    if (c.screen) partners.superID->answer.screen = std::make_shared<FaceScreen>();
    if (c.error) partners.superID->answer.error = platform::partners::SuperIDLoginView::Error{-1003, "camera busy"};
    login->superIDAction();
    finishAnimations();
    EXPECT_EQ(count("page_login_click_superid"), 1u);
    auto alert = ScreenDriver::frontAlert();
    // An alert appears exactly when the answer has an error. ASSERT is used because the lines
    // below read the alert.
    ASSERT_EQ(alert != nullptr, c.error);
    if (alert) {
      // The title is built from the error's code and the message is its text: code -1003 gives
      // "Error =-1003 ", with the trailing space.
      EXPECT_EQ(alert->title(), "Error =-1003 ");
      EXPECT_EQ(alert->message, "camera busy");
      ASSERT_EQ(alert->actions().size(), 1u);
      EXPECT_EQ(alert->actions()[0]->title, "确定");
      // Dismisses the alert, so that it is not in the way of the checks on the screens below.
      answer("确定");
    }
    // The SDK's screen may lie anywhere above the login screen, so the whole chain of presented
    // screens is walked.
    bool shown = false;
    for (auto p = login->presentedViewController(); p; p = p->presentedViewController())
      shown = shown || p->className() == "FaceScreen";
    if (c.screen && !c.error) {
      EXPECT_TRUE(shown);
    }
    // Holds for a presented FaceScreen too: it lies over the kit and does not become a page of the
    // kit's navigation.
    EXPECT_EQ(topScreen(), login);
    host->dismiss(false);
    finishAnimations();
    // The event is counted as exactly one per round, so the names of this round must go.
    analytics->names.clear();
  }
  // The screen came with the error: both are presented, the alert first.
  openLogin();
  // Here the alert is left unanswered, to see it in front while a screen came with the same
  // answer.
  partners.superID->answer = {std::make_shared<FaceScreen>(), platform::partners::SuperIDLoginView::Error{7, "x"}};
  login->superIDAction();
  finishAnimations();
  EXPECT_TRUE(ScreenDriver::frontAlert());
}

TEST_F(PartnerEntriesTest, TheBindingCheckLogsABoundAccountInOrSendsToPhoneBinding) {
  platform::UserDefaults::standard().setBool(RQASLoginViewController::kGuideShownKey, true);
  using nlohmann::json;
  // A row holds the posted info, the service's reply and the expected end. An empty toast text
  // means that no toast may show, whereas a null one means the toast is not looked at.
  struct Case {
    const char* name;
    json info;
    std::optional<json> reply;  // none: the check never goes out
    int status;                 // HTTP status of the reply
    bool profileFails;
    const char* toast;  // none: not this screen's
    bool closes;
    bool logsIn;
    bool binds;
  } cases[] = {
      {"no token", json::object(), std::nullopt, 200, false, "", true, false, false},
      {"token not text", {{"accessToken", 42}, {"phone", "13800000001"}}, std::nullopt, 200, false, "", true, false, false},
      {"bound", {{"accessToken", "face-access-token"}, {"phone", "13800000001"}},
       json{{"status", 1}, {"bean", {{"isBind", 1}, {"ssotk", "face-sso"}, {"uid", "f1"}}}}, 200, false, "登录成功", true,
       true, false},
      {"bound, as text", {{"accessToken", "face-access-token"}},
       json{{"status", 1}, {"bean", {{"isBind", "1"}, {"ssotk", "face-sso"}, {"uid", "f1"}}}}, 200, false, "登录成功", true,
       true, false},
      {"unbound", {{"accessToken", "face-access-token"}, {"phone", "13800000001"}},
       json{{"status", 1}, {"bean", {{"isBind", 0}}}}, 200, false, nullptr, false, false, true},
      {"bean not an object", {{"accessToken", "face-access-token"}},
       json{{"status", 0}, {"errorCode", 1201}, {"message", "bad"}, {"bean", json::array()}}, 200, false,
       "检查三方绑定失败,errorCode:1201,message:bad", true, false, false},
      {"request failed", {{"accessToken", "face-access-token"}}, json("down"), 500, false,
       "检查三方绑定失败,errorCode:0,message:网络连接失败，请检查您的网络", true, false, false},
      // The session token goes back out in request headers: one holding a
      // control byte fails the login with the kit's text, keeping nothing.
      {"bound, a control byte in its token", {{"accessToken", "face-access-token"}},
       json{{"status", 1}, {"bean", {{"isBind", 1}, {"ssotk", "face\x01sso"}, {"uid", "f1"}}}}, 200, false, "数据格式错误",
       true, false, false},
      {"profile fails", {{"accessToken", "face-access-token"}},
       json{{"status", 1}, {"bean", {{"isBind", 1}, {"ssotk", "face-sso"}, {"uid", "f1"}}}}, 200, true, "用户不存在", true,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts signed out. The lists are emptied after settling, so that the events of this
    // logout do not count for the row.
    RQASUserManager::defaultUserManager().logout();
    settle();
    events.clear();
    loginSenders.clear();
    profileRequests.clear();
    profileFails = c.profileFails;
    // Requests add up over the rows, so each row compares with the count it started from.
    size_t checks = server().operationsOn("/Oauth/checkThirdUserHasBindQuor").size();
    if (c.reply) {
      // Copies go into the route's block, which runs later, when the request arrives.
      auto reply = *c.reply;
      int status = c.status;
      server().route("/Oauth/checkThirdUserHasBindQuor", [reply, status](const qf::testing::RecordedRequest&) {
        // Any status but 200 sends plain text, so the JSON in the "request failed" row serves
        // merely to say that a check goes out.
        return status == 200 ? qf::testing::Reply::json(reply) : qf::testing::Reply::text("down", "text/plain", status);
      });
    }
    openLogin();
    // Lets time pass, so that a toast from the previous row is not read as one of this row.
    advance(10);
    postCheckBinding(c.info);
    served();
    // Without a usable token nothing is sent: a missing one and the number 42 both leave the count
    // unchanged.
    EXPECT_EQ(server().operationsOn("/Oauth/checkThirdUserHasBindQuor").size(), checks + (c.reply ? 1u : 0u));
    if (c.reply) {
      auto p = sent("/Oauth/checkThirdUserHasBindQuor").back();
      // The type travels as text, next to the token taken from the posted info.
      EXPECT_EQ(p["thirdType"], "21");
      EXPECT_EQ(p["thirdTk"], "face-access-token");
    }
    // The binding step's own toasts are its business.
    if (c.toast) {
      EXPECT_EQ(toastOnScreen(), c.toast);
    }
    // The kit closes on failures as well as on a login; the unbound account is the one row that
    // keeps it open, for the binding step.
    EXPECT_EQ(!kitShowing(), c.closes);
    EXPECT_EQ(completions, 0) << "the host's block never runs on this path";
    auto& manager = RQASUserManager::defaultUserManager();
    EXPECT_EQ(manager.isUserLogin(), c.logsIn);
    if (c.logsIn) {
      // Both tokens are filled from the reply's ssotk value.
      EXPECT_EQ(manager.ssoToken(), "face-sso");
      EXPECT_EQ(manager.tvToken(), "face-sso");
      // The profile is fetched once, under the uid that came with the check: f1 gives a path with
      // /uid/f1.
      ASSERT_EQ(profileRequests.size(), 1u);
      EXPECT_NE(profileRequests[0].find("/uid/f1"), std::string::npos) << profileRequests[0];
      // Counted instead of comparing the whole list, as other events may surround the login.
      EXPECT_EQ(std::count(events.begin(), events.end(), "DidLogin:f1 record session"), 1);
      EXPECT_EQ(loginSenders, std::vector<const void*>{login.get()});
    } else {
      // A failed login leaves no trace: no notification and no token, even if the check itself
      // succeeded and just the profile was refused.
      EXPECT_TRUE(loginSenders.empty());
      EXPECT_EQ(manager.ssoToken(), std::nullopt);
    }
    // Null when another kind of screen is on top or the kit is closed, so it also shows that the
    // other rows do not bind.
    auto step = top<RQASCommonFlowSMSVerify>();
    EXPECT_EQ(step != nullptr, c.binds);
    if (step) {
      EXPECT_EQ(step->flowModel()->bizType, 2);
      // The number comes from the posted info, not from the service, whose reply for an unbound
      // account has none.
      EXPECT_EQ(step->flowModel()->phoneNumber, "13800000001");
    }
    // Most rows have already closed the kit, and then the host has nothing to dismiss.
    if (host->presentedViewController()) host->dismiss(false);
    finishAnimations();
  }
}

TEST_F(PartnerEntriesTest, PhoneVerificationNeedsAPhone) {
  platform::UserDefaults::standard().setBool(RQASLoginViewController::kGuideShownKey, true);
  openLogin();
  // No phone, a phone given as a number, an empty text, and an array where an object is expected.
  // All of them count as having no phone.
  for (const auto& info : {nlohmann::json::object(), nlohmann::json{{"phone", 13800000001LL}}, nlohmann::json{{"phone", ""}},
                           nlohmann::json::array()}) {
    postVerifyMobile(info);
    finishAnimations();
    EXPECT_EQ(toastOnScreen(), "一登手机号为空") << info.dump();
    EXPECT_EQ(topScreen(), login);
    // Lets the toast run out, since the next value expects the same text and an old toast would
    // satisfy the check.
    advance(5);
  }
  // Sent to the same login screen, which shows that the refused attempts did not block it.
  postVerifyMobile({{"phone", "13800000002"}});
  served();
  auto step = top<RQASCommonFlowSMSVerify>();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->flowModel()->bizType, 2);
  EXPECT_EQ(step->flowModel()->phoneNumber, "13800000002");
}

TEST_F(PartnerEntriesTest, TheGuideShowsOncePerInstallation) {
  partners.registerKeys({kThirdLoginSuperID});
  auto& defaults = platform::UserDefaults::standard();
  // The value is optional, so this says the flag has not been stored at all, not that it is stored
  // as false.
  EXPECT_FALSE(defaults.boolForKey(RQASLoginViewController::kGuideShownKey));
  openLogin();
  auto guide = login->guideView();
  ASSERT_TRUE(guide);
  EXPECT_FALSE(guide->hidden);
  // The guide covers the login screen with the navigation bar hidden; its buttons bring the bar
  // back.
  EXPECT_TRUE(kitNavigation()->isNavigationBarHidden());
  // Set as the guide is shown, without waiting for one of its buttons, so a user who leaves the
  // kit here has still used it up.
  EXPECT_EQ(defaults.boolForKey(RQASLoginViewController::kGuideShownKey), true);
  host->dismiss(false);
  finishAnimations();

  // The flag was written at once: a new start never shows it again.
  restart();
  scriptStartup();
  startKit();
  // Registered again after the restart, so that a missing face-login id cannot be the reason why
  // the guide stays away.
  partners.registerKeys({kThirdLoginSuperID});
  // Checked before the login screen opens, so the value comes from the earlier start and not from
  // a guide shown in this one.
  EXPECT_EQ(platform::UserDefaults::standard().boolForKey(RQASLoginViewController::kGuideShownKey), true);
  openLogin();
  EXPECT_FALSE(login->guideView());
}

TEST_F(PartnerEntriesTest, TheGuideNeedsTheRegionAndTheFaceLoginId) {
  // The region is left alone here, so the missing face-login id is what keeps the guide away.
  partners.registerKeys({kThirdLoginQQ});
  openLogin();
  EXPECT_FALSE(login->guideView()) << "no face-login id";
  host->dismiss(false);
  finishAnimations();
  // The second half turns it round: the id is registered, but the region is US.
  RQASUserManager::resetShared();
  PartnerRegistration::setRegion("US");
  settle();
  partners.registerKeys({kThirdLoginSuperID, kThirdLoginGoogle});
  openLogin();
  EXPECT_FALSE(login->guideView()) << "outside CN";
  // An opening without the guide must not use up the flag, or the guide would be lost once both
  // conditions are met. An unset flag counts as false.
  EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(RQASLoginViewController::kGuideShownKey).value_or(false));
}

TEST_F(PartnerEntriesTest, TheGuideButtonsHideItAndTheLoginButtonOpensThePanel) {
  partners.registerKeys({kThirdLoginSuperID, kThirdLoginQQ});
  // 0 presses the close button and 1 the login button; both hide the guide, but just the second
  // opens the partner panel.
  for (long index : {0L, 1L}) {
    SCOPED_TRACE(index);
    // The guide shows once per installation, so the flag from the previous round has to go before
    // the login screen opens again.
    platform::UserDefaults::standard().removeObjectForKey(RQASLoginViewController::kGuideShownKey);
    openLogin();
    auto guide = login->guideView();
    ASSERT_TRUE(guide);
    tap(index == 0 ? guide->closeButton : guide->loginButton);
    EXPECT_TRUE(guide->hidden);
    EXPECT_TRUE(guide->superview()) << "hidden, not removed";
    EXPECT_FALSE(kitNavigation()->isNavigationBarHidden());
    auto panel = login->thirdView();
    // The panel may not exist at all after the close button, so the pointer is tested before its
    // superview: index 0 expects false, index 1 a panel on screen.
    EXPECT_EQ(panel != nullptr && panel->superview() != nullptr, index == 1);
    host->dismiss(false);
    finishAnimations();
  }
}

}  // namespace
}  // namespace qf::accountkit::ui::test
