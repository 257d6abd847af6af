/*
 * Drives the account manager against a scripted account server and checks three things: the
 * requests it sends, what it keeps in the secure store and the user defaults, and the order of its
 * notifications. A typical test starts the kit, routes an answer for a path, calls an operation
 * with success and failure closures, and pumps the loop until one of them reports. Routes,
 * recorded requests, `events`, `logLines` and the stored session live on through a test, so loops
 * over cases reset them or count differences. Resetting the shared manager stands in for a new run
 * of the app, since the next access has to load the session again.
 */
#include <algorithm>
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
#include "tests/support/accountkit/AccountKitFixture.h"
#include "tests/support/accountkit/PartnerSdkDoubles.h"

namespace qf::accountkit::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// The nickname is derived from the uid, so "a" gives "nick-a". The default profile route gives
// "fresh-a" instead, which lets a test tell whether a profile came from a scripted bean or from a
// later refresh.
json userBean(const std::string& uid) { return {{"uid", uid}, {"nickname", "nick-" + uid}, {"mobile", "13800000000"}}; }

// Adds to the kit's fixture what the user tests share: a default profile answer, a started kit
// with partner doubles, and helpers that wait for an outcome or read back what was sent and
// stored.
class UserManagerTest : public AccountKitFixture {
 protected:
  // Looked up again on each call, because several tests reset the shared manager halfway and must
  // then talk to the instance that is current afterwards.
  RQASUserManager& manager() { return RQASUserManager::defaultUserManager(); }
  // These take effect only through started(). Tests that call startKit() themselves run without
  // installing them.
  AllPartnerDoubles partners;

  // The base part runs first, since the route below is added to the server it provides. The
  // profile route echoes the requested uid, so a refresh for the wrong user shows up as a wrong
  // uid or nickname. A test can route the same pattern again to replace this answer.
  void SetUp() override {
    AccountKitFixture::SetUp();
    server().route("/SdkAccount/getUserByID/*", [](const RecordedRequest& r) {
      std::string path = AccountServiceServer::wirePath(r);
      // Drops the fixed prefix: "/SdkAccount/getUserByID/uid/u1/dlevel/total" becomes
      // "u1/dlevel/total", and the next step cuts that at the slash to "u1". With no further
      // slash, find() gives npos and the whole rest is kept. A path shorter than the prefix would
      // make substr throw.
      std::string uid = path.substr(std::string("/SdkAccount/getUserByID/uid/").size());
      uid = uid.substr(0, uid.find('/'));
      return Reply::json({{"status", 1}, {"bean", {{"uid", uid}, {"nickname", "fresh-" + uid}}}});
    });
  }

