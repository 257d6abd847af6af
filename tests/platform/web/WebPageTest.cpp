#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <utility>
#include <functional>
#include <thread>

#include "platform/runtime/UserDefaults.h"
#include "platform/web/WebPageDriver.h"
#include "tests/platform/web/WebStandInFixture.h"

namespace qf::uikit {
namespace {

using nlohmann::json;
using qf::testing::Reply;

enum class Kind { Legacy, Modern };

// The address goes in exactly as given, so a case can pass a file address or text that is no URL
// at all; get() takes a path on the test server instead.
platform::HttpRequest request(const std::string& url) {
  platform::HttpRequest r;
  r.url = url;
  return r;
}

// Each kind's callbacks as one list of events.
struct KindEvents : WebViewDelegate, WKNavigationDelegate {
  // Both policy callbacks end in ask(): a refusal is false here and Cancel in the modern kind, and
  // logs the same text either way.
  bool webViewShouldStartLoad(WebView&, const WebNavigation& n) override { return ask(n.request.url); }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
  void webViewDidFailLoad(WebView& w, const platform::HttpError& e) override { failed(w, e); }
  WKNavigationActionPolicy decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& a) override {
    return ask(a.request.url) ? WKNavigationActionPolicy::Allow : WKNavigationActionPolicy::Cancel;
  }
  void didStartProvisionalNavigation(WKWebView&) override { events.push_back("start"); }
  void didFinishNavigation(WKWebView&) override { events.push_back("finish"); }
  // Failures before and after the page commits are logged alike, so the list does not tell which
  // of the two modern callbacks came.
  void didFailProvisionalNavigation(WKWebView& w, const platform::HttpError& e) override { failed(w, e); }
  void didFailNavigation(WKWebView& w, const platform::HttpError& e) override { failed(w, e); }
  // Logs the code and whether the view was still loading at the moment of the callback: a replaced
  // load gives "fail:-999 loading", one that ended the view's loading just "fail:" and its code.
  void failed(WebContentView& w, const platform::HttpError& e) {
    events.push_back("fail:" + std::to_string(e.code) + (w.isLoading() ? " loading" : ""));
    // The handler is taken out before it is called, so it runs for one failure only. If the load
    // it starts fails too, that failure is logged and starts nothing further.
    if (auto then = std::exchange(onFail, nullptr)) then(w);
  }
  std::function<void(WebContentView&)> onFail;
  // The question is logged first, then whileAsked runs, then the answer is formed, so a slow or
  // refused question still shows in the list.
  bool ask(const std::string& url) {
    events.push_back("ask:" + url);
    if (whileAsked) whileAsked(url);
    return !refuseAt || url.find(*refuseAt) == std::string::npos;
  }
  // Matched as a part of the address, not the whole: "/r2" refuses url("/r2") and would refuse
  // "/r20" too. Unset, each address is allowed.
  std::optional<std::string> refuseAt;
  // Runs while the policy is asked: a delegate that takes its time.
  std::function<void(const std::string&)> whileAsked;
  // In order of arrival and never emptied here; a case that looks at one load among several clears
  // it first.
  std::vector<std::string> events;
};

// Each view that make() builds reports to the same events_, so after a case replaces web_ the list
// goes on with the new view's events.
class WebPageTest : public test::WebStandInFixture, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    web_ = make();
  }
  // The reverse of SetUp: the view was made after the base fixture was up, so it goes before the
  // base is torn down.
  void TearDown() override {
    web_.reset();
    WebStandInFixture::TearDown();
  }
  // KindEvents implements both interfaces, and the cast picks the one this kind of view calls. The
  // fixture's events_ holds the object for the whole case, whatever the view does with its
  // pointer.
  std::shared_ptr<WebContentView> make() {
    if (GetParam() == Kind::Legacy) {
      auto legacy = std::make_shared<WebView>();
      legacy->setDelegate(std::static_pointer_cast<WebViewDelegate>(events_));
      return legacy;
    }
    auto modern = std::make_shared<WKWebView>();
    modern->setNavigationDelegate(std::static_pointer_cast<WKNavigationDelegate>(events_));
    return modern;
  }
  // A failed assertion here returns from this helper only; the case itself goes on and then fails
  // at its own checks.
  void load(const std::string& path) {
    web_->loadRequest(get(path));
    ASSERT_TRUE(settled(*web_));
    runUntilIdle();
  }
  // A script without a value gives the string "<undefined>", so a missing value shows up as a
  // mismatch instead of throwing. A failed run is reported with its script and the case continues.
  json page(const std::string& script) {
    auto result = web_->runPageScript(script);
    EXPECT_TRUE(result.ok()) << script << ": " << result.error;
    return result.value.value_or(json("<undefined>"));
  }

  std::shared_ptr<KindEvents> events_ = std::make_shared<KindEvents>();
  std::shared_ptr<WebContentView> web_;
};

