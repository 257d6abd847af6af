/*
 * Runs partner logins end to end, with doubles in place of the partner SDKs and local servers in
 * place of the account service and the WeChat API. A start method stores the success and failure
 * closures in the shared user manager, an SDK response handler takes the credential, and the
 * account server exchanges it for a session. The outcome shows up in events as a session
 * notification followed by the stored closure. Web logins reach the same exchange by catching a
 * callback address, while face login reports through notifications instead of closures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASWebScreen.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/accountkit/AccountKitFixture.h"
#include "tests/support/accountkit/PartnerSdkDoubles.h"

namespace qf::accountkit::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// Builds the account server's answer to a successful exchange. The session token sits beside the
// bean, not inside it, and user_connect is what marks the user as third party.
json partnerAnswer(const std::string& uid, const std::string& token) {
  return {{"status", 1}, {"sso_tk", token}, {"bean", {{"uid", uid}, {"user_connect", {{"partner", uid}}}}}};
}

// Opens nothing, but keeps the address and the delegate. A test can then play the web view and
// hand page loads to the delegate itself.
struct WebScreenDouble : RQASWebScreenPresenter {
  void openWebScreen(const platform::HttpRequest& request, std::shared_ptr<RQASWebViewDelegate> d, void*) override {
    opened.push_back(request.url);
    delegate = d;
  }
  std::vector<std::string> opened;
  std::shared_ptr<RQASWebViewDelegate> delegate;
};

class PartnersTest : public AccountKitFixture {
 protected:
  void SetUp() override {
    AccountKitFixture::SetUp();
    wechatApi = qf::testing::LoopbackServer::tls(certificate());
    // Takes a copy of the settings, changes one host and puts the copy back, before the kit
    // starts, so that WeChat calls go to the local TLS server.
    auto settings = platform::AppSettings::shared();
    settings.wechatApiHost = wechatApi->hostAndPort();
    platform::AppSettings::setShared(settings);
    partners.install();
    scriptStartup();
    startKit();
    observeSessionNotifications();
    // Answers a profile lookup for whichever uid is asked. The uid is the path part after the
    // fixed prefix and runs up to the next slash, or to the end when there is none.
    server().route("/SdkAccount/getUserByID/*", [](const RecordedRequest& r) {
      std::string uid = AccountServiceServer::wirePath(r).substr(std::string("/SdkAccount/getUserByID/uid/").size());
      uid = uid.substr(0, uid.find('/'));
      return Reply::json({{"status", 1}, {"bean", {{"uid", uid}, {"nickname", "fresh"}}}});
    });
    // Partner keys are registered after the kit has started, and the logins in the tests below
    // depend on them.
    RQASUserManager::registerWeiboWithAppKey(std::string("wb-key"), std::string(""), {});
    RQASUserManager::registerWechatWithAppKey(std::string("wx-key"), std::string("wx-secret"), {});
    RQASUserManager::registerQQWithAppKey(std::string("qq-key"), {});
    secret("wx-secret");
  }

  RQASUserManager& manager() { return RQASUserManager::defaultUserManager(); }
  // Reads the uid straight from the user, so these tests count on success delivering a user that
  // is not null.
  RQASUserManager::UserBlock onSuccess() {
    return [this](std::shared_ptr<RQUserModel> user) { events.push_back("success:" + user->uid); };
  }
  // Writes a failure as tag, "error" or "none", code and message, joined by colons. A server
  // refusal with code 3 and no message becomes "failure:none:3:".
  RQASFailureBlock onFailure(const std::string& tag = "failure") {
    return [this, tag](const std::optional<RQASError>& e, const json& code, const std::string& message) {
      events.push_back(tag + ":" + (e ? "error" : "none") + ":" + code.dump() + ":" + message);
    };
  }
  // Returns once at least n events are in. It does not notice extra ones, so tests compare the
  // whole list afterwards.
  bool waitForEvents(size_t n) { return pump([&] { return events.size() >= n; }); }

  AllPartnerDoubles partners;
  std::unique_ptr<qf::testing::LoopbackServer> wechatApi;
  int vc = 0;
};

TEST_F(PartnersTest, EachPartnerCredentialIsExchangedForASession) {
  // The redirect address is derived from the account web host setting, not from the partner key.
  EXPECT_EQ(manager().partnerKeys().weiboRedirectURI, "http://" + platform::AppSettings::shared().accountServiceWebHost +
                                                           "/oauth/appsinacallbackdata");
  // The answer is JSON sent as plain text, so the kit must parse the body without relying on the
  // content type.
  wechatApi->route("/sns/oauth2/access_token", Reply::text(R"({"access_token":"wx-at","openid":"wx-oid"})", "text/plain"));
  for (const char* s : {"wb-at", "wx-at", "qq-at", "fb-at", "g-id", "t1", "t2", "t3", "t4", "t5"}) secret(s);
  server().route("/oauth/appssosina", partnerAnswer("w1", "t1"));
  server().route("/oauth/appssoweixin", partnerAnswer("w2", "t2"));
  server().route("/oauth/appssoqq", partnerAnswer("w3", "t3"));
  server().route("/oauth/appssofacebook", partnerAnswer("w4", "t4"));
  server().route("/oauth/appssogoogle", partnerAnswer("w5", "t5"));

  // Each row runs one partner, then names the exchange path, the parameters that must be sent
  // there and the uid that the server gives back.
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* path;
    std::map<std::string, std::string> params;
    const char* uid;
  } cases[] = {
      {"weibo",
       [&] {
         // Starting stores the closures; the response is then passed in by hand, the way the SDK
         // would deliver it.
         manager().weiboSSOLoginWithScope(std::nullopt, &vc, onSuccess(), onFailure());
         manager().onWeiboResponse({true, 0, "wb-at", "wb-uid"});
       },
       "/oauth/appssosina", {{"access_token", "wb-at"}, {"uid", "wb-uid"}}, "w1"},
      {"wechat",
       [&] {
         // WeChat delivers only a code. The kit first trades it at the WeChat host for an access
         // token and an openid, and sends those two to the account server.
         manager().wechatSSOLoginWithScope(std::nullopt, &vc, onSuccess(), onFailure());
         manager().onWechatResponse({true, "wx-code"});
       },
       "/oauth/appssoweixin", {{"access_token", "wx-at"}, {"openid", "wx-oid"}}, "w2"},
      {"qq",
       [&] {
         manager().qqSSOLoginWithScope({"get_user_info"}, &vc, onSuccess(), onFailure());
         manager().onQQLoginDone({"qq-at", "qq-oid"});
       },
       "/oauth/appssoqq", {{"access_token", "qq-at"}, {"openid", "qq-oid"}, {"appkey", "qq-key"}}, "w3"},
      {"facebook",
       [&] {
         // There is no start call here or in the Google row. The closures stored by the QQ row are
         // still in place and report the success, so these rows depend on running after it.
         manager().onFacebookLogin({std::nullopt, false, "fb-at", "fb-uid"});
       },
       "/oauth/appssofacebook", {{"oauth_token", "fb-at"}}, "w4"},
      {"google", [&] { manager().onGoogleSignIn({true, std::nullopt, "g-id"}); }, "/oauth/appssogoogle", {{"id_token", "g-id"}}, "w5"},
  };
  for (const auto& c : cases) {
    events.clear();
    c.run();
    ASSERT_TRUE(waitForEvents(2)) << c.name;
    // Lets stray work finish, so that a second success or notification would show up in the
    // comparison below.
    settle();
    EXPECT_THAT(events, ElementsAre(std::string("DidLogin:") + c.uid + " no-record session", std::string("success:") + c.uid))
        << c.name;
    auto sent = server().operationsOn(c.path);
    ASSERT_EQ(sent.size(), 1u) << c.name;
    auto params = AccountServiceServer::parameters(sent[0]);
    // Only the listed parameters are compared; the request may carry others.
    for (const auto& [k, v] : c.params) EXPECT_EQ(params[k], v) << c.name << " " << k;
    EXPECT_EQ(params["plat"], kPlatform) << c.name;
    EXPECT_TRUE(manager().currentUser()->isThirdParty()) << c.name;
  }
  // No scope was passed to Weibo or WeChat, so these are the kit's default scopes.
  EXPECT_THAT(partners.weibo->calls, ::testing::Contains(::testing::StartsWith("authorize:follow_app_official_microblog:")));
  EXPECT_THAT(partners.wechat->calls, ::testing::Contains("auth:snsapi_userinfo"));
  auto wx = wechatApi->lastRequest();
  ASSERT_TRUE(wx);
  // The comparison is exact: these four parameters and no others go to the WeChat host.
  EXPECT_EQ(wx->paramMap(), (std::map<std::string, std::string>{
                                {"appid", "wx-key"}, {"secret", "wx-secret"}, {"code", "wx-code"}, {"grant_type", "authorization_code"}}));
  // A Google login signs the SDK out first; logout disconnects it.
  manager().googleSSOLoginWithWebViewPresentedIn(&vc, nullptr, nullptr);
  manager().logout();
  // The full list also shows that the Google sign-in response handled earlier made no SDK call of
  // its own.
  EXPECT_THAT(partners.google->calls, ElementsAre("signOut", "signIn", "disconnect"));
}

TEST_F(PartnersTest, WechatCodeExchangeFailures) {
  // An error answer from WeChat arrives as ordinary JSON without an openid, so it reads as a
  // format error with no error object. Only the failed transfer, status 502, carries one.
  struct Case {
    const char* name;
    std::function<void()> serve;
    std::string code;
    std::string expected;
  } cases[] = {
      {"blank code", [] {}, " ", "failure:none:0:微信未授权"},
      {"no openid", [&] { wechatApi->route("/sns/oauth2/access_token", Reply::text(R"({"access_token":"x"})", "text/plain")); },
       "c", "failure:none:0:数据格式错误"},
      {"error answer",
       [&] { wechatApi->route("/sns/oauth2/access_token", Reply::json({{"errcode", 40029}, {"errmsg", "invalid code"}})); }, "c",
       "failure:none:0:数据格式错误"},
      {"transport error", [&] { wechatApi->route("/sns/oauth2/access_token", Reply::text("", "text/plain", 502)); }, "c",
       "failure:error:0:网络连接失败，请检查您的网络"},
  };
  for (const auto& c : cases) {
    events.clear();
    c.serve();
    // Each case starts a login again, because a reported failure uses up the stored failure
    // closure.
    manager().wechatSSOLoginWithScope(std::string("snsapi_base"), &vc, onSuccess(), onFailure());
    manager().onWechatResponse({true, c.code});
    ASSERT_TRUE(waitForEvents(1)) << c.name;
    EXPECT_THAT(events, ElementsAre(c.expected)) << c.name;
  }
  events.clear();
  // A response marked as unsuccessful is dropped, whatever code it carries: no closure runs and
  // nothing is exchanged.
  manager().onWechatResponse({false, "ignored"});
  settle();
  EXPECT_TRUE(events.empty());
  // None of the failures got as far as the account server.
  EXPECT_EQ(server().operationsOn("/oauth/appssoweixin").size(), 0u);
}

TEST_F(PartnersTest, SecondStartTakesOverTheStoredClosures) {
  wechatApi->route("/sns/oauth2/access_token", Reply::text(R"({"access_token":"a","openid":"o"})", "text/plain"));
  server().route("/oauth/appssoweixin", partnerAnswer("x1", "tx1"));
  secret("tx1");
  // There is one stored pair of closures for the partners together. The QQ start below replaces
  // this pair, so the WeChat response that follows ends in the QQ success closure.
  manager().wechatSSOLoginWithScope(std::nullopt, &vc, [this](auto) { events.push_back("wechat-success"); },
                                    onFailure("wechat-failure"));
  manager().qqSSOLoginWithScope({}, &vc, [this](auto) { events.push_back("qq-success"); }, onFailure("qq-failure"));
  manager().onWechatResponse({true, "code"});
  // Counts by name, because events also receives the login notification.
  ASSERT_TRUE(pump([&] { return std::count(events.begin(), events.end(), "qq-success") == 1; }));
  settle();
  EXPECT_EQ(std::count(events.begin(), events.end(), "wechat-success"), 0);
}

TEST_F(PartnersTest, BindingRefusalShowsTheToastAndCallsNothing) {
  size_t sent = server().operations().size();
  // Three incomplete calls: a blank token, a token without a code or session token, and a missing
  // code. Each one shows the toast, runs neither closure and sends nothing, so a caller must not
  // wait for an answer.
  manager().checkThirdBindQuorWithType(21, std::nullopt, std::string(" "), [this](const json&) { events.push_back("s"); },
                                       onFailure());
  manager().bindQuorAndThirdWithType(21, std::nullopt, std::string("tk"), std::nullopt, [this](const json&) { events.push_back("s"); },
                                     onFailure());
  manager().fetchThirdPartyTokenWithType(21, std::nullopt, [this](const json&) { events.push_back("s"); }, onFailure());
  settle();
  EXPECT_THAT(toasts, ElementsAre("三方绑定信息为空", "三方绑定信息为空", "三方绑定信息为空"));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(server().operations().size(), sent);

  server().route("/Oauth/oauthBindQuorAndThird", json{{"status", 1}, {"bean", {{"result", 1}}}});
  json answer;
  manager().bindQuorAndThirdWithType(21, std::string("code-1"), std::string("tk-1"), std::string("sso-1"),
                                     [&](const json& a) { answer = a; }, onFailure());
  // The answer starts out as JSON null, so any other value means that the closure has run.
  ASSERT_TRUE(pump([&] { return !answer.is_null(); }));
  auto p = AccountServiceServer::parameters(server().operationsOn("/Oauth/oauthBindQuorAndThird").back());
  EXPECT_EQ(p["thirdCode"], "code-1");
  // When a code and a partner token are both passed, only the code is sent.
  EXPECT_EQ(p.count("thirdTk"), 0u);
  EXPECT_EQ(p["ssoTk"], "sso-1");
  EXPECT_EQ(p["thirdType"], "21");
}

TEST_F(PartnersTest, FaceLoginNotifications) {
  std::vector<std::string> notes;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::vector<std::shared_ptr<platform::ObserverToken>> tokens;
  for (const char* name :
       {kRQASSuperIDVerifyMobileNotification, kRQASSuperIDCheckBindingNotification, kRQASSuperIDBindingNotification})
    tokens.push_back(center.addObserver(name, nullptr, [&](const platform::Notification& n) {
      notes.push_back(n.name + " " + n.userInfo.dump());
    }));

  // Code -1019 asks for the mobile number to be verified and passes the SDK's user info on
  // unchanged. The next call has another error code, and it posts nothing.
  manager().onSuperIDLogin({-1019, "", "", {{"phone", "138"}}});
  manager().onSuperIDLogin({-1, "", "", nullptr});
  EXPECT_THAT(notes, ElementsAre(R"(RQAS_SuperID_VerifyMobile_Notify {"phone":"138"})"));

  secret("face-at");
  server().route("/Oauth/getThirdAccessTokenByCode", json{{"status", 1}, {"bean", {{"accessToken", "face-at"}}}});
  notes.clear();
  manager().onSuperIDLogin({std::nullopt, "server-token", "139", nullptr});
  ASSERT_TRUE(pump([&] { return notes.size() == 1; }));
  // The payload joins two sources: the access token from the server's answer and the phone from
  // the SDK's login response.
  EXPECT_EQ(notes[0], R"(RQAS_SuperID_CheckBinding_Notify {"accessToken":"face-at","phone":"139"})");
  EXPECT_TRUE(manager().registerInSuperID());
  EXPECT_EQ(manager().superIDToken(), "face-at");
  auto p = AccountServiceServer::parameters(server().operationsOn("/Oauth/getThirdAccessTokenByCode").back());
  EXPECT_EQ(p["thirdType"], "21");
  EXPECT_EQ(p["thirdCode"], "server-token");

  manager().onSuperIDUserCreated({std::nullopt, "server-token-2", "", nullptr});
  ASSERT_TRUE(pump([&] { return notes.size() == 2; }));
  // A newly created user goes through the same exchange but ends in the binding notification, and
  // without a phone the payload holds only the token.
  EXPECT_EQ(notes[1], R"(RQAS_SuperID_Binding_Notify {"accessToken":"face-at"})");

  // The status says success but there is no access token, so this counts as a failure. The
  // notification is still posted, with null, so that listeners can stop waiting.
  server().route("/Oauth/getThirdAccessTokenByCode", json{{"status", 1}, {"errorCode", 7}, {"message", "no"}, {"bean", json::object()}});
  manager().onSuperIDLogin({std::nullopt, "server-token-3", "139", nullptr});
  ASSERT_TRUE(pump([&] { return notes.size() == 3; }));
  EXPECT_EQ(notes[2], "RQAS_SuperID_CheckBinding_Notify null");
  EXPECT_THAT(toasts, ElementsAre("获取三方token失败,errorCode:7,message:no"));

  // The error code is text this time and prints just like a number in the toast.
  server().route("/Oauth/getThirdAccessTokenByCode", json{{"status", 0}, {"errorCode", "8"}, {"message", "refused"}});
  manager().onSuperIDUserCreated({std::nullopt, "server-token-4", "", nullptr});
  ASSERT_TRUE(pump([&] { return notes.size() == 4; }));
  EXPECT_EQ(notes[3], "RQAS_SuperID_Binding_Notify null");
  EXPECT_EQ(toasts.back(), "获取三方token失败,errorCode:8,message:refused");

  // A user the SDK could not make still ends the wait, with nothing to exchange.
  size_t exchanges = server().operationsOn("/Oauth/getThirdAccessTokenByCode").size();
  manager().onSuperIDUserCreated({-2, "", "", nullptr});
  manager().onSuperIDUserCreated({std::nullopt, " ", "", nullptr});
  // Checked without pumping the loop: when there is nothing to exchange, the notification is
  // posted before the call returns.
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[4], "RQAS_SuperID_Binding_Notify null");
  EXPECT_EQ(notes[5], "RQAS_SuperID_Binding_Notify null");
  EXPECT_EQ(toasts.back(), "三方绑定信息为空");
  EXPECT_EQ(server().operationsOn("/Oauth/getThirdAccessTokenByCode").size(), exchanges);
}

TEST_F(PartnersTest, OpenedUrlsGoToTheSdkOfTheirScheme) {
  // The short form is the call with the address alone; the long form adds the source and an
  // annotation. In these rows Facebook and Google addresses are accepted only in the long form,
  // while the WeChat, Weibo and QQ ones pass in the short form.
  struct Case {
    const char* url;
    bool shortForm;
    bool handled;
  } cases[] = {{"wx123://oauth?code=secret-code", true, true},
               {"wb456://response?token=x", true, true},
               {"tencent789://qzapp", true, true},
               {"fb1://authorize", true, false},
               {"fb1://authorize", false, true},
               {"com.googleusercontent.apps.1:/oauth", false, true},
               {"com.googleusercontent.apps.1:/oauth", true, false},
               {"https://example.com/x", false, false},
               {"wx123://user:pw@host/path?code=1", true, true}};
  for (const auto& c : cases) {
    bool handled = c.shortForm ? RQASUserManager::handleOpenURL(c.url) : RQASUserManager::handleOpenURL(c.url, "src", nullptr);
    EXPECT_EQ(handled, c.handled) << c.url << (c.shortForm ? " short" : " long");
  }
  EXPECT_THAT(partners.wechat->calls, ::testing::Contains("open:wx123://oauth?code=secret-code"));
  // One entry for two Facebook rows: the refused short call did not reach the SDK.
  EXPECT_THAT(partners.facebook->calls, ElementsAre("open:fb1://authorize"));
  // The log keeps scheme, host and path only. The query with the code is cut here, and the user
  // and password before the host are cut in the line checked next.
  EXPECT_THAT(logLines, ::testing::Contains("--- LoginSDK --- \nInfo --> Handle Open URL: wx123://oauth"));
  EXPECT_THAT(logLines, ::testing::Contains("--- LoginSDK --- \nInfo --> Handle Open URL: wx123://host/path"));
  secret("user:pw");
  secret("secret-code");

  // Without SDKs (this platform) nothing is handled.
  PartnerSdks::install({});
  EXPECT_FALSE(RQASUserManager::handleOpenURL("wx123://oauth"));
  EXPECT_FALSE(RQASUserManager::isWechatAppInstalled());
  // Null closures are accepted: the start just returns false.
  EXPECT_FALSE(manager().wechatSSOLoginWithScope(std::nullopt, &vc, nullptr, nullptr));
}

TEST_F(PartnersTest, WebLoginWithoutAWebScreenFailsInsteadOfStarting) {
  RQASWebScreen::installPresenter(nullptr);
  // With the apps marked as not installed, QQ and Weibo fall back to the web login, which has no
  // presenter to open it.
  partners.qq->installed = false;
  partners.weibo->installed = false;
  EXPECT_FALSE(manager().twitterSSOLoginWithWebViewPresentedIn(&vc, onSuccess(), onFailure("twitter")));
  EXPECT_FALSE(manager().qqSSOLoginWithScope({}, &vc, onSuccess(), onFailure("qq")));
  EXPECT_FALSE(manager().weiboSSOLoginWithScope(std::nullopt, &vc, onSuccess(), onFailure("weibo")));
  settle();
  // Besides returning false, each start reports through the failure closure it was just given, so
  // a caller that handles both will see the failure twice.
  EXPECT_THAT(events, ElementsAre("twitter:error:0:网络连接失败，请检查您的网络", "qq:error:0:网络连接失败，请检查您的网络",
                                  "weibo:error:0:网络连接失败，请检查您的网络"));
}

TEST_F(PartnersTest, WebLoginCapturesTheCallbackAndReplaysItOverHttps) {
  auto screen = std::make_shared<WebScreenDouble>();
  RQASWebScreen::installPresenter(screen);
  // Sends the QQ login down the web route.
  partners.qq->installed = false;
  secret("tw");
  server().replayRoute("/oauth/appqqcallbackdata", [](const RecordedRequest&) { return Reply::json(partnerAnswer("q9", "tw")); });

  ASSERT_TRUE(manager().qqSSOLoginWithScope({}, &vc, onSuccess(), onFailure()));
  ASSERT_EQ(screen->opened.size(), 1u);
  EXPECT_THAT(screen->opened[0], ::testing::StartsWith(server().baseUrl() + "oauth/appqq?"));
  EXPECT_THAT(screen->opened[0], ::testing::HasSubstr("display=mobile"));
  ASSERT_TRUE(screen->delegate);

  platform::HttpRequest other;
  other.url = server().baseUrl() + "oauth/appqq/next";
  // An address that merely shares the start of the login path is not the callback, so the web view
  // may go on loading it.
  EXPECT_TRUE(screen->delegate->shouldStartLoadWithRequest(other));

  const std::string host = platform::AppSettings::shared().accountServiceWebHost;
  // Both rounds use the closures stored by the single start above, which shows that a success
  // leaves them in place.
  for (const char* scheme : {"http://", "https://"}) {
    events.clear();
    platform::HttpRequest callback;
    callback.url = scheme + host + "/oauth/appqqcallbackdata?state=1";
    // False keeps the web view from loading the callback page; the kit requests that address
    // itself and reads the session from the answer.
    EXPECT_FALSE(screen->delegate->shouldStartLoadWithRequest(callback)) << scheme;
    ASSERT_TRUE(waitForEvents(2)) << scheme;
    EXPECT_THAT(events, ElementsAre("DidLogin:q9 no-record session", "success:q9")) << scheme;
  }
  auto replays = server().operationsOn("/oauth/appqqcallbackdata");
  ASSERT_EQ(replays.size(), 2u);
  // The callback caught as plain http is replayed over TLS as well.
  for (const auto& r : replays) EXPECT_TRUE(r.tls);

  // A failed replay reports once and clears the stored failure closure.
  server().replayRoute("/oauth/appqqcallbackdata", [](const RecordedRequest&) { return Reply::json({{"status", 0}, {"errorCode", 3}}); });
  events.clear();
  platform::HttpRequest again;
  again.url = "http://" + host + "/oauth/appqqcallbackdata?state=2";
  screen->delegate->shouldStartLoadWithRequest(again);
  ASSERT_TRUE(waitForEvents(1));
  // The same callback fails a second time, but the failure closure is already gone, so events
  // still holds a single entry.
  screen->delegate->shouldStartLoadWithRequest(again);
  settle();
  EXPECT_THAT(events, ElementsAre("failure:none:3:"));
}

}  // namespace
}  // namespace qf::accountkit::test
