/*
 * Checks that the web session cookie follows the login state. The injector's update() opens a
 * hidden web view on the SSO host with the token in a header; polls, the first after two seconds
 * and then one a second, compare the cookie jar with the login state and set ready once they
 * agree. The tests run this against a loopback server and steer it through the fixture's status_
 * and keepCookie_. The usual order is update(), loaded() for the real network load, then advance()
 * to reach the polls.
 */
#include <gtest/gtest.h>

#include "platform/net/CookieJar.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/AppSettings.h"
#include "platform/web/WebView.h"
#include "session/ZQRWebViewSSOInjector.h"
#include "shell/services/ZQRConstant.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::session::test {
namespace {

using qf::testing::RecordedRequest;
using qf::testing::Reply;

// The account service's SSO web host: the set-status page sets "ssouid" for
// a token and clears it without one, then sends the browser to the return
// address. `keepCookie` plays a server that has not caught up yet.
class WebSessionSyncTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    platform::Reachability::shared().setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    sso_ = qf::testing::LoopbackServer::tls(certificate());
    // The handler captures this and reads status_ and keepCookie_ at the time of each request, so
    // a test can change the server's behaviour between two updates.
    sso_->route(ZQRWebViewSSOInjector::kSetStatusPath, [this](const RecordedRequest& request) {
      Reply reply;
      reply.status = status_;
      reply.body = "";
      reply.contentType = "text/html";
      auto params = request.paramMap();
      std::string token = request.header(ZQRWebViewSSOInjector::kTokenHeader);
      // With a status other than 302 the reply carries neither cookie nor redirect, so a login
      // cannot be confirmed by it.
      if (status_ != 302) return reply;
      if (!token.empty()) {
        reply.headers.emplace_back("Set-Cookie", "ssouid=u-" + token + "; Path=/");
      } else if (!keepCookie_) {
        reply.headers.emplace_back("Set-Cookie", "ssouid=; Path=/; Max-Age=0");
      }
      reply.headers.emplace_back("Set-Cookie", "ssosess=x; Path=/; HttpOnly");
      // Sends the browser back to the address the request itself named, which is the blank page on
      // the other test server.
      reply.headers.emplace_back("Location", params["next_action"]);
      return reply;
    });
    backend().route("/mquplatform/util/blank.html", Reply::text("<html></html>", "text/html"));
    // Both hosts point to the same server, so the request arrives there whichever of the two is
    // picked.
    useSsoHost(sso_->hostAndPort(), sso_->hostAndPort(), "");
  }
  void TearDown() override {
    // Lets outstanding work finish while the SSO server still exists; only then are the network
    // status and the server given up.
    settle();
    platform::Reachability::shared().followInterfaces();
    sso_.reset();
    SessionFixture::TearDown();
  }
  // Changes a copy of the shared settings and installs it as a whole, so the settings outside
  // ssoWeb keep their values.
  void useSsoHost(const std::string& primary, const std::string& secondary, const std::string& domain) {
    auto settings = platform::AppSettings::shared();
    settings.ssoWeb.primaryHost = primary;
    settings.ssoWeb.secondaryHost = secondary;
    settings.ssoWeb.domainText = domain;
    platform::AppSettings::setShared(settings);
  }
  std::shared_ptr<ZQRWebViewSSOInjector> injector() { return ZQRWebViewSSOInjector::share(); }
  // Lets the hidden page's load (and its redirect) finish in real time.
  void loaded() {
    auto web = injector()->currentWebView();
    // Without a current web view there is nothing to wait for, so the helper returns without
    // failing. The assertion below leaves just this helper, not the calling test.
    if (!web) return;
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return !web->isLoading(); }));
  }
  bool hasCookie() const {
    for (const auto& c : platform::CookieJar::shared()->allCookies())
      if (c.name == "ssouid" && !c.value.empty()) return true;
    return false;
  }

  std::unique_ptr<qf::testing::LoopbackServer> sso_;
  int status_ = 302;
  bool keepCookie_ = false;
};

