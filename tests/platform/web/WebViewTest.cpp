/*
 * Drives WebView against a TLS server on loopback and compares the delegate's recorded event
 * strings with the expected sequence. A test sets up replies, starts a load, pumps until the view
 * stops loading, then reads the events, the requests the server saw and the view's document state.
 * The trusted CA bundle, the app settings, the user defaults and the cookie jar are shared beyond
 * the view, so the fixtures put the bundle, settings and jar back afterwards. HTML strings need no
 * request and finish once the run loop has gone idle.
 */
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/net/CookieJar.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::uikit {
namespace {

using qf::testing::LoopbackServer;
using qf::testing::Reply;

// Records the delegate's events; refuses what `refuse` matches.
struct RecordingDelegate : WebViewDelegate {
  // The event is recorded before the decision, so a refused navigation still leaves its "should:"
  // entry. Without a `refuse` function every navigation is allowed.
  bool webViewShouldStartLoad(WebView&, const WebNavigation& n) override {
    events.push_back("should:" + n.request.url + (n.mainFrame ? "" : " sub"));
    return !refuse || !refuse(n);
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  // The title is read while the delegate is being told, so the entry also shows that the new
  // document is already in place by then: a page titled T gives "finish:T".
  void webViewDidFinishLoad(WebView& w) override { events.push_back("finish:" + w.stringByEvaluatingJavaScript("document.title")); }
  void webViewDidFailLoad(WebView&, const platform::HttpError& e) override { events.push_back("fail:" + std::to_string(e.code)); }
  // Returns true to refuse, the opposite sense of the delegate's own answer.
  std::function<bool(const WebNavigation&)> refuse;
  std::vector<std::string> events;
};

class WebViewTest : public test::UiFixture {
 protected:
  // The server presents the same certificate that is written to the sandbox and named as trusted,
  // which is what lets the handshake succeed. The view comes last, after the bundle and settings
  // are in place.
  void SetUp() override {
    UiFixture::SetUp();
    certificate_ = qf::testing::CertificateFactory::selfSigned();
    qf::testing::CertificateFactory::write(certificate_, sandboxRoot(), "web");
    server_ = LoopbackServer::tls(certificate_);
    WebView::setTrustedCaBundle(certificate_.certFile);
    platform::AppSettings settings;
    settings.webUserAgent = "SettingsAgent/1.0";
    // How fast a script host starts on a loaded machine decides nothing.
    settings.scriptHostStart = std::chrono::minutes(1);
    platform::AppSettings::setShared(settings);
    web_ = std::make_shared<WebView>();
    web_->setDelegate(delegate_);
  }
  void TearDown() override {
    // The view goes before the server it may still be loading from. Bundle and settings are then
    // reset so that the next test does not inherit them.
    web_.reset();
    server_.reset();
    WebView::setTrustedCaBundle(std::nullopt);
    platform::AppSettings::setShared(platform::AppSettings());
    UiFixture::TearDown();
  }
  // Callers assert the result, because a false return means the load never ended and later checks
  // would read a half-done state.
  bool settled() {
    return qf::testing::pumpUntil([&] { return !web_->isLoading(); });
  }
  platform::HttpRequest get(const std::string& path) {
    platform::HttpRequest r;
    r.url = server_->baseUrl() + path;
    return r;
  }

  qf::testing::TestCertificate certificate_;
  std::unique_ptr<LoopbackServer> server_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<WebView> web_;
};

// "userAgent" is an ordinary header of the request and "User-Agent" the view's own; both must
// reach the server without one replacing the other. The title keeps its surrounding spaces.
TEST_F(WebViewTest, LoadsWithItsHeadersAndTellsTheDelegateEachStep) {
  server_->route("/page", Reply::text("<html><head><title> Hello page </title></head><body>x</body></html>", "text/html"));
  auto request = get("/page");
  request.headers.emplace_back("userAgent", "quor.loginsdk.ios");
  web_->loadRequest(request);
  ASSERT_TRUE(settled());
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"should:" + request.url, "start", "finish: Hello page "}));
  auto seen = server_->lastRequest();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->header("userAgent"), "quor.loginsdk.ios");
  EXPECT_EQ(seen->header("User-Agent"), "SettingsAgent/1.0");
  EXPECT_EQ(web_->documentURL(), request.url);
}