TEST_P(WebPageTest, LoadsSendTheRegisteredAgentAndTheirHeadersAndRecordWhatTheyAsked) {
  // Registered after the view was made: read at each load.
  platform::UserDefaults::standard().registerDefaults({{"UserAgent", "After/1 quor.loginsdk.ios"}});
  load("/one");
  EXPECT_EQ(server_->lastRequest()->header("User-Agent"), "After/1 quor.loginsdk.ios");
  EXPECT_EQ(page("navigator.userAgent"), json("After/1 quor.loginsdk.ios"));
  // Registered before the view is made.
  platform::UserDefaults::standard().registerDefaults({{"UserAgent", "Before/2"}});
  web_ = make();
  load("/zero");
  auto request = get("/two?q=1");
  request.method = "POST";
  request.headers.emplace_back("SSOTK", "tk");
  request.timeout = 20;
  web_->loadRequest(request, URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
  ASSERT_TRUE(settled(*web_));
  auto seen = server_->lastRequest();
  EXPECT_EQ(seen->header("User-Agent"), "Before/2");
  EXPECT_EQ(seen->header("SSOTK"), "tk");
  EXPECT_EQ(seen->method, "POST");
  // These are /zero and /two; /one belonged to the view that web_ held before.
  ASSERT_EQ(web_->loads().size(), 2u) << "the new view's own loads";
  const auto& record = web_->loads().back();
  EXPECT_EQ(record.url, url("/two?q=1"));
  EXPECT_EQ(record.method, "POST");
  EXPECT_EQ(record.cachePolicy, URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
  EXPECT_EQ(record.timeout, 20);
  // Searched for rather than compared as a whole list, so other headers in the record do not
  // matter.
  EXPECT_NE(std::find(record.headers.begin(), record.headers.end(), std::make_pair(std::string("SSOTK"), std::string("tk"))),
            record.headers.end());
}

TEST_P(WebPageTest, CookiesGoBothWaysBetweenPagesAndOtherRequestsOfTheJar) {
  Reply set = Reply::text("<title>C</title>", "text/html");
  set.headers.emplace_back("Set-Cookie", "web=1; Path=/");
  set.headers.emplace_back("Set-Cookie", "hidden=2; Path=/; HttpOnly");
  server_->route("/set", set);
  load("/set");
  EXPECT_EQ(page("document.cookie"), json("web=1")) << "HttpOnly cookies stay hidden from scripts";

  // A backend request through the same jar carries the page's cookies...
  platform::HttpRequest backend = get("/api");
  // Sharing the jar is what joins this request to the page: its cookies are read from there, and
  // those of its reply are stored there.
  backend.cookies = platform::CookieJar::shared();
  backend.caBundle = certificate_.certFile;
  Reply apiReply = Reply::json({{"result", 1}});
  apiReply.headers.emplace_back("Set-Cookie", "api=3; Path=/");
  server_->route("/api", apiReply);
  bool done = false;
  auto task = platform::HttpTransport::shared().send(backend, [&](const platform::HttpOutcome&) { done = true; });
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return done; }));
  // HttpOnly hides a cookie from scripts, not from the wire: hidden=2 is sent although
  // document.cookie showed web=1 alone.
  EXPECT_EQ(server_->lastRequest()->header("Cookie"), "web=1; hidden=2");
  // ...and what the backend set reaches the next page.
  load("/after");
  EXPECT_EQ(server_->lastRequest()->header("Cookie"), "web=1; hidden=2; api=3");
  EXPECT_EQ(page("document.cookie"), json("web=1; api=3"));
}

