/*
 * Drives the account kit's request path against a scripted local service and checks what goes over
 * the wire and what comes back. A call first asks the service for its clock, derives the signing
 * time from that answer, then sends the operation with a TK header made of a digest, a dot and
 * that time. Some tests call RQASNetworkManager directly and count results in an Outcome; others
 * go through RQASUserManager to see the failure shape its callers receive. Routes and clock
 * answers have to be scripted before the loop is pumped, because the callbacks are awaited there.
 */
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/accountkit/AccountKitFixture.h"

namespace qf::accountkit::test {
namespace {

using nlohmann::json;

// Collects what the callbacks of one call delivered. The callbacks hold it by reference, so it has
// to outlive the wait for the answer. The two optionals tell failure kinds apart: a refusal by the
// service fills failedAnswer and leaves error empty, a refused connection does the reverse.
struct Outcome {
  int successes = 0;
  int failures = 0;
  json answer;
  std::optional<json> failedAnswer;
  std::optional<RQASError> error;
};

class ProtocolTest : public AccountKitFixture {
 protected:
  RQASNetworkManager& network() { return RQASNetworkManager::sharedNetworkManager(); }

  // Counts calls instead of setting a flag, so a test that expects exactly 1 also notices a
  // callback that had already fired twice.
  RQASNetworkManager::Success onSuccess(Outcome& o) {
    return [&o](const json& answer) {
      ++o.successes;
      o.answer = answer;
    };
  }
  RQASNetworkManager::Failure onFailure(Outcome& o) {
    return [&o](const std::optional<json>& answer, const std::optional<RQASError>& error) {
      ++o.failures;
      o.failedAnswer = answer;
      o.error = error;
    };
  }
  // Waits for either outcome, so a return from here does not mean success; the caller has to check
  // the counters. A failed ASSERT_TRUE leaves just this helper, and the test body carries on with
  // both counters at 0.
  void get(const std::string& route, const json& params, Outcome& o) {
    network().get(route, params, onSuccess(o), onFailure(o));
    ASSERT_TRUE(pump([&] { return o.successes + o.failures > 0; }));
  }
  void post(const std::string& route, const json& params, Outcome& o) {
    network().post(route, params, onSuccess(o), onFailure(o));
    ASSERT_TRUE(pump([&] { return o.successes + o.failures > 0; }));
  }
};

TEST_F(ProtocolTest, WorkedTokenExample) {
  auto& device = platform::Device::current();
  // The digest covers the whole query, so each device value that enters it is pinned before the
  // kit starts. This address becomes clientip, the model iPod5,1 becomes the equipType "iPod
  // Touch_5G", and the stored QUORUUID is used for both deviceid and equipID.
  device.setInterfaces(std::vector<platform::Device::NetworkInterface>{{"en0", 4, "192.168.1.20"}});
  device.modelIdentifier = "iPod5,1";
  platform::UserDefaults::standard().setString("QUORUUID", "0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0");
  scriptStartup();
  startKit("zh-cn");

  // update() overwrites names that are already present, so the call's own values win over the base
  // parameters. registService is not among them and keeps its base value, mapp.
  json merged = network().baseParameterDict();
  merged.update({{"mobile", "13800000000"}, {"plat", kPlatform}, {"action", "shortloginreg"}, {"version", "3.0"}});
  std::string raw = RQASNetworkManager::getEntireQuery(merged, false);
  // The text to be signed is sorted by name in byte order, which puts equipID before equipType
  // because 'I' sorts before 'T'. Values stay unescaped here: the space in "iPod Touch_5G" is
  // signed as a space although it travels as %20.
  EXPECT_EQ(raw,
            "action=shortloginreg&clientip=192.168.1.20&deviceid=0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0&equipID=0F1E2D3C-"
            "4B5A-4978-8796-A5B4C3D2E1F0&equipType=iPod Touch_5G&lang=zh-cn&mobile=13800000000&plat=fnoodkhzr_684&"
            "registService=mapp&version=3.0");
  // Address and query are joined without the '?' that appears in the request target. The time
  // loses its fraction instead of being rounded: 1699999990.75 gives the suffix 1699999990.
  EXPECT_EQ(network().md5TokenWithQuery("https://127.0.0.1:8443/SdkAccount/clientSendCode" + raw, 1699999990.75),
            "070ef5cbe90148668fe0acfd66d1d0d0.1699999990");
  EXPECT_EQ(network().md5TokenWithQuery("", 1699999990.75), "f89293677ff4b7f91710c9f01265a114.1699999990");

  // The same call end to end: the service checks the signature itself.
  bool done = false;
  // Both callbacks set done, so the wait ends on success and on failure alike. The checks that
  // follow look at the recorded request, not at the answer.
  RQASUserManager::defaultUserManager().requestSMSCodeWithPhone(
      std::string("13800000000"), 3, std::nullopt, std::nullopt, [&](const json&) { done = true; },
      [&](auto&&...) { done = true; });
  server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
  ASSERT_TRUE(pump([&] { return done; }));
  auto sent = server().operationsOn("/SdkAccount/clientSendCode");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_THAT(sent[0].target, ::testing::HasSubstr("/SdkAccount/clientSendCode?action=shortloginreg&"));
  EXPECT_THAT(sent[0].target, ::testing::HasSubstr("equipType=iPod%20Touch_5G&"));
  // The space in the device name is the one character in this query that needs escaping, so a
  // second '%' would mean that something else, such as the '-' or '.' in the values, had been
  // escaped too.
  EXPECT_EQ(std::count(sent[0].target.begin(), sent[0].target.end(), '%'), 1);
  // The suffix is the service's clock less ten seconds: 1700000000 - 10 = 1699999990.
  EXPECT_THAT(sent[0].header("TK"), ::testing::EndsWith(".1699999990"));
}

TEST_F(ProtocolTest, ClockAnswersDecideWhetherTheOperationIsSent) {
  // Numbers and booleans count as a clock, strings and null do not. The signing time is the value
  // minus 10 with the fraction dropped: 1700000000.99 gives 1699999990, true counts as 1 and gives
  // -9, false counts as 0 and gives -10.
  struct Case {
    const char* name;
    Reply clock;
    const char* t;  // nullptr: the operation must not be sent
  } cases[] = {
      {"integer", Reply::json({{"stime", 1700000000}}), "1699999990"},
      {"fraction", Reply::json({{"stime", 1700000000.99}}), "1699999990"},
      {"true", Reply::json({{"stime", true}}), "-9"},
      {"false", Reply::json({{"stime", false}}), "-10"},
      {"string", Reply::json({{"stime", "1700000000"}}), nullptr},
      {"missing", Reply::json({{"time", 1700000000}}), nullptr},
      {"null", Reply::json({{"stime", nullptr}}), nullptr},
      {"array answer", Reply::json(json::array({1700000000})), nullptr},
      {"not json", Reply::text("<html>", "text/html"), nullptr},
      {"http error", Reply::json({{"stime", 1700000000}}, 500), nullptr},
  };
  server().route("/SdkAccount/getCaptcha", json{{"status", 1}});
  for (auto& c : cases) {
    server().queueClock(c.clock);
    // The server's log grows across the cases, so each one is judged by the difference: one more
    // operation if the clock was usable, none otherwise.
    size_t before = server().operations().size();
    Outcome o;
    get("SdkAccount/getCaptcha", json::object(), o);
    if (c.t) {
      EXPECT_EQ(o.successes, 1) << c.name;
      // Has to be an ASSERT, because back() on the next line would otherwise read the previous
      // case's request, or an empty list.
      ASSERT_EQ(server().operations().size(), before + 1) << c.name;
      EXPECT_THAT(server().operations().back().header("TK"), ::testing::EndsWith(std::string(".") + c.t)) << c.name;
    } else {
      EXPECT_EQ(o.failures, 1) << c.name;
      EXPECT_EQ(server().operations().size(), before) << c.name;
    }
  }
  // One clock request per case: a bad clock answer is not asked for again, and a good one is not
  // reused for the next call.
  EXPECT_EQ(server().clockRequests().size(), std::size(cases));

  // A refused connection fails with the transport error and sends nothing.
  auto settings = platform::AppSettings::shared();
  settings.accountService = "https://127.0.0.1:1/";
  platform::AppSettings::setShared(settings);
  // The address is changed on a copy and stored back first; the reset then drops the existing
  // request managers, so the next call is made with the new address.
  network().resetRequestManagers();
  Outcome refused;
  get("SdkAccount/getCaptcha", json::object(), refused);
  EXPECT_EQ(refused.failures, 1);
  EXPECT_FALSE(refused.failedAnswer);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->domain, platform::kHttpErrorDomain);
}

TEST_F(ProtocolTest, ClockFailuresReachTheKitWithAClearMessage) {
  scriptStartup();
  startKit("zh-cn");
  server().route("/SdkAccount/clientSendCode", json{{"status", 1}});
  // This local hides the fixture's network() for the rest of the test; the calls here go through
  // RQASUserManager instead.
  const char* network = "网络连接失败，请检查您的网络";
  struct Case {
    const char* name;
    Reply clock;
    // Whether the failure callback receives an error object besides code and message. It does for
    // a JSON object without a usable stime and for an HTTP error, but not for an array,
    // undecodable text or a refusal.
    bool error;
    // Kept as json so that the comparison also covers the type: the number 1048 and the string
    // "1048" are different codes.
    json code;
    const char* message;
  } cases[] = {
      {"text stime", Reply::json({{"stime", "1700000000"}}), true, 0, network},
      {"no stime", Reply::json({{"time", 1700000000}}), true, 0, network},
      {"null stime", Reply::json({{"stime", nullptr}}), true, 0, network},
      {"empty object", Reply::json(json::object()), true, 0, network},
      {"array", Reply::json(json::array({1700000000})), false, 0, network},
      {"not json", Reply::text("<html>", "text/html"), false, 0, network},
      {"http error", Reply::json({{"stime", 1700000000}}, 500), true, 0, network},
      {"refusal", Reply::json({{"status", 0}, {"errorCode", 1099}, {"message", "busy"}}), false, 1099, "busy"},
  };
  // Baseline for the check after the loop. The route answers with status 1, so an operation sent
  // despite a bad clock would raise this count and also run into FAIL() in the success callback.
  size_t sent = server().operationsOn("/SdkAccount/clientSendCode").size();
  for (const auto& c : cases) {
    server().queueClock(c.clock);
    FailureRecord f;
    RQASUserManager::defaultUserManager().requestSMSCodeWithPhone(
        std::string("13800000000"), 0, std::nullopt, std::nullopt, [](const json&) { FAIL(); }, recordFailure(f));
    ASSERT_TRUE(pump([&] { return f.calls > 0; })) << c.name;
    EXPECT_EQ(f.error.has_value(), c.error) << c.name;
    EXPECT_EQ(f.code, c.code) << c.name;
    EXPECT_EQ(f.message, c.message) << c.name;
  }
  EXPECT_EQ(server().operationsOn("/SdkAccount/clientSendCode").size(), sent);
}

TEST_F(ProtocolTest, ParametersAreMergedSignedAndEscaped) {
  scriptStartup();
  startKit("zh-hk");
  server().route("/SdkAccount/getCountryArea", json{{"status", 1}});
  // Precedence differs by name: the caller's registService replaces the base value, but the
  // caller's version "2.0" is replaced by "3.0". lang is not passed and comes from startKit().
  Outcome o;
  get("SdkAccount/getCountryArea",
      {{"version", "2.0"}, {"registService", "shortloginreg"}, {"v", "a b&c+d/e=f中"}, {"a[b]", "x"}, {"n", 5}}, o);
  EXPECT_EQ(o.successes, 1);
  auto sent = server().operationsOn("/SdkAccount/getCountryArea").back();
  auto params = AccountServiceServer::parameters(sent);
  EXPECT_EQ(params["version"], "3.0");
  EXPECT_EQ(params["registService"], "shortloginreg");
  EXPECT_EQ(params["lang"], "zh-hk");
  EXPECT_EQ(params["v"], "a b&c+d/e=f中");
  EXPECT_EQ(params["n"], "5");
  // Square brackets stay bare in a parameter name, while the same characters in a value become %5B
  // and %5D, as the "[x]" check shows.
  EXPECT_THAT(sent.target, ::testing::HasSubstr("a[b]=x&"));
  // Values are escaped byte by byte in UTF-8, so 中 becomes %E4%B8%AD. A space becomes %20 and a
  // literal plus %2B, which keeps the two distinct for a reader that takes '+' as a space.
  EXPECT_THAT(sent.target, ::testing::HasSubstr("v=a%20b%26c%2Bd%2Fe%3Df%E4%B8%AD&"));
  EXPECT_EQ(RQASNetworkManager::escapeQueryComponent("[x]", false), "%5Bx%5D");
  EXPECT_EQ(RQASNetworkManager::escapeQueryComponent("-_.~:?!@#$()',*;", false),
            "-_.~%3A%3F%21%40%23%24%28%29%27%2C%2A%3B");

  Outcome form;
  server().route("/SdkAccount/login", json{{"status", 1}});
  post("SdkAccount/login", {{"loginname", "a b"}}, form);
  auto posted = server().operationsOn("/SdkAccount/login").back();
  EXPECT_EQ(posted.method, "POST");
  EXPECT_THAT(posted.header("Content-Type"), ::testing::HasSubstr("application/x-www-form-urlencoded"));
  EXPECT_EQ(AccountServiceServer::parameters(posted)["loginname"], "a b");
  // A POST carries its parameters, base ones included, in the form body, so the target must be the
  // bare path without a query.
  EXPECT_EQ(posted.target, "/SdkAccount/login");

  Outcome upload;
  server().route("/sdkAccount/uploadAvatar", json{{"status", 1}});
  // The overload with bytes sends multipart data, with the image in a part named "img". The sample
  // ends in a zero byte to show that the content is not cut there, and for the same reason the
  // expected string below is built with an explicit length of 4.
  network().post("sdkAccount/uploadAvatar", {{"tk", "x"}}, std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0x00}, onSuccess(upload),
                 onFailure(upload));
  ASSERT_TRUE(pump([&] { return upload.successes + upload.failures > 0; }));
  auto multipart = server().operationsOn("/sdkAccount/uploadAvatar").back();
  auto image = std::find_if(multipart.parts.begin(), multipart.parts.end(), [](auto& p) { return p.name == "img"; });
  ASSERT_NE(image, multipart.parts.end());
  EXPECT_EQ(image->fileName, "image.jpg");
  EXPECT_EQ(image->contentType, "image/jpeg");
  EXPECT_EQ(image->content, std::string("\xFF\xD8\xFF\x00", 4));
}

