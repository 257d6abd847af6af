#include <fstream>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "tests/accountkit/service/AccountKitFixture.h"
#include "tests/accountkit/service/PartnerSdkDoubles.h"

namespace qf::accountkit::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

json userBean(const std::string& uid) { return {{"uid", uid}, {"nickname", "nick-" + uid}, {"mobile", "13800000000"}}; }

class UserManagerTest : public AccountKitFixture {
 protected:
  RQASUserManager& manager() { return RQASUserManager::defaultUserManager(); }
  AllPartnerDoubles partners;

  void SetUp() override {
    AccountKitFixture::SetUp();
    server().route("/SdkAccount/getUserByID/*", [](const RecordedRequest& r) {
      std::string path = AccountServiceServer::wirePath(r);
      std::string uid = path.substr(std::string("/SdkAccount/getUserByID/uid/").size());
      uid = uid.substr(0, uid.find('/'));
      return Reply::json({{"status", 1}, {"bean", {{"uid", uid}, {"nickname", "fresh-" + uid}}}});
    });
  }

  void started() {
    partners.install();
    RQASUserManager::registerQQWithAppKey(std::string("qq-key"), {});
    scriptStartup();
    startKit();
    observeSessionNotifications();
  }

  // Runs an operation that ends in a user and records success after the
  // notifications.
  std::shared_ptr<RQUserModel> await(const std::function<void(RQASUserManager::UserBlock, RQASFailureBlock)>& op,
                                     FailureRecord* failure = nullptr) {
    std::shared_ptr<RQUserModel> result;
    FailureRecord local;
    FailureRecord& f = failure ? *failure : local;
    bool done = false;
    op(
        [&](std::shared_ptr<RQUserModel> user) {
          events.push_back("success");
          result = user;
          done = true;
        },
        [&](const std::optional<RQASError>& e, const json& code, const std::string& message) {
          events.push_back("failure");
          recordFailure(f)(e, code, message);
          done = true;
        });
    EXPECT_TRUE(pump([&] { return done; }));
    settle();
    return result;
  }

  std::map<std::string, std::string> lastParams(const std::string& path) {
    auto sent = server().operationsOn(path);
    if (sent.empty()) return {};
    return AccountServiceServer::parameters(sent.back());
  }

