#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/ZQRNetworkManager.h"
#include "platform/crypto/Crypto.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::network {
namespace {

using nlohmann::json;
using testing::NetworkCoreFixture;

TEST(ZQRNetworkManagerSigning, AppKeyDigestsValuesInKeyOrder) {
  struct Case {
    const char* name;
    json parameters;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"example", {{"version", "v1"}, {"pageNo", 2}, {"orderCode", 9}},
       "1dd5f665e54b6ce5ab3681b9ce9857e6e61dd8408cfed6922f0ae3036796d7a625d7b3b28dc984d96e902d61d48bf01f9ef4349e75faf3afc53a8aa70c116274"},
      {"upper_before_lower", {{"a", "3"}, {"B", "1"}, {"C", "2"}}, platform::crypto::sha512Hex("123")},
      {"number_forms", {{"a", 0.5}, {"b", 1.0}, {"c", true}, {"d", false}, {"e", -7}}, platform::crypto::sha512Hex("0.5110-7")},
      {"absent", nullptr, std::nullopt},
      {"empty", json::object(), std::nullopt},
      {"empty_joined_text", {{"projectProperties", ""}}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZQRNetworkManager::makeAppKey(c.parameters), c.expected) << c.name;
  }
}

TEST(ZQRNetworkManagerSigning, PrepareParameterAddsKeyOnlyWhenAsked) {
  json base = {{"version", "v1"}, {"pageNo", 2}, {"orderCode", 9}};
  EXPECT_EQ(ZQRNetworkManager::prepareParameter(base, false), base);
  json signedParams = ZQRNetworkManager::prepareParameter(base, true);
  EXPECT_EQ(signedParams["appKey"], *ZQRNetworkManager::makeAppKey(base));
  json own = {{"version", "v1"}, {"appKey", "mine"}};
  EXPECT_EQ(ZQRNetworkManager::prepareParameter(own, true), own);
  EXPECT_EQ(ZQRNetworkManager::prepareParameter(nullptr, true), json::object());
  json emptyValue = {{"projectProperties", ""}};
  EXPECT_EQ(ZQRNetworkManager::prepareParameter(emptyValue, true), emptyValue);
}