TEST_F(ProtocolTest, EveryRouteIsSentInItsExactCase) {
  const char* routes[] = {
      RQASRoute::kLogin,         RQASRoute::kSendCode,        RQASRoute::kSendEmailCode,   RQASRoute::kShortRegAndLogin,
      RQASRoute::kCheckTk,       RQASRoute::kWeiboSSO,        RQASRoute::kWeiboWeb,        RQASRoute::kWechatSSO,
      RQASRoute::kQQSSO,         RQASRoute::kQQWeb,           RQASRoute::kGoogleSSO,       RQASRoute::kFacebookSSO,
      RQASRoute::kTwitterWeb,    RQASRoute::kRegByPhone,      RQASRoute::kRegByAccount,    RQASRoute::kMsgChannel,
      RQASRoute::kCaptcha,       RQASRoute::kUserByID,        RQASRoute::kCountryArea,     RQASRoute::kCountry,
      RQASRoute::kCurCountryInfo, RQASRoute::kUpdateUserInfo, RQASRoute::kUploadAvatar,    RQASRoute::kArea,
      RQASRoute::kMobileExists,  RQASRoute::kEmailExists,     RQASRoute::kProtocol,        RQASRoute::kBindThird,
      RQASRoute::kCheckThirdBind, RQASRoute::kThirdTokenByCode};
  // ElementsAre compares position by position, so this list must keep the order of routes above.
  // The spellings are literal on purpose: SdkAccount, sdkAccount, Oauth and oauth all occur, and
  // paths that differ in case are different paths.
  EXPECT_THAT(std::vector<std::string>(std::begin(routes), std::end(routes)),
              ::testing::ElementsAre(
                  "SdkAccount/login", "SdkAccount/clientSendCode", "sdkAccount/sendEmailCode/version/3.0",
                  "SdkAccount/mobileShortRegAndLogin", "SdkAccount/checkTk", "oauth/appssosina", "oauth/appsina",
                  "oauth/appssoweixin", "oauth/appssoqq", "oauth/appqq", "oauth/appssogoogle", "oauth/appssofacebook",
                  "oauth/apptwitter", "SdkAccount/reg", "sdkAccount/regUser/version/3.0", "SdkAccount/getMsgChannel",
                  "SdkAccount/getCaptcha", "SdkAccount/getUserByID", "SdkAccount/getCountryArea", "sdkAccount/getCountry",
                  "sdkAccount/getCurCountryInfo", "sdkAccount/updateUserInfo", "sdkAccount/uploadAvatar",
                  "SdkAccount/getArea", "sdkAccount/checkMobileExists/mobile", "sdkAccount/checkEmailExists/email",
                  "sdkAccount/getProtocol", "Oauth/oauthBindQuorAndThird", "Oauth/checkThirdUserHasBindQuor",
                  "Oauth/getThirdAccessTokenByCode"));
  // Routes that are sent with POST here; the others use GET. The set holds std::string so that the
  // lookup compares text and not the addresses of the constants.
  const std::set<std::string> posted = {RQASRoute::kLogin,      RQASRoute::kShortRegAndLogin, RQASRoute::kCheckTk,
                                        RQASRoute::kRegByPhone, RQASRoute::kRegByAccount,     RQASRoute::kUploadAvatar,
                                        RQASRoute::kBindThird,  RQASRoute::kCheckThirdBind,   RQASRoute::kThirdTokenByCode};
  for (const char* route : routes) {
    server().route(std::string("/") + route, json{{"status", 1}});
    Outcome o;
    if (posted.count(route)) {
      post(route, json::object(), o);
    } else {
      get(route, json::object(), o);
    }
    EXPECT_EQ(o.successes, 1) << route;
    EXPECT_EQ(server().operations().back().path, std::string("/") + route);
  }
}

