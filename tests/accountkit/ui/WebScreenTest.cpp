/*
 * Exercises the web screen from its first request to title, spinner and visibility, with pages
 * served by the fixture's loopback server. A load passes from the web view to the screen, which
 * resets its title and shows the view, then asks the delegate, and later reports start and finish
 * or failure. The tests register a page, open the screen with open, wait with loaded, and compare
 * the screen with the delegate's record. A table test covers the parsing of bridge addresses, and
 * the last test reaches the screen through the service's partner login.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASWebSSOHandler.h"
#include "accountkit/ui/web/RQASWebViewController.h"
#include "accountkit/ui/web/RQASWebviewJavaScriptInjecter.h"
#include "platform/ui/NavigationController.h"
#include "tests/accountkit/ui/KitScreenFixture.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::accountkit::ui::test {
namespace {

using qf::testing::RecordedRequest;
using qf::testing::Reply;

// Records what the screen hands on and what it showed when asked.
struct WatchingDelegate : RQASWebViewDelegate {
  bool shouldStartLoadWithRequest(const platform::HttpRequest& request) override {
    // Captures title and visibility at the moment of the question, since both may have changed by
    // the time a test looks. Nothing is recorded while no screen is attached.
    if (auto s = screen.lock()) seenWhenAsked.push_back(s->title() + (s->webView()->hidden ? " hidden" : " shown"));
    // Keeps the address from its last slash on, so the entries do not depend on the server's port.
    events.push_back("should:" + request.url.substr(request.url.rfind('/')));
    return allow;
  }
  void webViewDidStartLoad() override { events.push_back("start"); }
  void webViewDidFinishLoad() override { events.push_back("finish"); }
  void webViewDidFailLoadWithError(const platform::HttpError& e) override { events.push_back("fail:" + std::to_string(e.code)); }
  // Weak, so that the delegate does not keep the screen alive.
  std::weak_ptr<RQASWebViewController> screen;
  bool allow = true;
  std::vector<std::string> events;
  std::vector<std::string> seenWhenAsked;
};

class WebScreenTest : public KitScreenFixture {
 protected:
  // The path must begin with a slash: that character is dropped before the rest is appended to the
  // base address.
  platform::HttpRequest pageRequest(const std::string& path) {
    platform::HttpRequest r;
    r.url = server().baseUrl() + path.substr(1);
    return r;
  }
  std::shared_ptr<RQASWebViewController> open(std::optional<platform::HttpRequest> request,
                                               std::shared_ptr<WatchingDelegate> delegate) {
    auto screen = RQASWebViewController::initWithRequest(std::move(request), delegate);
    // The delegate can learn its screen only once it is created, and must know it before the
    // presentation so that the first navigation is recorded too.
    if (delegate) delegate->screen = screen;
    RQASBaseViewController::presentInNewNavigation(screen, host.get());
    finishAnimations();
    return screen;
  }
  // Waits for loading to end, whether by success, failure or cancellation. It is also true if no
  // load ever began, so tests check the outcome separately.
  bool loaded(const std::shared_ptr<RQASWebViewController>& s) {
    return pump([&] { return !s->webView()->isLoading(); });
  }
  void page(const std::string& path, const std::string& html) {
    // The handler copies the page text because it answers requests after this call has returned.
    server().plainRoute(path, [html](const RecordedRequest&) { return Reply::text(html, "text/html"); });
  }
};

TEST_F(WebScreenTest, EveryNavigationShowsTheViewAndTheLoadingTitleBeforeTheDelegateIsAsked) {
  page("/p1", "<title>First page</title>");
  auto d = std::make_shared<WatchingDelegate>();
  auto screen = open(pageRequest("/p1"), d);
  ASSERT_TRUE(loaded(screen));
  EXPECT_EQ(screen->title(), "First page");
  EXPECT_EQ(d->events, (std::vector<std::string>{"should:/p1", "start", "finish"}));
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());

  // A failed load hides the view; a refused navigation still shows it first.
  screen->webView()->hidden = true;
  d->allow = false;
  EXPECT_FALSE(screen->webView()->startNavigation({pageRequest("/refused"), screen->webView()->documentURL(), true,
                                                   uikit::WebViewNavigationType::LinkClicked}));
  EXPECT_EQ(d->seenWhenAsked.back(), "正在加载中 shown");
}

TEST_F(WebScreenTest, WithoutADelegateEveryNavigationIsAllowedAndABlankTitleKeepsTheLastOne) {
  page("/blank", "<html><head><title>  </title></head></html>");
  page("/none", "<p>no title</p>");
  auto screen = open(pageRequest("/blank"), nullptr);
  // Shows that a load was really issued, which the wait that follows cannot tell.
  ASSERT_TRUE(screen->webView()->request());
  ASSERT_TRUE(loaded(screen));
  // The document did arrive, so the loading title remains because the page's title is blank, not
  // because the load failed.
  EXPECT_NE(screen->webView()->documentText(), "");
  EXPECT_EQ(screen->title(), "正在加载中");
  page("/named", "<title>Named</title>");
  ASSERT_TRUE(screen->webView()->startNavigation({pageRequest("/named"), "", true, uikit::WebViewNavigationType::LinkClicked}));
  ASSERT_TRUE(loaded(screen));
  EXPECT_EQ(screen->title(), "Named");
  // Each navigation titles the screen "loading"; a page without a title
  // element keeps that.
  screen->webView()->loadRequest(pageRequest("/none"));
  ASSERT_TRUE(loaded(screen));
  EXPECT_EQ(screen->title(), "正在加载中");
}

TEST_F(WebScreenTest, ACancelledLoadHidesTheViewAndKeepsTheTitleOtherFailuresSayTheyCannotReachThePage) {
  page("/named", "<title>Named</title>");
  // The loads of "/slow" are stopped or replaced at once, but on a busy
  // machine the request can still reach the server before that: it must
  // find a page there, not an unknown route.
  page("/slow", "<title>Slow</title>");
  auto d = std::make_shared<WatchingDelegate>();
  auto screen = open(pageRequest("/named"), d);
  ASSERT_TRUE(loaded(screen));
  screen->webView()->loadRequest(pageRequest("/slow"));
  // Stopping reports the cancellation code -999. The view is hidden, but the title stays at the
  // loading text instead of changing to the error message.
  screen->webView()->stopLoading();
  ASSERT_TRUE(loaded(screen));
  EXPECT_EQ(d->events.back(), "fail:-999");
  EXPECT_TRUE(screen->webView()->hidden);
  EXPECT_EQ(screen->title(), "正在加载中");

  // A load replaced by a newer one does not hide the newer page.
  screen->webView()->loadRequest(pageRequest("/slow"));
  // The cancellation of the first load must not be applied to the second: the view stays visible
  // and takes the new page's title.
  screen->webView()->loadRequest(pageRequest("/named"));
  ASSERT_TRUE(loaded(screen));
  EXPECT_FALSE(screen->webView()->hidden);
  EXPECT_EQ(screen->title(), "Named");
  EXPECT_NE(std::find(d->events.begin(), d->events.end(), "fail:-999"), d->events.end());

  // Emptied so that the last line checked below comes from the failing load.
  logLines.clear();
  platform::HttpRequest refused;
  // Nothing is expected to listen on this local port, so the connection fails with an error other
  // than a cancellation.
  refused.url = "https://127.0.0.1:1/";
  screen->webView()->loadRequest(refused);
  ASSERT_TRUE(loaded(screen));
  EXPECT_EQ(screen->title(), "无法访问网页");
  EXPECT_TRUE(screen->webView()->hidden);
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  ASSERT_FALSE(logLines.empty());
  EXPECT_NE(logLines.back().find("Warning"), std::string::npos);
  // The error text has to be visible on the screen, not merely stored as its title.
  EXPECT_TRUE(ScreenDriver::findByText("无法访问网页").size() > 0);
}

TEST_F(WebScreenTest, WithoutARequestNothingLoads) {
  auto screen = open(std::nullopt, nullptr);
  runUntilIdle();
  EXPECT_FALSE(screen->webView()->request());
  EXPECT_EQ(screen->title(), "");
}

TEST(BridgeAddressTest, CallsAndParametersAreReadFromTheAddress) {
  // The scheme is matched without regard to case, while the call name keeps its own. The parameter
  // is everything after the question mark, percent-decoded: "a%20b" gives "a b". No question mark
  // means no parameter, but a bare one means an empty parameter. A broken escape, or bytes that
  // are not valid UTF-8 such as %C3%28, leaves the parameter out yet still counts as a call. A
  // longer scheme, or the word used as a host, is no bridge address.
  struct Case {
    const char* url;
    bool bridge;
    const char* call;
    std::optional<std::string> parameter;
  } cases[] = {
      {"deradizize://callback?%7B%22code%22%3A1%7D", true, "callback", R"({"code":1})"},
      {"DERADIZIZE://callBack?a%20b", true, "callBack", "a b"},
      {"deradizize://callback", true, "callback", std::nullopt},
      {"deradizize://callback?", true, "callback", ""},
      {"deradizize://callback?%E4%BD%A0", true, "callback", "你"},
      {"deradizize://callback?%ZZ", true, "callback", std::nullopt},
      {"deradizize://callback?%", true, "callback", std::nullopt},
      {"deradizize://callback?%C3%28", true, "callback", std::nullopt},
      {"deradizizex://callback?x", false, "", std::nullopt},
      {"https://deradizize/callback?x", false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto call = RQASWebviewJavaScriptInjecter::parseBridgeURL(c.url);
    ASSERT_EQ(call.has_value(), c.bridge) << c.url;
    // An address that is not a bridge call has no parts to compare.
    if (!call) continue;
    EXPECT_EQ(call->call, c.call) << c.url;
    EXPECT_EQ(call->parameter, c.parameter) << c.url;
  }
}

TEST_F(WebScreenTest, ThePartnerWebLoginOpensTheRealWebScreen) {
  server().plainRoute("/oauth/apptwitter", [](const RecordedRequest&) { return Reply::text("<title>Twitter</title>", "text/html"); });
  auto& manager = RQASUserManager::defaultUserManager();
  // A page without navigation: presented in a new one.
  manager.twitterSSOLoginWithWebViewPresentedIn(host.get(), nullptr, nullptr);
  finishAnimations();
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(host->presentedViewController());
  ASSERT_TRUE(nav);
  auto screen = std::dynamic_pointer_cast<RQASWebViewController>(nav->topViewController());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(loaded(screen));
  EXPECT_EQ(screen->title(), "Twitter");
  // The service's handler still refuses its callback (and replays it itself).
  server().plainRoute("/oauth/apptwitterCallback", [](const RecordedRequest&) { return Reply::json({{"status", 0}}); });
  std::string callback = RQASUserManager::twitterCallbackURL() + "?code=abc";
  platform::HttpRequest r;
  r.url = callback;
  EXPECT_FALSE(screen->webView()->startNavigation({r, screen->webView()->documentURL(), true, uikit::WebViewNavigationType::LinkClicked}));
  // Lets the replayed callback finish before the second login starts.
  settle();

  // A page inside a navigation: pushed onto it.
  auto inner = std::make_shared<uikit::ViewController>();
  // Pushed without animation, so the page already belongs to the navigation when the login looks
  // for one.
  nav->push(inner, false);
  manager.twitterSSOLoginWithWebViewPresentedIn(inner.get(), nullptr, nullptr);
  finishAnimations();
  EXPECT_TRUE(std::dynamic_pointer_cast<RQASWebViewController>(nav->topViewController()));
  // The first web screen is still in the stack below, so a different top screen shows that a new
  // one was pushed.
  EXPECT_NE(nav->topViewController(), screen);
  settle();
}

}  // namespace
}  // namespace qf::accountkit::ui::test