// A page script reading its cookies uses them, as a request does: past the
// site's allowance, a cookie it read outlasts one nobody used since.
TEST_P(WebPageTest, CookiesAPageScriptReadsCountAsUsed) {
  load("/doc");  // before any cookie, so that its request uses none
  auto jar = platform::CookieJar::shared();
  jar->setCookieFromHeader(url("/"), "read=1; Path=/");
  // Its path does not match /doc, so the script's read leaves it untouched. It is also the newer
  // of the two: by age alone "read" would be dropped first, and only its use can save it.
  jar->setCookieFromHeader(url("/"), "unread=1; Path=/elsewhere");
  EXPECT_EQ(page("document.cookie"), json("read=1"));
  // Adds one less than the allowance to the two already there, which makes one too many, so a
  // single cookie has to go. With an allowance of 50, 49 are added and the total would be 51.
  for (size_t i = 0; i + 1 < platform::CookieJar::kMaxPerSite; ++i) {
    jar->setCookieFromHeader(url("/"), "n" + std::to_string(i) + "=1; Path=/elsewhere");
  }
  EXPECT_TRUE(jar->cookieNamed("read"));
  EXPECT_FALSE(jar->cookieNamed("unread"));
}

TEST_P(WebPageTest, EachRedirectIsAskedAndTheSixthFails) {
  // Seven hops, each pointing to the next and the last to an address with no route, so the chain
  // does not run out before the limit is reached.
  for (int i = 0; i < 7; ++i) {
    Reply hop = Reply::text("", "text/html", 302);
    hop.headers.emplace_back("Location", url("/r" + std::to_string(i + 1)));
    server_->route("/r" + std::to_string(i), hop);
  }
  load("/r0");
  std::vector<std::string> expected{"ask:" + url("/r0"), "start"};
  // /r0 to /r5 are asked and sent, which makes the six requests counted below. The sixth redirect,
  // to /r6, fails before the policy hears of it, and "start" comes once for the whole chain.
  for (int i = 1; i <= 5; ++i) expected.push_back("ask:" + url("/r" + std::to_string(i)));
  expected.push_back("fail:" + std::to_string(platform::kHttpErrorRedirect));
  EXPECT_EQ(events_->events, expected);
  EXPECT_EQ(server_->requestCount(), 6u);

  // A refused redirect ends the load as refused, which no replacing load is.
  events_->events.clear();
  events_->refuseAt = "/r2";
  load("/r1");
  EXPECT_EQ(events_->events.back(), "fail:" + std::to_string(uikit::kWebErrorFrameLoadInterruptedByPolicyChange));
  EXPECT_EQ(web_->documentURL(), "") << "nothing was shown";
}