TEST(ZQRNetworkManagerRest, ElementsArePercentEncodedAndDotsRefused) {
  struct Case {
    json elements;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {json::array({"a/b c", 12}), "api/x/a%2Fb%20c/12"},
      {json::array(), "api/x/"},
      {json::array({"v1", "中", "-._~!$&'()*+,;=:@", 0.5, true}), "api/x/v1/%E4%B8%AD/-._~!$&'()*+,;=:@/0.5/1"},
      {json::array({"?#%"}), "api/x/%3F%23%25"},
      {json::array({"."}), std::nullopt},
      {json::array({"v1", ".."}), std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(ZQRNetworkManager::makeRestUrl("api/x/", c.elements, &error), c.expected) << c.elements.dump();
    if (!c.expected) {
      EXPECT_NE(error.find("\""), std::string::npos) << error;
    }
  }
}

TEST(ZQRNetworkManagerRest, PinningDecisionByKindOfBuild) {
  EXPECT_TRUE(ZQRNetworkManager::pinningInEffect(true, true));
  EXPECT_FALSE(ZQRNetworkManager::pinningInEffect(false, true));
  EXPECT_TRUE(ZQRNetworkManager::pinningInEffect(true, false));
  EXPECT_TRUE(ZQRNetworkManager::pinningInEffect(false, false));
}

class ZQRNetworkManagerBuildTest : public NetworkCoreFixture {};

TEST_F(ZQRNetworkManagerBuildTest, UrlsFollowTheSwitchAndTheKindOfBuild) {
  struct Case {
    const char* path;
    bool switchOn;
    bool developerBuild;
    const char* url;
    const char* pinHost;
  };
  const Case cases[] = {
      {"api/x/", true, true, "https://api.example.com:8443/api/x/", "api.example.com"},
      {"api/x/", false, true, "http://api.example.com:8443/api/x/", ""},
      {"api/x/", false, false, "https://api.example.com:8443/api/x/", "api.example.com"},
      {"https://other.example/y", false, true, "https://other.example/y", ""},
      {"http://other.example/y", false, true, "http://other.example/y", ""},
      {"https://other.example/y", true, true, "https://other.example/y", "other.example"},
      {"http://other.example/y", true, true, "https://other.example/y", "other.example"},
      {"http://other.example:8080/y?z=1", false, false, "https://other.example:8080/y?z=1", "other.example"},
      // The pin of an IPv6 host is filed under the address without brackets.
      {"http://[::1]:8080/y", true, true, "https://[::1]:8080/y", "::1"},
  };
  config_->host = "api.example.com:8443";
  for (const auto& c : cases) {
    config_->pinning = c.switchOn;
    auto built = ZQRNetworkManager::buildRequest("GET", c.path, json::object(), false, c.developerBuild);
    EXPECT_EQ(built.http.url, c.url) << c.path;
    EXPECT_EQ(built.pinHost, c.pinHost) << c.path;
  }
}

TEST_F(ZQRNetworkManagerBuildTest, FixedHeadersTimeoutAndParameters) {
  auto built = ZQRNetworkManager::buildRequest("POST", "api/x/", {{"b", 2}, {"a", "x"}}, true, true);
  EXPECT_EQ(built.http.method, "POST");
  EXPECT_EQ(built.http.timeout, 20);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(built.http.headers, (Headers{{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                                         {"Accept", "application/json"},
                                         {"User-Agent", "QorfinityTradeIOS/1.0.0"},
                                         {"Extensions", ""}}));
  EXPECT_EQ(built.http.bodyKind, platform::HttpRequest::BodyKind::Form);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(built.http.formFields, (Fields{{"a", "x"}, {"appKey", platform::crypto::sha512Hex("x2")}, {"b", "2"}}));
  EXPECT_FALSE(built.refusal);
}

TEST_F(ZQRNetworkManagerBuildTest, SessionHeaderAndSsoCookie) {
  session_->loggedIn = true;
  session_->token = "T0K";
  session_->uid = "42";
  struct Case {
    const char* path;
    std::optional<std::string> cookie;
  };
  const Case cases[] = {{"transfer/list/", "sso_tk=T0K"}, {"x/transfer/list/", std::nullopt}, {"api/transfer", std::nullopt}};
  for (const auto& c : cases) {
    auto built = ZQRNetworkManager::buildRequest("GET", c.path, nullptr, false, true);
    std::optional<std::string> cookie;
    std::string extensions;
    for (const auto& [name, value] : built.http.headers) {
      if (name == "Cookie") cookie = value;
      if (name == "Extensions") extensions = value;
    }
    EXPECT_EQ(cookie, c.cookie) << c.path;
    EXPECT_TRUE(extensions == "token=T0K&uid=42" || extensions == "uid=42&token=T0K") << extensions;
  }
  session_->token.clear();
  auto noToken = ZQRNetworkManager::buildRequest("GET", "transfer/list/", nullptr, false, true);
  for (const auto& [name, value] : noToken.http.headers) EXPECT_NE(name, "Cookie");
  EXPECT_EQ(ZQRNetworkManager::extensionsHeaderValue(), "uid=42");
}

TEST_F(ZQRNetworkManagerBuildTest, TransfersSetNoAcceptOrCookieAndUploadsStopAtTheRequestLimit) {
  using Transfer = ZQRNetworkManager::Transfer;
  using Kind = platform::HttpRequest::BodyKind;
  using Headers = std::vector<std::pair<std::string, std::string>>;
  using Fields = std::vector<std::pair<std::string, std::string>>;
  session_->loggedIn = true;
  session_->token = "T0K";
  session_->uid = "42";
  // The document file server is one of the platform's own hosts.
  setSettings([](platform::AppSettings& s) { s.fileServer = "https://files.example/"; });
  const Headers upload = {{"Content-Type", "application/octet-stream"},
                          {"User-Agent", "QorfinityTradeIOS/1.0.0"},
                          {"Extensions", "token=T0K&uid=42"}};
  const Headers download = {{"User-Agent", "QorfinityTradeIOS/1.0.0"}, {"Extensions", "token=T0K&uid=42"}};
  struct Case {
    const char* name;
    Transfer kind;
    const char* url;
    bool switchOn;
    const char* method;
    Kind body;
    Headers headers;
    Fields fields;
    const char* sentUrl;
    const char* pinHost;
    double timeout;
  };
  const Case cases[] = {
      {"data_upload", Transfer::DataUpload, "https://files.example/fdfs/?s=1", true, "POST", Kind::Bytes, upload, {},
       "https://files.example/fdfs/?s=1", "files.example", 20},
      {"file_upload", Transfer::FileUpload, "http://files.example:81/up", true, "POST", Kind::File, upload, {},
       "https://files.example:81/up", "files.example", 20},
      {"download", Transfer::Download, "https://files.example/f", true, "GET", Kind::Form, download, {{"v", "1"}},
       "https://files.example/f", "files.example", 0},
      {"download_unpinned", Transfer::Download, "http://files.example/f", false, "GET", Kind::Form, download,
       {{"v", "1"}}, "http://files.example/f", "", 0},
  };
  for (const auto& c : cases) {
    config_->pinning = c.switchOn;
    auto built = ZQRNetworkManager::buildTransferRequest(c.kind, c.url, {{"v", 1}}, true);
    EXPECT_EQ(built.http.method, c.method) << c.name;
    EXPECT_EQ(built.http.url, c.sentUrl) << c.name;
    EXPECT_EQ(built.http.timeout, c.timeout) << c.name;
    EXPECT_EQ(built.http.cookies, nullptr) << c.name;
    Headers headers = built.http.headers;
    for (auto& [name, value] : headers) {
      if (name == "Extensions" && value == "uid=42&token=T0K") value = "token=T0K&uid=42";
    }
    EXPECT_EQ(headers, c.headers) << c.name;
    EXPECT_EQ(built.http.bodyKind, c.body) << c.name;
    EXPECT_EQ(built.http.formFields, c.fields) << c.name;
    EXPECT_EQ(built.pinHost, c.pinHost) << c.name;
  }
}

TEST_F(ZQRNetworkManagerBuildTest, SessionHeaderAndCookieReplaceEarlierOnes) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const Headers earlier = {{"Extensions", "stale"}, {"Cookie", "other=1"}, {"Accept", "application/json"}};
  struct Case {
    const char* name;
    bool loggedIn;
    const char* token;
    Headers expected;
  };
  const Case cases[] = {
      {"logged_in", true, "T0K", {{"Accept", "application/json"}, {"Extensions", "token=T0K&uid=42"}, {"Cookie", "sso_tk=T0K"}}},
      {"no_token", true, "", {{"Accept", "application/json"}, {"Extensions", "uid=42"}}},
      {"logged_out", false, "T0K", {{"Accept", "application/json"}, {"Extensions", ""}}},
  };
  for (const auto& c : cases) {
    session_->loggedIn = c.loggedIn;
    session_->token = c.token;
    session_->uid = "42";
    platform::HttpRequest request;
    request.headers = earlier;
    ZQRNetworkManager::configParamOnSerializer(request);
    ZQRNetworkManager::configCookiesOnSerializer(request);
    for (auto& [name, value] : request.headers) {
      if (name == "Extensions" && value == "uid=42&token=T0K") value = "token=T0K&uid=42";
    }
    EXPECT_EQ(request.headers, c.expected) << c.name;
  }
}

TEST(ZQRNetworkManagerLogging, LoggableUrlDropsQueryAndToken) {
  struct Case {
    const char* url;
    const char* token;
    const char* expected;
  };
  const Case cases[] = {
      {"https://h/api/user/userInfo/v3/abc/T0K", "T0K", "https://h/api/user/userInfo/v3/abc/***"},
      {"https://h/api/x/T0K/y?token=T0K&a=1", "T0K", "https://h/api/x/***/y"},
      {"https://h/api/xT0K/?q", "T0K", "https://h/api/xT0K/"},
      {"https://h/api/a%2Fb/", "a/b", "https://h/api/***/"},
      {"https://h/api/T0K#frag", "", "https://h/api/T0K"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQRNetworkManager::loggableUrl(c.url, c.token), c.expected) << c.url;
}

TEST(ZQRNetworkManagerLogging, LoggableUrlAlsoHidesTheSecretElementsGiven) {
  struct Case {
    const char* url;
    const char* token;
    std::vector<std::string> secrets;
    const char* expected;
  };
  const Case cases[] = {
      {"https://h/transfer/apply/v1/d/T0K/O1/600/8888/3", "T0K", {"8888"}, "https://h/transfer/apply/v1/d/***/O1/600/***/3"},
      {"https://h/transfer/apply/v1/d/O1/8888?x=8888", "", {"8888"}, "https://h/transfer/apply/v1/d/O1/***"},
      {"https://h/api/a%2Fb/c", "", {"a/b"}, "https://h/api/***/c"},
      {"https://h/api/88881/8888", "", {"8888", ""}, "https://h/api/88881/***"},
      {"https://h/api/x/y", "", {""}, "https://h/api/x/y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZQRNetworkManager::loggableUrl(c.url, c.token, c.secrets), c.expected) << c.url;
  }
}

}  // namespace
}  // namespace qf::network