TEST_F(WebSessionSyncTest, ALoginIsReadyAtTheFirstPoll) {
  saveSession("u1", "tk-sso");
  // Starts from ready, so that the fall to not ready is seen to come from update().
  injector()->setReady(true);
  injector()->update();
  EXPECT_FALSE(injector()->isReady()) << "NO at once";
  loaded();
  // Stops just short of the first poll: 1.9 seconds are not enough, and the next 0.1 reaches it.
  advance(1.9);
  EXPECT_FALSE(injector()->isReady());
  advance(0.1);
  EXPECT_TRUE(injector()->isReady());
  EXPECT_TRUE(injector()->paddingWebViews().empty());
  EXPECT_FALSE(injector()->currentWebView());

  auto request = sso_->lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->header("SSOTK"), "tk-sso");
  // The return address travels as a query value, so its colon and slashes are percent-encoded; the
  // port is that of the running backend.
  EXPECT_EQ(request->target, std::string(ZQRWebViewSSOInjector::kSetStatusPath) +
                                 "?from=mobile_tv&next_action=https%3A%2F%2F127.0.0.1%3A" +
                                 std::to_string(backend().port()) + "%2Fmquplatform%2Futil%2Fblank.html");
  auto blank = backend().lastRequest();
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->path, "/mquplatform/util/blank.html");
  EXPECT_FALSE(blank->hasHeader("SSOTK")) << "the token never follows the redirect";
}

// The token goes to the SSO host only under its pin: a server there with
// another certificate, even one the system trusts, hears nothing; with https
// off the system's trust decides.
TEST_F(WebSessionSyncTest, TheTokenGoesOnlyToAnSsoHostPresentingThePin) {
  // Builds a second server whose certificate comes from a test authority that the web view is told
  // to accept. A refusal can then be due to the pin and not to an unknown issuer.
  auto ca = qf::testing::CertificateFactory::testCa();
  qf::testing::CertificateFactory::write(ca, sandboxRoot(), "system-ca");
  auto other = qf::testing::CertificateFactory::issuedBy(ca, {});
  qf::testing::CertificateFactory::write(other, sandboxRoot(), "impostor");
  auto impostor = qf::testing::LoopbackServer::tls(other);
  impostor->route(ZQRWebViewSSOInjector::kSetStatusPath, Reply::text("<html></html>", "text/html"));
  uikit::WebView::setTrustedCaBundle(ca.certFile);
  saveSession("u1", "tk-sso");
  // The order matters because the request count adds up over both rounds: it must still be 0 after
  // the pinned round and becomes 1 in the one without https.
  for (const bool https : {true, false}) {
    SCOPED_TRACE(https ? "https on" : "https off");
    shell::ZQRConstant::share()->setBool_auth_ssl_certificate(https);
    useSsoHost(impostor->hostAndPort("localhost"), impostor->hostAndPort("localhost"), "");
    injector()->update();
    loaded();
    advance(2);
    if (https) {
      EXPECT_EQ(impostor->requestCount(), 0u);
      EXPECT_FALSE(injector()->isReady());
    } else {
      ASSERT_EQ(impostor->requestCount(), 1u);
      EXPECT_EQ(impostor->lastRequest()->header("SSOTK"), "tk-sso");
    }
  }
  shell::ZQRConstant::share()->setBool_auth_ssl_certificate(true);
  // The pinned SSO host, which the system does not trust, gets it.
  useSsoHost(sso_->hostAndPort(), sso_->hostAndPort(), "");
  injector()->update();
  loaded();
  advance(2);
  ASSERT_TRUE(sso_->lastRequest());
  EXPECT_EQ(sso_->lastRequest()->header("SSOTK"), "tk-sso");
  EXPECT_TRUE(injector()->isReady());
}