// A load that names no time-out waits the platform's, a redirect's hop, a
// link the page follows and a reload alike; one that passes fails the load
// as timed out, its redirects' time counted together.
TEST_P(WebPageTest, LoadsEndAtTheirTimeOutThePlatformsUnlessTheyNameTheirOwn) {
  server_->route("/a", Reply::text("<title>A</title>", "text/html"));
  server_->route("/b", Reply::text("<title>B</title>", "text/html"));
  Reply hop = Reply::text("", "text/html", 302);
  hop.headers.emplace_back("Location", url("/a"));
  server_->route("/hop", hop);
  load("/hop");
  WebPageDriver driver(web_);
  driver.navigate(url("/b"));
  ASSERT_TRUE(settled(*web_));
  web_->reload();
  ASSERT_TRUE(settled(*web_));
  // One record for each request, not each load: /hop, the /a it redirects to, /b, and /b again for
  // the reload.
  ASSERT_EQ(web_->loads().size(), 4u);
  for (const auto& record : web_->loads()) EXPECT_EQ(record.timeout, 60) << record.url;

  // A server that accepts and never answers, under a short default.
  WebContentView::setDefaultTimeoutInterval(0.5);
  server_->hold();
  events_->events.clear();
  web_->loadRequest(get("/never"));
  ASSERT_TRUE(settled(*web_));
  // Let go before the next part, whose requests need answers.
  server_->release();
  EXPECT_EQ(events_->events.back(), "fail:" + std::to_string(platform::kHttpErrorTimedOut));
  EXPECT_EQ(web_->loads().back().timeout, 0.5);

  // Two slow hops, each within the load's own time-out by seconds, not both:
  // a load that gave each hop the whole time-out would show the page.
  const auto slowly = [](Reply reply) {
    // The handler keeps its own copy of the reply, since it runs long after the argument is gone.
    // The sleep happens on the server's side, so the client sees it as a slow answer.
    return [reply](const qf::testing::RecordedRequest&) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      return reply;
    };
  };
  Reply slowHop = Reply::text("", "text/html", 302);
  slowHop.headers.emplace_back("Location", url("/slow-page"));
  server_->route("/slow-hop", slowly(slowHop));
  server_->route("/slow-page", slowly(Reply::text("<title>late</title>", "text/html")));
  events_->events.clear();
  auto chain = get("/slow-hop");
  // Each hop takes 3 s, within 5 s, but the two together take 6 s, so the load ends during the
  // second. The time-out is named because the default is 0.5 s by now, which would end the load in
  // the first hop.
  chain.timeout = 5;
  web_->loadRequest(chain);
  ASSERT_TRUE(settled(*web_));
  EXPECT_EQ(events_->events.back(), "fail:" + std::to_string(platform::kHttpErrorTimedOut));
  EXPECT_EQ(web_->documentURL(), url("/b")) << "the page shown before stays";

  // A hop whose policy answered past the load's time-out fails at once and
  // is never sent: a hop given no time-out would show the page.
  Reply quickHop = Reply::text("", "text/html", 302);
  quickHop.headers.emplace_back("Location", url("/after-policy"));
  server_->route("/quick-hop", quickHop);
  server_->route("/after-policy", Reply::text("<title>late</title>", "text/html"));
  events_->whileAsked = [this](const std::string& asked) {
    // Only the redirect's target is delayed: /quick-hop is answered at once, then the policy holds
    // the load for 3 s against its time-out of 2 s.
    if (asked == url("/after-policy")) std::this_thread::sleep_for(std::chrono::seconds(3));
  };
  events_->events.clear();
  auto quick = get("/quick-hop");
  quick.timeout = 2;
  web_->loadRequest(quick);
  ASSERT_TRUE(settled(*web_));
  events_->whileAsked = nullptr;
  EXPECT_EQ(events_->events.back(), "fail:" + std::to_string(platform::kHttpErrorTimedOut));
  // Looks through all the recorded requests, not just the last, for one that should not have been
  // sent.
  for (const auto& seen : server_->requests()) EXPECT_NE(seen.path, "/after-policy");
  EXPECT_EQ(web_->documentURL(), url("/b"));
}