TEST_F(WebViewTest, TheRegisteredUserAgentWinsOverTheSetting) {
  // SetUp has already made the view, so the registered value has to be picked up after
  // construction, not captured in it.
  platform::UserDefaults::standard().setString(WebView::kUserAgentDefaultsKey, "Registered/2.0 quor.loginsdk.ios");
  web_->loadRequest(get("/"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(server_->lastRequest()->header("User-Agent"), "Registered/2.0 quor.loginsdk.ios");
}

TEST_F(WebViewTest, ARefusedNavigationLoadsNothing) {
  delegate_->refuse = [](const WebNavigation&) { return true; };
  web_->loadRequest(get("/page"));
  EXPECT_FALSE(web_->isLoading());
  runUntilIdle();
  EXPECT_EQ(server_->requestCount(), 0u);
  // The single event is the "should:" question: a refusal gives neither a start nor a failure.
  EXPECT_EQ(delegate_->events.size(), 1u);
}

TEST_F(WebViewTest, FailuresCarryTheirCodeAndAStoppedLoadFailsAsCancelled) {
  // Nobody listens on a closed port.
  auto closed = LoopbackServer::http();
  // The address is read while the server still exists; the reset then frees the port, so the
  // connection has nothing to reach.
  std::string url = closed->baseUrl() + "/";
  closed.reset();
  platform::HttpRequest r;
  r.url = url;
  web_->loadRequest(r);
  ASSERT_TRUE(settled());
  // Should, start, fail. The code is checked only for not being -999, the cancelled code, since a
  // refused connection must stay distinct from a stopped load.
  ASSERT_EQ(delegate_->events.size(), 3u);
  EXPECT_NE(delegate_->events[2], "fail:-999");
  EXPECT_EQ(delegate_->events[2].rfind("fail:", 0), 0u);

  delegate_->events.clear();
  // Holding the reply and waiting for the request to arrive makes sure stopLoading() meets a load
  // in flight, not one that has already finished.
  server_->hold();
  web_->loadRequest(get("/slow"));
  ASSERT_TRUE(server_->waitForHeldRequest());
  web_->stopLoading();
  ASSERT_TRUE(settled());
  server_->release();
  EXPECT_EQ(delegate_->events.back(), "fail:-999");
}

TEST_F(WebViewTest, AReplacedLoadFailsAsCancelledAtOnceAndTheNewOneFinishes) {
  server_->route("/new", Reply::text("<title>New</title>", "text/html"));
  web_->loadRequest(get("/old"));
  web_->loadRequest(get("/new"));
  // Nothing has been pumped yet, so these four events came from within the two loadRequest calls:
  // should and start for /old, should for /new, then the cancellation of /old.
  ASSERT_GE(delegate_->events.size(), 4u);
  EXPECT_EQ(delegate_->events[3], "fail:-999") << "before the new load starts";
  ASSERT_TRUE(settled());
  runUntilIdle();
  EXPECT_EQ(delegate_->events.back(), "finish:New");
  // The extra run until idle gives a late result of the old load its chance to arrive; it must not
  // report a second failure.
  EXPECT_EQ(std::count(delegate_->events.begin(), delegate_->events.end(), "fail:-999"), 1);
}

TEST_F(WebViewTest, AnUntrustedCertificateFails) {
  // Trust is withdrawn after the view was made, so the load has to use the bundle in force when it
  // runs.
  WebView::setTrustedCaBundle(std::nullopt);
  web_->loadRequest(get("/"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(delegate_->events.back().rfind("fail:", 0), 0u);
  EXPECT_EQ(web_->documentText(), "");
}

TEST_F(WebViewTest, ScriptsAreRecordedAndOnlyTheTitleAnswers) {
  // The title holds an entity and stands outside a head element: it must still be found, and &amp;
  // must come back as a plain ampersand. A document with no title answers nullopt, not an empty
  // string.
  server_->route("/t", Reply::text("<title>T&amp;C</title><p>no head</p>", "text/html"));
  web_->loadRequest(get("/t"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(web_->stringByEvaluatingJavaScript("document.title;"), "T&C");
  EXPECT_EQ(web_->stringByEvaluatingJavaScript("window.alert('x')"), "");
  EXPECT_EQ(web_->evaluatedScripts().back(), "window.alert('x')");
  EXPECT_EQ(WebView::titleOfDocument("<html><body>none</body></html>"), std::nullopt);
  EXPECT_EQ(WebView::titleOfDocument(""), std::nullopt);
}

TEST_F(WebViewTest, PageNavigationsAskTheDelegateAndOnlyMainFramesLoad) {
  server_->route("/next", Reply::text("<title>Next</title>", "text/html"));
  WebNavigation sub;
  sub.request = get("/frame");
  sub.mainDocumentURL = server_->baseUrl() + "/";
  sub.mainFrame = false;
  // The result is the delegate's answer. An allowed sub-frame navigation is noted in
  // subFrameNavigations() and starts no load.
  EXPECT_TRUE(web_->startNavigation(sub));
  EXPECT_FALSE(web_->isLoading());
  EXPECT_EQ(web_->subFrameNavigations().size(), 1u);

  WebNavigation link;
  link.request = get("/next");
  link.mainDocumentURL = link.request.url;
  link.type = WebViewNavigationType::LinkClicked;
  EXPECT_TRUE(web_->startNavigation(link));
  ASSERT_TRUE(settled());
  EXPECT_EQ(delegate_->events.back(), "finish:Next");

  delegate_->refuse = [](const WebNavigation& n) { return n.request.url.find("blocked") != std::string::npos; };
  WebNavigation blocked = link;
  blocked.request = get("/blocked");
  EXPECT_FALSE(web_->startNavigation(blocked));
  EXPECT_FALSE(web_->isLoading());
}

}  // namespace
}  // namespace qf::uikit

namespace qf::uikit {
namespace {

class WebViewRedirectTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    platform::CookieJar::shared()->clear();
  }
  // The jar is shared by the whole process, so it is emptied on both sides of a test; a cookie
  // left over would change the Cookie header and the cookie count checked here.
  void TearDown() override {
    platform::CookieJar::shared()->clear();
    WebViewTest::TearDown();
  }
  // Builds an empty 302 reply with an absolute Location on the same server and one Set-Cookie
  // header for each cookie.
  Reply redirectTo(const std::string& path, std::vector<std::string> cookies = {}) {
    Reply reply = Reply::text("", "text/html", 302);
    reply.headers.emplace_back("Location", server_->baseUrl() + path);
    for (auto& c : cookies) reply.headers.emplace_back("Set-Cookie", std::move(c));
    return reply;
  }
};

TEST_F(WebViewRedirectTest, FollowsRedirectsItselfWithTheSharedJarAndOnlyItsUserAgent) {
  server_->route("/start", redirectTo("/middle", {"a=1; Path=/"}));
  server_->route("/middle", redirectTo("/end", {"h=2; Path=/; HttpOnly"}));
  server_->route("/end", Reply::text("<html><head><title>End</title></head></html>", "text/html"));
  auto request = get("/start");
  request.headers.emplace_back("X-Token", "secret-for-start");
  web_->loadRequest(request);
  ASSERT_TRUE(settled());
  EXPECT_EQ(delegate_->events,
            (std::vector<std::string>{"should:" + request.url, "start", "should:" + server_->baseUrl() + "/middle",
                                      "should:" + server_->baseUrl() + "/end", "finish:End"}))
      << "one load, however many hops, each hop asked of the delegate";
  auto seen = server_->requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].header("X-Token"), "secret-for-start");
  EXPECT_FALSE(seen[1].hasHeader("X-Token")) << "a header for the first address never follows a redirect";
  EXPECT_FALSE(seen[2].hasHeader("X-Token"));
  EXPECT_EQ(seen[2].header("User-Agent"), "SettingsAgent/1.0");
  // /middle sees just a=1, because h=2 arrives with the reply to this very request. The jar ends
  // with both cookies, while document.cookie shows the one that is not HttpOnly.
  EXPECT_EQ(seen[1].header("Cookie"), "a=1") << "cookies set on the way are sent on";
  EXPECT_EQ(web_->documentURL(), server_->baseUrl() + "/end");
  EXPECT_EQ(web_->stringByEvaluatingJavaScript("document.cookie"), "a=1") << "scripts do not see HttpOnly cookies";
  ASSERT_EQ(platform::CookieJar::shared()->allCookies().size(), 2u);
}

TEST_F(WebViewRedirectTest, MoreThanFiveRedirectsFail) {
  server_->route("/loop", redirectTo("/loop"));
  web_->loadRequest(get("/loop"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(delegate_->events.back(), "fail:" + std::to_string(platform::kHttpErrorRedirect));
  // One original request and five followed redirects make six; the sixth 302 fails the load. No
  // document was ever loaded, so documentURL() stays empty.
  EXPECT_EQ(server_->requestCount(), 6u);
  EXPECT_EQ(web_->documentURL(), "");
}

TEST_F(WebViewRedirectTest, ScriptsAnswerTheirResultOrThePagesError) {
  server_->route("/page", Reply::text("<html><head><title>T</title></head></html>", "text/html"));
  web_->loadRequest(get("/page"));
  ASSERT_TRUE(settled());
  std::vector<std::string> answers;
  auto record = [&](const std::string& result, const std::optional<std::string>& error) {
    answers.push_back(error ? "error:" + *error : "ok:" + result);
  };
  web_->evaluateJavaScript("document.title", record);
  web_->setScriptError("ReferenceError");
  web_->evaluateJavaScript("document.cookie", record);
  web_->setScriptError(std::nullopt);
  web_->evaluateJavaScript("document.cookie", record);
  // The answers are compared without pumping, so each callback must run inside its
  // evaluateJavaScript call. The last one is an empty success: the error was cleared and the jar
  // holds no cookie.
  EXPECT_EQ(answers, (std::vector<std::string>{"ok:T", "error:ReferenceError", "ok:"}));
}

TEST_F(WebViewTest, AnHtmlStringLoadsOnTheNextTurnWithoutAnyRequest) {
  web_->setFrame({0, 0, 320, 400});
  web_->loadHTMLString("<html><head><title>T</title></head><body>x</body></html>", "");
  EXPECT_TRUE(web_->isLoading());
  // An HTML string load does not ask the delegate, so there is no "should:" entry, and the start
  // is told at once. An empty base address is reported as about:blank.
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"start"}));
  runUntilIdle();
  EXPECT_FALSE(web_->isLoading());
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"start", "finish:T"}));
  EXPECT_EQ(web_->documentURL(), "about:blank");
  EXPECT_EQ(server_->requestCount(), 0u);
  // A newer load replaces one not yet finished: only the newer finishes.
  web_->loadHTMLString("<title>A</title>", "");
  web_->loadHTMLString("<title>B</title>", "https://base.example/");
  runUntilIdle();
  EXPECT_EQ(delegate_->events.back(), "finish:B");
  EXPECT_EQ(std::count(delegate_->events.begin(), delegate_->events.end(), "finish:A"), 0);
  EXPECT_EQ(web_->documentURL(), "https://base.example/");
}

