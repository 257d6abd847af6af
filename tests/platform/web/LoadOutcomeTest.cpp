#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/web/WebStandInFixture.h"
#include "tests/support/net/RawPeer.h"

namespace qf::uikit {
namespace {

using qf::testing::RawPeer;

enum class OutcomeKind { Legacy, Modern };

// How each kind ends its loads, in one form: "finish" or "fail" (older
// kind), "finish", "fail before commit" or "fail after commit" (modern kind),
// with the failures' codes.
struct LoadEnds : WebViewDelegate, WKNavigationDelegate {
  void webViewDidFinishLoad(WebView&) override { ends.push_back("finish"); }
  void webViewDidFailLoad(WebView&, const platform::HttpError& e) override { failed("fail", e); }
  void didFinishNavigation(WKWebView&) override { ends.push_back("finish"); }
  void didFailProvisionalNavigation(WKWebView&, const platform::HttpError& e) override {
    failed("fail before commit", e);
  }
  void didFailNavigation(WKWebView&, const platform::HttpError& e) override { failed("fail after commit", e); }
  void failed(const char* how, const platform::HttpError& e) {
    ends.push_back(how);
    codes.push_back(e.code);
  }
  std::vector<std::string> ends;
  std::vector<int> codes;
};

// Loads from raw loopback peers that answer exactly the bytes a row gives.
class LoadOutcomeTest : public test::WebStandInFixture, public ::testing::WithParamInterface<OutcomeKind> {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    if (GetParam() == OutcomeKind::Legacy) {
      auto legacy = std::make_shared<WebView>();
      legacy->setDelegate(std::static_pointer_cast<WebViewDelegate>(ends_));
      web_ = legacy;
    } else {
      auto modern = std::make_shared<WKWebView>();
      modern->setNavigationDelegate(std::static_pointer_cast<WKNavigationDelegate>(ends_));
      web_ = modern;
    }
  }
  void TearDown() override {
    web_.reset();
    WebStandInFixture::TearDown();
  }
  void open(const std::string& address) {
    ends_->ends.clear();
    ends_->codes.clear();
    platform::HttpRequest request;
    request.url = address;
    web_->loadRequest(request);
    ASSERT_TRUE(settled(*web_));
    runUntilIdle();
  }
  // A load that failed before any document was committed, as this kind
  // reports it.
  std::string failed() const { return GetParam() == OutcomeKind::Legacy ? "fail" : "fail before commit"; }

  std::shared_ptr<LoadEnds> ends_ = std::make_shared<LoadEnds>();
  std::shared_ptr<WebContentView> web_;
};

// A reply the transfer broke off (a body shorter than its length, a head
// that never reached its blank line) or whose head it refused fails the load with the transport's error, whatever status
// came first; nothing of it is shown and the page shown before stays. Such
// a redirect is not followed either, as the transport does not follow it.
TEST_P(LoadOutcomeTest, AReplyThatDidNotArriveWholeFailsTheLoad) {
  server_->route("/before", qf::testing::Reply::text("<title>before</title>", "text/html"));
  open(url("/before"));
  ASSERT_EQ(ends_->ends, std::vector<std::string>{"finish"});
  auto replies = qf::testing::brokenReplies();
  replies.push_back({"a redirect whose body is cut short",
                     "HTTP/1.1 302 Found\r\nLocation: " + url("/before") + "\r\nContent-Length: 50\r\n\r\nmoved", 302});
  replies.push_back({"a redirect to another host whose head is cut short",
                     "HTTP/1.1 302 Found\r\nLocation: " + url("/before") + "\r\nContent-Length: 0", 302});
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.name);
    RawPeer peer(reply.bytes);
    const size_t before = server_->requestCount();
    open(peer.url("/page"));
    EXPECT_EQ(ends_->ends, std::vector<std::string>{failed()});
    ASSERT_EQ(ends_->codes.size(), 1u);
    EXPECT_NE(ends_->codes[0], platform::kHttpErrorCancelled) << "the transport's error";
    EXPECT_EQ(web_->documentURL(), url("/before")) << "the page before stays";
    EXPECT_EQ(web_->documentText().find("first half only"), std::string::npos);
    EXPECT_EQ(server_->requestCount(), before) << "no redirect followed";
    EXPECT_EQ(peer.connections(), 1u);
  }
}

