#include "platform/net/CookieJar.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::platform {
namespace {

using namespace std::string_literals;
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
        JarCase{"ip_domain_kept_for_that_address", "http://127.0.0.1/", "k=v; Domain=127.0.0.1", "http://127.0.0.1/", "k=v"},
        JarCase{"ip_domain_from_a_name_refused", "https://example.com/", "k=v; Domain=127.0.0.1", "http://127.0.0.1/", ""},
        JarCase{"ip_parent_refused", "http://10.0.0.1/", "k=v; Domain=0.0.1", "http://10.0.0.1/", ""},
        // Read without one trailing dot, as DNS reads the name alike.
        JarCase{"public_suffix_with_a_trailing_dot_refused", "https://evil.co.uk./", "k=v; Domain=co.uk.",
                "https://other.co.uk./", ""},
        JarCase{"own_site_with_a_trailing_dot", "https://a.example.com/", "k=v; Domain=example.com.",
                "https://b.example.com/", "k=v"},
        JarCase{"host_with_a_trailing_dot", "https://example.com./", "k=v", "https://example.com/", "k=v"},
        JarCase{"two_trailing_dots_refused", "https://a.example.com/", "k=v; Domain=example.com..",
                "https://a.example.com/", ""},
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
        // Of an attribute named twice, the last that reads counts.
        JarCase{"last_domain_counts", "https://a.example.com/", "k=v; Domain=other.com; Domain=example.com",
                "https://b.example.com/", "k=v"},
        JarCase{"last_domain_counts_when_refused", "https://a.example.com/",
                "k=v; Domain=example.com; Domain=other.com", "https://a.example.com/", ""},
        // "s3.amazonaws.com" is a suffix of its own, under a registrable domain.
        JarCase{"last_domain_the_hosts_own_suffix_leaves_it_host_only", "https://s3.amazonaws.com/",
                "k=v; Domain=amazonaws.com; Domain=s3.amazonaws.com", "https://s3.amazonaws.com/", "k=v"},
        JarCase{"last_domain_the_hosts_own_suffix_not_for_its_parent", "https://s3.amazonaws.com/",
                "k=v; Domain=amazonaws.com; Domain=s3.amazonaws.com", "https://x.amazonaws.com/", ""},
        JarCase{"a_registrable_parent_of_a_suffix_kept", "https://s3.amazonaws.com/", "k=v; Domain=amazonaws.com",
                "https://x.amazonaws.com/", "k=v"},
        JarCase{"last_readable_expires_counts", "https://example.com/",
                "k=v; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Expires=soon", "https://example.com/", ""},
        JarCase{"empty_max_age_ignored", "https://example.com/", "k=v; Max-Age=", "https://example.com/", "k=v"},
        // Past what a number holds, still before or after any cookie's life.
        JarCase{"max_age_far_below_zero", "https://example.com/", "k=v; Max-Age=-99999999999999999999",
                "https://example.com/", ""},
        JarCase{"max_age_far_above_zero", "https://example.com/",
                "k=v; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=99999999999999999999", "https://example.com/",
                "k=v"},
        JarCase{"no_equals_ignored", "https://example.com/", "garbage", "https://example.com/", ""},
        // The one control byte a cookie may hold.
        JarCase{"tab_in_value_kept", "https://example.com/", "k=a\tb", "https://example.com/", "k=a\tb"},
        // The bytes either side of the control range.
        JarCase{"space_and_tilde_kept", "https://example.com/", "k=a b~", "https://example.com/", "k=a b~"}),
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
      {"the last control byte before a space", "k=v\x1f"},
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

// Replies set in order, then what one request is sent.
struct SecureCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> sets;  // from, Set-Cookie
  const char* askFor;
  const char* expected;
};

class CookieJarSequence : public ::testing::TestWithParam<SecureCase> {};

TEST_P(CookieJarSequence, SendsWhatTheRepliesLeft) {
  const auto& c = GetParam();
  CookieJar jar;
  for (const auto& [from, line] : c.sets) jar.setCookieFromHeader(from, line, kNow);
  EXPECT_EQ(jar.cookieHeaderForUrl(c.askFor, kNow), c.expected);
}

