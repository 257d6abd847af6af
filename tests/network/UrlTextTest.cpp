/*
 * Tables of input and expected output drive the URL and text helpers behind
 * network/NSStringCommon.h. The UrlVariables tests put a stub session, stub servers and app
 * settings into process-wide state before each test and clear them afterwards;
 * replaceUrlPredifinedVariable reads that state to decide whether a {{...}} variable is filled in,
 * dropped with its query item, or left as it stands. The other tests need no fixture: one sets and
 * resets the same shared state by hand, and the rest call functions that turn text into a value,
 * with an empty string or nullopt standing for input that could not be read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObjectCommon.h"
#include "network/NSStringCommon.h"
#include "network/ServerConfig.h"
#include "network/SessionSource.h"
#include "platform/net/UrlParts.h"
#include "platform/settings/AppSettings.h"

namespace qf::network {
namespace {

// The fixture registers this object once and keeps a pointer to it, so a test that changes token
// or loggedIn sees the effect at the next replacement without registering it again.
struct StubSession : SessionSource {
  bool loggedIn = true;
  std::string token = "tok";
  std::string uid = "42";
  bool isUserLogin() const override { return loggedIn; }
  std::string ssoToken() const override { return token; }
  std::string userId() const override { return uid; }
};

// Both are host text without a scheme, the first with a port. A link to api.example.com is filled
// in with or without :8443, so the port given here does not have to appear in the link.
struct StubServers : ServerConfig {
  std::string restServerURL() const override { return "api.example.com:8443"; }
  std::string h5ServerURL() const override { return "m.example.com"; }
};

class UrlVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_shared<StubSession>();
    setSessionSource(session_);
    setServerConfig(std::make_shared<StubServers>());
    platform::AppSettings settings;
    // Mixed case here against partner.example.org in the table: that row holds only if hosts are
    // compared without regard to case.
    settings.trustedHosts = {"Partner.Example.org"};
    platform::AppSettings::setShared(settings);
  }
  void TearDown() override {
    // All three are shared by the whole process; a stub left behind would change what later tests
    // see.
    setSessionSource(nullptr);
    setServerConfig(nullptr);
    platform::AppSettings::setShared(platform::AppSettings());
  }
  std::shared_ptr<StubSession> session_;
};

TEST_F(UrlVariables, SubstitutesOnlyForHttpsLinksToOwnOrTrustedHosts) {
  struct Row {
    const char* url;
    const char* expected;
  };
  const Row rows[] = {
      {"https://api.example.com/p?t={{token}}&u={{quorUserId}}", "https://api.example.com/p?t=tok&u=42"},
      {"https://API.example.com:8443/p?t={{token}}", "https://API.example.com:8443/p?t=tok"},
      {"https://m.example.com/{{quorUserId}}/x?a=1", "https://m.example.com/42/x?a=1"},
      {"https://partner.example.org?t={{token}}", "https://partner.example.org?t=tok"},
      {"HTTPS://m.example.com/p?t={{token}}", "HTTPS://m.example.com/p?t=tok"},
      // Anywhere else the items holding a variable go.
      {"https://evil.example.net/p?a=1&t={{token}}", "https://evil.example.net/p?a=1"},
      {"http://api.example.com/p?t={{token}}&b=2", "http://api.example.com/p?b=2"},
      {"https://api.example.com.evil.net/p?t={{token}}", "https://api.example.com.evil.net/p"},
      {"https://api.example.com@evil.net/p?t={{token}}", "https://api.example.com@evil.net/p"},
      {"https://evil.net\\@api.example.com/p?t={{token}}", "https://evil.net\\@api.example.com/p"},
      // The host as every fetch reads it: a backslash is "/", user info ends
      // at the last "@", escapes in the host are decoded.
      {"https://api.example.com\\@evil.net/p?t={{token}}", "https://api.example.com\\@evil.net/p?t=tok"},
      {"https://m.example.com\\evil.net?t={{token}}", "https://m.example.com\\evil.net?t=tok"},
      {"https:\\\\m.example.com/p?t={{token}}", "https:\\\\m.example.com/p?t=tok"},
      {"https://u:pw@m.example.com/p?t={{token}}", "https://u:pw@m.example.com/p?t=tok"},
      {"https://m.example.com:pw@evil.net/p?t={{token}}", "https://m.example.com:pw@evil.net/p"},
      {"https://m.example.com%5C@evil.net/p?t={{token}}", "https://m.example.com%5C@evil.net/p"},
      {"https://m%2Eexample%2Ecom/p?t={{token}}", "https://m%2Eexample%2Ecom/p?t=tok"},
      {"https://evil.net%40m.example.com/p?t={{token}}", "https://evil.net%40m.example.com/p"},
      {"https://m.example.com:99999/p?t={{token}}", "https://m.example.com:99999/p"},
      // A variable outside the query of a foreign link stays as it is.
      {"https://evil.example.net/{{token}}", "https://evil.example.net/{{token}}"},
      {"https://evil.example.net/{{token}}/p?a=1&t={{token}}", "https://evil.example.net/{{token}}/p?a=1"},
      // Not a URL: nothing is substituted.
      {"api.example.com/p?t={{token}}&a=1", "api.example.com/p?a=1"},
      {"{{token}}", "{{token}}"},
      {"https://api.example.com/p?a=1", "https://api.example.com/p?a=1"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(replaceUrlPredifinedVariable(row.url), row.expected) << row.url;
  }
}

// The line the request core draws too: plain http carries the session only
// while https is not in effect (a developer build whose settings turn it
// off, where every platform host is plain http).
TEST_F(UrlVariables, PlainHttpCarriesTheSessionOnlyWhileHttpsIsOff) {
  const auto platformPage = platform::parseUrl("http://api.example.com/p");
  const auto otherPage = platform::parseUrl("http://evil.example.net/p");
  // Both results are dereferenced below, so a failed parse has to end the test here.
  ASSERT_TRUE(platformPage && otherPage);
  // The second argument says whether https is in effect. Turning it off opens plain http to
  // platform hosts only; the other host is still refused.
  EXPECT_FALSE(mayReceiveSession(*platformPage, true));
  EXPECT_TRUE(mayReceiveSession(*platformPage, false));
  EXPECT_FALSE(mayReceiveSession(*otherPage, false));

  // Changed on a copy of the current settings, so the hosts from SetUp stay in force beside the
  // new https value.
  platform::AppSettings settings = platform::AppSettings::shared();
  settings.https = false;
  platform::AppSettings::setShared(settings);
#ifdef QORFINITY_DEVELOPER_TOOLS
  EXPECT_EQ(replaceUrlPredifinedVariable("http://api.example.com/p?t={{token}}&b=2"), "http://api.example.com/p?t=tok&b=2");
#else
  // Without the macro, https = false in the settings changes nothing, and the item is dropped as
  // for any plain http link.
  EXPECT_EQ(replaceUrlPredifinedVariable("http://api.example.com/p?t={{token}}&b=2"), "http://api.example.com/p?b=2");
#endif
  EXPECT_EQ(replaceUrlPredifinedVariable("http://evil.example.net/p?t={{token}}&b=2"), "http://evil.example.net/p?b=2");
}

// The value is escaped as it goes in, so a "&" or "=" within the token cannot start another query
// item, and braces within it cannot be read as another variable. The blank becomes %20, not "+".
TEST_F(UrlVariables, SubstitutedValuesArePercentEncoded) {
  session_->token = "a&b=c d/{{x}}";
  EXPECT_EQ(replaceUrlPredifinedVariable("https://api.example.com/p?t={{token}}&n=1"),
            "https://api.example.com/p?t=a%26b%3Dc%20d%2F%7B%7Bx%7D%7D&n=1");
}

// An empty value counts as missing even on an own host while logged in: t goes, and u=42 beside it
// is still filled in.
TEST_F(UrlVariables, MissingValueOrLoggedOutDropsTheItems) {
  session_->token.clear();
  EXPECT_EQ(replaceUrlPredifinedVariable("https://api.example.com/p?t={{token}}&u={{quorUserId}}&a=1"),
            "https://api.example.com/p?u=42&a=1");

  session_->loggedIn = false;
  // The token is put back so that the login flag alone accounts for the drops below.
  session_->token = "tok";
  EXPECT_EQ(replaceUrlPredifinedVariable("https://api.example.com/p?a=1&t={{token}}&b=2"),
            "https://api.example.com/p?a=1&b=2");
  EXPECT_EQ(replaceUrlPredifinedVariable("https://api.example.com/p?t={{token}}"), "https://api.example.com/p");
  // In a path there is no item to remove, so the variable's text stays.
  EXPECT_EQ(replaceUrlPredifinedVariable("https://api.example.com/{{quorUserId}}"),
            "https://api.example.com/{{quorUserId}}");
}

// Runs without the fixture, so it sets and resets the shared state itself. With environment 1 the
// server host comes from hosts.test, which then counts as an own host, and config() reports the
// same 1.
TEST(UrlVariablesDefaults, LoggedOutSessionAndSettingsHosts) {
  platform::AppSettings settings;
  settings.environment = 1;
  settings.hosts.test = "test.example.com";
  platform::AppSettings::setShared(settings);
  // No session source behaves like a logged-out one: the item is dropped.
  setSessionSource(nullptr);
  EXPECT_EQ(replaceUrlPredifinedVariable("https://test.example.com/p?t={{token}}"), "https://test.example.com/p");

  auto session = std::make_shared<StubSession>();
  setSessionSource(session);
  EXPECT_EQ(replaceUrlPredifinedVariable("https://test.example.com/p?t={{token}}"), "https://test.example.com/p?t=tok");
  EXPECT_EQ(serverConfig().restServerURL(), "test.example.com");
  EXPECT_EQ(serverConfig().config(), 1);
  setSessionSource(nullptr);
  platform::AppSettings::setShared(platform::AppSettings());
}

// The result is the decoded value, or empty for whatever cannot be read: a missing key, no "=", a
// second "=", a broken escape, or bytes that are not whole UTF-8 (%E4%B8 is two bytes of three). A
// caller cannot tell these apart. An unreadable item is passed over, so a=1=2&a=3 gives 3. Only
// the query is searched, not the path.
TEST(QueryText, ParseQueryComponentValue) {
  struct Row {
    const char* url;
    const char* key;
    const char* expected;
  };
  const Row rows[] = {
      {"https://h/p?id=%E4%B8%AD", "id", "中"},
      {"https://h/id/p?x=1", "id", ""},
      {"https://h/p?q=a+b", "q", "a+b"},
      {"https://h/p?a=1&b=2", "b", "2"},
      {"https://h/p?a=1=2&a=3", "a", "3"},
      {"https://h/p?a=1=2", "a", ""},
      {"https://h/p?a=%zz", "a", ""},
      {"https://h/p?a=%E4%B8", "a", ""},
      {"https://h/p?a=%", "a", ""},
      {"https://h/p?a", "a", ""},
      {"https://h/p", "p", ""},
      {"https://h/p?a=1", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(parseQueryComponentValue(row.url, row.key), row.expected) << row.url << " " << row.key;
  }
}

TEST(QueryText, EncodeDecodeRoundTrip) {
  const std::string reserved = "!*'();:@&=+$,/?%#[] ";
  const std::string encoded = encode(reserved);
  EXPECT_EQ(encoded, "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20");
  EXPECT_EQ(decode(encoded), reserved);
  EXPECT_EQ(encode("中-._~aZ9"), "%E4%B8%AD-._~aZ9");
  EXPECT_EQ(decode(encode("中文 text ✓")), "中文 text ✓");
  // "+" stays a plus sign, in keeping with encode, which writes a blank as %20.
  EXPECT_EQ(decode("a+b"), "a+b");
  EXPECT_EQ(decode("%ZZ"), std::nullopt);
  EXPECT_EQ(decode("%4"), std::nullopt);
  // Both escapes are well formed here, but 28 cannot follow C3 in UTF-8, so there is no text to
  // return.
  EXPECT_EQ(decode("%C3%28"), std::nullopt);
}

TEST(QueryText, JsonBothWays) {
  const auto parsed = object(R"({"a": [1, 2.5, "中"], "b": {"c": null, "d": true}})");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)["a"][2], "中");
  const auto text = foundation::json(*parsed);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, R"({"a":[1,2.5,"中"],"b":{"c":null,"d":true}})");
  EXPECT_EQ(object(*text), parsed);
  EXPECT_EQ(foundation::json(nlohmann::json::array()), "[]");

  // The last four rows matter most: a bare number, string or null is valid JSON yet refused, as is
  // anything after the closing bracket.
  for (const char* bad : {"", "{", "{\"a\":}", "12", "\"text\"", "null", "[1] x"}) {
    EXPECT_EQ(object(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(foundation::json(nlohmann::json(5)), std::nullopt);
  // nlohmann's dump throws by default on text that is not UTF-8; here the caller gets nullopt.
  EXPECT_EQ(foundation::json(nlohmann::json{{"bad", std::string("\xC3\x28")}}), std::nullopt);
}

TEST(QueryText, Base64Data) {
  const auto bytes = JosnChangeDataFile("aGk=");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hi");
  // Decoding is strict: the closing "=" is required, and neither a blank nor a character outside
  // the alphabet is skipped.
  EXPECT_EQ(JosnChangeDataFile("aGk"), std::nullopt);
  EXPECT_EQ(JosnChangeDataFile("aG k="), std::nullopt);
  EXPECT_EQ(JosnChangeDataFile("!!!!"), std::nullopt);
}

TEST(TextTransforms, CardAndIdNumbers) {
  // Groups of four from the left, with blanks already present not counted: 13 digits give 4+4+4+1.
  // No blank follows a full last group.
  EXPECT_EQ(getCardNumberBySpacke("6222021234567"), "6222 0212 3456 7");
  EXPECT_EQ(getCardNumberBySpacke("6222 0212 3456 78"), "6222 0212 3456 78");
  EXPECT_EQ(getCardNumberBySpacke("1234"), "1234");
  EXPECT_EQ(getCardNumberBySpacke(""), "");
  EXPECT_EQ(getCardNumberBySpacke(std::nullopt), std::nullopt);

  // The first eight digits stay, the third group becomes ****, and whatever follows the twelfth
  // digit is shown, so 15 digits end in 789. Short numbers come back unmasked.
  EXPECT_EQ(getMaskCardNumber("6222021234567890"), "6222 0212 **** 7890");
  EXPECT_EQ(getMaskCardNumber("6222 0212 3456 789"), "6222 0212 **** 789");
  EXPECT_EQ(getMaskCardNumber("1234"), "1234");
  EXPECT_EQ(getMaskCardNumber("12"), "12");

  EXPECT_EQ(getSpaceNumber("1 2  3"), 3u);
  EXPECT_EQ(getSpaceNumber(std::nullopt), 0u);
  EXPECT_EQ(strWithOutSub("1 2  3", "ignored"), "123");
  // Only ASCII digits are kept; the full-width 3 is dropped, so the last 3 in the result is the
  // one after b.
  EXPECT_EQ(getDigitsOnly("a1-2 ３b3"), "123");

  // The birth date is characters 7 to 14 (110105 19491231 002X) and the sex is told by the 17th,
  // here 2 and then 1. Sixteen characters give an empty string.
  EXPECT_EQ(brithDayFromIDCard("11010519491231002X"), "19491231");
  EXPECT_EQ(sexDayFromIDcard("11010519491231002X"), "2");
  EXPECT_EQ(sexDayFromIDcard("11010519491231001X"), "1");
  EXPECT_EQ(brithDayFromIDCard("1101051949123100"), "");
  EXPECT_EQ(sexDayFromIDcard("1101051949123100"), "");
}

// A sign starts on the first day listed for it, and 魔羯座 runs over the year's end, from 12/22 to
// 1/19. The number of "!" tells which check failed: one for a month or day out of range, two for
// February, three for day 31 in a 30-day month.
TEST(TextTransforms, Zodiac) {
  struct Row {
    int month;
    int day;
    const char* expected;
  };
  const Row rows[] = {
      {1, 19, "魔羯座"},          {1, 20, "水瓶座"},           {2, 18, "水瓶座"},        {2, 19, "双鱼座"},
      {3, 21, "白羊座"},          {7, 23, "狮子座"},           {12, 21, "射手座"},       {12, 22, "魔羯座"},
      {13, 1, "错误日期格式!"},   {0, 5, "错误日期格式!"},     {5, 32, "错误日期格式!"}, {2, 30, "错误日期格式!!"},
      {4, 31, "错误日期格式!!!"}, {11, 31, "错误日期格式!!!"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(getAstroWithMonth(row.month, row.day), row.expected) << row.month << "/" << row.day;
  }
  EXPECT_EQ(getAstor("1990-01-20"), "水瓶座");
  EXPECT_EQ(getAstor("1990-13-01"), "错误日期格式!");
  // Text not written with "-" comes back unchanged, not as an error message.
  EXPECT_EQ(getAstor("1990/01/20"), "1990/01/20");
}

}  // namespace
}  // namespace qf::network