  // The order matters: the partner doubles and the QQ key are in place before the kit starts, and
  // the startup answers are routed before startKit() asks for them. Observing begins last, so
  // notifications posted while startKit() runs do not end up in `events`.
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
    // Stays null when the operation fails, so callers can test the returned user to tell the two
    // outcomes apart.
    std::shared_ptr<RQUserModel> result;
    FailureRecord local;
    // Binds to the caller's record if there is one, else to a local one, so the failure closure
    // below can record without checking for null.
    FailureRecord& f = failure ? *failure : local;
    bool done = false;
    op(
        [&](std::shared_ptr<RQUserModel> user) {
          // Outcomes go into the same list as the notifications. That is what lets a single
          // ElementsAre check prove that a notification was posted before the success closure ran.
          events.push_back("success");
          result = user;
          done = true;
        },
        [&](const std::optional<RQASError>& e, const json& code, const std::string& message) {
          events.push_back("failure");
          recordFailure(f)(e, code, message);
          done = true;
        });
    // The closures capture locals by reference, so the function has to wait here until one of them
    // has run. The settle() afterwards gives late notifications time to arrive, and they then show
    // up as extra entries in `events`.
    EXPECT_TRUE(pump([&] { return done; }));
    settle();
    return result;
  }

  // Looks at the latest request on the path alone. If none was sent the map is empty, so indexing
  // it gives "" and count() gives 0. It is returned by value, so indexing the result cannot alter
  // what the server recorded.
  std::map<std::string, std::string> lastParams(const std::string& path) {
    auto sent = server().operationsOn(path);
    if (sent.empty()) return {};
    return AccountServiceServer::parameters(sent.back());
  }

  // Returns the raw text of the defaults file, so a test can search it for tokens whatever key
  // they might be under. The synchronize() call must come first: otherwise the file could lag
  // behind memory and a search that finds nothing would prove nothing. A file that cannot be
  // opened gives empty text.
  std::string defaultsFileText() {
    platform::UserDefaults::standard().synchronize();
    std::ifstream in(platform::UserDefaults::defaultPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// startKit() has not run here. The misuse is reported to the caller as an exception rather than
// through a failure closure, which is why the closures can be null, and it is thrown before a
// request goes out.
TEST_F(UserManagerTest, OperationsBeforeSetUpThrowTheUsageException) {
  EXPECT_THROW(manager().loginWithAccount(std::string("a"), std::string("p"), std::nullopt, std::nullopt, nullptr, nullptr),
               RQASException);
  EXPECT_THROW(manager().updateUserInfoWithUID(std::string("1"), nullptr, nullptr), RQASException);
  EXPECT_THROW(RQASUserManager::registerWithPlatform(std::nullopt, "CN", "zh-cn"), RQASException);
  EXPECT_EQ(server().operations().size(), 0u);
}

// The three known languages are kept as they are, while "fr" and "" both end up as "en-us". The
// kit is started five times in the same process, so a repeated start has to replace the language
// of the one before.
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
  // The user agent can be read through the defaults but must not be in their file. It is a
  // registered value that lives in memory and not one written to disk.
  EXPECT_EQ(defaultsFileText().find("quor.loginsdk.ios"), std::string::npos);
  EXPECT_EQ(manager().regMessageChannel(), "10690001");
  EXPECT_EQ(manager().resetPwdMessageChannel(), "10690002");
  ASSERT_TRUE(manager().innerRegionArray());
  EXPECT_EQ(manager().innerRegionArray()->at(0)->cities, (std::vector<std::string>{"广州", "深圳"}));
}

// Uses two servers to show where startup requests go. The fixture's server answers only the
// question about the current country, and the service address in that answer sends the rest to the
// second server.
TEST_F(UserManagerTest, SetUpAsksTheDefaultServerFirstThenTheCountryServer) {
  auto country = std::make_unique<AccountServiceServer>(certificate(), kTestSalt);
  country->route("/SdkAccount/getMsgChannel", json{{"status", 1}});
  country->route("/SdkAccount/getArea", json{{"status", 1}, {"bean", json::array()}});
  // The first path segment occurs both as `SdkAccount` and as `sdkAccount`. The expected paths
  // below are compared with case, so a change of spelling in either place breaks the match.
  country->route("/sdkAccount/getCountry", json{{"status", 1}, {"bean", json::array()}});
  country->route("/SdkAccount/checkTk", json{{"status", 1}});
  country->route("/SdkAccount/getUserByID/*", json{{"status", 1}, {"bean", userBean("u1")}});
  // Saved before the start, so that startup has a token to check. This is what brings checkTk, and
  // the profile refresh after it, into the list of requests.
  saveSession("u1", "tok-u1");
  scriptStartup("https://127.0.0.1:" + std::to_string(country->port()));
  startKit();
  settle();

  std::vector<std::string> onDefault, onCountry;
  for (const auto& r : server().operations()) onDefault.push_back(r.path);
  for (const auto& r : country->operations()) onCountry.push_back(r.path);
  EXPECT_THAT(onDefault, ElementsAre("/sdkAccount/getCurCountryInfo"));
  // The first four requests are compared as a set, because their order among themselves is not
  // fixed. The min() keeps the end iterator inside the vector when fewer than four arrived, so the
  // test then fails on the comparison and does not read past the end.
  EXPECT_EQ(std::set<std::string>(onCountry.begin(), onCountry.begin() + std::min<size_t>(4, onCountry.size())),
            (std::set<std::string>{"/SdkAccount/getMsgChannel", "/SdkAccount/getArea", "/sdkAccount/getCountry",
                                   "/SdkAccount/checkTk"}));
  // The token check's success refreshes the profile with the same tokens.
  EXPECT_EQ(onCountry.back(), "/SdkAccount/getUserByID/uid/u1/dlevel/total");
  EXPECT_EQ(manager().ssoToken(), "tok-u1");
  // "nick-u1" comes from the country server's bean. The fixture's default route would have given
  // "fresh-u1", so this also shows which server answered the refresh.
  EXPECT_EQ(manager().currentUser()->nickname, "nick-u1");
  // This server is created inside the test, so the problems it noted are turned into failures
  // here, before it is destroyed.
  for (const auto& p : country->problems()) ADD_FAILURE() << "country service: " << p;
}

// Each case gives a country whose service address is missing or cannot be used. The kit has to
// keep the country itself, stay on the address it already has and log one warning.
TEST_F(UserManagerTest, CountryWithoutUsableServiceAddressKeepsTheDefaultDomain) {
  struct Case {
    const char* name;
    json ssoUrl;  // null: the key is left out
  } cases[] = {{"missing", nullptr}, {"empty", ""}, {"junk", "not an address"}, {"number", 123}, {"ftp", "ftp://h.example"}};
  for (const auto& c : cases) {
    scriptStartup();
    json bean = {{"country_id", "CN"}, {"country_name", "中国"}, {"country_code", "0086"}};
    // A null case leaves the key out altogether, which differs from sending it with an empty text.
    // Both forms are covered.
    if (!c.ssoUrl.is_null()) bean["sso_url"] = c.ssoUrl;
    // Routed after scriptStartup(), so that this answer is the one in force when the kit starts.
    server().route("/sdkAccount/getCurCountryInfo", json{{"status", 1}, {"bean", bean}});
    // The server's record of requests grows over all five cases. Taking the count before the start
    // lets the check below ask for one more request instead of a fixed total.
    size_t areasBefore = server().operationsOn("/SdkAccount/getArea").size();
    logLines.clear();
    startKit();
    // The country is still held for the screens; requests stay on this server.
    auto info = manager().currentCountryInfoModel();
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(info->countryId, "CN") << c.name;
    EXPECT_EQ(RQASNetworkManager::sharedNetworkManager().getMainDomain(), server().baseUrl()) << c.name;
    EXPECT_EQ(server().operationsOn("/SdkAccount/getArea").size(), areasBefore + 1) << c.name;
    // A line counts when it holds both texts, and the condition adds 0 or 1 per line. Exactly one
    // is expected in each case, also when the address is simply missing.
    int warnings = 0;
    for (const auto& line : logLines)
      warnings += line.find("Warning --> ") != std::string::npos && line.find("address") != std::string::npos;
    EXPECT_EQ(warnings, 1) << c.name;
  }
}

TEST_F(UserManagerTest, OfflineStartShowsTheNetworkTextOnce) {
  // This is a copy of the shared settings. It has to be changed and set before startKit(), so that
  // the first request already goes to an address where the connection fails.
  auto settings = platform::AppSettings::shared();
  settings.accountService = "https://127.0.0.1:1/";
  platform::AppSettings::setShared(settings);
  startKit();
  settle();
  // ElementsAre with a single text fails on a second toast as well as on a missing one.
  EXPECT_THAT(toasts, ElementsAre("网络连接失败，请检查您的网络"));
  EXPECT_FALSE(manager().currentCountryInfoModel());
}

// Code 1014 ends the session, whether it comes as a number or as text. Another refusal such as
// 1003 leaves the user logged in, as does a valid token.
TEST_F(UserManagerTest, StartupTokenCheckOutcomes) {
  struct Case {
    const char* name;
    json answer;
    bool loggedInAfter;
  } cases[] = {{"expired", {{"status", 0}, {"errorCode", 1014}, {"message", "expired"}}, false},
               {"expired as text", {{"status", 0}, {"errorCode", "1014"}, {"message", "expired"}}, false},
               {"other refusal", {{"status", 0}, {"errorCode", 1003}, {"message", "frozen"}}, true},
               {"valid", {{"status", 1}}, true}};
  // Observed before the first start, because the logout under test is posted by the startup check
  // itself. One registration serves all four cases.
  observeSessionNotifications();
  for (const auto& c : cases) {
    // Saved anew in each round, since an earlier case may have logged the user out.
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

// Runs the five ways to log in through the same checks: the session and the history record exist
// when the notification is posted, and the success closure comes after that. The partner login
// differs in leaving no history record.
TEST_F(UserManagerTest, LoginsPostInOrderAfterTheSessionAndRecordAreStored) {
  started();
  server().route("/SdkAccount/login", json{{"status", 1}, {"sso_tk", "tok-a"}, {"tv_token", 7}, {"bean", userBean("a")}});
  server().route("/SdkAccount/mobileShortRegAndLogin",
                 json{{"status", 1}, {"sso_tk", "tok-b"}, {"bean", userBean("b")}});
  // The id is a number here, yet the uid is expected as the text "300". The registration answers
  // also carry the token inside the bean, while the other three carry it beside the bean.
  server().route("/SdkAccount/reg", json{{"status", 1}, {"bean", {{"ssouid", 300}, {"sso_tk", "tok-c"}}}});
  server().route("/sdkAccount/regUser/version/3.0", json{{"status", 1}, {"bean", {{"ssouid", "d"}, {"sso_tk", "tok-d"}}}});
  server().route("/oauth/appssoqq",
                 json{{"status", 1}, {"sso_tk", "tok-e"}, {"bean", {{"uid", "e"}, {"user_connect", {{"qq", "x"}}}}}});
  for (const char* s : {"tok-a", "tok-b", "tok-c", "tok-d", "tok-e", "pw"}) secret(s);
  secret(RQAS_md5("pw"));
  // An earlier record of "a" whose touch-ID tag the login must carry over.
  RQASLiteUserInKeychain earlier;
  earlier.uid = "a";
  earlier.token = "tok-old";
  earlier.touchIdTag = "tag-a";
  manager().keychainSaveUser(earlier);
  settle();

  struct Case {
    const char* name;
    std::function<void(RQASUserManager::UserBlock, RQASFailureBlock)> op;
    const char* uid;
    const char* token;
    // Whether this login leaves a record in the keychain history. It selects "record" or
    // "no-record" in the expected event and skips the history checks when false.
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
         // A partner login takes two steps. This call takes the closures and waits, and
         // onQQLoginDone() then hands in the partner's access token and open id, which starts the
         // exchange with the account server.
         manager().qqSSOLoginWithScope({"get_user_info"}, this, s, f);
         manager().onQQLoginDone({"qq-access", "qq-open"});
       },
       "e", "tok-e", false},
  };
  for (const auto& c : cases) {
    events.clear();
    // Marks where this case's requests begin, so that refreshes made by earlier logins are not
    // counted again below.
    size_t opsBefore = server().operations().size();
    auto user = await(c.op);
    ASSERT_TRUE(user) << c.name;
    EXPECT_EQ(user->uid, c.uid) << c.name;
    // The event text describes the state at the moment of the notification. For the first case it
    // is "DidLogin:a record session", which means that observers already find both the history
    // record and the session in place.
    EXPECT_THAT(events, ElementsAre(std::string("DidLogin:") + c.uid + (c.record ? " record" : " no-record") + " session",
                                    "success"))
        << c.name;
    EXPECT_EQ(manager().ssoToken(), c.token) << c.name;
    // A profile refresh asks for the user just logged in (the password login
    // takes the profile from its own answer and asks for none).
    std::vector<std::string> refreshes;
    auto ops = server().operations();
    for (size_t i = opsBefore; i < ops.size(); ++i)
      if (ops[i].path.rfind("/SdkAccount/getUserByID/", 0) == 0) refreshes.push_back(ops[i].path);
    // Both sides are booleans, so this demands that the list is empty for the password login and
    // not empty for the other four.
    EXPECT_EQ(refreshes.empty(), std::string(c.name) == "password") << c.name;
    for (const auto& path : refreshes)
      EXPECT_EQ(path, std::string("/SdkAccount/getUserByID/uid/") + c.uid + "/dlevel/total") << c.name;
    if (!c.record) continue;
    auto history = manager().keychainHistoryUserInfo();
    ASSERT_TRUE(history) << c.name;
    auto record = std::find_if(history->begin(), history->end(), [&](const auto& r) { return r.uid == c.uid; });
    // Stops the test before the iterator is dereferenced when no record was found.
    ASSERT_NE(record, history->end()) << c.name;
    EXPECT_EQ(record->token, c.token) << c.name;
    // The login for "a" replaces the token of the earlier record but has to carry its touch-ID tag
    // over. The other users had no earlier record, so their tag is empty.
    EXPECT_EQ(record->touchIdTag, std::string(c.uid) == "a" ? "tag-a" : "") << c.name;
  }
  EXPECT_EQ(lastParams("/SdkAccount/login")["password"], RQAS_md5("pw"));
  // The partner login is the last case, so its user is current. The profile refresh that followed
  // it answered without partner data, and the data from the login answer has to survive that.
  EXPECT_EQ(manager().currentUser()->userConnect, json({{"qq", "x"}}));
  // The shared prefix "tok-" covers the tokens of the five logins and that of the earlier record
  // in one search.
  EXPECT_EQ(defaultsFileText().find("tok-"), std::string::npos);
}

// Follows one user through a profile change, a failed refresh, logout and token checks. The steps
// build on each other: `events` is cleared where a new sequence starts, and a session is saved
// again before each token check.
TEST_F(UserManagerTest, ProfileChangeLogoutAndExpiredTokenNotifications) {
  started();
  saveSession("p1", "tok-p1");
  server().route("/sdkAccount/updateUserInfo", json{{"status", 1}, {"change", "done"}});
  // Starts as JSON null and is set by the success closure, so it also serves as the flag the pump
  // waits for.
  json changeAnswer;
  manager().modifyUserInfoWithUid(std::string("p1"), std::nullopt, std::nullopt, std::string("Nick"), std::nullopt,
                                  std::nullopt, [&](const json& a) {
                                    events.push_back("success");
                                    changeAnswer = a;
                                  },
                                  [](auto&&...) { FAIL(); });
  ASSERT_TRUE(pump([&] { return !changeAnswer.is_null(); }));
  EXPECT_THAT(events, ElementsAre("DidUpdateInfo:p1 record session", "success"));
  EXPECT_EQ(changeAnswer["change"], "done");
  // The name comes from the profile route and not from the "Nick" that was sent. A successful
  // change is followed by a refresh, and the refreshed profile is what is kept.
  EXPECT_EQ(manager().currentUser()->nickname, "fresh-p1");
  EXPECT_EQ(manager().ssoToken(), "tok-p1");
  // The map must match as a whole, so an extra parameter fails the test. The address and device
  // values are copied from the request itself, which checks only that they are present: a missing
  // one would be "" on the expected side and absent on the other.
  EXPECT_EQ(lastParams("/sdkAccount/updateUserInfo"),
            (std::map<std::string, std::string>(
                {{"uid", "p1"}, {"nickname", "Nick"}, {"tk", "tok-p1"}, {"clientip", lastParams("/sdkAccount/updateUserInfo")["clientip"]},
                 {"registService", "mapp"}, {"equipType", lastParams("/sdkAccount/updateUserInfo")["equipType"]},
                 {"equipID", lastParams("/sdkAccount/updateUserInfo")["equipID"]},
                 {"deviceid", lastParams("/sdkAccount/updateUserInfo")["deviceid"]}, {"lang", "zh-cn"}, {"version", "3.0"}})));

  // A refresh that fails reports its error and posts nothing.
  events.clear();
  server().route("/SdkAccount/getUserByID/*", json{{"status", 0}, {"errorCode", 1099}, {"message", "gone"}});
  FailureRecord refresh;
  manager().modifyUserInfoWithUid(std::string("p1"), std::string("2"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  [](const json&) { FAIL(); }, recordFailure(refresh));
  // The change itself was still answered with status 1. The one reported outcome is the failure of
  // the refresh behind it, with that answer's code 1099.
  ASSERT_TRUE(pump([&] { return refresh.calls == 1; }));
  EXPECT_EQ(refresh.code, 1099);
  EXPECT_TRUE(events.empty());

  // Logout keeps the history and the fingerprint setting, and posts even when logged out.
  manager().logout();
  manager().logout();
  // The second logout has no session left to end and must still post, so two entries are expected.
  EXPECT_THAT(events, ElementsAre("DidLogout", "DidLogout"));
  EXPECT_FALSE(manager().isUserLogin());
  EXPECT_EQ(RQASUserManager::readCustomTouchIdFromAppSetting(), false);
  ASSERT_TRUE(manager().keychainHistoryUserInfo());
  EXPECT_EQ(manager().keychainHistoryUserInfo()->at(0).uid, "p1");

  // Logged out, a profile change fails at once and sends nothing.
  size_t sent = server().operations().size();
  FailureRecord loggedOut;
  manager().modifyUserInfoWithUid(std::string("p1"), std::nullopt, std::nullopt, std::string("N"), std::nullopt, std::nullopt,
                                  [](const json&) { FAIL(); }, recordFailure(loggedOut));
  // Checked right after the call without pumping, so the failure closure has to run before
  // modifyUserInfoWithUid() returns.
  EXPECT_EQ(loggedOut.message, "当前用户不存在");
  settle();
  EXPECT_EQ(server().operations().size(), sent);

  // A 1014 answer logs out before the failure closure, whatever token was checked.
  saveSession("p2", "tok-p2");
  events.clear();
  server().route("/SdkAccount/checkTk", json{{"status", 0}, {"errorCode", 1014}, {"message", "expired"}});
  FailureRecord expired;
  // The token passed in is not the one of the session. The answer still ends the session of "p2",
  // because the code alone decides and the two tokens are not compared.
  manager().checkTokenValid(std::string("some-other-token"), [](const json&) { FAIL(); },
                            [&](const auto& e, const json& code, const std::string& m) {
                              // Noted by hand next to the notifications, so that the check below
                              // can prove the logout was posted before the closure ran.
                              events.push_back("failure");
                              recordFailure(expired)(e, code, m);
                            });
  ASSERT_TRUE(pump([&] { return expired.calls == 1; }));
  EXPECT_THAT(events, ElementsAre("DidLogout", "failure"));

  saveSession("p3", "tok-p3");
  server().route("/SdkAccount/checkTk", json{{"status", 0}, {"errorCode", 1003}, {"message", "frozen"}});
  FailureRecord frozen;
  manager().checkTokenValid(std::string("tok-p3"), [](const json&) { FAIL(); }, recordFailure(frozen));
  ASSERT_TRUE(pump([&] { return frozen.calls == 1; }));
  EXPECT_TRUE(manager().isUserLogin());
}

// Checks that a saved session comes back after a restart with its token, its second token and its
// partner data, and that none of this goes through the defaults file.
TEST_F(UserManagerTest, SessionSurvivesRestartInTheSecureStoreOnly) {
  started();
  saveSession("r1", "tok-r1");
  auto user = manager().currentUser();
  user->userConnect = json{{"wx", 1}};
  manager().saveUser(user, std::string("tok-r1"), std::string("tv-r1"));
  secret("tv-r1");
  runUntilIdle();
  // The same uid without partner data keeps the earlier partner data.
  auto again = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary({{"uid", "r1"}}));
  // This model has the same uid but no `userConnect`, so saving it must merge and not simply
  // replace. Otherwise an ordinary profile refresh would wipe the partner data.
  manager().saveUser(again, std::string("tok-r1"), std::string("tv-r1"));
  EXPECT_EQ(manager().currentUser()->userConnect, json({{"wx", 1}}));
  runUntilIdle();

  size_t sent = server().operations().size();
  // From here on the state can come only from storage. The request count taken before shows that
  // reading the session back needs no request.
  restart();
  EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin());
  EXPECT_EQ(RQASUserManager::defaultUserManager().ssoToken(), "tok-r1");
  EXPECT_EQ(RQASUserManager::defaultUserManager().tvToken(), "tv-r1");
  EXPECT_EQ(RQASUserManager::defaultUserManager().currentUser()->userConnect, json({{"wx", 1}}));
  EXPECT_EQ(server().operations().size(), sent);
  EXPECT_EQ(defaultsFileText().find("tok-r1"), std::string::npos);
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey(kRQASLegacyUserInfoKey));
}