// The server leaves the cookie in place, so the polls at two and three seconds find a state that
// does not fit a logout. Once the cookie is removed by hand, the poll at four seconds sets ready.
TEST_F(WebSessionSyncTest, ALogoutPollsEachSecondUntilTheCookieIsGone) {
  platform::CookieJar::shared()->setCookieFromHeader("https://127.0.0.1/", "ssouid=u1; Path=/");
  keepCookie_ = true;
  injector()->update();
  loaded();
  EXPECT_EQ(sso_->lastRequest()->header("SSOTK"), "");
  auto request = injector()->setStatusRequest();
  ASSERT_TRUE(request);
  // Searches the list of headers for the exact pair, which tells a header sent with no value from
  // one that was left out.
  EXPECT_NE(std::find(request->headers.begin(), request->headers.end(), std::pair<std::string, std::string>{"SSOTK", ""}),
            request->headers.end())
      << "sent empty while logged out";
  advance(2);
  EXPECT_FALSE(injector()->isReady());
  advance(1);
  EXPECT_FALSE(injector()->isReady());
  EXPECT_TRUE(injector()->currentWebView()) << "still polling";
  platform::CookieJar::shared()->removeCookieNamed("ssouid");
  advance(1);
  EXPECT_TRUE(injector()->isReady());
}

TEST_F(WebSessionSyncTest, LoggedOutWithoutACookieIsReadyAfterTwoSeconds) {
  injector()->update();
  loaded();
  advance(2);
  EXPECT_TRUE(injector()->isReady());
  EXPECT_FALSE(hasCookie());
  EXPECT_EQ(injector()->currentWebView(), nullptr);
}

// Ignoring case, the first two texts both occur in the return address on the local backend, and
// they pick the primary host; "other.example" does not occur there and picks the secondary one.
TEST_F(WebSessionSyncTest, TheDomainTextChoosesTheHostWithoutRegardToCase) {
  struct Case {
    std::string domain;
    std::string host;
  };
  for (const auto& c : {Case{"MQUPLATFORM", "primary.example"}, Case{"127.0.0.1", "primary.example"},
                        Case{"", "secondary.example"}, Case{"other.example", "secondary.example"}}) {
    useSsoHost("primary.example", "secondary.example", c.domain);
    auto request = injector()->setStatusRequest();
    ASSERT_TRUE(request) << c.domain;
    // rfind with start 0 can match at the front alone, so this tests that the address begins with
    // the expected host and path.
    EXPECT_EQ(request->url.rfind("https://" + c.host + "/user/setUserStatus?", 0), 0u) << c.domain;
  }
  auto defaults = platform::AppSettings::shared();
  defaults.ssoWeb = {};
  platform::AppSettings::setShared(defaults);
  EXPECT_EQ(injector()->setStatusRequest()->url.rfind("https://" + defaults.accountServiceWebHost + "/", 0), 0u)
      << "unset hosts are the kit's SSO web host";
}

// The first update polls two seconds after time 0, the second two seconds after time 1. At time 2
// the older web view is found to be no longer current and leaves the list without touching ready;
// at time 3 the newer one decides.
TEST_F(WebSessionSyncTest, ASecondUpdateDropsTheFirstWebView) {
  saveSession("u1", "tk-two");
  injector()->update();
  auto first = injector()->currentWebView();
  loaded();
  advance(1);
  injector()->update();
  auto second = injector()->currentWebView();
  loaded();
  EXPECT_NE(first, second);
  EXPECT_EQ(injector()->paddingWebViews().size(), 2u);
  advance(1);
  EXPECT_EQ(injector()->paddingWebViews().size(), 1u) << "the first is dropped at its poll";
  EXPECT_FALSE(injector()->isReady()) << "the first decides nothing";
  advance(1);
  EXPECT_TRUE(injector()->isReady());
  EXPECT_TRUE(injector()->paddingWebViews().empty());
}