constexpr const char* kApi = "https://api.example.com/";
constexpr const char* kPlainApi = "http://api.example.com/";
constexpr const char* kGood = "sid=GOOD; Secure";

// A plain-http reply can come from anyone on the way: it may not set a
// Secure cookie, nor replace, remove or shadow one of its name that covers
// its domain and path. This machine is no one on the way.
INSTANTIATE_TEST_SUITE_P(
    SecureCookies, CookieJarSequence,
    ::testing::Values(
        SecureCase{"set_over_http_ignored", {{kPlainApi, "sid=v; Secure"}}, kApi, ""},
        SecureCase{"set_over_https_kept", {{kApi, "sid=v; Secure"}}, kApi, "sid=v"},
        SecureCase{"set_over_http_to_loopback_kept", {{"http://127.0.0.1:8080/", "sid=v; Secure"}},
                   "http://127.0.0.1:9090/", "sid=v"},
        SecureCase{"set_over_http_to_all_of_127_kept", {{"http://127.200.0.9/", "sid=v; Secure"}},
                   "http://127.200.0.9/", "sid=v"},
        SecureCase{"set_over_http_to_ipv6_loopback_kept", {{"http://[::1]/", "sid=v; Secure"}}, "http://[::1]/",
                   "sid=v"},
        SecureCase{"set_over_http_to_localhost_kept", {{"http://localhost/", "sid=v; Secure"}}, "http://localhost/",
                   "sid=v"},
        SecureCase{"set_over_http_to_another_address_ignored", {{"http://10.0.0.1/", "sid=v; Secure"}},
                   "https://10.0.0.1/", ""},
        SecureCase{"set_over_http_to_a_localhost_subdomain_name_ignored",
                   {{"http://localhost.example.com/", "sid=v; Secure"}}, "https://localhost.example.com/", ""},
        SecureCase{"replaced_over_http_ignored", {{kApi, kGood}, {kPlainApi, "sid=EVIL"}}, kApi, "sid=GOOD"},
        SecureCase{"removed_by_max_age_over_http_ignored", {{kApi, kGood}, {kPlainApi, "sid=; Max-Age=0"}}, kApi,
                   "sid=GOOD"},
        SecureCase{"removed_by_a_past_date_over_http_ignored",
                   {{kApi, kGood}, {kPlainApi, "sid=; Expires=Wed, 21 Oct 2015 07:28:00 GMT"}}, kApi, "sid=GOOD"},
        // Its domain lies under the new cookie's.
        SecureCase{"shadowed_from_a_sibling_ignored",
                   {{kApi, kGood}, {"http://m.example.com/", "sid=EVIL; Domain=example.com"}}, kApi, "sid=GOOD"},
        // Its domain covers the new cookie's.
        SecureCase{"shadowed_under_its_domain_ignored",
                   {{"https://www.example.com/", "sid=GOOD; Secure; Domain=example.com"}, {kPlainApi, "sid=EVIL"}},
                   kApi, "sid=GOOD"},
        SecureCase{"shadowed_under_its_path_ignored", {{kApi, kGood}, {kPlainApi, "sid=EVIL; Path=/app"}},
                   "https://api.example.com/app", "sid=GOOD"},
        SecureCase{"another_name_over_http_kept", {{kApi, kGood}, {kPlainApi, "other=1"}}, kApi,
                   "sid=GOOD; other=1"},
        SecureCase{"a_path_above_its_own_over_http_kept",
                   {{kApi, "sid=GOOD; Secure; Path=/login"}, {kPlainApi, "sid=plain; Path=/"}},
                   "https://api.example.com/login", "sid=GOOD; sid=plain"},
        SecureCase{"another_site_over_http_kept", {{kApi, kGood}, {"http://api.example.org/", "sid=other"}},
                   "http://api.example.org/", "sid=other"},
        SecureCase{"replaced_over_https_kept", {{kApi, kGood}, {kApi, "sid=NEW"}}, kPlainApi, "sid=NEW"},
        SecureCase{"replaced_over_http_to_loopback_kept",
                   {{"https://127.0.0.1/", kGood}, {"http://127.0.0.1/", "sid=NEW"}}, "http://127.0.0.1/",
                   "sid=NEW"}),
    [](const auto& info) { return std::string(info.param.name); });