// An older form of the session sits in the user defaults. The first half checks that it is moved
// to the secure store, the second that unreadable state in either place is removed with one
// warning.
TEST_F(UserManagerTest, LegacyPlainSessionIsMovedOnceAndCorruptStateIsDropped) {
  RQUserModel legacy = RQUserModel::initWithDictionary({{"uid", "l1"}});
  legacy.ssoToken = "tok-l1";
  secret("tok-l1");
  platform::UserDefaults::standard().setDictionary(kRQASLegacyUserInfoKey, legacy.encode());
  // This first access is what loads the session and moves it. The legacy key is written before it,
  // while no manager has loaded a session yet in this test.
  EXPECT_EQ(manager().ssoToken(), "tok-l1");
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey(kRQASLegacyUserInfoKey));
  // Forces another load. The legacy key is already gone by now, so the token can only come from
  // the secure store.
  RQASUserManager::resetShared();
  EXPECT_EQ(manager().ssoToken(), "tok-l1");
  EXPECT_EQ(defaultsFileText().find("tok-l1"), std::string::npos);

  struct Case {
    const char* name;
    std::function<void()> corrupt;
  } cases[] = {
      {"legacy text", [] { platform::UserDefaults::standard().setString(kRQASLegacyUserInfoKey, "{not json"); }},
      {"legacy number", [] { platform::UserDefaults::standard().setInteger(kRQASLegacyUserInfoKey, 5); }},
      {"session item", [] {
         platform::SecureItem item;
         item.service = kRQASSessionService;
         item.account = kRQASSessionAccount;
         // The bytes spell "[1]", which is valid JSON but not an object. The case therefore gets
         // past parsing and tests the check of the shape.
         item.data = {'[', '1', ']'};
         platform::SecureItemStore::shared().add(item);
       }},
  };
  for (const auto& c : cases) {
    // The order is needed: logout clears what the previous round left, the reset makes the next
    // access load again, and the log is cleared so that only the load's own line is counted. The
    // bad state must be in place before manager() is next called.
    manager().logout();
    RQASUserManager::resetShared();
    logLines.clear();
    c.corrupt();
    EXPECT_FALSE(manager().isUserLogin()) << c.name;
    EXPECT_FALSE(platform::UserDefaults::standard().hasKey(kRQASLegacyUserInfoKey)) << c.name;
    EXPECT_NE(platform::SecureItemStore::shared().copy(kRQASSessionService, kRQASSessionAccount, "", nullptr),
              platform::kSecSuccess)
        << c.name;
    // Stops the test if there is no line, because the next check reads the first element.
    ASSERT_EQ(logLines.size(), 1u) << c.name;
    EXPECT_THAT(logLines[0], ::testing::HasSubstr("Warning --> ")) << c.name;
  }
}

