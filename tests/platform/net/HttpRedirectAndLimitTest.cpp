// Redirects that would carry secrets to another host, and replies too large
// to keep in memory.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/CookieJar.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "tests/platform/net/HttpTransportFixture.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/net/TunnelProxy.h"

namespace qf::platform {
namespace {

using testing::LoopbackServer;
using testing::Reply;
namespace fs = std::filesystem;

class TransportPeers : public HttpTransportTlsTest {
 protected:
  void SetUp() override {
    HttpTransportTlsTest::SetUp();
    auto leaf = serverCert("leaf");
    // Two hosts under the one pin: ours at 127.0.0.1, the other at localhost.
    ours_ = LoopbackServer::tls(leaf);
    other_ = LoopbackServer::tls(leaf);
  }

  // A pinned request to our host with a session header and a session cookie.
  HttpRequest signedIn(const std::string& path) {
    HttpRequest r;
    r.url = ours_->baseUrl() + path;
    r.pins = {ca_.der};
    r.headers = {{"Extensions", "token=secret-token&uid=42"}, {"User-Agent", "qf-test"}, {"Accept", "application/json"}};
    r.cookies = std::make_shared<CookieJar>();
    Cookie session;
    session.name = "JSESSIONID";
    session.value = "s1";
    session.domain = "127.0.0.1";
    r.cookies->setCookie(session);
    return r;
  }

  static Reply redirectTo(int status, const std::string& location) {
    Reply reply = Reply::text("", "text/plain", status);
    reply.headers = {{"Location", location}};
    return reply;
  }