TEST_F(ProtocolTest, StatusTruthiness) {
  // Shows how status is read. A number succeeds unless it is zero, so -1 and 0.5 pass. In a
  // string, leading blanks, a sign and zeros are skipped and the next character decides: " 007"
  // reaches 7 and passes, "+0" finds nothing more and fails, "yes" and "t" pass, "No" fails. Null,
  // arrays and objects fail.
  struct Case {
    json status;
    bool success;
  } cases[] = {{1, true},       {0, false},      {-1, true},    {true, true},   {false, false}, {"1", true},
               {"0", false},    {" 007", true},  {"+0", false}, {"yes", true},  {"No", false},  {"t", true},
               {"", false},     {nullptr, false}, {json::array(), false}, {json::object(), false}, {0.5, true}};
  for (const auto& c : cases) {
    server().route("/SdkAccount/getArea", json{{"status", c.status}, {"message", "m"}});
    Outcome o;
    get("SdkAccount/getArea", json::object(), o);
    EXPECT_EQ(o.successes, c.success ? 1 : 0) << c.status.dump();
    if (!c.success) {
      // A refusal hands over the service's answer unchanged, so its message remains readable, and
      // there is no error object since the exchange itself worked.
      ASSERT_TRUE(o.failedAnswer) << c.status.dump();
      EXPECT_EQ((*o.failedAnswer)["message"], "m");
      EXPECT_FALSE(o.error);
    }
  }
  // An answer that is not an object has no status to read. It counts as a failure, and the array
  // is still passed on.
  server().route("/SdkAccount/getArea", json::array({1, 2}));
  Outcome array;
  get("SdkAccount/getArea", json::object(), array);
  EXPECT_EQ(array.failedAnswer, json::array({1, 2}));
}