// Makes every write of the shared secure store fail until the returned
// closure puts its folder back; what the store holds stays readable.
std::function<void()> failStoreWrites(const std::filesystem::path& sandboxRoot) {
  namespace fs = std::filesystem;
  platform::SecureItem probe;
  // Reads once while the folder is still there. After the folder has been moved, the store can
  // answer only from what it already holds in memory.
  platform::SecureItemStore::shared().copy("", "", "", &probe);
  auto folder = sandboxRoot / "Keychain";
  auto aside = sandboxRoot / "Keychain.aside";
  std::error_code ec;
  // Removes a folder left by an earlier call, because a rename onto a folder that is not empty
  // fails.
  fs::remove_all(aside, ec);
  fs::rename(folder, aside, ec);
  // A plain file now takes the folder's place, so nothing can be created beneath that path and
  // writes fail.
  std::ofstream(folder) << "not a folder";
  // The paths are captured by value, as the locals are gone when the closure runs. The plain file
  // has to be removed first, since a folder cannot be renamed onto it. Until the closure is
  // called, the store's files stay set aside.
  return [folder, aside] {
    std::error_code ec;
    fs::remove(folder, ec);
    fs::rename(aside, folder, ec);
  };
}

// Needed by tests that use failStoreWrites(), which works by moving the store's folder. The kind
// of storage is chosen before the reset, so that the next shared store is created with it. Call it
// before anything is saved, or those items stay behind in the old store.
void useFileStore() {
  platform::SecureItemStore::setSharedStorage(platform::SecureItemStore::Storage::File);
  platform::SecureItemStore::resetShared();
}

// The user has to be logged out for the running app even when the stored session cannot be
// removed. The user, the token and the login state are all checked in memory while the store still
// fails.
TEST_F(UserManagerTest, LogoutHoldsWhenTheStoreCannotDeleteTheSession) {
  useFileStore();
  started();
  saveSession("h1", "tok-h1");
  ASSERT_TRUE(manager().isUserLogin());
  auto restore = failStoreWrites(sandboxRoot());
  events.clear();
  logLines.clear();
  manager().logout();
  EXPECT_THAT(events, ElementsAre("DidLogout"));
  EXPECT_FALSE(manager().isUserLogin());
  EXPECT_EQ(manager().currentUser(), nullptr);
  EXPECT_EQ(manager().ssoToken(), std::nullopt);
  bool logged = std::any_of(logLines.begin(), logLines.end(), [](const std::string& line) {
    return line.find("could not be deleted (status -36)") != std::string::npos;
  });
  EXPECT_TRUE(logged);
  restore();

  // A later login in the same run counts again.
  saveSession("h2", "tok-h2");
  // The logged-out state kept after the failed delete must not hide a session that is saved later.
  EXPECT_EQ(manager().currentUser()->uid, "h2");

  // An emptied session, what a failed delete is overwritten with, is not used at the next start.
  platform::SecureItem emptied;
  emptied.data.clear();
  // Written straight to the store, so the manager knows nothing of it until it is reset and loads
  // again.
  ASSERT_EQ(platform::SecureItemStore::shared().update(kRQASSessionService, kRQASSessionAccount, "", emptied),
            platform::kSecSuccess);
  RQASUserManager::resetShared();
  logLines.clear();
  EXPECT_FALSE(manager().isUserLogin());
  EXPECT_NE(platform::SecureItemStore::shared().copy(kRQASSessionService, kRQASSessionAccount, "", nullptr),
            platform::kSecSuccess);
  // An empty session is an expected leftover of a logout, so it is dropped without a log line.
  // Unreadable content such as "[1]" is dropped with a warning instead.
  EXPECT_TRUE(logLines.empty());
}

// The refresh is started and the logout follows before the loop is pumped, so the answer arrives
// when there is no user any more. It has to fail and must not save the profile with the old token.
TEST_F(UserManagerTest, ARefreshEndingAfterTheLogoutDoesNotLogBackIn) {
  started();
  saveSession("r1", "tok-r1");
  FailureRecord refresh;
  manager().updateCurrentUserInfoSuccess([](std::shared_ptr<RQUserModel>) { FAIL(); }, recordFailure(refresh));
  manager().logout();
  ASSERT_TRUE(pump([&] { return refresh.calls == 1; }));
  EXPECT_EQ(refresh.message, "当前用户不存在");
  // The request did go out, so the failure was not a refusal before sending. It comes from the
  // check made once the answer is in.
  EXPECT_EQ(server().operationsOn("/SdkAccount/getUserByID/uid/r1/dlevel/total").size(), 1u);
  EXPECT_FALSE(manager().isUserLogin());
  // A late save could have reached the store without changing the state in memory. Loading again
  // shows that nothing was written there either.
  RQASUserManager::resetShared();
  EXPECT_FALSE(manager().isUserLogin());
}

