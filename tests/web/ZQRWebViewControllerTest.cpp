/*
 * Runs the web page controller against loopback servers and checks what it loads, which server
 * receives the token, and what the bars, overlays and share drawer show. The fixture uses the
 * backend as the web host and two more TLS servers as SSO hosts, whose status page redirects
 * onward. A test sets the readiness with ready, which decides between a direct load and one
 * through the status page, then calls open to push a page and loaded to wait for its load to stop.
 * Results are read from the servers' recorded requests, the content view's list of loads and the
 * screen dump. The whole suite runs once for each kind of web view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "network/NSStringCommon.h"
#include "network/ServerConfig.h"
#include "network/UiComponents.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/net/CookieJar.h"
#include "platform/net/Reachability.h"
#include "platform/net/UrlParts.h"
#include "platform/partners/ShareService.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebPageDriver.h"
#include "session/WebContainer.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRWebViewSSOInjector.h"
#include "shell/routing/ZQRBannerClickHandler.h"
#include "shell/services/ZQRConstant.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/net/RawPeer.h"
#include "tests/support/partners/RecordingShareService.h"
#include "ui/ZQRUiComponents.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::web {
namespace {

using qf::testing::RecordedRequest;
using qf::testing::RecordingShareService;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;

// The feedback page the settings register in the app.
class TestFeedbackPage : public uikit::ViewController {
 public:
  // The feedback test registers this type under another class name, ZQRFeedbackVC, and recognises
  // the presented page by the name returned here.
  std::string className() const override { return "TestFeedbackPage"; }
};

// The session as the launcher wires it with the tab shell, on either web
// view kind (the parameter: the modern kind's data store there); the
// backend is the web host, two more loopback TLS servers are the SSO hosts.
// Their status page continues to next_action, or, for a page that asks for
// it, to the web login page.
class WebPageTest : public session::test::SessionFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    // Set before any page is made, because a page picks its kind of web view from this when it is
    // constructed.
    uikit::WKWebsiteDataStore::setAvailable(GetParam());
    session::setWebContainer(std::make_shared<ZQRWebViewUtils>());
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    makeTabs();
    gate();
    settle();
    for (auto* sso : {&primary_, &secondary_}) {
      *sso = qf::testing::LoopbackServer::tls(certificate());
      auto* server = sso->get();
      // The handler keeps a raw pointer to the server that holds the route, so the pointer is good
      // for as long as the handler can be called.
      server->route(ZQRWebViewController::kSetStatusPath, [this, server](const RecordedRequest& request) {
        Reply reply;
        reply.status = 302;
        reply.body = "";
        reply.contentType = "text/html";
        std::string next = request.paramMap()["next_action"];
        if (next.find("login-first") != std::string::npos) {
          // The whole address is encoded again to remain one parameter. For "/p?login-first=1" on
          // the web host, the redirect goes to the login page on this same SSO server with that
          // full address as its next_action.
          next = "https://" + server->hostAndPort() + ZQRWebViewController::kLoginPagePath +
                 "?next_action=" + network::encode(next);
        }
        reply.headers.emplace_back("Location", next);
        return reply;
      });
      server->route(ZQRWebViewController::kLoginPagePath, Reply::text("<title>web login</title>", "text/html"));
      server->route("/user/other", Reply::text("<title>other</title>", "text/html"));
    }
    for (const char* path : {"/p", "/q", "/a", "/back", "/legacy"}) {
      backend().route(path, Reply::text(std::string("<html><head><title>") + path + "</title></head></html>",
                                        "text/html"));
    }
    // A copy of the shared settings is edited, and nothing takes effect until setShared puts it
    // back.
    auto settings = platform::AppSettings::shared();
    settings.ssoWeb.primaryHost = primary_->hostAndPort();
    settings.ssoWeb.secondaryHost = secondary_->hostAndPort();
    // Written in mixed case so that the legacy case, whose address holds "m.legacydomain.EXAMPLE",
    // also shows that the match ignores case.
    settings.ssoWeb.domainText = ".LegacyDomain.example";
    platform::AppSettings::setShared(settings);
    webHost = "https://" + network::serverConfig().h5ServerURL();
  }
  void TearDown() override {
    // One test shortens this default, which is shared by all content views, so it is put back
    // after each test.
    uikit::WebContentView::setDefaultTimeoutInterval(uikit::WebContentView::kDefaultTimeoutInterval);
    // A test may end with requests still held. They are let go first, then the page is dropped and
    // its queued work run, and after that the components, the share service and the servers it
    // used are removed.
    backend().release();
    page.reset();
    settle();
    network::setUiComponents(nullptr);
    platform::partners::ShareService::install(nullptr);
    session::setWebContainer(nullptr);
    primary_.reset();
    secondary_.reset();
    SessionFixture::TearDown();
  }

  // Ready means a load goes straight to its address; not ready sends an https load through the SSO
  // status page first. The flag sits on a shared object, so a test sets it before it opens a page.
  void ready(bool isReady) { session::ZQRWebViewSSOInjector::share()->setReady(isReady); }
  // Pushes a page for `url` made as pages everywhere make it.
  void open(const std::string& url, bool addRightBtn = false, bool invite = false) {
    page = std::dynamic_pointer_cast<ZQRWebViewController>(
        session::webContainer()->createWebViewWithUrl(url, "页面"));
    ASSERT_TRUE(page);
    // Both flags are set before the push, so they are in place when the page builds its right bar
    // button.
    page->setIsAddRightBtn(addRightBtn);
    page->setIsInviteFriendsAction(invite);
    navs[0]->push(page, false);
    // Just enough time for the view to load, so that a test can still look at the overlay and at a
    // load that is under way.
    advance(0.01);
    ASSERT_TRUE(page->webView());
  }
  // Reaches through the wrapper to the content view that records loads and the committed address.
  // Nothing is checked for null here, so open must have succeeded before.
  uikit::WebContentView& content() const { return *page->webView()->webView(); }
  bool loaded() {
    // True means no more than that loading has stopped, which also holds after a failed load or
    // when none was started. Callers check documentURL or firstLoaded to learn how it ended.
    return qf::testing::pumpUntil([&] { return !page->webView()->isLoading(); });
  }
  // Compares the path without its query, so a request for "/p?a=1&b=2" is found under "/p".
  std::vector<RecordedRequest> requests(const qf::testing::LoopbackServer& server, const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const auto& r : server.requests())
      if (r.path == path) found.push_back(r);
    return found;
  }
  // The last left bar item holds the container with the back button at index 0 and the close
  // button at index 1.
  std::shared_ptr<uikit::View> leftContainer() const {
    auto& items = page->navigationItem().leftBarButtonItems;
    return items.empty() ? nullptr : items.back()->customView();
  }
  // Gives null when there are no right bar items, or when the last one does not hold a Button; a
  // test reads that as "no button shown".
  std::shared_ptr<uikit::Button> rightButton() const {
    auto& items = page->navigationItem().rightBarButtonItems;
    return items.empty() ? nullptr : std::dynamic_pointer_cast<uikit::Button>(items.back()->customView());
  }

  // Durations of the view animations since the records were cleared.
  static std::vector<double> fades() {
    std::vector<double> durations;
    for (const auto& r : uikit::ViewAnimation::records()) durations.push_back(r.duration);
    return durations;
  }

  std::unique_ptr<qf::testing::LoopbackServer> primary_;
  std::unique_ptr<qf::testing::LoopbackServer> secondary_;
  std::string webHost;
  std::shared_ptr<ZQRWebViewController> page;
};

TEST_P(WebPageTest, LoadsTheAddressDirectlyOrThroughTheSsoStatusPage) {
  const std::string testPage = shell::ZQRBannerClickHandler::webAddress(shell::ZQRBannerClickHandler::kTestPage);
  // The bundled page has to be a file address, or the file cases below would not test what their
  // names say.
  ASSERT_EQ(testPage.rfind("file://", 0), 0u);
  enum Via { Direct, Primary, Secondary };
  struct Case {
    const char* name;
    std::string target;
    bool ready;
    bool loggedIn;
    Via via;
  };
  const std::string plain = webHost + "/p?a=1&b=2";
  const std::string legacy = webHost + "/legacy?site=m.legacydomain.EXAMPLE";
  // A file address, or a ready injector, gives a direct load. Otherwise the load goes through the
  // secondary SSO host, or through the primary one when the address contains the configured domain
  // text. In the legacy case that text stands in the query, which is enough to match.
  const Case cases[] = {
      {"file, not ready, logged out", testPage, false, false, Direct},
      {"ready, logged out", plain, true, false, Direct},
      {"not ready, logged out", plain, false, false, Secondary},
      {"file, not ready, logged in", testPage, false, true, Direct},
      {"ready, logged in", plain, true, true, Direct},
      {"not ready, logged in", plain, false, true, Secondary},
      {"legacy domain, not ready, logged in", legacy, false, true, Primary},
      {"legacy domain, ready", legacy, true, true, Direct},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The login happens once, at the first case that needs it, and is not undone. The logged-out
    // cases therefore have to stay at the front of the table.
    if (c.loggedIn && !session::ZQRUserInfoCenter::share()->isUserLogin()) {
      ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk 1", "0000000000000000")) << presentedClassName();
    }
    settle();
    // The servers live through all the cases, so each case compares counts with those taken just
    // before its load.
    const size_t before[] = {primary_->requestCount(), secondary_->requestCount()};
    const size_t webBefore = requests(backend(), "/p").size() + requests(backend(), "/legacy").size();
    ready(c.ready);
    open(c.target);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(page->webView()->URL(), c.target);
    EXPECT_EQ(content().documentURL(), c.target);
    // The front entry is the address first asked for: the status page on an SSO load, the target
    // on a direct one. documentURL above is where the redirects ended.
    const auto& loads = content().loads();
    ASSERT_FALSE(loads.empty());
    if (c.via == Direct) {
      EXPECT_EQ(loads.front().url, c.target);
      EXPECT_EQ(primary_->requestCount(), before[0]);
      EXPECT_EQ(secondary_->requestCount(), before[1]);
    } else {
      auto& sso = c.via == Primary ? *primary_ : *secondary_;
      auto& other = c.via == Primary ? *secondary_ : *primary_;
      EXPECT_EQ(other.requestCount(), before[c.via == Primary ? 1 : 0]);
      auto status = requests(sso, ZQRWebViewController::kSetStatusPath);
      ASSERT_FALSE(status.empty());
      const auto& last = status.back();
      // The raw target shows the encoding and the parsed parameter shows that it undoes cleanly.
      // Without the encoding, the "&b=2" of "/p?a=1&b=2" would become a parameter of the status
      // page and be lost to the target.
      EXPECT_EQ(last.target, std::string(ZQRWebViewController::kSetStatusPath) +
                                 "?from=mobile_tv&next_action=" + network::encode(c.target));
      EXPECT_EQ(last.paramMap()["next_action"], c.target) << "arrives whole";
      EXPECT_EQ(last.header("SSOTK"), c.loggedIn ? "tk 1" : "");
      // Sent empty while logged out (the server cannot tell it from none).
      ASSERT_EQ(loads.front().url.rfind("https://" + sso.hostAndPort() + "/", 0), 0u);
      const std::pair<std::string, std::string> header{"SSOTK", c.loggedIn ? "tk 1" : ""};
      EXPECT_NE(std::find(loads.front().headers.begin(), loads.front().headers.end(), header),
                loads.front().headers.end());
    }
    if (c.target != testPage) {
      const auto web = backend().lastRequest();
      ASSERT_TRUE(web);
      // The web host is asked once, whichever way the load went, and with the query unchanged.
      EXPECT_EQ(requests(backend(), "/p").size() + requests(backend(), "/legacy").size(), webBefore + 1);
      EXPECT_EQ(web->target, c.target.substr(webHost.size()));
      EXPECT_FALSE(web->hasHeader("SSOTK")) << "never on the redirect";
    }
    EXPECT_EQ(login->presented, 0);
    // The next case pushes its own page, so this one is popped and its leaving is allowed to
    // finish.
    navs[0]->popToRoot(false);
    advance(1);
  }
}

// What the page shows a person is in the dump: its body's text, a line for
// each block or line break, without its head, styles or scripts.
TEST_P(WebPageTest, ThePagesTextIsInTheDump) {
  backend().route("/notice", Reply::text("<html><head><title>公告</title><style>p{color:red}</style></head>"
                                         "<body><h1>活动公告</h1><p>本期  收益\n按日计算<br>到期还本</p>"
                                         "<script>var hidden = 1;</script></body></html>",
                                         "text/html"));
  ready(true);
  open(webHost + "/notice");
  ASSERT_TRUE(loaded());
  const std::string dump = ScreenDriver::dump();
  // The dump writes a line break inside the text as a backslash and an "n", so cutting at the next
  // real line break yields the whole entry of this web view.
  const auto at = dump.find("url=\"" + webHost + "/notice\"");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string shown = dump.substr(at, dump.find('\n', at) - at);
  // The two spaces and the line break inside the paragraph each shrink to one space, while the end
  // of the heading and the br each start a new line.
  EXPECT_NE(shown.find(" text=\"活动公告\\n本期 收益 按日计算\\n到期还本\""), std::string::npos) << shown;
  EXPECT_EQ(dump.find("hidden"), std::string::npos);
  EXPECT_EQ(dump.find("color:red"), std::string::npos);
}

TEST_P(WebPageTest, AnEmptySsoHostLoadsTheAddressWithoutTheWebLogin) {
  auto settings = platform::AppSettings::shared();
  // The secondary host is the one this address would go through, so emptying it alone is enough to
  // leave no status page to visit.
  settings.ssoWeb.secondaryHost = "";
  platform::AppSettings::setShared(settings);
  ready(false);
  // Cleared right before the open, so the single warning counted below comes from this load.
  platform::Runtime::clearReports();
  open(webHost + "/p?x=1");
  ASSERT_TRUE(loaded());
  std::vector<std::string> warnings;
  for (const auto& report : platform::Runtime::reports()) {
    if (report.severity == platform::Runtime::Severity::Warning) warnings.push_back(report.message);
  }
  EXPECT_EQ(content().documentURL(), webHost + "/p?x=1");
  EXPECT_EQ(primary_->requestCount() + secondary_->requestCount(), 0u);
  ASSERT_EQ(warnings.size(), 1u);
  // The warning may tell that the web login was skipped, but it must not repeat the query of the
  // address.
  EXPECT_EQ(warnings[0].find("x=1"), std::string::npos);
}

TEST_P(WebPageTest, OnlyWebAddressesAndTheBundledPageLoad) {
  // Web addresses that cannot be read are no web addresses either.
  for (const std::string url : {"javascript:alert(1)", "data:text/html,<b>x</b>", "file:///etc/passwd",
                                "qorfinity://home", "www.x.cn", "", "https://bad host/p", "https://x.example:99999/p",
                                "https://x.example%40y.example/p"}) {
    // The list mixes schemes that are not loaded, text with no scheme, and https addresses that do
    // not parse: a space in the host, a port above 65535, and an encoded "@" inside the host.
    SCOPED_TRACE(url);
    ready(true);
    open(url);
    // The address is stored as given even though it is refused. What shows the refusal is the
    // absence of a presenter, and so of any loading overlay, together with the empty list of
    // loads.
    EXPECT_EQ(page->url(), url) << "kept";
    EXPECT_FALSE(page->presenter());
    advance(1);
    EXPECT_TRUE(content().loads().empty());
    EXPECT_FALSE(page->webView()->isLoading());
    // Nor does the page load it into its own view when asked to.
    page->webViewLoginInjection(url, true);
    page->webViewLoginInjection(url, false);
    advance(1);
    EXPECT_TRUE(content().loads().empty());
    navs[0]->popToRoot(false);
    advance(1);
  }
}

TEST_P(WebPageTest, TheWebLoginPageIsReplacedByTheClientsLogin) {
  // With a user logged in, an intercepted login page passes the gate at once, so the rest of the
  // test can watch where the page goes next.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk 1", "0000000000000000"));
  ready(true);
  open(webHost + "/p");
  ASSERT_TRUE(loaded());
  uikit::WebPageDriver driver(page->webView()->webView());
  const std::string sso1 = primary_->hostAndPort();
  const std::string sso2 = secondary_->hostAndPort();
  struct Intercept {
    std::string url;
    bool cancelled;
  };
  // The match is on the parsed host and path, ignoring case and accepting http as well.
  // Backslashes count as slashes, user info is dropped and a percent-encoded host is decoded. In
  // the last row the backslash ends the host, so the path starts with "/@" and is not the login
  // path, and the navigation is allowed.
  const Intercept intercepts[] = {
      {"https://" + sso1 + "/user/mloginhome", true},
      {"HTTPS://" + sso2 + "/USER/MLoginHome?x=1", true},
      {"http://" + sso2 + "/user/mloginhome", true},
      {"https://" + sso1 + "/user/other", false},
      {webHost + "/user/mloginhome", false},
      // The address as every fetch reads it.
      {"https://" + sso1 + "\\user\\mloginhome", true},
      {"https:\\\\" + sso1 + "/user/mloginhome", true},
      {"https://someone@" + sso1 + "/user/mloginhome", true},
      {"https://127%2E0%2E0%2E1:" + sso1.substr(sso1.find(':') + 1) + "/user/mloginhome", true},
      {"https://" + sso1 + "\\@" + network::serverConfig().h5ServerURL() + "/user/mloginhome", false},
  };
  for (const auto& c : intercepts) {
    SCOPED_TRACE(c.url);
    const size_t requests = primary_->requestCount() + secondary_->requestCount();
    // navigate returns whether the navigation was allowed, so a cancelled one gives false.
    EXPECT_EQ(driver.navigate(c.url), !c.cancelled);
    ASSERT_TRUE(loaded());
    settle();
    advance(1);
    if (c.cancelled) {
      // The cancelled addresses carry no next_action, so passing the gate leaves nothing to load
      // and the counts stay as they were.
      EXPECT_EQ(primary_->requestCount() + secondary_->requestCount(), requests) << "nothing was fetched";
    }
  }
  // After the login: where the page goes.
  struct Next {
    const char* name;
    std::string nextUrl;  // "" none
    std::string loaded;   // the next_action at the SSO page
  };
  const std::string nextAction = webHost + "/back?from=web";
  // A nextUrl on the web host over https is opened with the token added: "/a?b=1" becomes
  // "/a?b=1&token=tk%201". The token goes in front of a fragment, since what follows "#" is not
  // sent to a server. For another host, plain http, a file or no nextUrl, the next_action itself
  // is loaded, without the token.
  const Next nexts[] = {
      {"query", webHost + "/a?b=1", webHost + "/a?b=1&token=tk%201"},
      {"no query", webHost + "/a", webHost + "/a?token=tk%201"},
      {"a fragment", webHost + "/a?b=1#part two", webHost + "/a?b=1&token=tk%201#part%20two"},
      {"a fragment, no query", webHost + "/a#top", webHost + "/a?token=tk%201#top"},
      {"plain http", "http://" + network::serverConfig().h5ServerURL() + "/a", ""},
      {"another host", "https://elsewhere.example/a", ""},
      {"a file", "file:///etc/passwd", ""},
      {"no nextUrl", "", ""},
  };
  for (const auto& c : nexts) {
    SCOPED_TRACE(c.name);
    // nextUrl is encoded into the action, and the action is encoded once more into the login
    // address below. Each reading takes off one layer, so an "&" inside nextUrl cannot split
    // either outer address.
    const std::string action = c.nextUrl.empty() ? nextAction : nextAction + "&nextUrl=" + network::encode(c.nextUrl);
    const std::string expected = c.loaded.empty() ? action : c.loaded;
    // Ready would mean a direct load elsewhere; here the status page is still expected, because a
    // load that follows the login goes through it regardless.
    ready(true);
    EXPECT_FALSE(driver.navigate("https://" + sso1 + "/user/mloginhome?next_action=" + network::encode(action)));
    settle();
    advance(1);
    ASSERT_TRUE(loaded());
    auto status = requests(*secondary_, ZQRWebViewController::kSetStatusPath);
    ASSERT_FALSE(status.empty()) << "the web login is injected whatever the readiness";
    EXPECT_EQ(status.back().paramMap()["next_action"], expected);
    // The header carries the token as it is, while the address above carries it encoded.
    EXPECT_EQ(status.back().header("SSOTK"), "tk 1");
    EXPECT_EQ(content().documentURL(), expected);
  }
  // Broken escapes read as empty: without a next page nothing loads.
  const size_t loadsBefore = content().loads().size();
  // "%zz" is no valid escape, so the next_action reads as empty and the page has nowhere to go
  // after the gate.
  EXPECT_FALSE(driver.navigate("https://" + sso1 + "/user/mloginhome?next_action=%zz" + network::encode(nextAction)));
  settle();
  advance(1);
  EXPECT_EQ(content().loads().size(), loadsBefore);
  EXPECT_EQ(login->presented, 0) << "the gate passed without a login screen";
  // No query, token or cookie reaches the log.
  for (const auto& line : loggerLines) {
    // The token is looked for in its plain and its encoded form, since a logged address would hold
    // the encoded one.
    for (const char* secret : {"tk 1", "tk%201", "b=1", "from=web", "next_action", "ssouid"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  for (const auto& report : platform::Runtime::reports()) {
    EXPECT_EQ(report.message.find("tk"), std::string::npos) << report.message;
  }
}

TEST_P(WebPageTest, TheSsoPageSendingToTheWebLoginOpensTheLoginAndNothingOnARefusal) {
  ready(false);
  // The "login-first" in the address makes the status page redirect to the web login page. The
  // page intercepts that, and with nobody logged in the client's own login comes up.
  open(webHost + "/p?login-first=1");
  ASSERT_TRUE(loaded());
  settle();
  advance(1);
  ASSERT_EQ(login->presented, 1) << "the SSO page's redirect to the web login was intercepted";
  // Taken while the login is on screen, so that any load started by the refusal would show up as a
  // difference.
  const size_t requests = primary_->requestCount() + secondary_->requestCount() + backend().requestCount();
  // The first load ended there: under the login the error view shows
  // instead of the loading overlay.
  auto error = page->presenter()->errorView();
  ASSERT_TRUE(error);
  EXPECT_DOUBLE_EQ(error->alpha, 1.0);
  EXPECT_DOUBLE_EQ(page->presenter()->loadingView()->alpha, 0.0);
  // Refused: the page stays on it, and its retry goes through the SSO page
  // again.
  login->last.lock()->close();
  settle();
  advance(1);
  EXPECT_EQ(navs[0]->topViewController(), page);
  EXPECT_EQ(primary_->requestCount() + secondary_->requestCount() + backend().requestCount(), requests);
  EXPECT_DOUBLE_EQ(error->alpha, 1.0);
  // Tapping the error view starts the load over. It meets the same redirect, and so a second login
  // is presented.
  ASSERT_TRUE(ScreenDriver::tapView(std::static_pointer_cast<uikit::View>(error))) << ScreenDriver::dump();
  ASSERT_TRUE(loaded());
  settle();
  advance(1);
  EXPECT_EQ(login->presented, 2) << "retried through the SSO page to the web login";
}

TEST_P(WebPageTest, TheOverlayShowsUntilTheFirstFinishAndItsErrorViewRetries) {
  ready(true);
  // Holding the answers keeps the first load under way, so the overlay can be looked at and a
  // failure brought in by hand.
  backend().hold();
  // Cleared before the open, so the durations counted below start with the overlay's own fade.
  uikit::ViewAnimation::clearRecords();
  open(webHost + "/p");
  auto presenter = page->presenter();
  ASSERT_TRUE(presenter);
  auto loading = presenter->loadingView();
  ASSERT_TRUE(loading);
  EXPECT_EQ(fades(), std::vector<double>{0.25}) << "fading in";
  EXPECT_DOUBLE_EQ(loading->alpha, 1.0);
  // The request has to have reached the server before the failure is simulated, otherwise there
  // would be no load for it to end.
  ASSERT_TRUE(backend().waitForHeldRequest());
  // A finish while the load goes on is ignored.
  uikit::WebPageDriver driver(page->webView()->webView());
  // A finish reported from a frame must not count as the first finish while the main page is still
  // loading; if it did, the overlay would go too early.
  driver.finishSubFrameLoad();
  EXPECT_FALSE(page->firstLoaded());
  // The first failure shows the error view.
  driver.failLoad({platform::kHttpErrorDomain, -1004, "could not connect"});
  backend().release();
  // The failure adds one fade, that of the switch from the loading view to the error view. The
  // retry then adds two more, which makes the four expected further down.
  EXPECT_EQ(fades(), (std::vector<double>{0.25, 0.25}));
  advance(0.25);
  auto error = presenter->errorView();
  ASSERT_TRUE(error);
  EXPECT_DOUBLE_EQ(error->alpha, 1.0);
  EXPECT_DOUBLE_EQ(loading->alpha, 0.0);
  // Its tap repeats the whole load, through the SSO page while not ready.
  ready(false);
  // The page was opened while ready, so a further status request can come only from a retry that
  // reads the readiness anew.
  const size_t statusBefore = requests(*secondary_, ZQRWebViewController::kSetStatusPath).size();
  ASSERT_TRUE(ScreenDriver::tapView(std::static_pointer_cast<uikit::View>(error))) << ScreenDriver::dump();
  ASSERT_TRUE(loaded());
  EXPECT_EQ(requests(*secondary_, ZQRWebViewController::kSetStatusPath).size(), statusBefore + 1);
  EXPECT_EQ(fades(), (std::vector<double>{0.25, 0.25, 0.25, 0.25})) << "in again, then out";
  advance(0.25);
  EXPECT_TRUE(page->firstLoaded());
  // The first finish drops both views for good. That is why a later failure has nothing to show.
  EXPECT_FALSE(presenter->loadingView()) << "cleared for good";
  EXPECT_FALSE(presenter->errorView());
  // Later failures show nothing.
  ASSERT_TRUE(driver.navigate(webHost + "/q"));
  // This failure comes after the first finish, so neither the loading view nor the error view may
  // return.
  driver.failLoad({platform::kHttpErrorDomain, -1001, "timed out"});
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByClassName("ZQRNetWorkLoadingView").empty());
  EXPECT_FALSE(presenter->errorView());
}

TEST_P(WebPageTest, BackGoesBackInTheWebHistoryThenPopsAndCloseAlwaysPops) {
  ready(true);
  open(webHost + "/p");
  ASSERT_TRUE(loaded());
  auto container = leftContainer();
  ASSERT_TRUE(container);
  ASSERT_EQ(container->subviews().size(), 2u);
  auto back = container->subviews()[0];
  auto close = page->closeBtn();
  EXPECT_EQ(container->subviews()[1], close);
  EXPECT_EQ(back->frame(), (uikit::Rect{0, 0, 25, 40}));
  EXPECT_EQ(close->frame(), (uikit::Rect{25, 0, 30, 40}));
  // The container is as wide as its two buttons together, 25 + 30.
  EXPECT_EQ(container->frame().size.width, 55);
  // The close button stays hidden until the back button has been used to go back in the web
  // history.
  EXPECT_TRUE(close->hidden);
  EXPECT_EQ(close->imageForState(uikit::Normal)->name(), "webview_close");

  uikit::WebPageDriver driver(page->webView()->webView());
  ASSERT_TRUE(driver.navigate(webHost + "/q"));
  ASSERT_TRUE(loaded());
  // The history holds "/p" and "/q", so this tap returns to "/p" and keeps the page on the stack.
  // The same tap below finds no earlier entry and pops the page.
  ASSERT_TRUE(ScreenDriver::tapView(back));
  ASSERT_TRUE(loaded());
  EXPECT_FALSE(close->hidden);
  EXPECT_EQ(content().documentURL(), webHost + "/p");
  EXPECT_EQ(navs[0]->topViewController(), page);
  ASSERT_TRUE(ScreenDriver::tapView(back));
  advance(1);
  EXPECT_NE(navs[0]->topViewController(), page) << "on the first page back pops";

  open(webHost + "/p");
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(driver.navigate(webHost + "/q"));
  ASSERT_TRUE(loaded());
  auto second = page;
  // Nobody has tapped back on this second page, so its close button is still hidden and is shown
  // by hand, as a hidden view could not be tapped. Its history does hold an earlier entry, which
  // shows that close pops regardless of it.
  leftContainer()->subviews()[1]->hidden = false;
  ASSERT_TRUE(ScreenDriver::tapView(leftContainer()->subviews()[1]));
  advance(1);
  EXPECT_NE(navs[0]->topViewController(), second);
}

TEST_P(WebPageTest, FeedbackPresentsTheRegisteredPage) {
  ready(true);
  open(webHost + "/p", true);
  ASSERT_TRUE(rightButton());
  EXPECT_EQ(rightButton()->frame().size, (uikit::Size{60, 40}));
  EXPECT_EQ(rightButton()->titleLabel()->font.size, 14);
  // Unregistered: nothing shows.
  ASSERT_TRUE(ScreenDriver::tap(ZQRWebViewController::kFeedbackTitle));
  // The tap itself succeeds, but with no class registered under the feedback name there is nothing
  // to present.
  advance(1);
  EXPECT_FALSE(page->presentedViewController());
  // The class is looked up by name at the moment of the tap, so registering it between two taps on
  // the same button changes the outcome.
  platform::ClassRegistry::shared().registerType<TestFeedbackPage, uikit::ViewController>("ZQRFeedbackVC",
                                                                                      "ZQRBaseViewController");
  ASSERT_TRUE(ScreenDriver::tap(ZQRWebViewController::kFeedbackTitle));
  advance(1);
  auto presented = page->presentedViewController();
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->className(), "TestFeedbackPage");
}

TEST_P(WebPageTest, InviteSharesThePageFromTheDrawer) {
  auto service = std::make_shared<RecordingShareService>();
  platform::partners::ShareService::install(service);
  ready(true);
  const std::string url = webHost + "/p?invite=1";
  // Both flags are on. The invite flag decides what the right button is: it shows the share image
  // where the feedback test finds a title.
  open(url, true, true);
  auto button = rightButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->imageForState(uikit::Normal)->name(), "share");
  ASSERT_TRUE(ScreenDriver::tapView(button));
  auto helper = page->shareHelper();
  ASSERT_TRUE(helper);
  auto drawer = page->shareView();
  EXPECT_EQ(drawer->frame().size.height, 149);
  advance(0.5);
  // By now the drawer has slid in, so its top edge lies above the bottom of the screen.
  const double shownY = drawer->frame().origin.y;
  EXPECT_LT(shownY, uikit::Screen::height());
  // A shade tap hides it over 0.5 s.
  ASSERT_TRUE(ScreenDriver::tapView(helper->shadeView()));
  // 0.3 s of the 0.5 s slide have passed, so the drawer is still attached. The next 0.3 s bring
  // the total to 0.6 s, past its end.
  advance(0.3);
  EXPECT_TRUE(drawer->superview()) << "still sliding away";
  advance(0.3);
  // Hidden can mean two things here: taken out of its parent, or still attached but moved below
  // the screen. Either one passes.
  EXPECT_FALSE(drawer->superview() && drawer->frame().origin.y < uikit::Screen::height());
  // A platform tap shares the page, then hides over 0.1 s.
  ASSERT_TRUE(ScreenDriver::tapView(button));
  advance(0.5);
  ASSERT_FALSE(drawer->btnArray().empty());
  ASSERT_TRUE(ScreenDriver::tapView(drawer->btnArray()[0]));
  // The share is recorded at the tap itself, before the drawer has moved, so it does not wait for
  // the hiding animation.
  ASSERT_EQ(service->shares.size(), 1u);
  EXPECT_EQ(service->shares[0].page.title, ZQRWebViewController::kShareTitle);
  EXPECT_EQ(service->shares[0].page.description, ZQRWebViewController::kShareDescription);
  EXPECT_EQ(service->shares[0].page.webpageUrl, url);
  ASSERT_TRUE(service->shares[0].image());
  EXPECT_EQ(service->shares[0].image()->name(), "appIcon");
  // A little longer than the 0.1 s of this faster hiding.
  advance(0.15);
  EXPECT_FALSE(drawer->superview() && drawer->frame().origin.y < uikit::Screen::height());
  EXPECT_EQ(page->shareView(), drawer) << "kept for later shares";
}

TEST_P(WebPageTest, ConfigShareVisibleSetsAndRemovesTheShareButton) {
  ready(true);
  open(webHost + "/p", true);
  int taps = 0;
  // Replaces the feedback button made by open with a share button that runs the given callback.
  // The callback holds the local counter by reference, which is fine as long as the button is not
  // tapped after this test.
  page->configShareVisible(true, [&taps] { ++taps; });
  advance(0.1);
  auto button = rightButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->imageForState(uikit::Normal)->name(), "share");
  EXPECT_TRUE(ScreenDriver::findByText(ZQRWebViewController::kFeedbackTitle).empty()) << ScreenDriver::dump();
  ASSERT_TRUE(ScreenDriver::tapView(button));
  EXPECT_EQ(taps, 1);
  page->configShareVisible(false, nullptr);
  advance(0.1);
  // With false the right side is left empty; the feedback button does not come back.
  EXPECT_FALSE(rightButton());
  // The test's own pointer keeps the button alive after its removal, so the failed tap is due to
  // its being off the screen.
  EXPECT_FALSE(ScreenDriver::tapView(button)) << "the removed button takes no touch";
  EXPECT_EQ(taps, 1);
}

TEST_P(WebPageTest, APageWithoutAddressLoadsNothingAndKeepsItsFitting) {
  auto plainPage = std::make_shared<ZQRWebViewController>();
  ASSERT_EQ(shell::ZQRConstant::share()->usingWKWebView(), GetParam());
  // The kind is settled when the page is constructed, before it has a web view, and has to stay
  // the same once the view exists.
  EXPECT_EQ(plainPage->isUIWebView(), !GetParam());
  // Set before the page has a web view, so the page has to remember the value and apply it when
  // the view is made. The second call, after the push, reaches the web view directly.
  plainPage->setScalesPageToFit(true);
  navs[0]->push(plainPage, false);
  advance(1);
  ASSERT_TRUE(plainPage->webView());
  EXPECT_EQ(plainPage->isUIWebView(), !GetParam());
  EXPECT_EQ(plainPage->webView()->isUIWebView(), !GetParam());
  EXPECT_TRUE(plainPage->webView()->scalesPageToFit());
  plainPage->setScalesPageToFit(false);
  EXPECT_FALSE(plainPage->webView()->scalesPageToFit());
  // Without an address there is no load to cover, so no presenter and no overlay are made.
  EXPECT_FALSE(plainPage->presenter());
  EXPECT_TRUE(plainPage->webView()->webView()->loads().empty());
  EXPECT_TRUE(ScreenDriver::findByClassName("ZQRNetWorkLoadingView").empty());

  // Made with the plain initializer and given its address later.
  page = std::make_shared<ZQRWebViewController>();
  // The address and the title are given before the push, so the page loads them when its view
  // comes up, as one made by the container does.
  page->postWebViewWithUrl(webHost + "/p", "标题");
  ready(true);
  navs[0]->push(page, false);
  advance(0.01);
  ASSERT_TRUE(loaded());
  EXPECT_EQ(content().documentURL(), webHost + "/p");
  EXPECT_EQ(page->titleLabel()->text(), "标题");
}

TEST_P(WebPageTest, APagePastTheDocumentCapFailsWithTheErrorView) {
  // Refused pages once showed as empty, loaded ones.
  struct Case {
    const char* name;
    size_t bytes;
    bool shown;
  } cases[] = {
      {"at the cap", uikit::WebContentView::kMaxDocumentBytes, true},
      {"one byte over", uikit::WebContentView::kMaxDocumentBytes + 1, false},
      {"far over", 3 * uikit::WebContentView::kMaxDocumentBytes, false},
  };
  ready(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head = "<html><head><title>big</title></head><body>";
    // The filler is the wanted size less the length of the head, which makes the document exactly
    // c.bytes long and lets the first two rows sit one byte apart around the limit.
    backend().route("/big", Reply::text(head + std::string(c.bytes - head.size(), 'x'), "text/html"));
    open(webHost + "/big");
    // Passes for a refused page as well, since it waits only for the loading to stop. The checks
    // below tell the two outcomes apart.
    ASSERT_TRUE(loaded());
    advance(0.25);
    auto presenter = page->presenter();
    ASSERT_TRUE(presenter);
    EXPECT_EQ(page->firstLoaded(), c.shown);
    EXPECT_EQ(presenter->errorView() != nullptr, !c.shown);
    // Compares two truth values: the document has this address exactly when the page was to be
    // shown.
    EXPECT_EQ(content().documentURL() == webHost + "/big", c.shown) << "a refused page is never committed";
    EXPECT_LE(content().documentText().size(), uikit::WebContentView::kMaxDocumentBytes);
    // The page is popped and released so that the next size starts with a fresh page whose first
    // load is still to come.
    navs[0]->popToRoot(false);
    page.reset();
    settle();
  }
}

// A page that did not arrive whole (its connection closed before its
// declared length, its head refused) is no page: the first load fails with
// the error view, nothing of the half that came shows, and the error view's
// tap asks again.
TEST_P(WebPageTest, APageThatDidNotArriveWholeShowsTheErrorView) {
  ready(true);
  for (const auto& reply : qf::testing::brokenReplies()) {
    SCOPED_TRACE(reply.name);
    // A new peer for each broken reply, so its count of connections starts at zero and the two
    // expected below are the first load and the retry.
    qf::testing::RawPeer peer(reply.bytes);
    open(peer.url("/news", "localhost"));
    ASSERT_TRUE(loaded());
    advance(1);
    auto presenter = page->presenter();
    ASSERT_TRUE(presenter);
    EXPECT_FALSE(page->firstLoaded());
    const std::string screen = ScreenDriver::dump();
    // This is the error view's prompt to tap the screen and try again.
    EXPECT_NE(screen.find("网络不给力，点击屏幕重试"), std::string::npos) << screen;
    // The broken replies carry this text in the part that does arrive, so finding it on screen
    // would mean half a page was shown.
    EXPECT_EQ(screen.find("first half only"), std::string::npos) << screen;
    auto error = presenter->errorView();
    ASSERT_TRUE(error);
    ASSERT_TRUE(ScreenDriver::tapView(std::static_pointer_cast<uikit::View>(error))) << screen;
    ASSERT_TRUE(loaded());
    advance(1);
    EXPECT_EQ(peer.connections(), 2u) << "asked again";
    // The peer sends the same broken reply again, so the retry fails like the first load did.
    EXPECT_FALSE(page->firstLoaded());
    EXPECT_EQ(ScreenDriver::dump().find("first half only"), std::string::npos);
    navs[0]->popToRoot(false);
    page.reset();
    settle();
  }
}

// A page whose server accepts and never answers fails at its load's
// time-out (the test gives the default a short one) with the error view,
// whose tap asks again.
TEST_P(WebPageTest, APageWhoseServerNeverAnswersShowsTheErrorViewAtItsTimeOut) {
  ready(true);
  // A load takes its time-out from this default, so it has to be shortened before the page is
  // opened.
  uikit::WebContentView::setDefaultTimeoutInterval(0.5);
  // The backend takes the request and keeps the answer back, so the time-out is what ends this
  // load.
  backend().hold();
  open(webHost + "/p");
  ASSERT_TRUE(loaded());
  advance(1);
  EXPECT_EQ(content().loads().back().timeout, 0.5);
  EXPECT_FALSE(page->firstLoaded());
  const std::string screen = ScreenDriver::dump();
  EXPECT_NE(screen.find("网络不给力，点击屏幕重试"), std::string::npos) << screen;
  auto error = page->presenter()->errorView();
  ASSERT_TRUE(error);

  // The normal time-out is restored and the backend released before the retry, so that the second
  // load has time to succeed.
  uikit::WebContentView::setDefaultTimeoutInterval(uikit::WebContentView::kDefaultTimeoutInterval);
  backend().release();
  ASSERT_TRUE(ScreenDriver::tapView(std::static_pointer_cast<uikit::View>(error))) << screen;
  ASSERT_TRUE(loaded());
  advance(1);
  EXPECT_TRUE(page->firstLoaded());
  EXPECT_EQ(ScreenDriver::dump().find("网络不给力"), std::string::npos);
}

// The web login's next page gets the token only where the address, as every
// fetch reads it, is a platform page; the other server hears nothing.
TEST_P(WebPageTest, TheNextPageGetsTheTokenOnlyWhereItIsFetched) {
  // Logged in, so there is a token to hand out and the web login's gate passes without a screen.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk 1", "0000000000000000"));
  auto other = qf::testing::LoopbackServer::tls(certificate());
  other->route("/steal", Reply::text("<title>stolen</title>", "text/html"));
  ready(true);
  open(webHost + "/p");
  ASSERT_TRUE(loaded());
  uikit::WebPageDriver driver(page->webView()->webView());
  const std::string web = network::serverConfig().h5ServerURL();
  // The web host is given as host and port. The port alone is needed to spell the host in
  // percent-encoded form further down.
  const std::string port = web.substr(web.find(':') + 1);
  const std::string q = other->hostAndPort("localhost");
  const std::string nextAction = webHost + "/back?from=web";
  struct Row {
    const char* name;
    std::string nextUrl;
    std::string fetched;  // the platform page given the token; "" the web login's own continuation
  };
  const Row rows[] = {
      {"backslash then @", "https://" + web + "\\@" + q + "/steal", "/@" + q + "/steal"},
      {"backslash", "https://" + web + "\\steal", "/steal"},
      {"@", "https://" + web + "@" + q + "/steal", ""},
      {"the other host, backslash then @", "https://" + q + "\\@" + web + "/steal", ""},
      {"user info naming the other host", "https://" + q + "%5C@" + web + "/steal", "/steal"},
      {"percent-encoded host", "https://127%2E0%2E0%2E1:" + port + "/steal", "/steal"},
      {"percent-encoded @ in the authority", "https://" + web + "%40" + q + "/steal", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string action = nextAction + "&nextUrl=" + network::encode(row.nextUrl);
    ready(true);
    EXPECT_FALSE(driver.navigate("https://" + primary_->hostAndPort() + "/user/mloginhome?next_action=" +
                                 network::encode(action)));
    settle();
    advance(1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(other->requestCount(), 0u) << "the other server heard nothing";
    const auto fetched = backend().lastRequest();
    ASSERT_TRUE(fetched);
    if (row.fetched.empty()) {
      // When nextUrl is turned down, the page continues to the next_action itself, which is
      // "/back" on the web host, without a token.
      EXPECT_EQ(fetched->path, "/back");
      EXPECT_EQ(fetched->paramMap().count("token"), 0u);
      continue;
    }
    EXPECT_EQ(fetched->path, row.fetched);
    EXPECT_EQ(fetched->paramMap()["token"], "tk 1");
    // The SSO page was asked to continue to the address as it was read; the
    // page shows it without its user info, as it was fetched.
    const auto status = requests(*secondary_, ZQRWebViewController::kSetStatusPath);
    ASSERT_FALSE(status.empty());
    // The next_action may still hold user info, while the address shown by the page does not, so
    // the user info is taken off before the two are compared.
    const auto asked = platform::parseUrl(status.back().paramMap()["next_action"]);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->withoutUserInfo().href, content().documentURL());
  }
}

// With https on, the platform's pages (and the SSO page with its header)
// load only from a server presenting the pin, even one the system does not
// trust; a plain http page of a platform host gets none of the jar's
// cookies; foreign hosts keep the system's trust.
TEST_P(WebPageTest, PlatformPagesArePinnedLikeTheClientsRequests) {
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk 1", "0000000000000000"));
  // The system trusts one CA, which issued the impostor's certificate.
  auto ca = qf::testing::CertificateFactory::testCa();
  qf::testing::CertificateFactory::write(ca, sandboxRoot(), "system-ca");
  auto impostorCertificate = qf::testing::CertificateFactory::issuedBy(ca, {});
  qf::testing::CertificateFactory::write(impostorCertificate, sandboxRoot(), "impostor");
  auto impostor = qf::testing::LoopbackServer::tls(impostorCertificate);
  impostor->route("/p", Reply::text("<title>impostor</title>", "text/html"));
  auto plain = qf::testing::LoopbackServer::http();
  plain->route("/p", Reply::text("<title>plain</title>", "text/html"));
  // Stands in for the system's trust for this test: certificates issued by this CA pass and others
  // do not. The backend's certificate is not among them, so its pages load through the pin.
  uikit::WebView::setTrustedCaBundle(ca.certFile);
  // One cookie for the platform's host and one for a foreign host, so a cookie seen on a plain
  // connection can be told apart by its name.
  platform::CookieJar::shared()->setCookieFromHeader(webHost + "/", "platform=1; Path=/");
  platform::CookieJar::shared()->setCookieFromHeader("https://localhost/", "foreign=2; Path=/");
  const auto settingsBefore = platform::AppSettings::shared();
  struct Row {
    const char* name;
    std::string address;
    bool ready;
    bool https;
    std::string ssoHost;  // "" as configured
    bool loads;
  };
  ASSERT_TRUE(shell::ZQRConstant::share()->bool_auth_ssl_certificate());
  const Row rows[] = {
      {"pinned platform page", webHost + "/p", true, true, "", true},
      {"platform host, another certificate", impostor->baseUrl("127.0.0.1") + "/p", true, true, "", false},
      {"foreign host, the system's trust", impostor->baseUrl("localhost") + "/p", true, true, "", true},
      {"foreign host the system does not trust", backend().baseUrl("localhost") + "/p", true, true, "", false},
      {"SSO host with another certificate", webHost + "/p", false, true, impostor->hostAndPort("localhost"), false},
      {"https off: the system's trust", impostor->baseUrl("127.0.0.1") + "/p", true, false, "", true},
      {"plain http on a platform host", plain->baseUrl("127.0.0.1") + "/p", true, true, "", true},
      {"plain http on a foreign host", plain->baseUrl("localhost") + "/p", true, true, "", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from the settings saved before the loop, so an SSO host set by one row does
    // not carry over to the next.
    auto settings = settingsBefore;
    if (!row.ssoHost.empty()) settings.ssoWeb.secondaryHost = row.ssoHost;
    platform::AppSettings::setShared(settings);
    shell::ZQRConstant::share()->setBool_auth_ssl_certificate(row.https);
    const size_t heard = impostor->requestCount();
    const size_t plainHeard = plain->requestCount();
    ready(row.ready);
    open(row.address);
    ASSERT_TRUE(loaded());
    settle();
    // A load that fails commits no document, so its address stays empty.
    EXPECT_EQ(content().documentURL(), row.loads ? row.address : "");
    if (!row.loads) {
      // The connection is given up before any request is sent, so the header with the token does
      // not leave the client.
      EXPECT_EQ(impostor->requestCount(), heard) << "nothing, no header, reached the impostor";
      ASSERT_TRUE(page->presenter());
      EXPECT_TRUE(page->presenter()->errorView());
    }
    // Checked just for rows that reached the plain server. The foreign cookie is left out of the
    // check, since the rule tested here concerns the platform's cookie.
    if (plain->requestCount() > plainHeard) {
      const auto seen = plain->lastRequest();
      EXPECT_EQ(seen->header("Cookie").find("platform="), std::string::npos)
          << "no cookie of the platform over a plain connection";
      EXPECT_FALSE(seen->hasHeader("SSOTK"));
    }
    navs[0]->popToRoot(false);
    advance(1);
  }
  // The settings and the https switch are shared by the whole process, so both are put back for
  // the tests that follow.
  platform::AppSettings::setShared(settingsBefore);
  shell::ZQRConstant::share()->setBool_auth_ssl_certificate(true);
}

// Content shown from the web opens no local file and no scheme but http,
// https and the app's own, in no frame; the page's own bundled page still
// opens.
TEST_P(WebPageTest, TheContentNeverLeavesTheWebButForTheAppsOwnScheme) {
  ready(true);
  open(webHost + "/p");
  ASSERT_TRUE(loaded());
  uikit::WebPageDriver driver(page->webView()->webView());
  // The app's own scheme is read from the bundle, so the table follows whatever the bundle
  // declares.
  const auto appSchemes = platform::Bundle::main().urlSchemes();
  ASSERT_FALSE(appSchemes.empty());
  struct Row {
    std::string url;
    bool allowed;
  };
  // The second row has a leading space and capitals, and is still read as a file address.
  const Row rows[] = {
      {"file:///etc/passwd", false},
      {" FILE:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"about:blank", false},
      {"ftp://" + network::serverConfig().h5ServerURL() + "/x", false},
      {appSchemes.front() + "://home", true},
      {webHost + "/q", true},
  };
  for (const auto& row : rows) {
    // Each address is tried in the main frame and in a sub-frame, which are recorded in two lists;
    // a refused one must add to neither.
    for (auto frame : {uikit::WebPageDriver::TargetFrame::Main, uikit::WebPageDriver::TargetFrame::Sub}) {
      SCOPED_TRACE(row.url + (frame == uikit::WebPageDriver::TargetFrame::Main ? " main" : " sub"));
      const size_t loads = content().loads().size();
      const size_t frames = content().subFrameNavigations().size();
      EXPECT_EQ(driver.navigate(row.url, uikit::WebViewNavigationType::LinkClicked, frame), row.allowed);
      ASSERT_TRUE(loaded());
      if (!row.allowed) {
        EXPECT_EQ(content().loads().size(), loads);
        EXPECT_EQ(content().subFrameNavigations().size(), frames);
      }
      // True for addresses that do not begin with the web host. For those the page is sent back to
      // "/p", so that the next navigation again starts from web content.
      if (row.url.rfind(webHost, 0) != 0) {
        // Back to the web page for the next row.
        page->webViewLoginInjection(webHost + "/p", false);
        ASSERT_TRUE(loaded());
      }
    }
  }
  // The page's own bundled page, a local file, still opens.
  const std::string testPage = shell::ZQRBannerClickHandler::webAddress(shell::ZQRBannerClickHandler::kTestPage);
  // This is the page's own way to load an address, not a link followed by the content, so the rule
  // against file addresses does not stop the bundled page.
  page->webViewLoginInjection(testPage, false);
  ASSERT_TRUE(loaded());
  EXPECT_EQ(content().documentURL(), testPage);
  // And back to it from a web page it led to.
  ASSERT_TRUE(driver.navigate(webHost + "/q"));
  ASSERT_TRUE(loaded());
  // Going back lands on a file address from a web page. It is allowed because it returns to the
  // page's own bundled page.
  ASSERT_TRUE(ScreenDriver::tapView(leftContainer()->subviews()[0]));
  ASSERT_TRUE(loaded());
  EXPECT_EQ(content().documentURL(), testPage);
}

// A plain http page the link rule admits opens at once while the web login
// is not ready, never through the https SSO page.
TEST_P(WebPageTest, AnHttpPageOpensWithoutTheWebLogin) {
  // A logged-in user is needed for the last check to mean something: there is a token that could
  // have been sent.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk 1", "0000000000000000"));
  auto plain = qf::testing::LoopbackServer::http();
  plain->route("/plain", Reply::text("<title>plain</title>", "text/html"));
  ready(false);
  // Counted before the open, to show that neither SSO host was visited although the injector is
  // not ready.
  const size_t status = primary_->requestCount() + secondary_->requestCount();
  open(plain->baseUrl("localhost") + "/plain");
  ASSERT_TRUE(loaded());
  advance(1);
  EXPECT_EQ(content().documentURL(), plain->baseUrl("localhost") + "/plain");
  EXPECT_TRUE(page->firstLoaded());
  EXPECT_EQ(primary_->requestCount() + secondary_->requestCount(), status);
  ASSERT_EQ(plain->requestCount(), 1u);
  EXPECT_FALSE(plain->lastRequest()->hasHeader("SSOTK"));
}

// A first load that a refusal ends, with no load after it, shows the error
// view with its retry; one the page itself replaces shows none.
TEST_P(WebPageTest, AFirstLoadEndedByARefusalShowsTheErrorView) {
  auto plain = qf::testing::LoopbackServer::http();
  plain->route("/plain", Reply::text("<title>plain</title>", "text/html"));
  Reply down = Reply::text("", "text/html", 302);
  // Redirects from the https web host down to a plain http page, which the page refuses to follow.
  // The second route below tries the same with a file address.
  down.headers.emplace_back("Location", plain->baseUrl("localhost") + "/plain");
  backend().route("/down", down);
  Reply toFile = Reply::text("", "text/html", 302);
  toFile.headers.emplace_back("Location", "file:///etc/passwd");
  backend().route("/file", toFile);
  for (const char* path : {"/down", "/file"}) {
    SCOPED_TRACE(path);
    ready(true);
    open(webHost + path);
    // The refusal stops the load with nothing following it, so this returns and the error view has
    // to be there.
    ASSERT_TRUE(loaded());
    advance(1);
    ASSERT_TRUE(page->presenter());
    auto error = page->presenter()->errorView();
    ASSERT_TRUE(error) << "the refused redirect ended the first load";
    EXPECT_DOUBLE_EQ(error->alpha, 1.0);
    // The redirect was refused before it was followed, so the plain server heard nothing.
    EXPECT_EQ(plain->requestCount(), 0u);
    navs[0]->popToRoot(false);
    advance(1);
  }
  // Replaced by the page's own next load: no error, the next page shows.
  ready(true);
  backend().hold();
  open(webHost + "/p");
  // The held request shows that the first load is under way when the navigation below replaces it.
  ASSERT_TRUE(backend().waitForHeldRequest());
  uikit::WebPageDriver driver(page->webView()->webView());
  backend().release();
  ASSERT_TRUE(driver.navigate(webHost + "/q"));
  ASSERT_TRUE(loaded());
  advance(1);
  EXPECT_FALSE(page->presenter()->errorView());
  // The replacing page counts as the first finish, so the load it cut short leaves no error view
  // behind.
  EXPECT_TRUE(page->firstLoaded());
  EXPECT_EQ(content().documentURL(), webHost + "/q");
}

// Runs each test with false and with true. The generator names them, so that a failure reads as
// Legacy or Modern and not as 0 or 1.
INSTANTIATE_TEST_SUITE_P(Kinds, WebPageTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& kind) { return kind.param ? "Modern" : "Legacy"; });

}  // namespace
}  // namespace qf::web