TEST_F(ProtocolTest, FailuresReachTheKitShapeThroughTheMapping) {
  scriptStartup();
  startKit("zh-cn");
  auto& manager = RQASUserManager::defaultUserManager();
  // Code and message come from the body just when the service answered properly and refused. With
  // HTTP 403 the body's errorCode 1003 is ignored and the caller sees 0 with the general network
  // text. Valid JSON sent as image/png fails too, although its status is 1. Undecodable text
  // yields an error object here, unlike the same text given as a clock answer.
  struct Case {
    const char* name;
    Reply reply;
    bool error;
    json code;
    const char* message;
  } cases[] = {
      {"refusal", Reply::json({{"status", "0"}, {"errorCode", 1011}, {"message", "bad phone"}}), false, 1011, "bad phone"},
      {"refusal with text code", Reply::json({{"status", 0}, {"errorCode", "1048"}, {"message", "captcha"}}), false,
       "1048", "captcha"},
      {"not an object", Reply::json(json::array({1})), false, 0, "网络连接失败，请检查您的网络"},
      {"http error", Reply::json({{"status", 0}, {"errorCode", 1003}}, 403), true, 0, "网络连接失败，请检查您的网络"},
      {"undecodable", Reply::text("<html>", "text/html"), true, 0, "网络连接失败，请检查您的网络"},
      {"wrong content type", Reply::text(R"({"status":1})", "image/png"), true, 0, "网络连接失败，请检查您的网络"},
  };
  for (const auto& c : cases) {
    // The handler owns a copy of the reply and returns it for each request; registering the route
    // again replaces the previous case's reply.
    server().route("/SdkAccount/clientSendCode", [r = c.reply](const RecordedRequest&) { return r; });
    FailureRecord f;
    manager.requestSMSCodeWithPhone(std::string("13800000000"), 0, std::nullopt, std::nullopt,
                                    [](const json&) { FAIL(); }, recordFailure(f));
    ASSERT_TRUE(pump([&] { return f.calls > 0; })) << c.name;
    EXPECT_EQ(f.error.has_value(), c.error) << c.name;
    EXPECT_EQ(f.code, c.code) << c.name;
    EXPECT_EQ(f.message, c.message) << c.name;
  }
}