TEST_F(WebViewTest, TheBodyOffsetHeightIsTheBodyTextLaidOutAtTheViewWidth) {
  // 16 pt text: a line is 19.2 high; 8 pt of margin above and below.
  struct Case {
    const char* name;
    std::string html;
    double width;
    double height;
  };
  // One line gives 19.2 + 16 = 35.2 and two give 54.4. In the wrapped case a width of 96 less 16
  // of side margins leaves 80 for the text, and twenty letters then take two lines. A body without
  // text is 0 high, with no margins added.
  const Case cases[] = {
      {"one line", "<body>abc</body>", 320, 19.2 + 16},
      {"two blocks", "<body><p>a</p><p>b</p></body>", 320, 2 * 19.2 + 16},
      {"a break", "<body>a<br>b</body>", 320, 2 * 19.2 + 16},
      {"wrapped at the width", "<body>" + std::string(20, 'x') + "</body>", 16 + 80, 2 * 19.2 + 16},
      {"the head and scripts do not count", "<head><title>T</title></head><body><script>x()</script>a</body>", 320,
       19.2 + 16},
      {"no body text", "<body> </body>", 320, 0},
      {"empty", "", 320, 0},
      {"broken markup keeps its text", "<body><p>a<b>b", 320, 19.2 + 16},
  };
  for (const auto& c : cases) EXPECT_NEAR(WebView::bodyOffsetHeight(c.html, c.width), c.height, 1e-9) << c.name;

  web_->setFrame({0, 0, 320, 400});
  web_->loadHTMLString("<body><p>a</p><p>b</p></body>", "");
  runUntilIdle();
  // The script answers a whole number: two lines are 54.4 high, which is rounded up to 55.
  EXPECT_EQ(web_->stringByEvaluatingJavaScript("document.body.offsetHeight"), "55");
  EXPECT_EQ(web_->stringByEvaluatingJavaScript("window.other"), "");
}

}  // namespace
}  // namespace qf::uikit