// The legacy copy may be removed only after the secure store has taken the session. If it went
// first and the write failed, the user would be logged out at the next start.
TEST_F(UserManagerTest, LegacySessionStaysUntilTheSecureStoreHoldsIt) {
  useFileStore();
  RQUserModel legacy = RQUserModel::initWithDictionary({{"uid", "l2"}});
  legacy.ssoToken = "tok-l2";
  secret("tok-l2");
  auto& defaults = platform::UserDefaults::standard();
  defaults.setDictionary(kRQASLegacyUserInfoKey, legacy.encode());
  // Writes have to fail before the first access to manager(), because that access is what tries to
  // move the session.
  auto restore = failStoreWrites(sandboxRoot());
  // The session is usable in this run although the move failed, and the legacy key stays as its
  // only stored copy.
  EXPECT_EQ(manager().ssoToken(), "tok-l2");
  EXPECT_TRUE(defaults.hasKey(kRQASLegacyUserInfoKey));
  restore();

  // Stands for the next start, with the store working again. The move is tried once more, and this
  // time the key goes.
  RQASUserManager::resetShared();
  EXPECT_EQ(manager().ssoToken(), "tok-l2");
  EXPECT_FALSE(defaults.hasKey(kRQASLegacyUserInfoKey));
  EXPECT_EQ(platform::SecureItemStore::shared().copy(kRQASSessionService, kRQASSessionAccount, "", nullptr),
            platform::kSecSuccess);
}

TEST_F(UserManagerTest, DeepAnswersFailWithTheNetworkText) {
  started();
  // 20000 opening and 20000 closing brackets are well-formed JSON, but nested so deeply that a
  // decoder which recurses without a limit could run out of stack.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  server().route("/SdkAccount/login", [deep](const RecordedRequest&) { return Reply::text(deep, "application/json"); });
  FailureRecord login;
  manager().loginWithAccount(std::string("acc"), std::string("pw"), std::nullopt, std::nullopt,
                             [](std::shared_ptr<RQUserModel>) { FAIL(); }, recordFailure(login));
  ASSERT_TRUE(pump([&] { return login.calls == 1; }));
  EXPECT_EQ(login.message, "网络连接失败，请检查您的网络");
  ASSERT_TRUE(login.error);
  EXPECT_EQ(login.error->code, kRQASErrorCannotDecode);

  // A deep clock answer ends the operation the same way, before it is sent.
  size_t sent = server().operationsOn("/SdkAccount/login").size();
  // Queued for the next question about the server's time. The login needs that answer before it
  // can send its own request, so the count of login requests has to stay where it was.
  server().queueClock(Reply::text(deep, "application/json"));
  FailureRecord clock;
  manager().loginWithAccount(std::string("acc"), std::string("pw"), std::nullopt, std::nullopt,
                             [](std::shared_ptr<RQUserModel>) { FAIL(); }, recordFailure(clock));
  ASSERT_TRUE(pump([&] { return clock.calls == 1; }));
  EXPECT_EQ(clock.message, "网络连接失败，请检查您的网络");
  EXPECT_EQ(server().operationsOn("/SdkAccount/login").size(), sent);
  EXPECT_FALSE(manager().isUserLogin());
}

TEST_F(UserManagerTest, ParametersSentPerOperation) {
  started();
  // These paths answer with a refusal, so each operation ends in its failure closure. The test
  // cares only about the parameters that were sent.
  for (const char* path : {"/SdkAccount/login", "/SdkAccount/clientSendCode", "/sdkAccount/sendEmailCode/version/3.0",
                           "/SdkAccount/mobileShortRegAndLogin", "/SdkAccount/reg", "/sdkAccount/uploadAvatar",
                           "/sdkAccount/getProtocol"})
    server().route(path, json{{"status", 0}, {"errorCode", 1}, {"message", "stop"}});
  secret("secret-pw");
  secret(RQAS_md5("secret-pw"));
  // Starts one operation and waits for its single failure. The record is a local that the closure
  // refers to, so the wait must be over before the function returns.
  auto send = [&](const std::function<void(RQASFailureBlock)>& op) {
    FailureRecord f;
    op(recordFailure(f));
    EXPECT_TRUE(pump([&] { return f.calls == 1; }));
  };
  using P = std::map<std::string, std::string>;
  // Copies just the keys that are present, so a parameter that was not sent stays absent from the
  // result. Naming a key here and leaving it out of the expected map therefore checks that it was
  // not sent.
  auto subset = [](P all, std::initializer_list<const char*> keys) {
    P out;
    for (const char* k : keys)
      if (all.count(k)) out[k] = all[k];
    return out;
  };
  auto& m = manager();
  struct LoginCase {
    std::optional<std::string> value, id;
    // Whether the captcha value and its id are expected on the wire. For the login both must be
    // given and the value must not be blank, otherwise neither is sent.
    bool sent;
  } logins[] = {{"abcd", "cid", true}, {"", "cid", false}, {" ", "cid", false}, {"abcd", std::nullopt, false}};
  for (const auto& c : logins) {
    send([&](auto f) { m.loginWithAccount(std::string("acc"), std::string("secret-pw"), c.value, c.id, nullptr, f); });
    P expected{{"loginname", "acc"}, {"password", RQAS_md5("secret-pw")}, {"md5", "1"}, {"plat", kPlatform}, {"profile", "1"}};
    if (c.sent) expected.insert({{"verify", *c.value}, {"captchaId", *c.id}});
    EXPECT_EQ(subset(lastParams("/SdkAccount/login"), {"loginname", "password", "md5", "plat", "profile", "verify", "captchaId"}),
              expected);
  }
  // The rule for codes is looser than for the login. A value of " " is sent along with its id,
  // while an empty value or a missing id drops both. An action outside the known range, here 7,
  // goes out as an empty text.
  struct CodeCase {
    unsigned action;
    std::optional<std::string> value, id;
    const char* wireAction;
    bool pair;
  } codes[] = {{0, " ", "c", "reg", true},          {1, "", "c", "resetpwd", false}, {2, "v", std::nullopt, "bind", false},
               {3, "v", "c", "shortloginreg", true}, {4, "v", "c", "clientSendCode", true}, {7, "v", "c", "", true}};
  for (const auto& c : codes) {
    send([&](auto f) { m.requestSMSCodeWithPhone(std::string("139"), c.action, c.value, c.id, nullptr, f); });
    auto p = lastParams("/SdkAccount/clientSendCode");
    EXPECT_EQ(p["action"], c.wireAction) << c.action;
    // The sum must be 2 or 0, so sending one half of the pair without the other gives 1 and fails.
    EXPECT_EQ(p.count("captchaValue") + p.count("captchaId"), c.pair ? 2u : 0u) << c.action;
    EXPECT_EQ(p["mobile"], "139");
  }
  // A blank captcha value is sent here too, as for phone codes. The call after it uses action 2,
  // which has no name for email and goes out as an empty text.
  send([&](auto f) { m.requestActivateCodeWithEmail(std::string("a@b.cn"), 0, std::string(" "), std::string("c"), nullptr, f); });
  EXPECT_EQ(subset(lastParams("/sdkAccount/sendEmailCode/version/3.0"), {"email", "action", "captchaValue"}),
            (P{{"email", "a@b.cn"}, {"action", "reg"}, {"captchaValue", " "}}));
  send([&](auto f) { m.requestActivateCodeWithEmail(std::string("a@b.cn"), 2, std::nullopt, std::nullopt, nullptr, f); });
  EXPECT_EQ(lastParams("/sdkAccount/sendEmailCode/version/3.0")["action"], "");

  send([&](auto f) { m.regLoginWithPhone(std::string("me@x.cn"), std::string("1234"), std::string("v"), std::string("c"), nullptr, f); });
  auto sms = lastParams("/SdkAccount/mobileShortRegAndLogin");
  // An address given in place of a phone number goes out as `email`, and `mobile` is left out.
  // `captchaId` is asked for but not expected, because the pair passed to the call is not sent in
  // this request.
  EXPECT_EQ(subset(sms, {"email", "mobile", "code", "registService", "profile", "captchaId"}),
            (P{{"email", "me@x.cn"}, {"code", "1234"}, {"registService", "shortloginreg"}, {"profile", "1"}}));

  send([&](auto f) { m.registerWithPhone(std::string("137"), std::string("secret-pw"), std::string(" "), nullptr, f); });
  // The blank code is left out, and the password is expected as given, where the login sends its
  // MD5 digest.
  EXPECT_EQ(subset(lastParams("/SdkAccount/reg"), {"mobile", "password", "code"}), (P{{"mobile", "137"}, {"password", "secret-pw"}}));

  // Avatar: `tk` only with a session.
  send([&](auto f) { m.updateUserHeadImage(std::vector<uint8_t>{1, 2}, nullptr, f); });
  EXPECT_EQ(lastParams("/sdkAccount/uploadAvatar").count("tk"), 0u);
  saveSession("v1", "tok-v1");
  send([&](auto f) { m.updateUserHeadImage(std::vector<uint8_t>{1, 2}, nullptr, f); });
  EXPECT_EQ(lastParams("/sdkAccount/uploadAvatar")["tk"], "tok-v1");

  send([&](auto f) { m.requestUserProtocolInfoSuccess(nullptr, f); });
  EXPECT_EQ(subset(lastParams("/sdkAccount/getProtocol"), {"plat", "lang", "country"}),
            (P{{"plat", kPlatform}, {"lang", "zh-cn"}, {"country", "CN"}}));
}

