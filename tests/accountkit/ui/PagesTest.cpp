/*
 * Drives the kit's web pages for finding a password, changing it and reading the user agreement
 * against TLS loopback servers. Tests push a page with pushPage, wait with loaded until its web
 * view is idle, then read the request, the evaluated scripts or the title. Calls of the page's
 * bridge object are played as navigations to its callback scheme, and their effect is read from
 * the session, the recorded events and the log lines. Saving a session and finishing the load come
 * before a bridge call, because the checks are about what that call does to a signed-in user and
 * an open kit.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/web/RQASEditPasswordViewController.h"
#include "accountkit/ui/web/RQASFindPasswordViewController.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "platform/runtime/Bundle.h"
#include "platform/settings/AppSettings.h"
#include "tests/accountkit/ui/KitScreenFixture.h"
#include "tests/support/net/LoopbackServer.h"

namespace qf::accountkit::ui::test {
namespace {

using qf::testing::LoopbackServer;
using qf::testing::RecordedRequest;
using qf::testing::Reply;

// Sits below the page under test, so that closing the whole kit can be told from popping one page,
// and carries the completion that pushPage counts.
struct RootScreen : RQASBaseViewController {
  std::string className() const override { return "RootScreen"; }
};

// The SSO web host (127.0.0.1) and the account-centre host (localhost) on a
// second TLS loopback server.
class PagesTest : public KitScreenFixture {
 protected:
  void SetUp() override {
    KitScreenFixture::SetUp();
    // The base set-up runs first; the server then takes the fixture's certificate, since the pages
    // are addressed over https.
    web = LoopbackServer::tls(certificate());
    // A path without its own route gets a page titled with that path, so a title shows which
    // address was loaded: /agreement yields the title "/agreement".
    web->setDefault([](const RecordedRequest& r) { return Reply::text("<title>" + r.path + "</title>", "text/html"); });
    // This is a copy of the shared settings; the two hosts take effect once setShared puts it
    // back. Both names lead to the same server and port and differ just in the host part.
    auto settings = platform::AppSettings::shared();
    settings.accountServiceWebHost = web->hostAndPort("127.0.0.1");
    settings.accountCentreHost = web->hostAndPort("localhost");
    platform::AppSettings::setShared(settings);
    observeSessionNotifications();
  }
  void TearDown() override {
    // The base tears down while the web server is still up, so a page that is still open does not
    // lose its server first.
    KitScreenFixture::TearDown();
    web.reset();
  }

  // A kit navigation whose root counts its completion, with `page` pushed.
  template <class Page>
  std::shared_ptr<Page> pushPage(std::shared_ptr<Page> page) {
    // Kept in the fixture so that a test can push a second page on the same navigation or dismiss
    // the kit. Each call presents a new root, so a test that loops has to close the previous kit
    // before calling again.
    root = RQASBaseViewController::presentViewControllerFrom<RootScreen>(host.get());
    root->completion = [this] { ++rootCompletions; };
    // The presentation has to end before the push starts, and the push, animated too, before the
    // caller looks at the page.
    finishAnimations();
    root->navigationController()->push(page, true);
    finishAnimations();
    return page;
  }
  bool loaded(const std::shared_ptr<RQASWebViewController>& s) {
    // An idle web view also counts as loaded, even if it has not started yet. A page that must
    // first fetch its address needs a wait for the start of the load before this one.
    return pump([&] { return !s->webView()->isLoading(); });
  }
  // The page plays a call of its bridge object.
  bool bridgeCall(const std::shared_ptr<RQASWebViewController>& page, const std::string& encodedParameter,
                  std::optional<std::string> documentURL = std::nullopt, bool mainFrame = true) {
    platform::HttpRequest r;
    // Everything after the "?" is the percent-encoded JSON the bridge reads, so callers pass it
    // already encoded.
    r.url = "deradizize://callback?" + encodedParameter;
    // By default the call comes from the page's own document in the main frame; the refusal test
    // overrides one or the other. The result tells whether the web view goes on with the
    // navigation, which is false for handled and refused calls alike.
    return page->webView()->startNavigation({r, documentURL.value_or(page->webView()->documentURL()), mainFrame,
                                             uikit::WebViewNavigationType::Other});
  }
  bool kitShowing() const { return host->presentedViewController() != nullptr; }
  size_t linesWith(const std::string& text) const {
    size_t n = 0;
    // Adds one for a line that holds the text, however often it occurs there, so the result counts
    // lines and not matches.
    for (const auto& l : logLines) n += l.find(text) != std::string::npos;
    return n;
  }
  size_t injections(const std::shared_ptr<RQASWebViewController>& page) const {
    size_t n = 0;
    // The web view also evaluates a script for the title, so the bridge script is picked out by
    // the name of the object it defines.
    for (const auto& s : page->webView()->evaluatedScripts()) n += s.find("QUOR_APP_Function") != std::string::npos;
    return n;
  }

  std::unique_ptr<LoopbackServer> web;
  std::shared_ptr<RootScreen> root;
  // Runs on across several pushPage calls within a test; pushPage does not reset it.
  int rootCompletions = 0;
};

TEST_F(PagesTest, AddressesByLanguageAreAllHttps) {
  std::string sso = "https://" + web->hostAndPort("127.0.0.1");
  std::string centre = "https://" + web->hostAndPort("localhost");
  // "en-uk" shares the en-US address, while "fr" and an empty language fall back to the zh-cn one.
  // The zh-cn find page has its own path and a "lang" parameter, whereas the target keeps
  // "language" and changes just its value.
  struct Case {
    const char* language;
    std::string find;
    std::string target;
  } cases[] = {{"en-us", sso + "/userGlobal/mbackpwd?language=en-US", centre + "/setting/password?language=en-US"},
               {"en-uk", sso + "/userGlobal/mbackpwd?language=en-US", centre + "/setting/password?language=en-US"},
               {"zh-hk", sso + "/userGlobal/mbackpwd?language=zh-HK", centre + "/setting/password?language=zh-HK"},
               {"zh-cn", sso + "/user/mBackPwd?lang=zh-cn", centre + "/setting/password?language=zh-CN"},
               {"fr", sso + "/user/mBackPwd?lang=zh-cn", centre + "/setting/password?language=zh-CN"},
               {"", sso + "/user/mBackPwd?lang=zh-cn", centre + "/setting/password?language=zh-CN"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RQASFindPasswordViewController::pageURL(c.language), c.find) << c.language;
    EXPECT_EQ(RQASEditPasswordViewController::targetURL(c.language), c.target) << c.language;
    // The target is appended as it stands, without encoding, so the whole address contains two
    // "?".
    EXPECT_EQ(RQASEditPasswordViewController::pageURL(c.language), sso + "/user/setUserStatus?next_action=" + c.target);
  }
}

// The loopback server (cpp-httplib) answers 400 to a query holding a second
// "?", which the page's unencoded target does, so the request is read as the
// web view sent it.
TEST_F(PagesTest, TheChangePasswordPageSendsTheTokenOnlyWhenThereIsOne) {
  // Compares names exactly, case included, and returns nullopt for a missing header, which keeps
  // "not sent" apart from "sent empty".
  auto header = [](const platform::HttpRequest& r, const std::string& name) -> std::optional<std::string> {
    for (const auto& [n, v] : r.headers)
      if (n == name) return v;
    return std::nullopt;
  };
  saveSession("7", "sso-token-7");
  auto page = pushPage(RQASEditPasswordViewController::make());
  ASSERT_TRUE(loaded(page));
  auto sent = page->webView()->request();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->url, "https://" + web->hostAndPort("127.0.0.1") + "/user/setUserStatus?next_action=https://" +
                           web->hostAndPort("localhost") + "/setting/password?language=zh-CN");
  EXPECT_EQ(header(*sent, "userAgent"), "quor.loginsdk.ios");
  EXPECT_EQ(header(*sent, "SSOTK"), "sso-token-7");

  // A token of two spaces counts as no token. Saving this user replaces the session of user 7
  // before the second page is made, so a leftover token would show up in its request.
  auto blank = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary({{"uid", "8"}}));
  RQASUserManager::defaultUserManager().saveUser(blank, std::string("  "), std::nullopt);
  auto second = RQASEditPasswordViewController::make();
  root->navigationController()->push(second, false);
  ASSERT_TRUE(loaded(second));
  sent = second->webView()->request();
  ASSERT_TRUE(sent);
  EXPECT_EQ(header(*sent, "userAgent"), "quor.loginsdk.ios");
  // The header has to be missing altogether, not sent with a blank value.
  EXPECT_FALSE(header(*sent, "SSOTK"));
}

TEST_F(PagesTest, AChangedPasswordLogsOutAndClosesTheWholeKitWithoutTheRootsCompletion) {
  // The code is accepted as a number and as text: the parameters decode to {"code":1} and
  // {"code":"1"}.
  for (const char* parameter : {"%7B%22code%22%3A1%7D", "%7B%22code%22%3A%221%22%7D"}) {
    saveSession("7", "sso-token-7");
    // The events are compared as a whole list below, so the first round's DidLogout must not carry
    // over into the second.
    events.clear();
    auto page = pushPage(RQASFindPasswordViewController::make());
    ASSERT_TRUE(loaded(page));
    // The callback address is never opened as a page, even when the call is acted on.
    EXPECT_FALSE(bridgeCall(page, parameter));
    finishAnimations();
    EXPECT_FALSE(kitShowing()) << parameter;
    EXPECT_EQ(events, (std::vector<std::string>{"DidLogout"}));
    EXPECT_FALSE(RQASUserManager::defaultUserManager().isUserLogin());
  }
  // Covers both rounds, as the counter is not reset between them: closing the kit this way skips
  // the root's completion.
  EXPECT_EQ(rootCompletions, 0);
}

TEST_F(PagesTest, OtherBridgeCallsChangeNothing) {
  saveSession("7", "sso-token-7");
  auto page = pushPage(RQASFindPasswordViewController::make());
  ASSERT_TRUE(loaded(page));
  // The parameter must decode to a JSON object. {"code":2} and {} are such objects and pass
  // without an error line; empty text, a number, an array, a string, broken JSON, a bad percent
  // escape and bytes that are not UTF-8 each log an error.
  struct Case {
    const char* parameter;
    bool errorLine;
  } cases[] = {{"%7B%22code%22%3A2%7D", false}, {"%7B%7D", false}, {"", true},        {"5", true},
               {"%5B1%5D", true},             {"not%20json", true}, {"%ZZ", true},   {"%C3%28", true},
               {"%22text%22", true}};
  for (const auto& c : cases) {
    // One page serves all cases, since none of them closes it; the log is emptied so that an error
    // line belongs to the current case.
    logLines.clear();
    EXPECT_FALSE(bridgeCall(page, c.parameter)) << c.parameter;
    finishAnimations();
    EXPECT_TRUE(kitShowing()) << c.parameter;
    EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin());
    EXPECT_EQ(linesWith("Error") > 0, c.errorLine) << c.parameter;
  }
}

TEST_F(PagesTest, OverDeepBridgeParametersAreRefusedWithOneErrorLine) {
  saveSession("7", "sso-token-7");
  auto page = pushPage(RQASFindPasswordViewController::make());
  ASSERT_TRUE(loaded(page));
  // All three depths lie above the limit of 512. The larger ones would cost a recursive reader a
  // stack frame per level, so the refusal has to come before the value is read that way.
  for (const size_t depth : {600u, 10000u, 30000u}) {
    logLines.clear();
    // {"code":1,"x":[[...]]}: a logout, were it read.
    const std::string parameter =
        "%7B%22code%22%3A1%2C%22x%22%3A" + std::string(depth, '[') + std::string(depth, ']') + "%7D";
    EXPECT_FALSE(bridgeCall(page, parameter)) << depth;
    finishAnimations();
    EXPECT_TRUE(kitShowing()) << depth;
    EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin()) << depth;
    // One line per call, however deep the parameter is: 30000 levels log no more than 600.
    EXPECT_EQ(linesWith("Bridge call: the parameter is nested deeper than 512 levels"), 1u) << depth;
  }
}

TEST_F(PagesTest, BridgeCallsFromOtherPagesAreRefusedWithOneWarning) {
  saveSession("7", "sso-token-7");
  secret("refusedMarker");
  auto page = pushPage(RQASEditPasswordViewController::make());
  ASSERT_TRUE(loaded(page));
  // Decodes to an object with code 1, which would log the user out if it came from the page
  // itself.
  std::string call = "%7B%22code%22%3A1%2C%22x%22%3A%22refusedMarker%22%7D";
  // Each case breaks one condition: a foreign host, the right host over http instead of https, and
  // the page's own address in a subframe.
  struct Case {
    std::string documentURL;
    bool mainFrame;
  } cases[] = {{"https://evil.example/page?tk=refusedMarker", true},
               {"http://" + web->hostAndPort("127.0.0.1") + "/user/setUserStatus", true},
               {page->webView()->documentURL(), false}};
  for (const auto& c : cases) {
    logLines.clear();
    EXPECT_FALSE(bridgeCall(page, call, c.documentURL, c.mainFrame)) << c.documentURL;
    finishAnimations();
    EXPECT_TRUE(kitShowing());
    EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin());
    EXPECT_EQ(linesWith("Warning"), 1u) << c.documentURL;
  }
  EXPECT_EQ(linesWith("evil.example"), 0u) << "cleared per case";
}

TEST_F(PagesTest, TheBridgeObjectIsInjectedAfterEachFinishedLoadOfAPlatformPageOnly) {
  auto page = pushPage(RQASFindPasswordViewController::make());
  ASSERT_TRUE(loaded(page));
  // The first load has finished, so the script must have been evaluated exactly once by now.
  ASSERT_EQ(injections(page), 1u);
  const std::string& script = page->webView()->evaluatedScripts().back();
  // A remaining "%@" would mean that a placeholder of the template was not filled in.
  EXPECT_EQ(script.find("%@"), std::string::npos);
  EXPECT_NE(script.find("window.QUOR_APP_Function = {"), std::string::npos);
  EXPECT_NE(script.find("callBack: function"), std::string::npos);

  platform::HttpRequest next;
  // Another path on the SSO host still counts as a platform page, so its finished load brings a
  // second injection.
  next.url = web->baseUrl("127.0.0.1") + "/second";
  page->webView()->startNavigation({next, next.url, true, uikit::WebViewNavigationType::LinkClicked});
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(injections(page), 2u);

  // A plain http server stands for a page outside the platform.
  auto plain = LoopbackServer::http();
  next.url = plain->baseUrl() + "/elsewhere";
  page->webView()->startNavigation({next, next.url, true, uikit::WebViewNavigationType::LinkClicked});
  ASSERT_TRUE(loaded(page));
  // Shows that the foreign page really loaded, so the unchanged count below is not due to a failed
  // navigation.
  EXPECT_EQ(page->webView()->documentURL(), next.url);
  EXPECT_EQ(injections(page), 2u);
}

TEST_F(PagesTest, ABrokenTemplateInjectsNothing) {
  // The templates are broken in a sandbox copy, and the bundle is pointed at it before a page is
  // made, so the source tree stays untouched.
  auto resources = sandboxRoot() / "resources";
  std::filesystem::create_directories(resources);
  std::filesystem::copy(std::filesystem::path(QORFINITY_SOURCE_DIR) / "resources" / "QuorLoginSDKResources",
                        resources / "QuorLoginSDKResources", std::filesystem::copy_options::recursive);
  platform::Bundle::main().setRoot(resources);
  auto js = resources / "QuorLoginSDKResources" / "DERADizize.js";
  // Too few placeholders, too many, and no file at all. The list type is spelled out because
  // string literals and nullptr do not deduce to one element type.
  for (const char* text : std::initializer_list<const char*>{"window.%@ = %@;", "%@ %@ %@ %@", nullptr}) {
    if (text) {
      // The temporary stream is closed at the end of this statement, so the text is on disk before
      // the page reads it.
      std::ofstream(js) << text;
    } else {
      std::filesystem::remove(js);
    }
    logLines.clear();
    auto page = pushPage(RQASFindPasswordViewController::make());
    ASSERT_TRUE(loaded(page));
    EXPECT_EQ(page->webView()->evaluatedScripts().size(), 1u) << "only the title";
    EXPECT_EQ(linesWith("Error"), 1u);
    // Closes this round's kit, as the next pushPage presents a new root from the same host.
    root->dismissSelf();
    finishAnimations();
  }
}

TEST_F(PagesTest, TheAgreementAddressIsFetchedOnceAndLoadedWithTheKitsAgent) {
  // Two servers take part: the account service hands out the address, and the web server delivers
  // the page behind it.
  server().route("/sdkAccount/getProtocol",
                 nlohmann::json{{"status", 1}, {"bean", {{"url", web->baseUrl("127.0.0.1") + "/agreement"}}}});
  auto page = pushPage(RQASUserProtocolViewController::make());
  // The web view is idle until the address arrives, and loaded would return at once. This waits
  // until the load has begun or has already left a document.
  ASSERT_TRUE(pump([&] { return page->webView()->isLoading() || !page->webView()->documentURL().empty(); }));
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(server().operationsOn("/sdkAccount/getProtocol").size(), 1u);
  EXPECT_EQ(web->lastRequest()->path, "/agreement");
  // The kit's own userAgent header and the standard User-Agent are separate: the first holds just
  // the kit's name, the second the web view's agent with that name appended.
  EXPECT_EQ(web->lastRequest()->header("userAgent"), "quor.loginsdk.ios");
  EXPECT_EQ(web->lastRequest()->header("User-Agent"), "TestWebView/1.0 quor.loginsdk.ios") << "the agent the kit registered";
  EXPECT_EQ(page->title(), "/agreement");

  auto second = RQASUserProtocolViewController::make();
  root->navigationController()->push(second, false);
  // The address from the first page is kept, so the second one starts loading as it is pushed,
  // without another fetch.
  EXPECT_TRUE(second->webView()->isLoading()) << "loads at once";
  ASSERT_TRUE(loaded(second));
  EXPECT_EQ(server().operationsOn("/sdkAccount/getProtocol").size(), 1u);
}

TEST_F(PagesTest, AnAgreementThatCannotBeFetchedLeavesAnEmptyPageAndAToast) {
  server().route("/sdkAccount/getProtocol", nlohmann::json{{"status", 0}, {"errorCode", 5}, {"message", "协议不可用"}});
  auto page = pushPage(RQASUserProtocolViewController::make());
  // No load ever starts here, so the test settles instead of waiting for the web view.
  settle();
  // The toast shows the service's own message from the refused reply.
  EXPECT_EQ(toastOnScreen(), "协议不可用");
  EXPECT_FALSE(page->webView()->request());
  EXPECT_TRUE(kitShowing());
}

TEST_F(PagesTest, ABlankOrUnusableAgreementAddressLoadsNothing) {
  // A blank, a text without a scheme, a scheme that is not a web one, and https without a host.
  for (const char* address : {" ", "not an address", "ftp://127.0.0.1/agreement", "https://"}) {
    // A fetched address is kept for later pages, so each round starts a new manager; otherwise a
    // later address might never be asked for.
    RQASUserManager::resetShared();
    scriptStartup();
    startKit("zh-cn");
    server().route("/sdkAccount/getProtocol", nlohmann::json{{"status", 1}, {"bean", {{"url", address}}}});
    // Emptied after the start of the kit, so that the single warning counted below comes from the
    // page.
    logLines.clear();
    auto page = pushPage(RQASUserProtocolViewController::make());
    settle();
    EXPECT_FALSE(page->webView()->request()) << address;
    EXPECT_EQ(linesWith("Warning"), 1u) << address;
    root->dismissSelf();
    finishAnimations();
  }
}

}  // namespace
}  // namespace qf::accountkit::ui::test
