// A redirect's Location read once: the host the transport checks, files
// cookies under and strips headers for is the host it connects to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/net/CookieJar.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "tests/platform/net/HttpTransportFixture.h"
#include "tests/support/net/LoopbackServer.h"

namespace qf::platform {
namespace {

using testing::LoopbackServer;
using testing::Reply;

// Where a hop must land: on the platform's server, on the other server
// (with nothing of the platform's), or nowhere, refused with a clear error.
enum class Lands { Platform, Other, Refused, Nowhere };

class RedirectAddressTest : public HttpTransportTest {
 protected:
  void SetUp() override {
    HttpTransportTest::SetUp();
    platform_ = LoopbackServer::http();
    other_ = LoopbackServer::http();
    platform_->setDefault([](const testing::RecordedRequest&) { return Reply::text("platform", "text/plain"); });
    other_->setDefault([](const testing::RecordedRequest&) {
      Reply reply = Reply::text("other", "text/plain");
      reply.headers = {{"Set-Cookie", "planted=1; Path=/"}};
      return reply;
    });
    jar_ = std::make_shared<CookieJar>();
    Cookie session;
    session.name = "sid";
    session.value = "platform-session";
    session.domain = "127.0.0.1";
    jar_->setCookie(session);
  }

  // Every "{P}" the platform's port, every "{O}" the other's.
  std::string filled(std::string text) const {
    for (const auto& [mark, port] : {std::pair{std::string("{P}"), platform_->port()}, std::pair{std::string("{O}"), other_->port()}}) {
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), std::to_string(port));
    }
    return text;
  }

  HttpRequest signedIn() const {
    HttpRequest r;
    r.url = platform_->baseUrl() + "/start";
    r.cookies = jar_;
    r.headers = {{"Extensions", "token=secret-token&uid=42"}, {"User-Agent", "qf-test"}};
    return r;
  }

  std::unique_ptr<LoopbackServer> platform_, other_;
  std::shared_ptr<CookieJar> jar_;
};