// "__Secure-" before a name promises a Secure cookie from a secure origin,
// "__Host-" one from the host itself for all its paths: one breaking the
// promise is not kept, nor does it remove the one that keeps it.
INSTANTIATE_TEST_SUITE_P(
    PrefixedNames, CookieJarSequence,
    ::testing::Values(
        SecureCase{"secure_prefix_with_secure_kept", {{kApi, "__Secure-id=v; Secure"}}, kApi, "__Secure-id=v"},
        SecureCase{"secure_prefix_without_secure_ignored", {{kApi, "__Secure-id=v"}}, kApi, ""},
        SecureCase{"secure_prefix_over_http_ignored", {{kPlainApi, "__Secure-id=v; Secure"}}, kApi, ""},
        SecureCase{"secure_prefix_in_capitals_ignored_without_secure", {{kApi, "__SECURE-id=v"}}, kApi, ""},
        SecureCase{"secure_prefix_without_secure_removes_nothing",
                   {{kApi, "__Secure-id=v; Secure"}, {kApi, "__Secure-id=; Max-Age=0"}}, kApi, "__Secure-id=v"},
        SecureCase{"host_prefix_kept", {{kApi, "__Host-id=v; Secure; Path=/"}}, kApi, "__Host-id=v"},
        SecureCase{"host_prefix_path_named_from_a_deeper_page_kept",
                   {{"https://api.example.com/a/b", "__Host-id=v; Secure; Path=/"}}, kApi, "__Host-id=v"},
        SecureCase{"host_prefix_with_a_domain_ignored",
                   {{kApi, "__Host-id=v; Secure; Path=/; Domain=api.example.com"}}, kApi, ""},
        SecureCase{"host_prefix_with_its_address_as_domain_ignored",
                   {{"https://127.0.0.1/", "__Host-id=v; Secure; Path=/; Domain=127.0.0.1"}}, "https://127.0.0.1/", ""},
        SecureCase{"host_prefix_with_another_path_ignored",
                   {{kApi, "__Host-id=v; Secure; Path=/x"}}, "https://api.example.com/x", ""},
        // "/" is the path it gets from the page, but none was named.
        SecureCase{"host_prefix_without_a_path_ignored", {{kApi, "__Host-id=v; Secure"}}, kApi, ""},
        SecureCase{"host_prefix_without_secure_ignored", {{kApi, "__Host-id=v; Path=/"}}, kApi, ""},
        SecureCase{"host_prefix_over_http_ignored", {{kPlainApi, "__Host-id=v; Secure; Path=/"}}, kApi, ""},
        SecureCase{"host_prefix_in_small_letters_ignored_with_a_domain",
                   {{kApi, "__host-id=v; Secure; Path=/; Domain=example.com"}}, kApi, ""},
        SecureCase{"host_prefix_in_mixed_case_ignored_without_secure", {{kApi, "__hOsT-id=v; Path=/"}}, kApi, ""},
        SecureCase{"nameless_secure_prefix_ignored", {{kApi, "=__Secure-x"}}, kApi, ""},
        SecureCase{"nameless_host_prefix_ignored", {{kApi, "=__Host-x=1; Secure; Path=/"}}, kApi, ""},
        SecureCase{"near_prefixes_kept", {{kApi, "__Secure_id=1"}, {kApi, "__Hostid=2"}, {kApi, "x__Host-id=3"}},
                   kApi, "__Secure_id=1; __Hostid=2; x__Host-id=3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A host's own cookie and one its server sets for the host and its
// subdomains are two, though of one name, domain and path: each replaced or
// removed only by one of its kind, and both sent, in the order created.
constexpr const char* kHostOnly = "k=host";
constexpr const char* kForDomain = "k=site; Domain=api.example.com";

INSTANTIATE_TEST_SUITE_P(
    HostAndDomainKinds, CookieJarSequence,
    ::testing::Values(
        SecureCase{"both_sent", {{kApi, kHostOnly}, {kApi, kForDomain}}, kApi, "k=host; k=site"},
        SecureCase{"both_sent_the_domain_one_set_first", {{kApi, kForDomain}, {kApi, kHostOnly}}, kApi,
                   "k=site; k=host"},
        SecureCase{"only_the_domain_one_for_a_subdomain", {{kApi, kForDomain}, {kApi, kHostOnly}},
                   "https://m.api.example.com/", "k=site"},
        SecureCase{"host_only_replaced_by_its_kind_keeping_its_place",
                   {{kApi, kHostOnly}, {kApi, kForDomain}, {kApi, "k=host2"}}, kApi, "k=host2; k=site"},
        SecureCase{"domain_one_replaced_by_its_kind_keeping_its_place",
                   {{kApi, kForDomain}, {kApi, kHostOnly}, {kApi, "k=site2; Domain=.API.example.com"}}, kApi,
                   "k=site2; k=host"},
        SecureCase{"host_only_removed_alone", {{kApi, kHostOnly}, {kApi, kForDomain}, {kApi, "k=; Max-Age=0"}},
                   "https://api.example.com/", "k=site"},
        SecureCase{"domain_one_removed_alone",
                   {{kApi, kHostOnly}, {kApi, kForDomain}, {kApi, "k=; Domain=api.example.com; Max-Age=0"}}, kApi,
                   "k=host"},
        SecureCase{"both_sent_for_an_address",
                   {{"https://127.0.0.1/", kHostOnly}, {"https://127.0.0.1/", "k=site; Domain=127.0.0.1"}},
                   "https://127.0.0.1/", "k=host; k=site"},
        SecureCase{"both_sent_for_an_ipv6_address",
                   {{"https://[::1]/", kHostOnly}, {"https://[::1]/", "k=site; Domain=[::1]"}}, "https://[::1]/",
                   "k=host; k=site"},
        // Whether it covers the host, not its kind, decides a Secure cookie's shadow.
        SecureCase{"a_secure_domain_one_shadows_a_plain_host_only_one",
                   {{kApi, "k=GOOD; Secure; Domain=api.example.com"}, {kPlainApi, kHostOnly}}, kApi, "k=GOOD"},
        SecureCase{"a_secure_host_only_one_shadows_a_plain_domain_one",
                   {{kApi, "k=GOOD; Secure"}, {kPlainApi, kForDomain}}, kApi, "k=GOOD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The app's own cookie comes with no address: the fields its prefix asks
// for are checked, and a nameless one may not look prefixed.
TEST(CookieJar, TheAppsOwnPrefixedCookieNeedsTheFieldsItsPrefixAsksFor) {
  struct Row {
    const char* name;
    const char* cookieName;
    const char* value;
    bool secure;
    bool hostOnly;
    const char* path;
    bool kept;
  };
  const Row rows[] = {
      {"secure prefix, Secure", "__Secure-a", "v", true, false, "/app", true},
      {"secure prefix, not Secure", "__Secure-a", "v", false, true, "/", false},
      {"host prefix, all it asks", "__Host-a", "v", true, true, "/", true},
      {"host prefix, not Secure", "__HOST-a", "v", false, true, "/", false},
      {"host prefix, for the site", "__Host-a", "v", true, false, "/", false},
      {"host prefix, another path", "__host-a", "v", true, true, "/x", false},
      {"nameless, secure prefix", "", "__sEcUrE-a=v", true, true, "/", false},
      {"nameless, host prefix", "", "__Host-a=v", true, true, "/", false},
      {"nameless, plain", "", "a=v", false, true, "/", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CookieJar jar;
    Cookie cookie;
    cookie.name = row.cookieName;
    cookie.value = row.value;
    cookie.domain = "example.com";
    cookie.secure = row.secure;
    cookie.hostOnly = row.hostOnly;
    cookie.path = row.path;
    jar.setCookie(cookie);
    EXPECT_EQ(jar.allCookies().size(), row.kept ? 1u : 0u);
  }
}

std::string sized(const std::string& name, size_t nameAndValue) {
  return name + "=" + std::string(nameAndValue - name.size(), 'v');
}

// Ignored whole past 4,096 bytes of name and value, as if never received:
// not cut, and not replacing the one of its name. The app's own too, as it
// goes out in the same header.
TEST(CookieJar, ANameAndValueOver4096BytesAreIgnored) {
  const std::pair<std::string, std::string> rows[] = {
      {sized("k", 4096), sized("k", 4096)},
      {" " + sized("k", 4096) + " ; Path=/", sized("k", 4096)},  // counted without the spaces around
      {sized("k", 4097), "k=old"},
      {std::string(4097, 'n') + "=", "k=old"},
      {sized("k", 64 * 1024), "k=old"},
  };
  for (const auto& [line, expected] : rows) {
    SCOPED_TRACE(line.size());
    CookieJar jar;
    jar.setCookieFromHeader("https://example.com/", "k=old", kNow);
    jar.setCookieFromHeader("https://example.com/", line, kNow);
    EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/", kNow), expected);
  }
  CookieJar jar;
  for (size_t size : {size_t{4096}, size_t{4097}}) {
    Cookie own;
    own.name = "own" + std::to_string(size);
    own.value = std::string(size - own.name.size(), 'v');
    own.domain = "example.com";
    jar.setCookie(own);
  }
  EXPECT_TRUE(jar.cookieNamed("own4096"));
  EXPECT_FALSE(jar.cookieNamed("own4097"));
}

// An attribute whose value is over 1,024 bytes is ignored alone: the cookie
// stands with what the others say.
TEST(CookieJar, AnAttributeOver1024BytesIsIgnoredAlone) {
  const std::string longPath = "/" + std::string(1024, 'p');
  struct Row {
    const char* name;
    std::string line;
    const char* askFor;
    double at;
    const char* expected;
  };
  const Row rows[] = {
      {"a path of 1,024 bytes holds", "k=v; Path=/" + std::string(1023, 'p'), "https://example.com/", kNow, ""},
      {"a longer path leaves the default", "k=v; Path=" + longPath, "https://example.com/", kNow, "k=v"},
      {"a longer path leaves the one before", "k=v; Path=/a; Path=" + longPath, "https://example.com/a", kNow, "k=v"},
      {"a longer domain leaves it host-only", "k=v; Domain=" + std::string(1020, 'd') + ".example.com",
       "https://example.com/", kNow, "k=v"},
      {"a longer Max-Age leaves a session cookie", "k=v; Max-Age=" + std::string(1023, '0') + "60",
       "https://example.com/", kNow + 61, "k=v"},
      {"a longer Secure value leaves it for http", "k=v; Secure=" + std::string(1025, 's'), "http://example.com/",
       kNow, "k=v"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CookieJar jar;
    jar.setCookieFromHeader("https://example.com/", row.line, kNow);
    EXPECT_EQ(jar.cookieHeaderForUrl(row.askFor, row.at), row.expected);
  }
}

// Longer paths first, then the earlier set, as many as one header carries:
// one that does not fit is left out, and a smaller one after it still goes.
TEST(CookieJar, ARequestCarriesWhatFitsItsBoundsMostSpecificFirst) {
  CookieJar jar;
  const std::string big(3000, 'x');
  for (const std::string& line : {"c=" + big + "; Path=/", "d=1; Path=/"s, "b=" + big + "; Path=/a", "a=" + big + "; Path=/a/b"}) {
    jar.setCookieFromHeader("https://example.com/", line, kNow);
  }
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/a/b/x", kNow), "a=" + big + "; b=" + big + "; d=1");

  CookieJar many;
  std::string first;
  for (size_t i = 0; i < CookieJar::kMaxSentCookies + 20; ++i) {
    const std::string cookie = "n" + std::to_string(i) + "=1";
    many.setCookieFromHeader("https://example.com/", cookie, kNow);
    if (i < CookieJar::kMaxSentCookies) first += (first.empty() ? "" : "; ") + cookie;
  }
  EXPECT_EQ(many.cookieHeaderForUrl("https://example.com/", kNow), first);
}

// Past a site's allowance the cookie it set or sent longest ago goes, one
// already expired before it; the site's hosts share the allowance, and no
// other site's cookie goes for it.
TEST(CookieJar, ASiteKeepsItsAllowanceDroppingTheLeastRecentlyUsed) {
  CookieJar jar;
  jar.setCookieFromHeader("https://other.com/", "other=1", kNow);
  jar.setCookieFromHeader("https://a.example.com/", "sent=1", kNow);
  for (size_t i = 0; i + 2 < CookieJar::kMaxPerSite; ++i) {
    jar.setCookieFromHeader("https://b.example.com/", "b" + std::to_string(i) + "=1", kNow);
  }
  jar.setCookieFromHeader("https://b.example.com/", "late=1; Max-Age=10", kNow);
  ASSERT_EQ(jar.allCookies().size(), CookieJar::kMaxPerSite + 1);
  // "b0" is set again and "sent" goes out: both used after "b1".
  jar.setCookieFromHeader("https://b.example.com/", "b0=2", kNow);
  EXPECT_EQ(jar.cookieHeaderForUrl("https://a.example.com/", kNow), "sent=1");

  jar.setCookieFromHeader("https://c.example.com/", "next=1", kNow + 5);
  EXPECT_FALSE(jar.cookieNamed("b1")) << "the least recently used";
  EXPECT_TRUE(jar.cookieNamed("late")) << "not expired yet";
  jar.setCookieFromHeader("https://c.example.com/", "after=1", kNow + 20);
  EXPECT_FALSE(jar.cookieNamed("late")) << "expired, though used after the others";
  for (const char* kept : {"other", "sent", "b0", "b2", "next", "after"}) EXPECT_TRUE(jar.cookieNamed(kept)) << kept;
  EXPECT_EQ(jar.allCookies().size(), CookieJar::kMaxPerSite + 1);
}

// A flood of non-Secure cookies from the site, from a sibling host or over
// plain http, never pushes out its Secure session: the non-Secure go first.
TEST(CookieJar, AFloodOfPlainCookiesKeepsTheSecureSession) {
  for (const char* from : {"https://m.example.com/", "http://api.example.com/"}) {
    SCOPED_TRACE(from);
    CookieJar jar;
    jar.setCookieFromHeader("https://api.example.com/", "sid=GOOD; Secure; Domain=example.com", kNow);
    for (size_t i = 0; i < CookieJar::kMaxPerSite + 20; ++i) {
      jar.setCookieFromHeader(from, "f" + std::to_string(i) + "=1; Domain=example.com; Path=/f", kNow);
    }
    EXPECT_EQ(jar.allCookies().size(), CookieJar::kMaxPerSite);
    EXPECT_EQ(jar.cookieHeaderForUrl("https://api.example.com/", kNow), "sid=GOOD");
    EXPECT_FALSE(jar.cookieNamed("f20")) << "the least recently used of the rest";
    EXPECT_TRUE(jar.cookieNamed("f21"));
  }
}

// Past a site's allowance a non-Secure cookie goes before any Secure one,
// however recently used; then the Secure one used longest ago.
TEST(CookieJar, ASiteDropsItsNonSecureCookiesFirstThenTheLeastRecentlyUsed) {
  CookieJar jar;
  for (size_t i = 0; i + 1 < CookieJar::kMaxPerSite; ++i) {
    jar.setCookieFromHeader("https://example.com/", "s" + std::to_string(i) + "=1; Secure; Path=/s", kNow);
  }
  jar.setCookieFromHeader("https://example.com/", "plain=1; Path=/p", kNow);
  EXPECT_EQ(jar.cookieHeaderForUrl("https://example.com/p", kNow), "plain=1");
  jar.setCookieFromHeader("https://example.com/", "next=1; Secure", kNow);
  EXPECT_FALSE(jar.cookieNamed("plain"));
  EXPECT_TRUE(jar.cookieNamed("s0"));
  jar.setCookieFromHeader("https://example.com/", "last=1; Secure", kNow);
  EXPECT_FALSE(jar.cookieNamed("s0"));
  EXPECT_TRUE(jar.cookieNamed("s1"));
  EXPECT_EQ(jar.allCookies().size(), CookieJar::kMaxPerSite);
}

// Past the jar's allowance too, a non-Secure cookie goes before a Secure one
// used longer ago.
TEST(CookieJar, TheJarDropsANonSecureCookieBeforeASecureOne) {
  CookieJar jar;
  jar.setCookieFromHeader("https://secure.com/", "sid=GOOD; Secure", kNow);
  const size_t perSite = 150;
  for (size_t i = 0; i < CookieJar::kMaxCookies; ++i) {
    jar.setCookieFromHeader("https://site" + std::to_string(i / perSite) + ".com/", "c" + std::to_string(i) + "=1", kNow);
  }
  EXPECT_EQ(jar.allCookies().size(), CookieJar::kMaxCookies);
  EXPECT_EQ(jar.cookieHeaderForUrl("https://secure.com/", kNow), "sid=GOOD");
  EXPECT_FALSE(jar.cookieNamed("c0"));
  EXPECT_TRUE(jar.cookieNamed("c1"));
}

// A cookie its server renews keeps its creation, and with it its place in
// the header, however many were created since: the session is not the one
// left out past 150.
TEST(CookieJar, ARenewedCookieKeepsItsPlaceInTheHeader) {
  CookieJar jar;
  jar.setCookieFromHeader("https://example.com/", "sid=1", kNow);
  for (size_t i = 0; i + 1 < CookieJar::kMaxPerSite; ++i) {
    jar.setCookieFromHeader("https://example.com/", "n" + std::to_string(i) + "=1", kNow);
  }
  jar.setCookieFromHeader("https://example.com/", "sid=2", kNow);
  // One more pushes out the least recently used, not the renewed one.
  jar.setCookieFromHeader("https://example.com/", "late=1", kNow);
  const std::string header = jar.cookieHeaderForUrl("https://example.com/", kNow);
  EXPECT_EQ(header.substr(0, 12), "sid=2; n1=1;") << header.substr(0, 40);
  EXPECT_FALSE(jar.cookieNamed("n0"));
  EXPECT_EQ(jar.allCookies().front().value, "2");
}

// A page script's read uses the cookies it gets, as a request does; an
// HttpOnly one it cannot see is not used by it.
TEST(CookieJar, APageScriptsReadCountsAsUseOfWhatItSees) {
  CookieJar jar;
  jar.setCookieFromHeader("https://example.com/", "read=1", kNow);
  jar.setCookieFromHeader("https://example.com/", "hidden=1; HttpOnly", kNow);
  jar.setCookieFromHeader("https://example.com/", "elsewhere=1; Path=/e", kNow);
  const auto seen = jar.cookiesForPageScript("https://example.com/", kNow);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "read");
  for (size_t i = 0; i + 1 < CookieJar::kMaxPerSite; ++i) {
    jar.setCookieFromHeader("https://example.com/", "n" + std::to_string(i) + "=1; Path=/n", kNow);
  }
  EXPECT_FALSE(jar.cookieNamed("hidden"));
  EXPECT_FALSE(jar.cookieNamed("elsewhere"));
  EXPECT_TRUE(jar.cookieNamed("read"));
}

// Past the jar's allowance the least recently used goes, whichever site set
// it, one already expired before it.
TEST(CookieJar, TheJarKeepsItsAllowanceDroppingTheLeastRecentlyUsed) {
  CookieJar jar;
  const size_t sites = CookieJar::kMaxCookies / CookieJar::kMaxPerSite + 1;
  const size_t over = sites * CookieJar::kMaxPerSite - CookieJar::kMaxCookies;
  ASSERT_LT(over, CookieJar::kMaxPerSite);
  for (size_t site = 0; site < sites; ++site) {
    const std::string url = "https://site" + std::to_string(site) + ".com/";
    for (size_t i = 0; i < CookieJar::kMaxPerSite; ++i) {
      const bool expiring = site == 1 && i == 7;
      jar.setCookieFromHeader(url, "c" + std::to_string(i) + "=1" + (expiring ? "; Max-Age=10" : ""),
                              site + 1 < sites ? kNow : kNow + 20);
    }
  }
  EXPECT_EQ(jar.allCookies().size(), CookieJar::kMaxCookies);
  const auto names = [&](const char* url) {
    std::string out;
    for (const auto& c : jar.cookiesForUrl(url, kNow + 20)) out += c.name + " ";
    return out;
  };
  // The expired one went first, then the oldest of the first site.
  std::string rest;
  for (size_t i = over - 1; i < CookieJar::kMaxPerSite; ++i) rest += "c" + std::to_string(i) + " ";
  EXPECT_EQ(names("https://site0.com/"), rest);
  EXPECT_EQ(names("https://site1.com/").find(" c7 "), std::string::npos);
  EXPECT_EQ(jar.cookiesForUrl("https://site1.com/", kNow + 20).size(), CookieJar::kMaxPerSite - 1);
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