// A page that came whole is shown whatever its status; a redirect whose
// Location is empty is such a page, as the transport ends there: nothing is
// fetched again.
TEST_P(LoadOutcomeTest, AWholeReplyIsShownWhateverItsStatusAndAnEmptyLocationEndsThere) {
  const struct Row {
    const char* name;
    std::string bytes;
    std::string text;
  } rows[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 18\r\n\r\n<body>gone</body>\n",
       "<body>gone</body>\n"},
      {"an empty Location",
       "HTTP/1.1 302 Found\r\nLocation: \r\nContent-Type: text/html\r\nContent-Length: 19\r\n\r\n<body>moved</body>\n",
       "<body>moved</body>\n"},
      {"a Location of blanks",
       "HTTP/1.1 302 Found\r\nLocation:   \r\nContent-Type: text/html\r\nContent-Length: 19\r\n\r\n<body>moved</body>\n",
       "<body>moved</body>\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RawPeer peer(row.bytes);
    const size_t loads = web_->loads().size();
    open(peer.url("/page"));
    EXPECT_EQ(ends_->ends, std::vector<std::string>{"finish"});
    EXPECT_EQ(web_->documentURL(), peer.url("/page"));
    EXPECT_EQ(web_->documentText(), row.text);
    EXPECT_EQ(peer.connections(), 1u) << "fetched once";
    EXPECT_EQ(web_->loads().size(), loads + 1);
  }
}

// The page's head is the one before its body, read as the transport reads
// it: a trailer redirects nowhere and sets no cookie, a final 101 is a failed
// load and shows none of the bytes after it, a lower-case status line after
// an interim head starts the head that must end.
TEST_P(LoadOutcomeTest, OnlyTheFinalHeadBeforeTheBodyIsThePagesHead) {
  server_->route("/before", qf::testing::Reply::text("<title>before</title>", "text/html"));
  server_->route("/landed", qf::testing::Reply::text("<body>landed</body>", "text/html"));
  RawPeer trap("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ntrapped");
  using Read = qf::testing::HeadReply::Read;
  for (const auto& reply : qf::testing::headReplies(url("/landed"), trap.url("/trap"))) {
    SCOPED_TRACE(reply.name);
    open(url("/before"));
    ASSERT_EQ(ends_->ends, std::vector<std::string>{"finish"});
    RawPeer peer(reply.bytes);
    open(peer.url("/page"));
    EXPECT_FALSE(platform::CookieJar::shared()->cookieNamed("trailer"));
    switch (reply.read) {
      case Read::Redirect:
        EXPECT_EQ(ends_->ends, std::vector<std::string>{"finish"});
        EXPECT_EQ(web_->documentURL(), url("/landed"));
        EXPECT_EQ(server_->lastRequest()->header("Cookie"), "head=1");
        break;
      case Read::Failure:
        EXPECT_EQ(ends_->ends, std::vector<std::string>{failed()});
        EXPECT_EQ(web_->documentURL(), url("/before")) << "the page before stays";
        break;
      case Read::Page:
        EXPECT_EQ(ends_->ends, std::vector<std::string>{"finish"});
        EXPECT_EQ(web_->documentURL(), peer.url("/page"));
        EXPECT_EQ(web_->documentText(), reply.page);
        break;
    }
    platform::CookieJar::shared()->clear();
  }
  EXPECT_EQ(trap.connections(), 0u);
}