  std::string defaultsFileText() {
    platform::UserDefaults::standard().synchronize();
    std::ifstream in(platform::UserDefaults::defaultPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(UserManagerTest, OperationsBeforeSetUpThrowTheUsageException) {
  EXPECT_THROW(manager().loginWithAccount(std::string("a"), std::string("p"), std::nullopt, std::nullopt, nullptr, nullptr),
               RQASException);
  EXPECT_THROW(manager().updateUserInfoWithUID(std::string("1"), nullptr, nullptr), RQASException);
  EXPECT_THROW(RQASUserManager::registerWithPlatform(std::nullopt, "CN", "zh-cn"), RQASException);
  EXPECT_EQ(server().operations().size(), 0u);
}

TEST_F(UserManagerTest, SetUpNormalisesLanguageAndRegistersTheUserAgent) {
  scriptStartup();
  struct Case {
    const char* requested;
    const char* stored;
  } cases[] = {{"fr", "en-us"}, {"zh-cn", "zh-cn"}, {"zh-hk", "zh-hk"}, {"en-us", "en-us"}, {"", "en-us"}};
  for (const auto& c : cases) {
    startKit(c.requested);
    EXPECT_EQ(manager().language(), c.stored) << c.requested;
  }
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("UserAgent"), "TestWebView/1.0 quor.loginsdk.ios");
  EXPECT_EQ(defaultsFileText().find("quor.loginsdk.ios"), std::string::npos);
  EXPECT_EQ(manager().regMessageChannel(), "10690001");
  EXPECT_EQ(manager().resetPwdMessageChannel(), "10690002");
  ASSERT_TRUE(manager().innerRegionArray());
  EXPECT_EQ(manager().innerRegionArray()->at(0)->cities, (std::vector<std::string>{"广州", "深圳"}));
}

TEST_F(UserManagerTest, SetUpAsksTheDefaultServerFirstThenTheCountryServer) {
  auto country = std::make_unique<AccountServiceServer>(certificate(), kTestSalt);
  country->route("/SdkAccount/getMsgChannel", json{{"status", 1}});
  country->route("/SdkAccount/getArea", json{{"status", 1}, {"bean", json::array()}});
  country->route("/sdkAccount/getCountry", json{{"status", 1}, {"bean", json::array()}});
  country->route("/SdkAccount/checkTk", json{{"status", 1}});
  country->route("/SdkAccount/getUserByID/*", json{{"status", 1}, {"bean", userBean("u1")}});
  saveSession("u1", "tok-u1");
  scriptStartup("https://127.0.0.1:" + std::to_string(country->port()));
  startKit();
  settle();

  std::vector<std::string> onDefault, onCountry;
  for (const auto& r : server().operations()) onDefault.push_back(r.path);
  for (const auto& r : country->operations()) onCountry.push_back(r.path);
  EXPECT_THAT(onDefault, ElementsAre("/sdkAccount/getCurCountryInfo"));
  EXPECT_EQ(std::set<std::string>(onCountry.begin(), onCountry.begin() + std::min<size_t>(4, onCountry.size())),
            (std::set<std::string>{"/SdkAccount/getMsgChannel", "/SdkAccount/getArea", "/sdkAccount/getCountry",
                                   "/SdkAccount/checkTk"}));
  // The token check's success refreshes the profile with the same tokens.
  EXPECT_EQ(onCountry.back(), "/SdkAccount/getUserByID/uid/u1/dlevel/total");
  EXPECT_EQ(manager().ssoToken(), "tok-u1");
  EXPECT_EQ(manager().currentUser()->nickname, "nick-u1");
  for (const auto& p : country->problems()) ADD_FAILURE() << "country service: " << p;
}

TEST_F(UserManagerTest, OfflineStartShowsTheNetworkTextOnce) {
  auto settings = platform::AppSettings::shared();
  settings.accountService = "https://127.0.0.1:1/";
  platform::AppSettings::setShared(settings);
  startKit();
  settle();
  EXPECT_THAT(toasts, ElementsAre("网络连接失败，请检查您的网络"));
  EXPECT_FALSE(manager().currentCountryInfoModel());
}

TEST_F(UserManagerTest, StartupTokenCheckOutcomes) {
  struct Case {
    const char* name;
    json answer;
    bool loggedInAfter;
  } cases[] = {{"expired", {{"status", 0}, {"errorCode", 1014}, {"message", "expired"}}, false},
               {"expired as text", {{"status", 0}, {"errorCode", "1014"}, {"message", "expired"}}, false},
               {"other refusal", {{"status", 0}, {"errorCode", 1003}, {"message", "frozen"}}, true},
               {"valid", {{"status", 1}}, true}};
  observeSessionNotifications();
  for (const auto& c : cases) {
    saveSession("u9", "tok-u9");
    scriptStartup();
    server().route("/SdkAccount/checkTk", c.answer);
    events.clear();
    startKit();
    settle();
    EXPECT_EQ(manager().isUserLogin(), c.loggedInAfter) << c.name;
    EXPECT_EQ(std::count(events.begin(), events.end(), "DidLogout"), c.loggedInAfter ? 0 : 1) << c.name;
  }
}

TEST_F(UserManagerTest, LoginsPostInOrderAfterTheSessionAndRecordAreStored) {
  started();
  server().route("/SdkAccount/login", json{{"status", 1}, {"sso_tk", "tok-a"}, {"tv_token", 7}, {"bean", userBean("a")}});
  server().route("/SdkAccount/mobileShortRegAndLogin",
                 json{{"status", 1}, {"sso_tk", "tok-b"}, {"bean", userBean("b")}});
  server().route("/SdkAccount/reg", json{{"status", 1}, {"bean", {{"ssouid", 300}, {"sso_tk", "tok-c"}}}});
  server().route("/sdkAccount/regUser/version/3.0", json{{"status", 1}, {"bean", {{"ssouid", "d"}, {"sso_tk", "tok-d"}}}});
  server().route("/oauth/appssoqq",
                 json{{"status", 1}, {"sso_tk", "tok-e"}, {"bean", {{"uid", "e"}, {"user_connect", {{"qq", "x"}}}}}});
  for (const char* s : {"tok-a", "tok-b", "tok-c", "tok-d", "tok-e", "pw"}) secret(s);
  secret(RQAS_md5("pw"));

  struct Case {
    const char* name;
    std::function<void(RQASUserManager::UserBlock, RQASFailureBlock)> op;
    const char* uid;
    const char* token;
    bool record;
  } cases[] = {
      {"password",
       [&](auto s, auto f) { manager().loginWithAccount(std::string("acc"), std::string("pw"), std::nullopt, std::nullopt, s, f); },
       "a", "tok-a", true},
      {"sms",
       [&](auto s, auto f) { manager().regLoginWithPhone(std::string("139"), std::string("1234"), std::nullopt, std::nullopt, s, f); },
       "b", "tok-b", true},
      {"phone registration",
       [&](auto s, auto f) { manager().registerWithPhone(std::string("137"), std::string("pw"), std::nullopt, s, f); }, "300",
       "tok-c", true},
      {"account registration",
       [&](auto s, auto f) { manager().registerWithAccount(std::string("me@x.cn"), std::string("pw"), std::string("9"), s, f); },
       "d", "tok-d", true},
      {"partner",
       [&](auto s, auto f) {
         manager().qqSSOLoginWithScope({"get_user_info"}, this, s, f);
         manager().onQQLoginDone({"qq-access", "qq-open"});
       },
       "e", "tok-e", false},
  };
  for (const auto& c : cases) {
    events.clear();
    auto user = await(c.op);
    ASSERT_TRUE(user) << c.name;
    EXPECT_EQ(user->uid, c.uid) << c.name;
    EXPECT_THAT(events, ElementsAre(std::string("DidLogin:") + c.uid + (c.record ? " record" : " no-record") + " session",
                                    "success"))
        << c.name;
    EXPECT_EQ(manager().ssoToken(), c.token) << c.name;
  }
  EXPECT_EQ(lastParams("/SdkAccount/login")["password"], RQAS_md5("pw"));
  EXPECT_EQ(manager().currentUser()->userConnect, json({{"qq", "x"}}));
  EXPECT_EQ(defaultsFileText().find("tok-"), std::string::npos);
}

}  // namespace
}  // namespace qf::accountkit::test