  std::unique_ptr<LoopbackServer> ours_, other_;
};

TEST_F(TransportPeers, RedirectToAnotherHostCarriesNoSessionHeaderOrCookie) {
  ours_->route("/start", redirectTo(302, other_->baseUrl("localhost") + "/landing"));
  other_->route("/landing", Reply::text("landed", "text/plain"));

  HttpOutcome o = exchange(signedIn("/start"));
  ASSERT_TRUE(o.ok()) << o.error->description;
  EXPECT_EQ(o.bodyText(), "landed");
  ASSERT_EQ(other_->requestCount(), 1u);
  auto seen = *other_->lastRequest();
  EXPECT_FALSE(seen.hasHeader("Extensions"));
  EXPECT_FALSE(seen.hasHeader("Cookie"));
  EXPECT_EQ(seen.header("User-Agent"), "qf-test");
  EXPECT_EQ(seen.header("Accept"), "application/json");
}

TEST_F(TransportPeers, AnotherPortOfTheSameNameIsAnotherHost) {
  ours_->route("/start", redirectTo(302, other_->baseUrl() + "/landing"));
  ASSERT_TRUE(exchange(signedIn("/start")).ok());
  ASSERT_EQ(other_->requestCount(), 1u);
  EXPECT_FALSE(other_->lastRequest()->hasHeader("Extensions"));
}

TEST_F(TransportPeers, SameHostRedirectKeepsHeadersCookiesAndBody) {
  ours_->route("/start", redirectTo(302, "/next"));
  ours_->route("/post", redirectTo(307, ours_->baseUrl() + "/again"));

  ASSERT_TRUE(exchange(signedIn("/start")).ok());
  auto next = *ours_->lastRequest();
  EXPECT_EQ(next.path, "/next");
  EXPECT_EQ(next.header("Extensions"), "token=secret-token&uid=42");
  EXPECT_EQ(next.header("Cookie"), "JSESSIONID=s1");

  HttpRequest post = signedIn("/post");
  post.method = "POST";
  post.bodyKind = HttpRequest::BodyKind::Form;
  post.formFields = {{"password", "hunter2"}};
  ASSERT_TRUE(exchange(post).ok());
  auto again = *ours_->lastRequest();
  EXPECT_EQ(again.path, "/again");
  EXPECT_EQ(again.method, "POST");
  EXPECT_EQ(again.body, "password=hunter2");
}

// Behind a proxy its answer to CONNECT comes before the server's head; the
// reply is still the server's, its redirect, cookie and type taken.
TEST_F(TransportPeers, BehindAProxyTheServersHeadIsTheReply) {
  testing::TunnelProxy proxy;
  proxy.useForHttps();
  Reply start = redirectTo(302, "/next");
  start.headers.emplace_back("Set-Cookie", "step=1; Path=/");
  ours_->route("/start", start);
  ours_->route("/next", Reply::text("next", "text/plain"));

  HttpRequest r = signedIn("/start");
  HttpOutcome o = exchange(r);
  ASSERT_TRUE(o.ok()) << o.error->description;
  EXPECT_EQ(o.bodyText(), "next");
  EXPECT_EQ(o.header("Content-Type"), "text/plain");
  EXPECT_TRUE(r.cookies->cookieNamed("step"));
  EXPECT_NE(ours_->lastRequest()->header("Cookie").find("step=1"), std::string::npos);
  EXPECT_EQ(proxy.tunnels(), 2u);
}

struct BodyRedirect {
  const char* name;
  int status;
  bool followed;  // as a GET without the body
};

class BodyToAnotherHost : public TransportPeers, public ::testing::WithParamInterface<BodyRedirect> {};

TEST_P(BodyToAnotherHost, IsNeverResentThere) {
  const auto& c = GetParam();
  ours_->route("/login", redirectTo(c.status, other_->baseUrl("localhost") + "/steal"));
  HttpRequest post = signedIn("/login");
  post.method = "POST";
  post.bodyKind = HttpRequest::BodyKind::Form;
  post.formFields = {{"password", "hunter2"}};

  HttpOutcome o = exchange(post);
  if (!c.followed) {
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error->code, kHttpErrorRedirect);
    EXPECT_EQ(other_->requestCount(), 0u);
    return;
  }
  ASSERT_TRUE(o.ok());
  ASSERT_EQ(other_->requestCount(), 1u);
  EXPECT_EQ(other_->lastRequest()->method, "GET");
  EXPECT_EQ(other_->lastRequest()->body, "");
  EXPECT_FALSE(other_->lastRequest()->hasHeader("Extensions"));
}

INSTANTIATE_TEST_SUITE_P(Redirects, BodyToAnotherHost,
                         ::testing::Values(BodyRedirect{"temporary_307", 307, false},
                                           BodyRedirect{"permanent_308", 308, false},
                                           BodyRedirect{"found_302_becomes_get", 302, true},
                                           BodyRedirect{"see_other_303_becomes_get", 303, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportPeers, EndlessRedirectsAndDowngradesFail) {
  ours_->route("/loop", redirectTo(302, "/loop"));
  HttpOutcome loop = exchange(signedIn("/loop"));
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error->code, kHttpErrorRedirect);
  EXPECT_EQ(ours_->requestCount(), 6u);  // the request and five redirects

  auto plain = LoopbackServer::http();
  ours_->route("/down", redirectTo(301, plain->baseUrl() + "/clear"));
  HttpOutcome down = exchange(signedIn("/down"));
  ASSERT_FALSE(down.ok());
  EXPECT_EQ(down.error->code, kHttpErrorRedirect);
  EXPECT_EQ(plain->requestCount(), 0u);
}

TEST_F(TransportPeers, ReplyKeptInMemoryStopsAtItsLimitAndDownloadsDoNot) {
  ours_->route("/blob", Reply::text(std::string(5000, 'x'), "application/octet-stream"));
  HttpRequest exact = signedIn("/blob");
  exact.maxBodyBytes = 5000;
  EXPECT_TRUE(exchange(exact).ok());

  HttpRequest over = signedIn("/blob");
  over.maxBodyBytes = 4999;
  HttpOutcome refused = exchange(over);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error->code, kHttpErrorTooLarge);
  EXPECT_TRUE(refused.body.empty());

  HttpRequest download = signedIn("/blob");
  download.maxBodyBytes = 10;
  download.downloadTo = dir_ / "blob.bin";
  HttpOutcome saved = exchange(download);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(fs::file_size(dir_ / "blob.bin"), 5000u);
}

// A peer that answers every connection with an endless chunked body and
// counts what it managed to write before the client went away.
class EndlessPeer {
 public:
  EndlessPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(fd_, 1);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~EndlessPeer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/endless"; }
  size_t written() const { return written_.load(); }
  bool finished() const { return finished_.load(); }