// The page's cookies come from its final head once it ended, as the
// transport reads them: an interim head's or a cut head's are neither kept
// nor sent, on the redirect's hop or on the next load, and name no redirect;
// a line that begins with a bare CR fails the load.
TEST_P(LoadOutcomeTest, CookiesComeFromTheFinalHeadOnceItEnded) {
  server_->route("/landed", qf::testing::Reply::text("<body>landed</body>", "text/html"));
  RawPeer trap("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ntrapped");
  open(url("/landed"));
  using Read = qf::testing::HeadReply::Read;
  for (const auto& reply : qf::testing::cookieReplies(url("/landed"), trap.url("/trap"))) {
    SCOPED_TRACE(reply.name);
    ASSERT_EQ(ends_->ends, std::vector<std::string>{"finish"});
    RawPeer peer(reply.bytes);
    const size_t before = server_->requestCount();
    open(peer.url("/page"));
    EXPECT_FALSE(platform::CookieJar::shared()->cookieNamed("early"));
    std::string held;
    for (const auto& c : platform::CookieJar::shared()->allCookies())
      held += (held.empty() ? "" : "; ") + c.name + "=" + c.value;
    EXPECT_EQ(held, reply.kept) << "what the jar holds";
    switch (reply.read) {
      case Read::Redirect:
        EXPECT_EQ(ends_->ends, std::vector<std::string>{"finish"});
        EXPECT_EQ(web_->documentURL(), url("/landed"));
        ASSERT_EQ(server_->requestCount(), before + 1);
        EXPECT_EQ(server_->lastRequest()->header("Cookie"), reply.kept) << "the hop";
        break;
      case Read::Failure:
        EXPECT_EQ(ends_->ends, std::vector<std::string>{failed()});
        EXPECT_EQ(web_->documentURL(), url("/landed")) << "the page before stays";
        EXPECT_EQ(server_->requestCount(), before) << "no redirect followed";
        break;
      case Read::Page:
        EXPECT_EQ(ends_->ends, std::vector<std::string>{"finish"});
        EXPECT_EQ(web_->documentURL(), peer.url("/page"));
        EXPECT_EQ(web_->documentText(), reply.page);
        break;
    }
    // Also the page the next row's failure must leave shown.
    open(url("/landed"));
    EXPECT_EQ(server_->lastRequest()->header("Cookie"), reply.kept) << "the next load";
    platform::CookieJar::shared()->clear();
  }
  EXPECT_EQ(trap.connections(), 0u);
}

// Redirects that each set 250 cookies of 1 KiB: the page still lands, and
// it and the next load go out with a Cookie within its bound.
TEST_P(LoadOutcomeTest, AFloodOfCookiesNeverFailsALoad) {
  server_->route("/landed", qf::testing::Reply::text("<body>landed</body>", "text/html"));
  const auto chain = qf::testing::cookieFlood(url("/landed"), 5);
  const size_t before = server_->requestCount();
  const auto carriedWithinBound = [&] {
    const std::string cookie = server_->lastRequest()->header("Cookie");
    EXPECT_NE(cookie, "");
    EXPECT_LE(cookie.size(), platform::CookieJar::kMaxSentBytes);
  };
  open(chain.front()->url());
  EXPECT_EQ(ends_->ends, std::vector<std::string>{"finish"});
  EXPECT_EQ(web_->documentURL(), url("/landed"));
  EXPECT_EQ(chain.back()->connections(), 1u);
  ASSERT_EQ(server_->requestCount(), before + 1);
  carriedWithinBound();
  open(url("/landed"));
  EXPECT_EQ(ends_->ends, std::vector<std::string>{"finish"}) << "the next load";
  ASSERT_EQ(server_->requestCount(), before + 2);
  carriedWithinBound();
  platform::CookieJar::shared()->clear();
}

INSTANTIATE_TEST_SUITE_P(BothKinds, LoadOutcomeTest, ::testing::Values(OutcomeKind::Legacy, OutcomeKind::Modern),
                         [](const ::testing::TestParamInfo<OutcomeKind>& kind) {
                           return kind.param == OutcomeKind::Legacy ? "Legacy" : "Modern";
                         });

}  // namespace
}  // namespace qf::uikit