TEST_F(ProtocolTest, DomainFollowsTheCountryServiceAddress) {
  // The second service shares the certificate and the salt with the first, so the same client can
  // connect to it and its signature check accepts the kit's tokens.
  auto second = std::make_unique<AccountServiceServer>(certificate(), kTestSalt);
  second->route("/SdkAccount/getCaptcha", json{{"status", 1}, {"from", "country"}});
  server().route("/SdkAccount/getCaptcha", json{{"status", 1}, {"from", "default"}});
  auto& manager = RQASUserManager::defaultUserManager();

  Outcome before;
  get("SdkAccount/getCaptcha", json::object(), before);
  EXPECT_EQ(before.answer["from"], "default");
  EXPECT_EQ(network().getMainDomain(), server().baseUrl());

  // An http address is used over https on the same host and port.
  manager.setCurrentCountryInfoModel(RQASCountryInfoModel{"CN", "中国", "0086", "http://127.0.0.1:" + std::to_string(second->port())});
  EXPECT_EQ(network().getMainDomain(), "https://127.0.0.1:" + std::to_string(second->port()) + "/");
  Outcome after;
  get("SdkAccount/getCaptcha", json::object(), after);
  EXPECT_EQ(after.answer["from"], "country");
  // The clock is asked of the same service that receives the operation, so the signing time
  // matches the clock of the host that checks it.
  EXPECT_EQ(second->clockRequests().size(), 1u);
  for (const auto& p : second->problems()) ADD_FAILURE() << "country service: " << p;

  // An empty domain means the address cannot be used. Port 99999 exceeds 65535, 256 does not fit
  // an IPv4 octet, and user information is refused. Accepted addresses are normalised: https
  // scheme, lower-case host, default port 443 dropped, other ports kept, slash appended. A
  // backslash is read as a slash, so h.example is the host and "@evil.example" belongs to the
  // path.
  struct Case {
    const char* ssoUrl;
    std::optional<std::string> domain;
  } cases[] = {{"", std::nullopt},
               {"junk", std::nullopt},
               {"ftp://h/", std::nullopt},
               {"https://", std::nullopt},
               {"https://h:x/", std::nullopt},
               {"https://h.example/", "https://h.example/"},
               {"http://h.example", "https://h.example/"},
               {"HTTP://h.example:8080/base/", "https://h.example:8080/base/"},
               // Read as the kit's requests read it.
               {"https://acct.example:99999/", std::nullopt},
               {"https://256.0.0.1/", std::nullopt},
               {"https://u:p@h.example/", std::nullopt},
               {"https://H.Example:443/base", "https://h.example/base/"},
               {"https://h.example\\@evil.example/", "https://h.example/@evil.example/"}};
  for (const auto& c : cases) EXPECT_EQ(RQASNetworkManager::domainFromSsoUrl(c.ssoUrl), c.domain) << c.ssoUrl;
  // With an unusable country address the main domain falls back to the configured service, so
  // requests still have somewhere to go.
  manager.setCurrentCountryInfoModel(RQASCountryInfoModel{"CN", "", "", "junk"});
  EXPECT_EQ(network().getMainDomain(), server().baseUrl());
  manager.setCurrentCountryInfoModel(RQASCountryInfoModel{"CN", "", "", "https://acct.example:99999/"});
  EXPECT_EQ(network().getMainDomain(), server().baseUrl());

  // A new set-up forgets the clients and the country.
  scriptStartup("http://127.0.0.1:" + std::to_string(second->port()));
  // Start-up asks the first service for the current country and then fetches the area list from
  // the country's service, as the counts below show. These routes must therefore exist before
  // startKit().
  second->route("/SdkAccount/getMsgChannel", json{{"status", 1}});
  second->route("/SdkAccount/getArea", json{{"status", 1}, {"bean", json::array()}});
  second->route("/sdkAccount/getCountry", json{{"status", 1}, {"bean", json::array()}});
  startKit();
  EXPECT_EQ(server().operationsOn("/sdkAccount/getCurCountryInfo").size(), 1u);
  EXPECT_EQ(second->operationsOn("/SdkAccount/getArea").size(), 1u);
  settle();
  for (const auto& p : second->problems()) ADD_FAILURE() << "country service: " << p;
}