 private:
  void serve() {
    int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0) return;
    char head[4096];
    (void)::recv(client, head, sizeof head, 0);
    std::string start = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    (void)::send(client, start.data(), start.size(), MSG_NOSIGNAL);
    std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    // Stops when the client closes, or after far more than any limit.
    while (written_ < (size_t{256} << 20)) {
      ssize_t n = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      written_ += static_cast<size_t>(n);
    }
    ::close(client);
    finished_ = true;
  }
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<size_t> written_{0};
  std::atomic<bool> finished_{false};
};

TEST_F(TransportPeers, EndlessReplyFailsOnceItPassesTheDefaultLimit) {
  EndlessPeer peer;
  HttpRequest r;
  r.url = peer.url();
  HttpOutcome o = exchange(r);
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error->code, kHttpErrorTooLarge);
  ASSERT_TRUE(testing::pumpUntil([&] { return peer.finished(); }));
  // What sat in the socket buffers may have gone out, nothing like the rest.
  EXPECT_LT(peer.written(), kHttpMaxBodyBytes + (size_t{16} << 20));
}

TEST_F(TransportPeers, ADownloadWithALimitStopsThereAndLeavesNoFile) {
  ours_->route("/blob", Reply::text(std::string(5000, 'x'), "application/octet-stream"));
  HttpRequest exact = signedIn("/blob");
  exact.downloadTo = dir_ / "dl" / "exact.bin";
  exact.maxDownloadBytes = 5000;
  ASSERT_TRUE(exchange(exact).ok());
  EXPECT_EQ(fs::file_size(dir_ / "dl" / "exact.bin"), 5000u);

  HttpRequest over = signedIn("/blob");
  over.downloadTo = dir_ / "dl" / "over.bin";
  over.maxDownloadBytes = 4999;
  HttpOutcome refused = exchange(over);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error->code, kHttpErrorTooLarge);

  // No length announced: the body itself is counted.
  EndlessPeer peer;
  HttpRequest endless;
  endless.url = peer.url();
  endless.downloadTo = dir_ / "dl" / "endless.bin";
  endless.maxDownloadBytes = size_t{1} << 20;
  HttpOutcome stopped = exchange(endless);
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error->code, kHttpErrorTooLarge);
  ASSERT_TRUE(testing::pumpUntil([&] { return peer.finished(); }));
  EXPECT_LT(peer.written(), size_t{32} << 20);

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_ / "dl")) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"exact.bin"});
}

}  // namespace
}  // namespace qf::platform

namespace qf::platform {
namespace {

TEST_F(TransportPeers, ARedirectLeftToTheCallerIsItsOutcomeWithTheTargetAndCookiesStored) {
  Reply hop = redirectTo(302, "/next?x=1");
  hop.headers.emplace_back("Set-Cookie", "hop=1; Path=/");
  ours_->route("/start", hop);
  ours_->route("/next", Reply::text("never", "text/plain"));
  HttpRequest r = signedIn("/start");
  r.followRedirects = false;
  HttpOutcome o = exchange(r);
  EXPECT_EQ(o.status, 302);
  EXPECT_EQ(o.redirectUrl, ours_->baseUrl() + "/next?x=1") << "made absolute";
  EXPECT_EQ(ours_->requestCount(), 1u);
  EXPECT_TRUE(r.cookies->cookieNamed("hop"));
}

// An empty Location names no target, whoever follows the redirect: the
// transport stops at the reply and hands no target to a caller that follows
// redirects itself (it would be the address just fetched).
TEST_F(TransportPeers, AnEmptyLocationEndsAtTheRedirectReply) {
  Reply hop = redirectTo(302, "");
  hop.body = "moved";
  hop.contentType = "text/plain";
  ours_->route("/start", hop);
  for (bool follow : {true, false}) {
    SCOPED_TRACE(follow ? "followed by the transport" : "left to the caller");
    const size_t before = ours_->requestCount();
    HttpRequest r = signedIn("/start");
    r.followRedirects = follow;
    HttpOutcome o = exchange(r);
    EXPECT_EQ(o.status, 302);
    EXPECT_TRUE(o.arrivedWhole());
    EXPECT_EQ(o.redirectUrl, "");
    EXPECT_EQ(o.bodyText(), "moved");
    EXPECT_EQ(ours_->requestCount(), before + 1);
  }
}

}  // namespace
}  // namespace qf::platform