TEST_P(WebPageTest, PageScriptReadsTheDocumentAndEndsAsAScriptErrorPastItsLimits) {
  web_->setFrame({0, 0, 320, 480});
  WebContentView::attachPageScript(url("/doc"), "var seen = [document.title, document.cookie, navigator.userAgent, "
                                               "document.body.offsetHeight, window === self, typeof alert];");
  Reply doc = Reply::text("<html><head><title>Doc</title></head><body><p>a</p><p>b</p></body></html>", "text/html");
  doc.headers.emplace_back("Set-Cookie", "s=1; Path=/");
  server_->route("/doc", doc);
  load("/doc");
  // The attached script ran as part of the load, in the same context that later scripts use, so
  // its variable can be read here. The cookie set by the document's own reply was already visible
  // to it.
  EXPECT_EQ(page("seen"), json::array({"Doc", "s=1", "SettingsAgent/1.0", 55, true, "function"}));
  WebPageDriver driver(web_);
  driver.setBodyOffsetHeight(900);
  EXPECT_EQ(page("document.body.offsetHeight"), json(900));
  EXPECT_EQ(web_->scrollView()->contentSize().height, 55) << "laid out before the override";

  // The first loop only spins; the second also keeps strings of 99,999 x's, and the appended
  // length makes each one different. Which limit the second meets first depends on the machine, so
  // either status passes.
  for (const char* runaway : {"while (true) {}", "var a = []; for (;;) a.push(new Array(100000).join('x') + a.length);"}) {
    auto result = driver.runScript(runaway);
    EXPECT_FALSE(result.ok()) << runaway;
    EXPECT_TRUE(result.status == platform::script::PageRunStatus::kTimeLimit ||
                result.status == platform::script::PageRunStatus::kMemoryCap)
        << runaway;
  }
  EXPECT_EQ(page("document.title"), json("Doc")) << "the document's context goes on";

  // A looping page script of a new document is its error; the load still finishes.
  WebContentView::attachPageScript(url("/loop"), "for (;;) {}");
  server_->route("/loop", Reply::text("<title>L</title>", "text/html"));
  load("/loop");
  EXPECT_EQ(events_->events.back(), "finish");
  ASSERT_FALSE(web_->pageScriptErrors().empty());
  // The last error is taken because the list can hold more than one.
  EXPECT_NE(web_->pageScriptErrors().back().find("time limit"), std::string::npos);
  // typeof on an undeclared name gives the string "undefined" instead of throwing, and differs
  // from the "<undefined>" that page() gives for no value.
  EXPECT_EQ(page("typeof seen"), json("undefined")) << "a fresh context per document";
}

TEST_P(WebPageTest, FileURLsLoadFromDiskAndBadAddressesFailWithACode) {
  auto file = sandboxRoot() / "page.html";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load reads it.
  std::ofstream(file) << "<title>On disk</title>";
  web_->loadRequest(request("file://" + file.string()));
  ASSERT_TRUE(settled(*web_));
  EXPECT_EQ(page("document.title"), json("On disk"));
  EXPECT_EQ(events_->events.back(), "finish");

  // A missing file and a directory give the same code, a broken percent escape is a bad URL, and a
  // scheme the view does not load, or no scheme, is unsupported.
  struct Case {
    std::string url;
    int code;
  } cases[] = {
      {"file://" + (sandboxRoot() / "missing.html").string(), platform::kHttpErrorFileDoesNotExist},
      {"file://" + sandboxRoot().string(), platform::kHttpErrorFileDoesNotExist},
      {"file:///a%zzb.html", platform::kHttpErrorBadURL},
      {"qorfinity://route", kWebErrorUnsupportedURL},
      {"not a url", kWebErrorUnsupportedURL},
      {"", kWebErrorUnsupportedURL},
  };
  for (const auto& c : cases) {
    // Without this, a case that reported nothing would pass on the failure left by the one before.
    events_->events.clear();
    web_->loadRequest(request(c.url));
    ASSERT_TRUE(settled(*web_));
    runUntilIdle();
    EXPECT_EQ(events_->events.back(), "fail:" + std::to_string(c.code)) << c.url;
  }
  EXPECT_EQ(page("document.title"), json("On disk")) << "failed loads leave the shown document";

  web_->loadData("<title>Data</title>", "text/html", "UTF-8", "https://base.example/");
  runUntilIdle();
  EXPECT_EQ(page("document.title"), json("Data"));
  EXPECT_EQ(web_->documentURL(), "https://base.example/");
  // None of the loads here reached the server; the base address given to loadData becomes the
  // document's URL without being fetched.
  EXPECT_EQ(server_->requestCount(), 0u);
}

