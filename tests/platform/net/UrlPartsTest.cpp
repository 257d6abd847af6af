#include <gtest/gtest.h>

#include <string>

#include "platform/net/UrlParts.h"

namespace qf::platform {
namespace {

// Each address as a browser reads it: the host every check compares and the
// address the fetch is handed. "" for an address that cannot be read.
TEST(UrlPartsTest, ReadsWebAddressesAsBrowsersDo) {
  struct Row {
    const char* name;
    std::string url;
    std::string host;
    std::string href;
  };
  const Row rows[] = {
      {"plain", "https://Web.Example/a/b?x=1#f", "web.example", "https://web.example/a/b?x=1#f"},
      {"no path", "https://web.example", "web.example", "https://web.example/"},
      {"default port dropped", "HTTPS://web.example:443/p", "web.example", "https://web.example/p"},
      {"other port kept", "http://web.example:8080/p", "web.example", "http://web.example:8080/p"},
      {"empty port", "https://web.example:/p", "web.example", "https://web.example/p"},
      {"backslash then @", "https://web.example\\@evil.example/steal", "web.example",
       "https://web.example/@evil.example/steal"},
      {"backslash ends the host", "https://web.example\\evil.example", "web.example",
       "https://web.example/evil.example"},
      {"backslashes as slashes", "https:\\\\web.example\\a\\b", "web.example", "https://web.example/a/b"},
      {"one slash", "https:/web.example/a", "web.example", "https://web.example/a"},
      {"@ ends the user info", "https://web.example@evil.example/p", "evil.example",
       "https://web.example@evil.example/p"},
      {"last @ wins", "https://a@b@evil.example/p", "evil.example", "https://a%40b@evil.example/p"},
      {"user and password", "https://u:p%20w@web.example/p", "web.example", "https://u:p%20w@web.example/p"},
      {"encoded backslash stays user info", "https://web.example%5C@evil.example/p", "evil.example",
       "https://web.example%5C@evil.example/p"},
      {"percent-encoded host", "https://WEB%2Eexample/p", "web.example", "https://web.example/p"},
      {"encoded @ in the host", "https://web.example%40evil.example/p", "", ""},
      {"encoded slash in the host", "https://web.example%2Fevil.example/p", "", ""},
      {"tab and line break dropped", " https://web.exa\tmple\n/p ", "web.example", "https://web.example/p"},
      {"numeric IPv4", "http://2130706433:8080/p", "127.0.0.1", "http://127.0.0.1:8080/p"},
      {"hex and octal IPv4", "http://0x7f.0.0.01/p", "127.0.0.1", "http://127.0.0.1/p"},
      {"IPv4 out of range", "http://256.0.0.1/p", "", ""},
      {"IPv6", "https://[::1]:8443/p", "[::1]", "https://[::1]:8443/p"},
      {"IPv6 written long", "https://[0:0:0:0:0:0:0:1]/p", "[::1]", "https://[::1]/p"},
      {"IPv6 upper case", "https://[2001:DB8::A]/p", "[2001:db8::a]", "https://[2001:db8::a]/p"},
      {"IPv6 with IPv4 tail", "https://[::ffff:127.0.0.1]/p", "[::ffff:127.0.0.1]", "https://[::ffff:127.0.0.1]/p"},
      {"IPv6 two gaps", "https://[1::2::3]/p", "", ""},
      {"IPv6 with a zone", "https://[fe80::1%25lo]/p", "", ""},
      {"IPv6 too long", "https://[1:2:3:4:5:6:7:8:9]/p", "", ""},
      {"marks a fetch refuses in a name", "https://a!b.example/p", "", ""},
      {"dollar in a name", "https://a$b.example/p", "", ""},
      {"ampersand in a name", "https://a&b.example/p", "", ""},
      {"braces in a name", "https://a{b}.example/p", "", ""},
      {"encoded mark in a name", "https://a%21b.example/p", "", ""},
      {"space in the fragment", "https://web.example/p#f a", "web.example", "https://web.example/p#f%20a"},
      {"NUL in the path", std::string("https://web.example/a\0b", 23), "web.example", "https://web.example/a%00b"},
      {"NUL in the host", std::string("https://web\0.example/p", 22), "", ""},
      {"dot segments", "https://web.example/a/./b/../c", "web.example", "https://web.example/a/c"},
      {"what a request line cannot hold", "https://web.example/a b\"<>?q=1 2", "web.example",
       "https://web.example/a%20b%22%3C%3E?q=1%202"},
      {"port too large", "https://web.example:65536/p", "", ""},
      {"port not a number", "https://web.example:8x/p", "", ""},
      {"no host", "https://:8080/p", "", ""},
      {"slashes before the host", "https:///web.example/p", "web.example", "https://web.example/p"},
      {"host outside ASCII", "https://wéb.example/p", "", ""},
      {"blank in the host", "https://web example/p", "", ""},
      {"no scheme", "//web.example/p", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto parts = parseUrl(row.url);
    if (row.host.empty()) {
      EXPECT_FALSE(parts) << parts->href;
      continue;
    }
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->host, row.host);
    EXPECT_EQ(parts->href, row.href);
    // What the fetch is handed reads back as itself.
    const auto again = parseUrl(parts->href);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->href, parts->href);
    EXPECT_EQ(again->host, parts->host);
  }
}

TEST(UrlPartsTest, ResolvesReferencesAgainstABaseAsBrowsersDo) {
  const auto base = parseUrl("https://web.example:8443/dir/page?q=1#top");
  ASSERT_TRUE(base);
  struct Row {
    const char* name;
    const char* reference;
    const char* href;  // "": unreadable
  };
  const Row rows[] = {
      {"absolute", "http://Other.Example/x", "http://other.example/x"},
      {"relative path", "next?a=b", "https://web.example:8443/dir/next?a=b"},
      {"parent", "../up", "https://web.example:8443/up"},
      {"absolute path", "/root", "https://web.example:8443/root"},
      {"backslash path", "\\root\\x", "https://web.example:8443/root/x"},
      {"query only", "?z=2", "https://web.example:8443/dir/page?z=2"},
      {"fragment only", "#f a", "https://web.example:8443/dir/page?q=1#f%20a"},
      {"empty", "", "https://web.example:8443/dir/page?q=1"},
      {"two slashes name a host", "//other.example/x", "https://other.example/x"},
      {"slash and backslash name a host", "/\\other.example/x", "https://other.example/x"},
      {"two backslashes name a host", "\\\\other.example/x", "https://other.example/x"},
      {"own scheme and one slash stays here", "https:/other.example/x", "https://web.example:8443/other.example/x"},
      {"own scheme and a name stays here", "HTTPS:other", "https://web.example:8443/dir/other"},
      {"own scheme and two backslashes", "https:\\\\other.example/x", "https://other.example/x"},
      {"own scheme and three slashes", "https:///other.example/x", "https://other.example/x"},
      {"other scheme and one slash", "http:/other.example/x", "http://other.example/x"},
      {"backslash before @", "//web.example\\@other.example/x", "https://web.example/@other.example/x"},
      {"encoded backslash before @", "//web.example%5c@other.example/x", "https://web.example%5c@other.example/x"},
      {"unreadable host", "//a{b}/x", ""},
      {"other scheme without host", "javascript:alert(1)", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto resolved = resolveUrl(*base, row.reference);
    if (*row.href == '\0') {
      EXPECT_FALSE(resolved) << resolved->href;
      continue;
    }
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->href, row.href);
  }
}

// An address written again under the other web scheme or without its user
// info keeps every other part as it was read.
TEST(UrlPartsTest, WritesAnAddressAgainUnderTheOtherSchemeOrWithoutItsUserInfo) {
  struct Row {
    const char* name;
    const char* url;
    const char* scheme;
    const char* withScheme;
    const char* withoutUserInfo;
  };
  const Row rows[] = {
      {"user info, port, query and fragment", "http://u:p@web.example:8080/a?q=1#f", "https",
       "https://u:p@web.example:8080/a?q=1#f", "http://web.example:8080/a?q=1#f"},
      {"default port", "http://web.example/a", "https", "https://web.example/a", "http://web.example/a"},
      {"the new scheme's default port dropped", "http://web.example:443/a", "https", "https://web.example/a",
       "http://web.example:443/a"},
      {"the old scheme's default port written", "https://web.example/a", "http", "http://web.example/a",
       "https://web.example/a"},
      {"IPv6 host", "http://u@[::1]:8443/p?x#y", "https", "https://u@[::1]:8443/p?x#y", "http://[::1]:8443/p?x#y"},
      {"encoded @ in the user name", "https://a%40b:p@web.example/p", "https", "https://a%40b:p@web.example/p",
       "https://web.example/p"},
      {"empty query and fragment kept", "https://u@web.example/p?#", "http", "http://u@web.example/p?#",
       "https://web.example/p?#"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto parts = parseUrl(row.url);
    ASSERT_TRUE(parts);
    const UrlParts moved = parts->withScheme(row.scheme);
    const UrlParts bare = parts->withoutUserInfo();
    EXPECT_EQ(moved.href, row.withScheme);
    EXPECT_EQ(bare.href, row.withoutUserInfo);
    EXPECT_TRUE(bare.userInfo.empty());
    // Each reads back as the parts it was written from.
    for (const UrlParts* written : {&moved, &bare}) {
      const auto again = parseUrl(written->href);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->href, written->href);
      EXPECT_EQ(again->scheme, written->scheme);
      EXPECT_EQ(again->port, written->port);
      EXPECT_EQ(again->host, parts->host);
    }
  }
  const auto file = parseUrl("file://host/x");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->withScheme("https").href, "file://host/x");
  EXPECT_EQ(file->withoutUserInfo().href, "file://host/x");
}

TEST(UrlPartsTest, OtherSchemesKeepTheirTextAndHaveAHostOnlyAfterTwoSlashes) {
  const auto file = parseUrl("file://Host\\x/a?b");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->scheme, "file");
  EXPECT_EQ(file->host, "host\\x");
  EXPECT_EQ(file->path, "/a");
  EXPECT_EQ(file->href, "file://Host\\x/a?b");
  EXPECT_FALSE(parseUrl("file:///etc/passwd")) << "no host";
  EXPECT_FALSE(parseUrl("about:blank"));

  EXPECT_EQ(urlScheme(" FiLe:///x"), "file");
  EXPECT_EQ(urlScheme("fi\tle:///x"), "file");
  EXPECT_EQ(urlScheme("java\nscript:alert(1)"), "javascript");
  EXPECT_EQ(urlScheme("qorfinity+app://x"), "qorfinity+app");
  EXPECT_EQ(urlScheme("/relative:path"), "");
  EXPECT_EQ(urlScheme("1http://x"), "");
}

}  // namespace
}  // namespace qf::platform