TEST_F(ProtocolTest, WebSignInPageAddressCarriesEscapedBaseParametersWithoutVersion) {
  platform::Device::current().modelIdentifier = "iPod5,1";
  platform::UserDefaults::standard().setString("QUORUUID", "0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0");
  // plat contains '&' and '=' so that a missing escape would split it into an extra pair, which
  // the loop below or the final count would reveal.
  std::string url = network().getURLWithRoute(
      "oauth/appqq", {{"display", "mobile"}, {"plat", "p&q=r"}, {"lang", "en-us"}, {"registService", "web"}});
  std::string prefix = server().baseUrl() + "oauth/appqq?";
  ASSERT_THAT(url, ::testing::StartsWith(prefix));
  std::map<std::string, std::string> pairs;
  std::string query = url.substr(prefix.size());
  // The bound includes query.size() so that a trailing '&' is noticed: it leaves an empty last
  // pair, which fails the '=' check. emplace() reports a name that occurs twice. Values are stored
  // still escaped, which is why the expectations contain %20 and %26.
  for (size_t start = 0; start <= query.size();) {
    size_t end = query.find('&', start);
    std::string pair = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto eq = pair.find('=');
    ASSERT_NE(eq, std::string::npos) << pair;
    EXPECT_TRUE(pairs.emplace(pair.substr(0, eq), pair.substr(eq + 1)).second) << pair;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(pairs["equipType"], "iPod%20Touch_5G");
  EXPECT_EQ(pairs["equipID"], "0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0");
  EXPECT_EQ(pairs["deviceid"], "0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0");
  EXPECT_EQ(pairs["display"], "mobile");
  EXPECT_EQ(pairs["plat"], "p%26q%3Dr");
  // The caller's values replace the base ones; the page address has no `version`.
  EXPECT_EQ(pairs["lang"], "en-us");
  EXPECT_EQ(pairs["registService"], "web");
  EXPECT_TRUE(pairs.count("clientip"));
  EXPECT_FALSE(pairs.count("version"));
  // Four base names (clientip, deviceid, equipID, equipType) plus the four passed in make 8; lang
  // and registService replace base entries and do not add to them. operator[] inserts absent
  // names, so this count is meaningful only together with the value checks above.
  EXPECT_EQ(pairs.size(), 8u);
}

TEST_F(ProtocolTest, OperationsInFlightTogetherCarryTheirOwnTime) {
  // The two clock answers are handed out in order, but which operation gets which is left open;
  // the times are compared as a set for that reason.
  server().queueStime(1700000100);
  server().queueStime(1700000200);
  server().route("/SdkAccount/getCaptcha", json{{"status", 1}});
  Outcome a, b;
  // Both calls start before the loop is pumped, so they overlap. If the signing time were kept in
  // one shared place, both could end up with the later one and the set would hold a single value.
  network().get("SdkAccount/getCaptcha", {{"n", 1}}, onSuccess(a), onFailure(a));
  network().get("SdkAccount/getCaptcha", {{"n", 2}}, onSuccess(b), onFailure(b));
  ASSERT_TRUE(pump([&] { return a.successes + b.successes == 2; }));
  std::set<std::string> ts;
  // A token is 32 hex digits and a dot, so the time starts at offset 33. The queued clocks
  // 1700000100 and 1700000200 give 1700000090 and 1700000190 after the ten seconds are taken off.
  for (const auto& r : server().operations()) ts.insert(r.header("TK").substr(33));
  EXPECT_EQ(ts, (std::set<std::string>{"1700000090", "1700000190"}));
}

}  // namespace
}  // namespace qf::accountkit::test