TEST_P(WebPageTest, OddDocumentsShowWithoutHarm) {
  // A discarded title marks a document whose title is left open: there the load must finish and
  // the script must run, whatever it answers.
  struct Case {
    const char* name;
    std::string body;
    json title;
  } cases[] = {
      {"no title", "<p>x</p>", json("")},
      {"not UTF-8", std::string("<title>\xff\xfe bad</title>"), json::value_t::discarded},
      {"huge", "<title>H</title><!--" + std::string(size_t{3} << 20, 'x') + "-->", json("H")},
      {"deeply nested", [] {
         std::string deep;
         // The 5000 elements are never closed, so the title lies inside the innermost one.
         for (int i = 0; i < 5000; ++i) deep += "<div>";
         return deep + "<title>deep</title>";
       }(), json::value_t::discarded},
  };
  for (const auto& c : cases) {
    server_->route("/odd", Reply::text(c.body, "text/html"));
    load("/odd");
    EXPECT_EQ(events_->events.back(), "finish") << c.name;
    auto title = web_->runPageScript("document.title");
    EXPECT_TRUE(title.ok()) << c.name;
    if (!c.title.is_discarded()) {
      EXPECT_EQ(title.value, c.title) << c.name;
    }
  }
}

TEST_P(WebPageTest, AReplacedLoadFailsWhileTheViewStillLoadsAndALoadStartedFromThatFailureWins) {
  server_->route("/named", Reply::text("<title>Named</title>", "text/html"));
  server_->route("/other", Reply::text("<title>Other</title>", "text/html"));
  server_->route("/slow", Reply::text("<title>Slow</title>", "text/html"));
  web_->loadRequest(get("/slow"));
  // No loop turn passes between the two loadRequest calls, so /slow is still under way when /named
  // replaces it. Its failure then runs this handler inside the second call.
  events_->onFail = [&](WebContentView& w) { w.loadRequest(get("/other")); };
  web_->loadRequest(get("/named"));
  ASSERT_TRUE(settled(*web_));
  runUntilIdle();
  // /named is asked but gets neither a start nor a failure of its own: the load of /other begins
  // from within /slow's failure and takes its place.
  EXPECT_EQ(events_->events, (std::vector<std::string>{"ask:" + url("/slow"), "start", "ask:" + url("/named"),
                                                       "fail:-999 loading", "ask:" + url("/other"), "start", "finish"}));
  EXPECT_EQ(page("document.title"), json("Other"));
}

TEST_P(WebPageTest, HistoryGoesBackAndForwardThroughThePolicy) {
  server_->route("/a", Reply::text("<title>A</title>", "text/html"));
  server_->route("/b", Reply::text("<title>B</title>", "text/html"));
  load("/a");
  EXPECT_FALSE(web_->canGoBack());
  WebPageDriver driver(web_);
  driver.navigate(url("/b"));
  ASSERT_TRUE(settled(*web_));
  EXPECT_TRUE(web_->canGoBack());
  events_->events.clear();
  web_->goBack();
  ASSERT_TRUE(settled(*web_));
  // The list was cleared before goBack, so the first entry shows that a history move is put to the
  // policy like a new load.
  EXPECT_EQ(events_->events.front(), "ask:" + url("/a"));
  EXPECT_EQ(page("document.title"), json("A"));
  EXPECT_FALSE(web_->canGoBack());
  EXPECT_TRUE(web_->canGoForward());
  web_->goForward();
  ASSERT_TRUE(settled(*web_));
  EXPECT_EQ(page("document.title"), json("B"));
  // Going back and forward moves the position only; the list keeps both entries, with no
  // duplicates.
  EXPECT_EQ(web_->history(), (std::vector<std::string>{url("/a"), url("/b")}));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, WebPageTest, ::testing::Values(Kind::Legacy, Kind::Modern),
                         [](const auto& info) { return info.param == Kind::Legacy ? "Legacy" : "Modern"; });

// What only the legacy kind does.
class LegacyPageTest : public test::WebStandInFixture {};