TEST_F(RedirectAddressTest, EachLocationIsReadOnceAndConnectedToAsRead) {
  struct Row {
    const char* cause;
    std::string location;
    Lands lands;
  };
  const Row rows[] = {
      {"backslash before @", "http://127.0.0.1:{P}\\@localhost:{O}/x", Lands::Platform},
      {"backslash before :", "http://127.0.0.1:{P}\\:{O}/x", Lands::Platform},
      {"%5c before @", "http://127.0.0.1:{P}%5c@localhost:{O}/x", Lands::Other},
      {"user info", "http://sid:x@localhost:{O}/x", Lands::Other},
      {"empty authority", "http:///localhost:{O}/x", Lands::Other},
      {"one slash stays on the host", "http:/localhost:{O}/x", Lands::Platform},
      {"no slash stays on the host", "HTTP:localhost:{O}/x", Lands::Platform},
      {"two backslashes", "http:\\\\localhost:{O}/x", Lands::Other},
      {"relative slash and backslash", "/\\localhost:{O}/x", Lands::Other},
      {"relative path", "x/../y?z=1", Lands::Platform},
      {"upper-case scheme", "HTTP://localhost:{O}/x", Lands::Other},
      {"mixed-case scheme", "hTtP://127.0.0.1:{P}/x", Lands::Platform},
      {"percent-escaped name", "http://%6c%6fcalhost:{O}/x", Lands::Other},
      {"percent-escaped number", "http://127.0.0.%31:{P}/x", Lands::Platform},
      {"hexadecimal IPv4", "http://0x7f.1:{P}/x", Lands::Platform},
      {"one-number IPv4", "http://2130706433:{P}/x", Lands::Platform},
      {"IPv6 written long", "http://[0:0:0:0:0:0:0:1]:{O}/x", Lands::Nowhere},
      {"IPv6 not an address", "http://[::1::2]:{O}/x", Lands::Refused},
      {"mark in the host", "http://local$host:{O}/x", Lands::Refused},
      {"space in the fragment", "http://127.0.0.1:{P}/x#f a", Lands::Platform},
      {"another scheme", "ftp://localhost:{O}/x", Lands::Refused},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cause);
    const std::string location = filled(row.location);
    platform_->route("/start", [location](const testing::RecordedRequest&) {
      Reply reply = Reply::text("", "text/plain", 302);
      reply.headers = {{"Location", location}};
      return reply;
    });
    const size_t platformBefore = platform_->requestCount();
    const size_t otherBefore = other_->requestCount();

    HttpOutcome o = exchange(signedIn());

    const size_t toPlatform = platform_->requestCount() - platformBefore;
    const size_t toOther = other_->requestCount() - otherBefore;
    switch (row.lands) {
      case Lands::Platform: {
        ASSERT_TRUE(o.ok()) << o.error->description;
        EXPECT_EQ(o.bodyText(), "platform");
        ASSERT_EQ(toPlatform, 2u);
        const auto hop = *platform_->lastRequest();
        EXPECT_EQ(hop.header("Cookie"), "sid=platform-session");
        EXPECT_EQ(hop.header("Extensions"), "token=secret-token&uid=42");
        EXPECT_EQ(toOther, 0u);
        break;
      }
      case Lands::Other: {
        ASSERT_TRUE(o.ok()) << o.error->description;
        EXPECT_EQ(o.bodyText(), "other");
        ASSERT_EQ(toOther, 1u);
        const auto hop = *other_->lastRequest();
        EXPECT_EQ(hop.path, "/x");
        for (const char* secret : {"Extensions", "Authorization"}) EXPECT_FALSE(hop.hasHeader(secret)) << secret;
        // Only what the other server set itself on an earlier row may come back to it.
        EXPECT_EQ(hop.header("Cookie").find("sid="), std::string::npos) << hop.header("Cookie");
        EXPECT_EQ(hop.header("User-Agent"), "qf-test");
        break;
      }
      case Lands::Refused:
        ASSERT_FALSE(o.ok());
        EXPECT_EQ(o.error->code, kHttpErrorRedirect);
        EXPECT_NE(o.error->description.find("redirected"), std::string::npos) << o.error->description;
        EXPECT_EQ(toPlatform, 1u);
        EXPECT_EQ(toOther, 0u);
        break;
      case Lands::Nowhere:
        // Both servers listen on IPv4 only: the hop finds no peer.
        ASSERT_FALSE(o.ok());
        EXPECT_EQ(toOther, 0u);
        break;
    }
    // Whatever the other server set stays filed under its own host.
    EXPECT_EQ(jar_->cookieHeaderForUrl(platform_->baseUrl() + "/", RunLoop::main().wallSeconds()),
              "sid=platform-session");
  }
}

TEST_F(RedirectAddressTest, AnAddressParseUrlRefusesIsNeverSent) {
  for (std::string url : {filled("http://127.0.0.1:{P}\\@localhost:{O}/x"), filled("http://a{b}:{O}/x"), filled("http://[::1::2]:{O}/x"), std::string("file:///etc/passwd"),
                          filled("http://local") + std::string(1, '\0') + filled("host:{O}/x"), std::string("/relative")}) {
    SCOPED_TRACE(url);
    HttpRequest r = signedIn();
    r.url = url;
    HttpOutcome o = exchange(r);
    if (url.find('\\') != std::string::npos) {
      // Read as browsers read it: the platform's own host, the rest a path.
      ASSERT_TRUE(o.ok()) << o.error->description;
      EXPECT_EQ(platform_->lastRequest()->path, "/@localhost:" + std::to_string(other_->port()) + "/x");
      continue;
    }
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error->code, kHttpErrorBadURL);
    EXPECT_FALSE(o.error->description.empty());
  }
  EXPECT_EQ(other_->requestCount(), 0u);

  // User info never goes as credentials: the host named after it gets the request bare.
  HttpRequest credentials = signedIn();
  credentials.url = filled("http://127.0.0.1:{P}%5c@localhost:{O}/x");
  ASSERT_TRUE(exchange(credentials).ok());
  ASSERT_EQ(other_->requestCount(), 1u);
  EXPECT_FALSE(other_->lastRequest()->hasHeader("Authorization"));

  // A form GET's query goes before the fragment, never into it.
  HttpRequest form = signedIn();
  form.url = platform_->baseUrl() + "/q?a=1#f a";
  form.bodyKind = HttpRequest::BodyKind::Form;
  form.formFields = {{"b", "2 3"}};
  ASSERT_TRUE(exchange(form).ok());
  EXPECT_EQ(platform_->lastRequest()->target, "/q?a=1&b=2%203");
}

}  // namespace
}  // namespace qf::platform
