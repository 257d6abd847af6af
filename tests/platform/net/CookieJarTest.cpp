#include "platform/net/CookieJar.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace qf::platform {
namespace {

using namespace std::string_view_literals;

constexpr double kNow = 1'700'000'000;

struct JarCase {
  const char* name;
  const char* setFrom;
  const char* setCookie;
  const char* askFor;
  const char* expected;  // Cookie header for askFor
};

class CookieJarTable : public ::testing::TestWithParam<JarCase> {};

TEST_P(CookieJarTable, SendsBackOnlyWhatMatches) {
  const auto& c = GetParam();
  CookieJar jar;
  jar.setCookieFromHeader(c.setFrom, c.setCookie, kNow);
  EXPECT_EQ(jar.cookieHeaderForUrl(c.askFor, kNow), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cookies, CookieJarTable,
    ::testing::Values(
        JarCase{"same_host_and_path", "https://api.example.com/a/b", "k=v; Path=/a", "https://api.example.com/a/c", "k=v"},
        JarCase{"path_prefix_is_not_a_segment", "https://api.example.com/", "k=v; Path=/a", "https://api.example.com/ab", ""},
        JarCase{"other_path", "https://api.example.com/", "k=v; Path=/a", "https://api.example.com/b", ""},
        JarCase{"default_path_is_the_directory", "https://api.example.com/a/b", "k=v", "https://api.example.com/x", ""},
        JarCase{"host_only_not_for_subdomain", "https://example.com/", "k=v", "https://api.example.com/", ""},
        JarCase{"domain_covers_subdomain", "https://example.com/", "k=v; Domain=.example.com", "https://api.example.com/", "k=v"},
        JarCase{"foreign_domain_refused", "https://example.com/", "k=v; Domain=other.com", "https://other.com/", ""},
        // A domain under which anyone registers names would carry the cookie to every site there.
        JarCase{"public_suffix_refused", "https://shop.example.com/", "k=v; Domain=com", "https://other.com/", ""},
        JarCase{"public_suffix_not_kept_for_its_host", "https://shop.example.com/", "k=v; Domain=.com",
                "https://shop.example.com/", ""},
        JarCase{"two_label_suffix_refused", "https://a.b.co.uk/", "k=v; Domain=co.uk", "https://x.co.uk/", ""},
        JarCase{"private_suffix_refused", "https://me.github.io/", "k=v; Domain=github.io", "https://you.github.io/", ""},
        JarCase{"site_under_two_label_suffix", "https://a.b.co.uk/", "k=v; Domain=b.co.uk", "https://c.b.co.uk/", "k=v"},
        JarCase{"suffix_equal_to_host_is_host_only", "http://localhost/", "k=v; Domain=localhost", "http://localhost/", "k=v"},
        JarCase{"ip_domain_is_host_only", "http://127.0.0.1/", "k=v; Domain=127.0.0.1", "http://127.0.0.1/", "k=v"},
        JarCase{"ip_domain_from_a_name_refused", "https://example.com/", "k=v; Domain=127.0.0.1", "http://127.0.0.1/", ""},
        JarCase{"ip_parent_refused", "http://10.0.0.1/", "k=v; Domain=0.0.1", "http://10.0.0.1/", ""},
        JarCase{"bare_dot_domain_refused", "https://example.com/", "k=v; Domain=.", "https://example.com/", ""},
        JarCase{"empty_domain_is_host_only", "https://example.com/", "k=v; Domain=", "https://api.example.com/", ""},
        JarCase{"other_host", "http://127.0.0.1:80/", "k=v", "http://localhost/", ""},
        JarCase{"port_does_not_matter", "http://127.0.0.1:8080/", "k=v", "http://127.0.0.1:9090/", "k=v"},
        JarCase{"secure_over_https", "https://example.com/", "k=v; Secure", "https://example.com/", "k=v"},
        JarCase{"secure_not_over_http", "https://example.com/", "k=v; Secure", "http://example.com/", ""},
        JarCase{"expired_by_date", "https://example.com/", "k=v; Expires=Wed, 21 Oct 2015 07:28:00 GMT", "https://example.com/", ""},
        JarCase{"future_date_kept", "https://example.com/", "k=v; Expires=Wed, 21 Oct 2037 07:28:00 GMT", "https://example.com/", "k=v"},
        JarCase{"max_age_zero", "https://example.com/", "k=v; Max-Age=0", "https://example.com/", ""},
        JarCase{"max_age_beats_expires", "https://example.com/", "k=v; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=60",
                "https://example.com/", "k=v"},
        JarCase{"no_equals_ignored", "https://example.com/", "garbage", "https://example.com/", ""},
        // The one control byte a cookie may hold.
        JarCase{"tab_in_value_kept", "https://example.com/", "k=a\tb", "https://example.com/", "k=a\tb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CookieJar, ExpiresWithTimeAndReplacesByNameDomainAndPath) {
  CookieJar jar;
  jar.setCookieFromHeader("https://example.com/", "k=1; Max-Age=60", kNow);
  jar.setCookieFromHeader("https://example.com/", "k=2; Max-Age=60", kNow);
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/", kNow + 59), "k=2");
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/", kNow + 61), "");
  // A later Max-Age=0 removes what was stored.
  jar.setCookieFromHeader("https://example.com/", "k=3; Max-Age=0", kNow);
  EXPECT_FALSE(jar.cookieNamed("k").has_value());
}

// Ignored whole, as if never received: not cut at the byte, which would
// keep a cookie the server never set, and not replacing the one of its name.
TEST(CookieJar, ASetCookieHoldingAControlByteIsIgnored) {
  const std::pair<const char*, std::string_view> rows[] = {
      {"a CR before a header line", "k=x\rX-Injected: 1"},
      {"two CRs before a request line", "k=x\r\rGET /smuggled HTTP/1.1"},
      {"an LF", "k=x\nX-Injected: 1"},
      {"a NUL", "k=x\0y"sv},
      {"a control byte in the name", "k\x01=v"},
      {"a DEL", "k=v\x7f"},
      {"a control byte at the end", "k=v\x0c"},
      {"a control byte in an attribute", "k=v; Path=/\x0b"},
  };
  for (const auto& [name, line] : rows) {
    SCOPED_TRACE(name);
    CookieJar jar;
    jar.setCookieFromHeader("https://example.com/", "k=old", kNow);
    jar.setCookieFromHeader("https://example.com/", line, kNow);
    EXPECT_EQ(jar.allCookies().size(), 1u);
    EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/", kNow), "k=old");
  }
}

// The app's own cookie is stored as given; one with a control byte in its
// name or value is never handed out for a request.
TEST(CookieJar, AStoredCookieWithAControlByteIsNeverSent) {
  CookieJar jar;
  jar.setCookieFromHeader("https://example.com/", "k=v", kNow);
  for (const auto& [name, value] : {std::pair{"sid", "a\r\nX-Injected: 1"}, {"s\x7f", "b"}, {"tab", "a\tb"}}) {
    Cookie cookie;
    cookie.name = name;
    cookie.value = value;
    cookie.domain = "example.com";
    jar.setCookie(cookie);
  }
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/", kNow), "k=v; tab=a\tb");
  EXPECT_EQ(jar.cookiesForUrl("https://example.com/", kNow).size(), 2u);
}

TEST(CookieJar, LooksUpByNameAndOrdersLongerPathsFirst) {
  CookieJar jar;
  jar.setCookieFromHeader("https://example.com/", "captchaId=abc123; Path=/", kNow);
  jar.setCookieFromHeader("https://example.com/", "deep=1; Path=/a/b", kNow);
  ASSERT_TRUE(jar.cookieNamed("captchaId").has_value());
  EXPECT_EQ(jar.cookieNamed("captchaId")->value, "abc123");
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/a/b/c", kNow), "deep=1; captchaId=abc123");
  jar.removeCookieNamed("deep");
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/a/b/c", kNow), "captchaId=abc123");
}

}  // namespace
}  // namespace qf::platform

namespace qf::platform {
namespace {

TEST(CookieJarHttpOnly, TheAttributeIsKeptInAnyCase) {
  CookieJar jar;
  jar.setCookieFromHeader("https://example.com/", "a=1; Path=/", 1000);
  jar.setCookieFromHeader("https://example.com/", "b=2; HttpOnly; Path=/", 1000);
  jar.setCookieFromHeader("https://example.com/", "c=3; path=/; httponly", 1000);
  EXPECT_FALSE(jar.cookieNamed("a")->httpOnly);
  EXPECT_TRUE(jar.cookieNamed("b")->httpOnly);
  EXPECT_TRUE(jar.cookieNamed("c")->httpOnly);
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/", 1000), "a=1; b=2; c=3") << "requests still carry them";
}

}  // namespace
}  // namespace qf::platform