// Compares the complete set of an operation's own parameters, so one that is added or lost fails
// the test. A second part checks which error codes of the token check end the session.
TEST_F(UserManagerTest, RegistrationAndTokenCheckParameters) {
  started();
  for (const char* path : {"/sdkAccount/regUser/version/3.0", "/SdkAccount/reg"})
    server().route(path, json{{"status", 0}, {"errorCode", 1}, {"message", "stop"}});
  secret("reg-pw");
  using P = std::map<std::string, std::string>;
  // Removes the parameters that accompany the requests in general, so that the expected maps need
  // to list just what belongs to the operation.
  auto own = [](P all) {
    for (const char* base : {"clientip", "registService", "equipType", "equipID", "deviceid", "lang", "version"})
      all.erase(base);
    return all;
  };
  struct Case {
    const char* name;
    std::function<void(RQASFailureBlock)> op;
    const char* path;
    // A code is expected only when it carries content: " \t" and the text "(null)" both count as
    // no code and must leave the key out.
    P expected;
  } cases[] = {
      {"account with code",
       [&](auto f) { manager().registerWithAccount(std::string("me@x.cn"), std::string("reg-pw"), std::string("9"), nullptr, f); },
       "/sdkAccount/regUser/version/3.0", P{{"loginname", "me@x.cn"}, {"password", "reg-pw"}, {"plat", kPlatform}, {"code", "9"}}},
      {"account with blank code",
       [&](auto f) { manager().registerWithAccount(std::string("acc"), std::string("reg-pw"), std::string(" \t"), nullptr, f); },
       "/sdkAccount/regUser/version/3.0", P{{"loginname", "acc"}, {"password", "reg-pw"}, {"plat", kPlatform}}},
      {"phone with code",
       [&](auto f) { manager().registerWithPhone(std::string("137"), std::string("reg-pw"), std::string("42"), nullptr, f); },
       "/SdkAccount/reg", P{{"mobile", "137"}, {"password", "reg-pw"}, {"plat", kPlatform}, {"code", "42"}}},
      {"phone with \"(null)\" code",
       [&](auto f) { manager().registerWithPhone(std::string("137"), std::string("reg-pw"), std::string("(null)"), nullptr, f); },
       "/SdkAccount/reg", P{{"mobile", "137"}, {"password", "reg-pw"}, {"plat", kPlatform}}},
      {"token check",
       [&](auto f) { manager().checkTokenValid(std::string("tk-check"), nullptr, f); },
       "/SdkAccount/checkTk", P{{"tk", "tk-check"}, {"plat", kPlatform}}},
      {"token check with profile",
       [&](auto f) { manager().checkTokenValidReturn(std::string("tk-check"), nullptr, f); },
       "/SdkAccount/checkTk", P{{"tk", "tk-check"}, {"plat", kPlatform}, {"need_profile", "1"}, {"all", "1"}}},
  };
  server().route("/SdkAccount/checkTk", json{{"status", 0}, {"errorCode", 1}, {"message", "stop"}});
  for (const auto& c : cases) {
    FailureRecord f;
    c.op(recordFailure(f));
    ASSERT_TRUE(pump([&] { return f.calls == 1; })) << c.name;
    EXPECT_EQ(own(lastParams(c.path)), c.expected) << c.name;
  }

  // The expiry code is read by its integer value, whatever JSON kind carries it.
  struct Expiry {
    json code;
    bool logsOut;
  } expiries[] = {{1014, true}, {"1014", true}, {1014.0, true}, {" 1014", true}, {"10140", false}, {1015, false}};
  // The leading space in " 1014" is skipped and 1014.0 counts as 1014, so both log out. "10140" is
  // read as a whole and not by its first four digits, so it does not.
  for (const auto& c : expiries) {
    saveSession("x1", "tok-x1");
    server().route("/SdkAccount/checkTk", json{{"status", 0}, {"errorCode", c.code}, {"message", "m"}});
    FailureRecord f;
    manager().checkTokenValid(std::string("tok-x1"), nullptr, recordFailure(f));
    ASSERT_TRUE(pump([&] { return f.calls == 1; })) << c.code.dump();
    // The closure gets the code as the server sent it, so the text "1014" stays text although it
    // was read as a number to decide on the logout.
    EXPECT_EQ(f.code, c.code) << c.code.dump();
    EXPECT_EQ(manager().isUserLogin(), !c.logsOut) << c.code.dump();
  }
}

// A value placed in the path must stay one segment. A slash becomes %2F, a space %20 and 中 its
// three UTF-8 bytes, while "+" and "@" stay. An empty value and the dot segments, which would
// change the path itself, are refused.
TEST_F(UserManagerTest, PathSuffixesAreOneEscapedSegment) {
  started();
  server().route("/sdkAccount/checkMobileExists/mobile/*", json{{"status", 1}, {"bean", {{"result", 1}}}});
  struct Case {
    const char* value;
    const char* wire;  // nullptr: refused before sending
  } cases[] = {{"13800000000", "/sdkAccount/checkMobileExists/mobile/13800000000"},
               {"a/b", "/sdkAccount/checkMobileExists/mobile/a%2Fb"},
               {"1 2", "/sdkAccount/checkMobileExists/mobile/1%202"},
               {"中", "/sdkAccount/checkMobileExists/mobile/%E4%B8%AD"},
               {"+86@x", "/sdkAccount/checkMobileExists/mobile/+86@x"},
               {"..", nullptr},
               {".", nullptr},
               {"", nullptr}};
  for (const auto& c : cases) {
    size_t before = server().operations().size();
    FailureRecord f;
    json answer;
    manager().checkMobileNumber(std::string(c.value), [&](const json& a) { answer = a; }, recordFailure(f));
    if (!c.wire) {
      // No pumping comes before this check, so the refusal has to reach the closure during the
      // call. The error is set but the code is 0, as there was no answer from the server to take
      // one from.
      EXPECT_EQ(f.calls, 1) << c.value;
      EXPECT_TRUE(f.error) << c.value;
      EXPECT_EQ(f.code, 0) << c.value;
      settle();
      EXPECT_EQ(server().operations().size(), before) << c.value;
      continue;
    }
    ASSERT_TRUE(pump([&] { return !answer.is_null(); })) << c.value;
    EXPECT_EQ(AccountServiceServer::wirePath(server().operations().back()), c.wire);
  }
  server().route("/SdkAccount/getUserByID/*", json{{"status", 1}, {"bean", userBean("x")}});
  std::shared_ptr<RQUserModel> fetched;
  manager().updateUserInfoWithUID(std::string("a/b"), [&](auto u) { fetched = u; }, nullptr);
  ASSERT_TRUE(pump([&] { return fetched != nullptr; }));
  // The same escaping applies in the middle of a path: the slash inside the uid must not split it
  // into two segments before "/dlevel".
  EXPECT_EQ(AccountServiceServer::wirePath(server().operations().back()), "/SdkAccount/getUserByID/uid/a%2Fb/dlevel/total");
}