TEST_F(WebSessionSyncTest, NothingIsSentWithoutANetworkOrAUsableHost) {
  platform::Reachability::shared().setStatus(platform::ReachabilityStatus::NotReachable);
  injector()->update();
  EXPECT_FALSE(injector()->currentWebView());
  platform::Reachability::shared().setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  for (const std::string& host : {std::string(""), std::string("bad host/x"), std::string("a\"b")}) {
    // Cleared in each round, so the count of one warning belongs to this host alone.
    platform::Runtime::clearReports();
    useSsoHost(host, host, "");
    injector()->update();
    EXPECT_FALSE(injector()->currentWebView()) << host;
    int warnings = 0;
    for (const auto& r : platform::Runtime::reports()) warnings += r.severity == platform::Runtime::Severity::Warning;
    EXPECT_EQ(warnings, 1) << host;
  }
  // Goes past the time of a first poll, to show that no poll was left running that could still set
  // ready.
  advance(3);
  EXPECT_FALSE(injector()->isReady());
  EXPECT_EQ(sso_->requestCount(), 0u);
}

// Each round keeps the login unconfirmed, so a web view without a fault would go on polling. Its
// disappearance therefore comes from the fault.
TEST_F(WebSessionSyncTest, ALostNetworkAScriptErrorOrAFailedLoadDropsTheWebView) {
  enum Fault { kNetworkLost, kScriptError, kLoadFailed };
  for (Fault fault : {kNetworkLost, kScriptError, kLoadFailed}) {
    saveSession("u1", "tk-fault");
    status_ = 200;  // no cookie-setting redirect: the state does not match yet
    platform::CookieJar::shared()->clear();
    if (fault == kLoadFailed) {
      // Starts a server just to learn a port and shuts it down again, so that the load meets an
      // address where nothing answers.
      auto closed = qf::testing::LoopbackServer::tls(certificate());
      std::string host = closed->hostAndPort();
      closed.reset();
      useSsoHost(host, host, "");
    } else {
      useSsoHost(sso_->hostAndPort(), sso_->hostAndPort(), "");
    }
    injector()->update();
    auto web = injector()->currentWebView();
    ASSERT_TRUE(web);
    loaded();
    // Both faults are set after the load has ended and before the first poll, so it is the poll
    // that has to notice them.
    if (fault == kNetworkLost) platform::Reachability::shared().setStatus(platform::ReachabilityStatus::NotReachable);
    if (fault == kScriptError) web->setScriptError("ReferenceError");
    advance(2);
    advance(1);
    EXPECT_TRUE(injector()->paddingWebViews().empty()) << fault;
    EXPECT_FALSE(injector()->currentWebView()) << fault;
    EXPECT_FALSE(injector()->isReady()) << fault;
    // Brings the network back for the next round, since update() opens no web view without one.
    platform::Reachability::shared().setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  }
}

// An answer with status 500 is still a finished load, so unlike a failed connection it does not
// drop the web view. The polls continue without success until a new update() gets the 302 and its
// cookie.
TEST_F(WebSessionSyncTest, ANonSuccessAnswerKeepsPollingUntilTheNextUpdate) {
  saveSession("u1", "tk-500");
  status_ = 500;
  injector()->update();
  loaded();
  advance(2);
  advance(3);
  EXPECT_FALSE(injector()->isReady());
  EXPECT_TRUE(injector()->currentWebView()) << "polls go on each second";
  status_ = 302;
  injector()->update();
  loaded();
  advance(2);
  EXPECT_TRUE(injector()->isReady());
}

TEST_F(WebSessionSyncTest, LoginAndLogoutNotificationsUpdate) {
  // Creates the shared injector before the login, so that it is there to receive the notification;
  // the test itself does not call update().
  injector();
  logIn("u1", "tk-note");
  EXPECT_FALSE(injector()->isReady());
  loaded();
  advance(2);
  EXPECT_TRUE(injector()->isReady());
  logOutThroughKit();
  EXPECT_FALSE(injector()->isReady());
  loaded();
  advance(2);
  EXPECT_TRUE(injector()->isReady());
  EXPECT_FALSE(hasCookie());
}

}  // namespace
}  // namespace qf::session::test