struct Bridge : ScriptNativeObject {
  std::vector<std::string> scriptMethods() const override { return {"call"}; }
  // The arguments come as one JSON array, so native.call({a: 1}, 'b') is recorded as the method's
  // name followed by [{"a":1},"b"].
  std::optional<json> callFromScript(const std::string& method, const json& arguments) override {
    calls.push_back(method + arguments.dump());
    thread = std::this_thread::get_id();
    return json("answered");
  }
  std::vector<std::string> calls;
  // Holds the thread of the latest call. It is written on the worker and read by the test after
  // runScript has returned.
  std::thread::id thread;
};

TEST_F(LegacyPageTest, GlobalsTheClientSetAnswerOnThePageScriptsThreadAndPanelsGoWhereTheTestSays) {
  auto web = std::make_shared<WebView>();
  server_->route("/g", Reply::text("<title>G</title>", "text/html"));
  web->loadRequest(get("/g"));
  ASSERT_TRUE(settled(*web));
  auto bridge = std::make_shared<Bridge>();
  web->setScriptGlobal("native", bridge);
  WebPageDriver driver(web);
  auto result = driver.runScript("native.call({a: 1}, 'b')", WebPageDriver::ScriptThread::Worker);
  EXPECT_EQ(result.value, json("answered"));
  EXPECT_EQ(bridge->calls, (std::vector<std::string>{R"(call[{"a":1},"b"])"}));
  EXPECT_NE(bridge->thread, std::this_thread::get_id()) << "on the worker that ran the page's script";

  std::vector<std::string> alerts;
  WebView::setAlertHook([&](WebView&, const std::string& message) { alerts.push_back(message); });
  // With no answers set, confirm gives false and prompt null; alert's undefined becomes null
  // inside a JSON array. The hook hears alerts alone, so the confirm and prompt texts never join
  // the list.
  EXPECT_EQ(driver.runScript("[alert('hi'), confirm('sure?'), prompt('name')]").value,
            json::array({nullptr, false, nullptr}));
  driver.setConfirmAnswer(true);
  driver.setPromptAnswer("typed");
  EXPECT_EQ(driver.runScript("[confirm('sure?'), prompt('name')]").value, json::array({true, "typed"}));
  EXPECT_EQ(alerts, (std::vector<std::string>{"hi"}));

  // The client's evaluation answers text; undefined and errors give "".
  EXPECT_EQ(web->stringByEvaluatingJavaScript("native.call()"), "answered");
  EXPECT_EQ(web->stringByEvaluatingJavaScript("({}).x"), "");
  // An error reads the same as undefined here, so a caller of this method cannot tell them apart.
  EXPECT_EQ(web->stringByEvaluatingJavaScript("throw 1"), "");
  EXPECT_EQ(web->stringByEvaluatingJavaScript("40 + 2"), "42");

  // A new document starts without the globals; a sub-frame finishing
  // during a load is reported while the view still loads.
  struct Finishes : WebViewDelegate {
    void webViewDidFinishLoad(WebView& w) override { loading.push_back(w.isLoading()); }
    std::vector<bool> loading;
  };
  auto finishes = std::make_shared<Finishes>();
  web->setDelegate(finishes);
  server_->hold();
  web->loadRequest(get("/g"));
  // Waits until the request is held at the server, so the main document is surely unfinished when
  // the sub-frame reports.
  ASSERT_TRUE(server_->waitForHeldRequest());
  driver.finishSubFrameLoad();
  server_->release();
  ASSERT_TRUE(settled(*web));
  // The first finish is the sub-frame's, with the view still loading; the second is the document's
  // own, once it no longer is.
  EXPECT_EQ(finishes->loading, (std::vector<bool>{true, false}));
  EXPECT_EQ(driver.runScript("typeof native").value, json("undefined"));
  // Two shadow image views of its own in the scroll view.
  EXPECT_EQ(web->scrollView()->subviews().size(), 2u);
}

}  // namespace
}  // namespace qf::uikit