// The session's token and user id go back out in request headers: an
// answer whose value holds a control byte, at either end of the range,
// fails its login with the kit's text and keeps nothing of it.
TEST_F(UserManagerTest, ASessionValueHoldingAControlByteFailsTheLoginAndIsNeverKept) {
  started();
  // The literal is split after \x01 because a hex escape takes in all the hex digits that follow
  // it. Written in one piece, the E would be read as part of the escape and give the byte 0x1E.
  server().route("/SdkAccount/login", json{{"status", 1}, {"sso_tk", "TOK\x01" "EN\x7fX"}, {"bean", userBean("a")}});
  // The first token is fine and only `tv_token` is bad, so this case shows that the second token
  // is checked as well.
  server().route("/SdkAccount/mobileShortRegAndLogin",
                 json{{"status", 1}, {"sso_tk", "tok-b"}, {"tv_token", "tv\x1f"}, {"bean", userBean("b")}});
  server().route("/SdkAccount/reg", json{{"status", 1}, {"bean", {{"ssouid", 300}, {"sso_tk", "tok\x7f"}}}});
  server().route("/sdkAccount/regUser/version/3.0", json{{"status", 1}, {"bean", {{"ssouid", "d\x01"}, {"sso_tk", "tok-d"}}}});
  server().route("/oauth/appssoqq", json{{"status", 1}, {"sso_tk", "\x1btok-e"}, {"bean", {{"uid", "e"}}}});
  server().route("/SdkAccount/checkTk", json{{"status", 1}, {"bean", userBean("f\x7f")}});
  struct Case {
    const char* name;
    std::function<void(RQASUserManager::UserBlock, RQASFailureBlock)> op;
  } cases[] = {
      {"password: DEL and 0x01 in the token",
       [&](auto s, auto f) { manager().loginWithAccount(std::string("acc"), std::string("pw"), std::nullopt, std::nullopt, s, f); }},
      {"sms: 0x1F in the second token",
       [&](auto s, auto f) { manager().regLoginWithPhone(std::string("139"), std::string("1234"), std::nullopt, std::nullopt, s, f); }},
      {"phone registration: DEL in the token",
       [&](auto s, auto f) { manager().registerWithPhone(std::string("137"), std::string("pw"), std::nullopt, s, f); }},
      {"account registration: 0x01 in the user id",
       [&](auto s, auto f) { manager().registerWithAccount(std::string("me@x.cn"), std::string("pw"), std::string("9"), s, f); }},
      {"partner: ESC in the token",
       [&](auto s, auto f) {
         manager().qqSSOLoginWithScope({"get_user_info"}, this, s, f);
         manager().onQQLoginDone({"qq-access", "qq-open"});
       }},
      {"keychain: DEL in the user id the token check answers",
       [&](auto s, auto f) {
         // The remembered record itself is clean of control bytes. The bad id comes from the bean
         // in the token check's answer, so the check has to apply to what is answered and not just
         // to what was stored.
         RQASLiteUserInKeychain remembered;
         remembered.uid = "f";
         remembered.token = "tok-f";
         manager().loginFromKeychain(remembered, s, f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    FailureRecord failure;
    // The cases share one session, so the checks after this line also show that nothing was left
    // behind for the next case.
    EXPECT_FALSE(await(c.op, &failure));
    EXPECT_EQ(failure.message, "数据格式错误");
    EXPECT_THAT(events, ElementsAre("failure")) << "no login was announced";
    EXPECT_FALSE(manager().isUserLogin());
    EXPECT_EQ(manager().ssoToken(), std::nullopt);
  }
  const auto history = manager().keychainHistoryUserInfo();
  // There may be no history at all, in which case an empty list is used. The four bytes searched
  // for are the ones put into the answers above.
  for (const auto& record : history.value_or(std::vector<RQASLiteUserInKeychain>{})) {
    EXPECT_EQ(record.token.find_first_of("\x01\x1b\x1f\x7f"), std::string::npos) << record.uid;
    EXPECT_EQ(record.uid.find_first_of("\x01\x1b\x1f\x7f"), std::string::npos) << record.uid;
  }
}

// Goes through answers that are incomplete or oddly typed. The login part comes first because it
// needs a user who is logged out, and the avatar part uses the session that the SMS login leaves.
TEST_F(UserManagerTest, AnswerHandling) {
  started();
  auto& m = manager();
  // A login answer with a wrongly typed bean saves nothing.
  server().route("/SdkAccount/login", json{{"status", 1}, {"sso_tk", "tok-z"}, {"bean", {1}}});
  secret("tok-z");
  FailureRecord badLogin;
  await([&](auto s, auto f) { m.loginWithAccount(std::string("a"), std::string("p"), std::nullopt, std::nullopt, s, f); }, &badLogin);
  EXPECT_EQ(badLogin.message, "数据格式错误");
  EXPECT_FALSE(m.isUserLogin());
  server().route("/SdkAccount/mobileShortRegAndLogin", json{{"status", 1}, {"bean", "text"}});
  FailureRecord badSms;
  await([&](auto s, auto f) { m.regLoginWithPhone(std::string("1"), std::string("2"), std::nullopt, std::nullopt, s, f); }, &badSms);
  EXPECT_EQ(badSms.message, "数据格式错误");

  // Registration: a numeric uid is accepted, a missing token is not.
  server().route("/SdkAccount/reg", json{{"status", 1}, {"bean", {{"ssouid", 77}}}});
  FailureRecord noToken;
  await([&](auto s, auto f) { m.registerWithPhone(std::string("1"), std::string("p"), std::nullopt, s, f); }, &noToken);
  EXPECT_EQ(noToken.message, "数据格式错误");
  EXPECT_FALSE(m.isUserLogin());

  // SMS login whose profile refresh fails keeps its session and succeeds.
  server().route("/SdkAccount/mobileShortRegAndLogin", json{{"status", 1}, {"sso_tk", "tok-s"}, {"bean", userBean("s")}});
  server().route("/SdkAccount/getUserByID/*", json{{"status", 0}, {"errorCode", 5}, {"message", "down"}});
  secret("tok-s");
  events.clear();
  auto smsUser =
      await([&](auto s, auto f) { m.regLoginWithPhone(std::string("1"), std::string("2"), std::nullopt, std::nullopt, s, f); });
  ASSERT_TRUE(smsUser);
  // The login was announced with its session stored, and the failed refresh must not turn that
  // into a failure or add a second notification.
  EXPECT_THAT(events, ElementsAre("DidLogin:s record session", "success"));
  EXPECT_EQ(m.ssoToken(), "tok-s");

  // Avatar with and without `result`.
  server().route("/sdkAccount/uploadAvatar",
                 json{{"status", 1}, {"bean", {{"result", {{"size50", "a50"}, {"size70", "a70"}, {"size200", "a200"}, {"size300", 300}}}}}});
  json avatar;
  m.updateUserHeadImage(std::vector<uint8_t>{1}, [&](const json& a) { avatar = a; }, [](auto&&...) { FAIL(); });
  ASSERT_TRUE(pump([&] { return !avatar.is_null(); }));
  EXPECT_EQ(m.currentUser()->avatar200, "a200");
  // `size300` was sent as a number and is kept as text.
  EXPECT_EQ(m.currentUser()->avatar300, "300");
  server().route("/sdkAccount/uploadAvatar", json{{"status", 1}, {"errorCode", 12}, {"message", "no result"}, {"bean", json::object()}});
  FailureRecord noResult;
  // The status is 1, but without a `result` there is no picture to take over. The operation fails
  // with the code and message of that same answer.
  m.updateUserHeadImage(std::vector<uint8_t>{1}, [](const json&) { FAIL(); }, recordFailure(noResult));
  ASSERT_TRUE(pump([&] { return noResult.calls == 1; }));
  EXPECT_EQ(noResult.code, 12);
  EXPECT_EQ(noResult.message, "no result");

  // Dialling codes stop at the first malformed row.
  server().route("/SdkAccount/getCountryArea",
                 json{{"status", 1}, {"bean", {{"0086", "中国"}, {"0081", "日本"}, {"0001"}, {"0044", "英国"}}}});
  std::vector<std::shared_ptr<RQASCountryCodeModel>> codes;
  bool gotCodes = false;
  m.requestCountryCodeSuccess([&](const auto& list) { codes = list; gotCodes = true; }, nullptr);
  ASSERT_TRUE(pump([&] { return gotCodes; }));
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[1]->countryName, "日本");

  // Lookups with the wrong shape of bean.
  server().route("/SdkAccount/getArea", json{{"status", 1}, {"bean", {{"province", "x"}}}});
  FailureRecord badArea;
  m.requestRegionInfoSuccess(nullptr, recordFailure(badArea));
  ASSERT_TRUE(pump([&] { return badArea.calls == 1; }));
  EXPECT_EQ(badArea.message, "数据结构错误");

  // Agreement: status 1 holds the address; another true status fails with the integer code.
  server().route("/sdkAccount/getProtocol", json{{"status", 1}, {"bean", {{"url", "https://h/agreement"}}}});
  json agreed;
  m.requestUserProtocolInfoSuccess([&](const json& a) { agreed = a; }, nullptr);
  ASSERT_TRUE(pump([&] { return !agreed.is_null(); }));
  EXPECT_EQ(m.userProtocolUrl(), "https://h/agreement");
  server().route("/sdkAccount/getProtocol", json{{"status", "2"}, {"errorCode", "31"}, {"message", "later"}, {"bean", json::object()}});
  FailureRecord otherTrue;
  m.requestUserProtocolInfoSuccess([](const json&) { FAIL(); }, recordFailure(otherTrue));
  ASSERT_TRUE(pump([&] { return otherTrue.calls == 1; }));
  EXPECT_EQ(otherTrue.code, 31);
  EXPECT_TRUE(otherTrue.error);
}

// The row for the current country is looked up in the continent list, so it is null while that
// list is empty even though the country is known. Once the list is loaded, the row appears without
// a new start.
TEST_F(UserManagerTest, CountryRowFollowsTheContinentList) {
  scriptStartup();
  server().route("/sdkAccount/getCountry", json{{"status", 1}, {"bean", json::array()}});
  startKit();
  EXPECT_EQ(manager().currentCountryCodeModel(), nullptr);
  // Routes the usual answers again in place of the empty list. The kit is not restarted, only the
  // one request below is repeated.
  scriptStartup();
  bool loaded = false;
  manager().requestContinentCountryCodeSuccess([&](const auto&) { loaded = true; }, nullptr);
  ASSERT_TRUE(pump([&] { return loaded; }));
  auto row = manager().currentCountryCodeModel();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->countryId, "CN");
  EXPECT_EQ(row->code, "0086");
  EXPECT_EQ(manager().continentCountryCodes()->at(0)->continetName, "亚洲");
}

// Getting a captcha takes two requests: one for the address of the image and one for the image
// itself, whose cookie carries the captcha id. The cases break either step.
TEST_F(UserManagerTest, CaptchaImageAndItsCookie) {
  started();
  // The eight bytes of the PNG signature followed by four dots, with the length of 12 given
  // explicitly. It is enough to be accepted as an image.
  std::string png("\x89PNG\r\n\x1a\n....", 12);
  struct Case {
    const char* name;
    json bean;
    Reply image;
    // The id expected on success. An image without the cookie still succeeds with no id, and when
    // the cookie is set twice the later value counts, here "c-3".
    std::optional<std::string> id;
    const char* failure;  // nullptr: success
  } cases[] = {
      {"cookie", {{"url", "/img"}}, Reply{200, png, "image/png", {{"Set-Cookie", "captchaId=c-1; Path=/"}}}, "c-1", nullptr},
      {"no cookie", {{"url", "/img"}}, Reply{200, png, "image/png", {}}, std::nullopt, nullptr},
      {"twice", {{"url", "/img"}}, Reply{200, png, "image/png", {{"Set-Cookie", "captchaId=c-2"}, {"Set-Cookie", "captchaId=c-3"}}},
       "c-3", nullptr},
      {"not an image", {{"url", "/img"}}, Reply{200, "<html>", "text/html", {}}, std::nullopt, "图片数据格式错误"},
      {"blank url", {{"url", " "}}, Reply{}, std::nullopt, "验证码地址格式错误"},
      {"file url", {{"url", "file:///etc/passwd"}}, Reply{}, std::nullopt, "验证码地址格式错误"},
      {"bean not object", json::array(), Reply{}, std::nullopt, "数据格式错误"},
      {"image error", {{"url", "/img"}}, Reply{404, "", "text/plain", {}}, std::nullopt, "网络连接失败，请检查您的网络"},
  };
  int n = 0;
  for (auto& c : cases) {
    // A new start, so that no cookie of an earlier case is left in the jar.
    RQASNetworkManager::resetShared();
    std::string path = "/img/" + std::to_string(++n);
    json bean = c.bean;
    // The "/img" in the table is a placeholder for the server's address with this round's own
    // path. The base address already ends in a slash, so the leading one of the path is dropped.
    if (bean.is_object() && bean["url"] == "/img") bean["url"] = server().baseUrl() + path.substr(1);
    server().route("/SdkAccount/getCaptcha", json{{"status", 1}, {"bean", bean}});
    server().plainRoute(path, [r = c.image](const RecordedRequest&) { return r; });
    bool done = false;
    std::optional<std::string> id;
    std::vector<uint8_t> image;
    FailureRecord f;
    manager().requestCaptchaSuccess(
        [&](const std::optional<std::string>& captchaId, const std::vector<uint8_t>& bytes) {
          id = captchaId;
          image = bytes;
          done = true;
        },
        [&](const auto& e, const json& code, const std::string& m) {
          recordFailure(f)(e, code, m);
          done = true;
        });
    ASSERT_TRUE(pump([&] { return done; })) << c.name;
    if (c.failure) {
      EXPECT_EQ(f.message, c.failure) << c.name;
      // Failures of the second step have no code from the account server, so 0 is expected, also
      // for the image that answered 404.
      EXPECT_EQ(f.code, 0) << c.name;
    } else {
      EXPECT_EQ(f.calls, 0) << c.name;
      EXPECT_EQ(id, c.id) << c.name;
      EXPECT_EQ(image.size(), png.size()) << c.name;
    }
  }
}

// Feeds the lookups beans of the wrong type at several depths. A request may end in success or in
// failure, as long as it reports and the kit keeps running.
TEST_F(UserManagerTest, OddShapesOfLookupAnswersNeverBreakTheKit) {
  started();
  auto& m = manager();
  const json odd[] = {"text", 5, nullptr, json::object(), json::array({1, "x", nullptr, json::array()}),
                      json::array({{{"continent", 5}, {"contries", {1, {{"name", 2}}, nullptr}}}, {{"province", json::array()}, {"city", "x"}}})};
  for (const auto& bean : odd) {
    for (const char* path : {"/sdkAccount/getCountry", "/SdkAccount/getArea", "/SdkAccount/getCountryArea",
                             "/sdkAccount/getCurCountryInfo", "/sdkAccount/getProtocol", "/SdkAccount/getMsgChannel"})
      server().route(path, json{{"status", 1}, {"bean", bean}});
    int outcomes = 0;
    // Whichever of the four lookups fails has to use the same text and code 0, so a message from
    // deeper down must not reach the caller.
    auto fail = [&](const auto&, const json& code, const std::string& message) {
      ++outcomes;
      EXPECT_EQ(code, 0) << bean.dump();
      EXPECT_EQ(message, "数据结构错误") << bean.dump();
    };
    m.requestContinentCountryCodeSuccess([&](const auto&) { ++outcomes; }, fail);
    m.requestRegionInfoSuccess([&](const json&) { ++outcomes; }, fail);
    m.requestCountryCodeSuccess([&](const auto&) { ++outcomes; }, fail);
    m.requestCountryInfoWithPlatform(std::string(kPlatform), std::nullopt, [&](const json&) { ++outcomes; }, fail);
    // The agreement request has its own failure closure, because its code and text are not checked
    // here, only that an outcome arrives.
    m.requestUserProtocolInfoSuccess([&](const json&) { ++outcomes; },
                                     [&](const auto&, const json&, const std::string&) { ++outcomes; });
    // Five requests were started and each adds one outcome. The counter is a local captured by
    // reference, so the round has to wait for them before it ends.
    ASSERT_TRUE(pump([&] { return outcomes == 5; })) << bean.dump();
    settle();
  }
  // Whatever arrived, reading the held values is safe.
  m.currentCountryCodeModel();
  EXPECT_TRUE(m.continentCountryCodes());
}

}  // namespace
}  // namespace qf::accountkit::test
