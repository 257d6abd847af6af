#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/net/SyncHttpGet.h"
#include "tests/platform/net/HttpTransportFixture.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/RawPeer.h"
#include "tests/support/net/TunnelProxy.h"

namespace qf::platform {
namespace {

using qf::testing::LoopbackServer;
using qf::testing::Reply;

TEST(SyncHttpGet, AReplyBodyIsLimitedToOneMebibyte) {
  auto server = LoopbackServer::http();
  server->route("/limit", Reply::text(std::string(SyncHttpGet::kMaxBody, 'x'), "text/plain"));
  server->route("/over", Reply::text(std::string(SyncHttpGet::kMaxBody + 1, 'x'), "text/plain"));

  auto atLimit = SyncHttpGet::get(server->baseUrl() + "/limit", 5);
  ASSERT_TRUE(atLimit.body.has_value()) << atLimit.errorText;
  EXPECT_EQ(atLimit.body->size(), SyncHttpGet::kMaxBody);
  EXPECT_EQ(atLimit.status, 200);

  auto over = SyncHttpGet::get(server->baseUrl() + "/over", 5);
  EXPECT_FALSE(over.body.has_value());
  EXPECT_NE(over.errorCode, 0);
  EXPECT_EQ(over.errorText, "reply over 1048576 bytes");
}

// A reply cut short (its head or its body) or whose head libcurl refused
// gives no body whatever its status, and a redirect among them is not
// followed.
TEST(SyncHttpGet, AReplyThatDidNotArriveWholeGivesNoBody) {
  for (const auto& reply : qf::testing::brokenReplies()) {
    SCOPED_TRACE(reply.name);
    qf::testing::RawPeer peer(reply.bytes);
    const auto result = SyncHttpGet::get(peer.url(), 60);
    EXPECT_FALSE(result.body.has_value()) << *result.body;
    EXPECT_NE(result.errorCode, 0);
    EXPECT_EQ(peer.connections(), 1u) << "no redirect followed";
  }
}

// Read as the transport reads it: a trailer names no redirect, a final 101
// gives no body, a lower-case status line after an interim head starts the
// head that must end.
TEST(SyncHttpGet, OnlyTheFinalHeadBeforeTheBodyIsTheReplysHead) {
  auto landing = LoopbackServer::http();
  landing->route("/landed", Reply::text("landed", "text/plain"));
  qf::testing::RawPeer trap("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ntrapped");
  using Read = qf::testing::HeadReply::Read;
  for (const auto& reply : qf::testing::headReplies(landing->baseUrl() + "/landed", trap.url("/trap"))) {
    SCOPED_TRACE(reply.name);
    qf::testing::RawPeer peer(reply.bytes);
    const auto result = SyncHttpGet::get(peer.url(), 60);
    if (reply.read == Read::Failure) {
      EXPECT_FALSE(result.body.has_value()) << *result.body;
      EXPECT_NE(result.errorCode, 0);
      continue;
    }
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, reply.read == Read::Redirect ? "landed" : reply.page) << result.errorText;
  }
  EXPECT_EQ(trap.connections(), 0u);
}

// No redirect is read from an interim head or from a head cut before its
// blank line; a line that begins with a bare CR fails the fetch.
TEST(SyncHttpGet, RedirectsComeFromTheFinalHeadOnceItEnded) {
  auto landing = LoopbackServer::http();
  landing->route("/landed", Reply::text("landed", "text/plain"));
  qf::testing::RawPeer trap("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ntrapped");
  using Read = qf::testing::HeadReply::Read;
  for (const auto& reply : qf::testing::cookieReplies(landing->baseUrl() + "/landed", trap.url("/trap"))) {
    SCOPED_TRACE(reply.name);
    qf::testing::RawPeer peer(reply.bytes);
    const auto result = SyncHttpGet::get(peer.url(), 60);
    if (reply.read == Read::Failure) {
      EXPECT_FALSE(result.body.has_value()) << *result.body;
      EXPECT_NE(result.errorCode, 0);
      continue;
    }
    EXPECT_EQ(result.body, reply.read == Read::Redirect ? "landed" : reply.page) << result.errorText;
  }
  EXPECT_EQ(trap.connections(), 0u);
}

class SyncHttpGetRedirectTest : public HttpTransportTlsTest {
 protected:
  void SetUp() override {
    HttpTransportTlsTest::SetUp();
    SyncHttpGet::setTrustedCaBundle(ca_.certFile);
  }
  void TearDown() override {
    SyncHttpGet::setTrustedCaBundle(std::nullopt);
    HttpTransportTlsTest::TearDown();
  }
  static Reply redirect(std::string location) {
    Reply reply = Reply::text("", "text/plain", 302);
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
  }
};

// Each address and Location is read as the transport reads it; a fetch
// that began on https never goes on over http.
TEST_F(SyncHttpGetRedirectTest, FollowsEachLocationAsTheTransportReadsItAndNeverLeavesHttps) {
  auto plain = LoopbackServer::http();
  auto certificate = serverCert("server");
  auto secure = LoopbackServer::tls(certificate);
  plain->route("/done", Reply::text("done", "text/plain"));
  plain->route("/dir/done", Reply::text("dir done", "text/plain"));
  plain->route("/dir/relative", redirect("done?x=1"));
  plain->route("/own-scheme", redirect("http:done"));
  plain->route("/loop", redirect("/loop"));
  secure->route("/down", redirect(plain->baseUrl() + "/done"));
  secure->route("/across", redirect("https:/secure-done"));
  secure->route("/secure-done", Reply::text("secure", "text/plain"));
  struct Row {
    const char* name;
    std::string url;
    std::optional<std::string> body;  // none: the fetch fails
    std::string plainTarget;          // what the plain server heard last; "" nothing
  };
  const Row rows[] = {
      {"relative Location", plain->baseUrl() + "/dir/relative", "dir done", "/dir/done?x=1"},
      {"own scheme without slashes stays on the host", plain->baseUrl() + "/own-scheme", "done", "/done"},
      {"own scheme and one slash over https", secure->baseUrl() + "/across", "secure", ""},
      {"https to http", secure->baseUrl() + "/down", std::nullopt, ""},
      {"user info never sent", "http://u:p@" + plain->hostAndPort() + "/done", "done", "/done"},
      {"written as parseUrl writes it", plain->baseUrl() + "/a b/../done", "done", "/done"},
      {"an address parseUrl refuses", "http://" + plain->hostAndPort() + "%40other/done", std::nullopt, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = plain->requestCount();
    const auto result = SyncHttpGet::get(row.url, 60);
    EXPECT_EQ(result.body, row.body) << result.errorText;
    if (row.plainTarget.empty()) {
      EXPECT_EQ(plain->requestCount(), before) << "the plain server heard nothing";
      continue;
    }
    ASSERT_GT(plain->requestCount(), before);
    EXPECT_EQ(plain->lastRequest()->target, row.plainTarget);
    EXPECT_FALSE(plain->lastRequest()->hasHeader("Authorization"));
  }

  // A redirect loop ends at the bound.
  const size_t before = plain->requestCount();
  const auto loop = SyncHttpGet::get(plain->baseUrl() + "/loop", 60);
  EXPECT_FALSE(loop.body);
  EXPECT_EQ(loop.errorText, "too many redirects");
  EXPECT_EQ(plain->requestCount() - before, static_cast<size_t>(SyncHttpGet::kMaxRedirects) + 1);
}

// Behind a proxy its answer to CONNECT comes before the server's head; the
// server's redirect is still followed.
TEST_F(SyncHttpGetRedirectTest, BehindAProxyFollowsTheServersRedirect) {
  auto certificate = serverCert("server");
  auto secure = LoopbackServer::tls(certificate);
  secure->route("/start", redirect("/done"));
  secure->route("/done", Reply::text("done", "text/plain"));
  qf::testing::TunnelProxy proxy;
  proxy.useForHttps();
  const auto result = SyncHttpGet::get(secure->baseUrl() + "/start", 60);
  EXPECT_EQ(result.body, "done") << result.errorText;
  EXPECT_EQ(result.status, 200);
  EXPECT_GT(proxy.tunnels(), 0u) << "the fetch went through the proxy";
}

}  // namespace
}  // namespace qf::platform
