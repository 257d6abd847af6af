/*
 * Runs the wrapper over both kinds of web view, the older and the modern, against the fixture's
 * server, and checks what the delegate, the page and the screen see. A test picks the kind through
 * make(), which sets the data store switch before the wrapper is built, loads a page with show(),
 * then plays the page through WebPageDriver and the person through ScreenDriver. Wrappers of one
 * test share one event recorder, so a step that is to be read alone clears the list first. Results
 * mostly arrive on the run loop, which is why settled() or runUntilIdle() stands before the checks
 * that depend on them.
 */
#include "web/ZQRWebView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/net/PercentEncoding.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/ui/Screen.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebPageDriver.h"
#include "shell/services/ZQRConstant.h"
#include "tests/platform/web/WebStandInFixture.h"
#include "web/UIWebViewJavaScriptAlert.h"

namespace qf::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qf::testing::Reply;
using uikit::WebPageDriver;
using uikit::driver::ScreenDriver;

// Turns each delegate call into a short string in one list, so a test compares a whole sequence,
// order included, with a single vector: an ordinary load reads "ask <url> 5", "start", "finish".
struct WrapperEvents : ZQRWebViewDelegate {
  void webViewDidStartLoad(ZQRWebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(ZQRWebView&) override { events.push_back("finish"); }
  void didFailLoadWithError(ZQRWebView&, const platform::HttpError& e) override {
    events.push_back("fail " + std::to_string(e.code));
  }
  // The answer depends on the address alone: one containing "refused" is turned down, the rest may
  // load. The question is recorded before the verdict, so a refused load still leaves its "ask"
  // entry and nothing more.
  bool shouldStartLoadWithRequest(ZQRWebView&, const platform::HttpRequest& r,
                                  uikit::WebViewNavigationType type) override {
    // The navigation type is written as its number, so the tests pin the values a delegate
    // receives: a clicked link ends in 0, an "other" navigation in 5.
    events.push_back("ask " + r.url + " " + std::to_string(static_cast<int>(type)));
    return r.url.find("refused") == std::string::npos;
  }
  std::vector<std::string> events;
};

// A legacy page's native object: records what the page called.
struct NativeRecorder : uikit::ScriptNativeObject {
  std::vector<std::string> scriptMethods() const override { return {"echo"}; }
  // The argument array is appended as compact JSON straight after the method name, so echo('hi')
  // is kept as echo["hi"]. The returned string becomes the value of the call in the page.
  std::optional<json> callFromScript(const std::string& method, const json& arguments) override {
    calls.push_back(method + arguments.dump());
    return json("echoed");
  }
  std::vector<std::string> calls;
};

// Names the two kinds for the tests that loop over both; make() turns the value into the data
// store switch.
enum class Kind { Legacy, Modern };

class ZQRWebViewTest : public uikit::test::WebStandInFixture {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    // A fresh recorder for each test, held by the fixture so that several wrappers made in one
    // test report into the same list.
    events_ = std::make_shared<WrapperEvents>();
  }
  void TearDown() override {
    // Both switches are static and would carry over into the next test. They go back to what tests
    // that never set them count on: no data store, alert controllers present.
    uikit::WKWebsiteDataStore::setAvailable(false);
    uikit::AlertController::setAvailable(true);
    WebStandInFixture::TearDown();
  }

  // The switch has to be set before initWithFrame, since the kind is settled when the wrapper is
  // built. With the forced flag off, the data store decides only while the modern switch is on, so
  // a test that turns that switch off must turn it on again; the expectation on the kind catches
  // one that did not.
  std::shared_ptr<ZQRWebView> make(Kind kind) {
    uikit::WKWebsiteDataStore::setAvailable(kind == Kind::Modern);
    auto view = ZQRWebView::initWithFrame({0, 0, 320, 400}, false);
    EXPECT_EQ(view->isUIWebView(), kind == Kind::Legacy);
    view->setDelegate(events_);
    return view;
  }
  // Serves the page and loads it by a real request, so the delegate is asked as for any other
  // load. The ASSERT leaves only this helper: after a failed load the test is marked failed, but
  // the caller's next lines still run.
  void show(ZQRWebView& view, const std::string& path, const std::string& html) {
    server_->route(path, Reply::text(html, "text/html"));
    view.loadRequest(get(path));
    ASSERT_TRUE(settled(*view.webView()));
  }
  // A page in a window, the wrapper on it.
  std::shared_ptr<uikit::ViewController> onScreen(const std::shared_ptr<ZQRWebView>& view) {
    // The fixture holds the window, so the page stays shown after this returns, and a second call
    // replaces the earlier window. The controller is returned because panels are read from its
    // presentedViewController().
    auto page = std::make_shared<uikit::ViewController>();
    window_ = showWindow(page);
    page->view()->addSubview(view);
    return page;
  }
  static std::shared_ptr<uikit::AlertView> shownAlertView() {
    // A depth-first search, held in a std::function so that the lambda can call itself. An alert
    // view that is not visible does not end the search; its subviews and siblings are still looked
    // at. The result is null when no window holds a visible one.
    std::function<std::shared_ptr<uikit::AlertView>(const std::shared_ptr<uikit::View>&)> find =
        [&](const std::shared_ptr<uikit::View>& v) -> std::shared_ptr<uikit::AlertView> {
      if (auto alert = std::dynamic_pointer_cast<uikit::AlertView>(v); alert && alert->isVisible()) return alert;
      for (const auto& sub : v->subviews())
        if (auto found = find(sub)) return found;
      return nullptr;
    };
    for (const auto& w : uikit::Application::shared().windows())
      if (auto found = find(w)) return found;
    return nullptr;
  }

  std::shared_ptr<WrapperEvents> events_;
  std::shared_ptr<uikit::Window> window_;
};

TEST_F(ZQRWebViewTest, TheKindFollowsTheForcedFlagTheSwitchAndTheDataStore) {
  struct Case {
    bool forceLegacy, modernSwitch, dataStore, legacy;
  };
  // Columns are the forced flag, the modern switch, the data store and the expected older kind.
  // The modern kind needs all three in its favour: only {false, true, true} gives it, and any one
  // of forced, switched off or no data store gives the older kind.
  const Case cases[] = {
      {true, true, true, true},    {false, true, true, false}, {false, false, true, true},
      {false, true, false, true},  {true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.forceLegacy << c.modernSwitch << c.dataStore);
    uikit::WKWebsiteDataStore::setAvailable(c.dataStore);
    shell::ZQRConstant::share()->setBool_wkwebview(c.modernSwitch);
    auto view = ZQRWebView::initWithFrame({10, 20, 300, 200}, c.forceLegacy);
    EXPECT_EQ(view->isUIWebView(), c.legacy);
    EXPECT_EQ(view->webView()->className(), c.legacy ? "WebView" : "WKWebView");
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->subviews()[0], view->webView());
    // The inner view fills the wrapper in the wrapper's own coordinates: a frame of {10, 20, 300,
    // 200} gives {0, 0, 300, 200}, with the size kept and the offset dropped.
    EXPECT_EQ(view->webView()->frame(), (uikit::Rect{0, 0, 300, 200}));
    EXPECT_FALSE(view->webView()->opaque);
    if (c.legacy) {
      // Image views standing directly in the older kind's scroll view must have lost their
      // picture. Only direct subviews are looked at, and a scroll view without image views passes
      // as well.
      for (const auto& sub : view->scrollView()->subviews()) {
        if (auto image = std::dynamic_pointer_cast<uikit::ImageView>(sub)) {
          EXPECT_FALSE(image->image());
        }
      }
    } else {
      EXPECT_EQ(view->modernWebView()->configuration().processPool, ZQRWebView::sharedProcessPool())
          << "every modern view shares one pool";
    }
  }
  // The constant is a shared object and TearDown does not reset it. The table's last row leaves it
  // false, and every later make(Kind::Modern) would then get the older kind.
  shell::ZQRConstant::share()->setBool_wkwebview(true);

  // Without a frame the wrapper takes its size from the screen: the full width of 375, and a
  // height 64 points short of it, 667 - 64 = 603.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
  EXPECT_EQ(ZQRWebView::init()->frame(), (uikit::Rect{0, 0, 375, 603}));
}

TEST_F(ZQRWebViewTest, FileURLsLoadWithReadAccessOrFromACopyInTheTemporaryFolder) {
  const fs::path dir = sandboxRoot() / "pages";
  fs::create_directories(dir);
  std::ofstream(dir / "a b.html") << "<title>Local</title>";
  // The blank in the name makes the encoding matter: "a%20b.html" in the address has to lead back
  // to "a b.html" on disk. The slash is passed among the extra characters so that the path keeps
  // its separators.
  const std::string fileURL = "file://" + platform::percentEncode((dir / "a b.html").string(), "-._~/");
  platform::HttpRequest request;
  request.url = fileURL;

  auto view = make(Kind::Modern);
  view->loadRequest(request);
  ASSERT_TRUE(settled(*view->webView()));
  EXPECT_EQ(view->URL(), fileURL);
  EXPECT_EQ(view->webView()->documentText(), "<title>Local</title>");

  // Without the capability the page is a copy; an older item of its name
  // (even a folder) gives way.
  uikit::WKWebView::setFileReadAccessSupported(false);
  const fs::path www = platform::Sandbox::shared().temporary() / "www";
  // The older item is a folder that is not empty, the hardest case: a file can be neither written
  // nor renamed onto it, so the wrapper has to remove the whole folder before the copy can take
  // the name.
  fs::create_directories(www / "a b.html" / "old");
  view->loadRequest(request);
  ASSERT_TRUE(settled(*view->webView()));
  ASSERT_TRUE(fs::is_regular_file(www / "a b.html"));
  EXPECT_EQ(view->webView()->documentText(), "<title>Local</title>");
  // The address now names the copy and no longer the original. It is turned back into a path
  // first, because the blank is encoded in the address and not on disk.
  EXPECT_EQ(uikit::WebContentView::localPathOf(view->URL()), www / "a b.html");

  // An unreachable file loads nothing at all.
  const size_t loads = view->webView()->loads().size();
  // The load count and the emptied event list together show that the missing file stops the
  // wrapper before any load exists: the delegate is not asked and hears of no failure either.
  events_->events.clear();
  request.url = "file://" + (dir / "missing.html").string();
  view->loadRequest(request);
  runUntilIdle();
  EXPECT_EQ(view->webView()->loads().size(), loads);
  EXPECT_TRUE(events_->events.empty());
  // Only an address of a file that exists gets a copy. A missing file and a web address both give
  // no address at all.
  EXPECT_EQ(ZQRWebView::fileURLForBuggyWKWebView8(request.url), std::nullopt);
  EXPECT_EQ(ZQRWebView::fileURLForBuggyWKWebView8(url("/x.html")), std::nullopt);
}

// The copy goes only into a folder of the client's, by rename: a link at
// "www" gives way to a folder of the client's, a link at the copy's name is
// replaced, and the person's file behind either keeps its bytes and mode.
TEST_F(ZQRWebViewTest, TheCopyOfAFileNeverGoesThroughALink) {
  const fs::path pages = sandboxRoot() / "pages";
  fs::create_directories(pages);
  std::ofstream(pages / "page.html") << "<title>Local</title>";
  platform::HttpRequest request;
  request.url = "file://" + (pages / "page.html").string();
  const fs::path theirs = sandboxRoot() / "theirs";
  const fs::path www = platform::Sandbox::shared().temporary() / "www";
  uikit::WKWebView::setFileReadAccessSupported(false);
  // One round of the test: where the link is placed, and what of the other person's it leads to.
  struct Case {
    const char* name;
    fs::path link;
    fs::path target;
  };
  const Case cases[] = {
      {"a link at the folder", www, theirs},
      {"a link at the copy's name", www / "page.html", theirs / "page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are wiped before each round, since the round before has left a real "www" with
    // a copy in it, and create_symlink fails where something already stands.
    fs::remove_all(www);
    fs::remove_all(theirs);
    fs::create_directories(theirs);
    std::ofstream(theirs / "page.html") << "their page";
    // An unusual mode, read only for owner and group, is set on purpose: a change of mode made
    // through the link would show in the comparison below.
    fs::permissions(theirs / "page.html", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(www.parent_path());
    // A link at the copy's name needs a real "www" to stand in, while a link at the folder itself
    // needs "www" to be absent. Only the second case therefore creates it.
    if (c.link.parent_path() == www) fs::create_directories(www);
    fs::create_symlink(c.target, c.link);

    auto view = make(Kind::Modern);
    view->loadRequest(request);
    ASSERT_TRUE(settled(*view->webView()));
    EXPECT_EQ(view->webView()->documentText(), "<title>Local</title>");
    EXPECT_EQ(uikit::WebContentView::localPathOf(view->URL()), www / "page.html");
    // symlink_status() does not follow links, so a "www" that is still a link would be reported as
    // one and fail here; fs::status() would look through it and see a directory.
    EXPECT_EQ(fs::symlink_status(www).type(), fs::file_type::directory);
    EXPECT_EQ(fs::symlink_status(www / "page.html").type(), fs::file_type::regular);
    std::ifstream kept(theirs / "page.html");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "their page");
    EXPECT_EQ(fs::status(theirs / "page.html").permissions(), fs::perms::owner_read | fs::perms::group_read);
    // Exactly one entry may remain, the page placed there above. A copy or a half-finished file
    // left behind the link would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(theirs), fs::directory_iterator()), 1);
  }
}

TEST_F(ZQRWebViewTest, ModernNavigationsLeaveForTheSystemOrAskTheDelegate) {
  auto view = make(Kind::Modern);
  show(*view, "/home", "<title>Home</title>");
  WebPageDriver driver(view->webView());
  auto& app = uikit::Application::shared();
  const std::string store = "https://itunes.apple.com/cn/app/id1";
  // canOpen says whether the system takes the address's scheme, allowed what the navigation is
  // answered, and leaves whether the address is handed to the system.
  struct Case {
    std::string url;
    bool canOpen;
    bool allowed;
    bool leaves;
  };
  // A phone number or a store address goes to the system only if the system can open it:
  // "tel:10086" is then cancelled in the view and opened outside. If it cannot, the same address
  // falls through to the delegate, which allows it because it lacks "refused". Other addresses go
  // to the delegate even when their scheme is openable.
  const Case cases[] = {
      {"tel:10086", true, false, true},
      {"tel:10086", false, true, false},
      {store, true, false, true},
      {store, false, true, false},
      {url("/refused"), true, false, false},
      // The store by its host only, as the fetch would read it.
      {url("/itunes.apple.com"), true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + (c.canOpen ? " openable" : ""));
    // The part before the first colon, "tel" for "tel:10086" and "https" for the store. Each round
    // adds or erases its own scheme, because the set belongs to the shared application and keeps
    // what earlier rounds did.
    const std::string scheme = c.url.substr(0, c.url.find(':'));
    if (c.canOpen)
      app.openableSchemes.insert(scheme);
    else
      app.openableSchemes.erase(scheme);
    events_->events.clear();
    const size_t opened = app.openedURLs().size();
    EXPECT_EQ(driver.navigate(c.url, uikit::WebViewNavigationType::LinkClicked), c.allowed);
    EXPECT_EQ(app.openedURLs().size(), opened + (c.leaves ? 1 : 0));
    if (c.leaves) {
      EXPECT_EQ(app.openedURLs().back(), c.url);
      EXPECT_TRUE(events_->events.empty()) << "the delegate is never asked";
    } else {
      ASSERT_FALSE(events_->events.empty());
      EXPECT_EQ(events_->events[0], "ask " + c.url + " 0");
    }
    // An allowed navigation has begun a load. Stopping it and draining the loop keeps its late
    // events out of the next round's list.
    view->stopLoading();
    runUntilIdle();
  }
  // Put back because the store case that cannot be opened erased it from the shared application.
  app.openableSchemes.insert("https");

  // A page's own "other" navigation is numbered as the older kind does.
  events_->events.clear();
  server_->route("/other", Reply::text("<title>O</title>", "text/html"));
  EXPECT_TRUE(driver.navigate(url("/other"), uikit::WebViewNavigationType::Other));
  ASSERT_TRUE(settled(*view->webView()));
  EXPECT_EQ(events_->events, (std::vector<std::string>{"ask " + url("/other") + " 5", "start", "finish"}));

  // A link for a new window and window.open load here, once each.
  for (const std::string path : {"/blank", "/window"}) {
    SCOPED_TRACE(path);
    server_->route(path, Reply::text("<title>T</title>", "text/html"));
    // Counting loads before and after shows a double load: a request that was both let through and
    // loaded again by the wrapper would raise the count by two.
    const size_t loads = view->webView()->loads().size();
    if (path == "/blank") {
      EXPECT_TRUE(driver.navigate(url(path), uikit::WebViewNavigationType::LinkClicked,
                                  WebPageDriver::TargetFrame::None));
    } else {
      EXPECT_EQ(driver.openWindow(url(path)), nullptr) << "no second view is made";
    }
    ASSERT_TRUE(settled(*view->webView()));
    EXPECT_EQ(view->URL(), url(path));
    EXPECT_EQ(view->webView()->loads().size(), loads + 1);
  }

  // Without a delegate everything loads.
  view->setDelegate({});
  // The recorder would have turned this address down, so the yes comes from the wrapper's own
  // default.
  EXPECT_TRUE(driver.navigate(url("/refused"), uikit::WebViewNavigationType::LinkClicked));
  view->stopLoading();
  runUntilIdle();
}

TEST_F(ZQRWebViewTest, EachKindReportsStartFinishAndFailuresToTheDelegate) {
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    auto view = make(kind);
    events_->events.clear();
    show(*view, "/page", "<title>Page</title>");
    EXPECT_EQ(events_->events, (std::vector<std::string>{"ask " + url("/page") + " 5", "start", "finish"}));
    EXPECT_EQ(view->URL(), url("/page"));
    EXPECT_FALSE(view->isLoading());

    // Refused by the delegate: nothing starts.
    events_->events.clear();
    view->loadRequest(get("/refused"));
    runUntilIdle();
    // One question and nothing after it: a load the delegate refuses brings neither a start nor a
    // finish nor a failure.
    EXPECT_EQ(events_->events, (std::vector<std::string>{"ask " + url("/refused") + " 5"}));

    // Failing before the document came, and after.
    WebPageDriver driver(view->webView());
    // The two stages of failure must look alike to the delegate: one "fail" entry with the
    // original code, and no finish beside it.
    for (bool provisional : {true, false}) {
      events_->events.clear();
      driver.failLoad(platform::HttpError{platform::kHttpErrorDomain, -1009, "offline"}, provisional);
      EXPECT_EQ(events_->events, (std::vector<std::string>{"fail -1009"})) << provisional;
    }
    // Addresses nothing loads fail with a code.
    const std::string missingFile = "file://" + (sandboxRoot() / "missing.html").string();
    for (const std::string& bad : {std::string("nowhere:x"), missingFile}) {
      SCOPED_TRACE(bad);
      events_->events.clear();
      platform::HttpRequest request;
      request.url = bad;
      view->loadRequest(request);
      runUntilIdle();
      ASSERT_FALSE(events_->events.empty());
      // rfind with position 0 tests for a prefix: it gives 0 if the entry begins with "fail -" and
      // npos otherwise. The exact code is left open as long as it is negative, and only the last
      // entry is read because others may come before it.
      EXPECT_EQ(events_->events.back().rfind("fail -", 0), 0u) << events_->events.back();
      EXPECT_FALSE(view->isLoading());
    }
  }
}

TEST_F(ZQRWebViewTest, NativeObjectsReachLegacyPagesAfterTheirLoadOnly) {
  auto native = std::make_shared<NativeRecorder>();
  auto legacy = make(Kind::Legacy);
  legacy->addNativeInterface(native, "native");
  show(*legacy, "/a", "<title>A</title>");
  WebPageDriver driver(legacy->webView());
  EXPECT_EQ(driver.runScript("native.echo('hi')").text, "echoed");
  EXPECT_EQ(native->calls, std::vector<std::string>{"echo[\"hi\"]"});

  // A sub-frame finishing while the next page loads leaves that page bare.
  server_->route("/b", Reply::text("<title>B</title>", "text/html"));
  // The server keeps its answer back, so the load of "/b" stays under way while the objects are
  // swapped and the sub-frame finishes.
  server_->hold();
  legacy->loadRequest(get("/b"));
  ASSERT_TRUE(legacy->isLoading());
  legacy->removeNativeInterface("native");
  legacy->addNativeInterface(native, "later");
  // If the wrapper took a sub-frame's finish for the page's own, "later" would already be defined
  // in the next check.
  driver.finishSubFrameLoad();
  EXPECT_EQ(driver.runScript("typeof later").text, "undefined");
  server_->release();
  ASSERT_TRUE(settled(*legacy->webView()));
  // The script joins two type names: "object" for "later", which arrived with the page's own
  // finish, and "undefined" for "native", which was removed before it.
  EXPECT_EQ(driver.runScript("typeof later + typeof native").text, "objectundefined");

  auto modern = make(Kind::Modern);
  modern->addNativeInterface(native, "native");
  show(*modern, "/a", "<title>A</title>");
  // The modern kind accepts the same call, but the page never gets the object.
  EXPECT_EQ(WebPageDriver(modern->webView()).runScript("typeof native").text, "undefined");
}

TEST_F(ZQRWebViewTest, PageFittingAddsOneViewportScriptAndRemovesOnlyIt) {
  auto view = make(Kind::Modern);
  const uikit::WKUserScript own{"window.own = 1", uikit::WKUserScriptInjectionTime::AtDocumentEnd, true};
  // Bound by reference before any script is added, so each check below reads the controller's
  // current list without fetching it again. The view has to outlive it.
  const auto& scripts = view->modernWebView()->configuration().userContentController->userScripts();
  view->addUserScript(own);
  view->setScalesPageToFit(true);
  // Switching fitting on twice must not add the script twice: the list holds the test's own script
  // and one viewport script, two in all.
  view->setScalesPageToFit(true);
  EXPECT_TRUE(view->scalesPageToFit());
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[1].source, ZQRWebView::kViewportScript);
  EXPECT_FALSE(scripts[1].forMainFrameOnly);
  EXPECT_EQ(scripts[1].injectionTime, uikit::WKUserScriptInjectionTime::AtDocumentEnd);
  // Adding an equal script again changes nothing: once the viewport script is gone the list is
  // {own}, not {own, own}. The removal must pick out the viewport script alone, as both are
  // injected at the document's end.
  view->addUserScript(own);
  view->setScalesPageToFit(false);
  EXPECT_FALSE(view->scalesPageToFit());
  EXPECT_EQ(scripts, std::vector<uikit::WKUserScript>{own});

  auto legacy = make(Kind::Legacy);
  legacy->setScalesPageToFit(true);
  EXPECT_TRUE(legacy->scalesPageToFit());
}

TEST_F(ZQRWebViewTest, ModernSynchronousEvaluationTurnsTheLoopUntilItsResult) {
  auto view = make(Kind::Modern);
  show(*view, "/s", "<title>S</title>");
  auto driver = std::make_unique<WebPageDriver>(view->webView());
  // With evaluations held, the result can come only after the timer has run. The call below must
  // therefore turn the loop itself; if it merely blocked, the timer would never fire and the wait
  // would not end.
  driver->holdEvaluations();
  bool timerFired = false;
  loop().postAfter(1, [&] {
    timerFired = true;
    driver->releaseEvaluations();
  });
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title + (1 + 1)"), "S2");
  EXPECT_TRUE(timerFired) << "the timer fired inside the wait";
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("6 * 7"), "42");
  // A script that throws gives no value here, whereas the callback form reports the same script as
  // an empty string.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("throw new Error('x')"), std::nullopt);

  // The view released while the script's result is held.
  driver->holdEvaluations();
  driver.reset();
  // The timer drops the test's owning pointer while the call is still waiting. raw owns nothing,
  // so the wait has to end with no value once the view goes, and raw must not be used after the
  // call returns.
  ZQRWebView* raw = view.get();
  loop().postAfter(1, [&] { view.reset(); });
  EXPECT_EQ(raw->stringByEvaluatingJavaScriptFromString("1"), std::nullopt);
  EXPECT_FALSE(view);

  auto legacy = make(Kind::Legacy);
  show(*legacy, "/s", "<title>S</title>");
  EXPECT_EQ(legacy->stringByEvaluatingJavaScriptFromString("document.title + (1 + 1)"), "S2");
}

TEST_F(ZQRWebViewTest, TheCallbackOfAnEvaluationComesOnALaterTurnOnBothKinds) {
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    auto view = make(kind);
    show(*view, "/e", "<title>E</title>");
    std::vector<std::string> results;
    for (const char* script : {"document.title", "40 + 2", "1.5", "throw new Error('x')"})
      view->evaluateJavaScript(script, [&](const std::string& r) { results.push_back(r); });
    EXPECT_TRUE(results.empty()) << "never inside the call";
    runUntilIdle();
    // Callbacks come in the order of the calls. A string arrives as it is, numbers as their text
    // (40 + 2 as "42"), and the script that throws as an empty string, so a callback cannot tell
    // an error from an empty result.
    EXPECT_EQ(results, (std::vector<std::string>{"E", "42", "1.5", ""}));

    view->evaluateJavaScript("1", [&](const std::string& r) { results.push_back(r); });
    // The evaluation is still pending when the view goes. Its callback must be dropped, so the
    // count stays at the four results from before.
    view.reset();
    runUntilIdle();
    EXPECT_EQ(results.size(), 4u) << "nothing for a view that is gone";
  }
}

TEST_F(ZQRWebViewTest, ModernPanelsShowTheClientsAlertAndThePageReadsTheTappedAnswer) {
  auto view = make(Kind::Modern);
  show(*view, "/p", "<title>P</title>");
  WebPageDriver driver(view->webView());

  // Not on a page: nothing shows, and the page reads each panel as dismissed.
  EXPECT_EQ(driver.runScript("[alert('a'), confirm('c'), prompt('p', 'x')]").value,
            json::array({nullptr, false, nullptr}));

  auto page = onScreen(view);
  EXPECT_EQ(ZQRWebView::findViewController(view), page);
  // One script runs through all three panels. It stops inside alert(), and each tap below lets it
  // go on to the next panel, so "answers" fills up across the taps.
  auto run = driver.runScript("var answers = []; alert('hello'); answers.push('alert done');"
                              "answers.push(confirm('sure?')); answers.push(confirm('sure?')); answers.length");
  EXPECT_EQ(run.status, platform::script::PageRunStatus::kWaiting) << "the page waits for the person";
  auto alert = std::dynamic_pointer_cast<uikit::AlertController>(page->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "珂财神提示");
  EXPECT_EQ(alert->message, "hello");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0]->title, "确定");
  EXPECT_EQ(alert->actions()[0]->style, uikit::AlertAction::Style::Cancel);
  EXPECT_TRUE(ScreenDriver::tapAlertButton("确定"));
  runUntilIdle();

  for (const std::string button : {"确定", "取消"}) {
    // Each confirm is presented anew, so the controller has to be fetched again. The first round
    // taps the OK button and the second the Cancel button, which gives the page true and then
    // false.
    alert = std::dynamic_pointer_cast<uikit::AlertController>(page->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "sure?");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->style, uikit::AlertAction::Style::Default);
    EXPECT_TRUE(ScreenDriver::tapAlertButton(button));
    runUntilIdle();
  }
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_EQ(driver.runScript("answers").value, json::array({"alert done", true, false}))
      << "OK on a confirm reads YES, Cancel NO";
  EXPECT_EQ(driver.runScript("prompt('name?')").value, json(nullptr));
  EXPECT_FALSE(page->presentedViewController()) << "no prompt panel";
}

TEST_F(ZQRWebViewTest, LegacyAlertsShowTheControllerInsideAWrapperAndTheOldAlertElsewhere) {
  auto view = make(Kind::Legacy);
  show(*view, "/l", "<title>L</title>");
  auto page = onScreen(view);
  // The older kind needs a wrapper around the web view to find a page to present on; the checks
  // below show that the old alert view does not appear beside the controller.
  WebPageDriver(view->webView()).runScript("alert('inside')");
  auto alert = std::dynamic_pointer_cast<uikit::AlertController>(page->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "珂财神提示");
  EXPECT_EQ(alert->message, "inside");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0]->title, "确定");
  EXPECT_TRUE(ScreenDriver::tapAlertButton("确定"));
  runUntilIdle();
  EXPECT_FALSE(shownAlertView());

  // A page script on a worker thread: the panel comes on the main queue.
  WebPageDriver(view->webView()).runScript("alert('worker')", WebPageDriver::ScriptThread::Worker);
  EXPECT_FALSE(page->presentedViewController());
  runUntilIdle();
  alert = std::dynamic_pointer_cast<uikit::AlertController>(page->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "worker");
  EXPECT_TRUE(ScreenDriver::tapAlertButton("确定"));
  runUntilIdle();

  // This web view stands in no wrapper, so there is no page to present a controller on and its
  // alert comes as the old alert view, found by walking the application's windows.
  auto bare = std::make_shared<uikit::WebView>();
  UIWebViewJavaScriptAlert::install();
  WebPageDriver(bare).runScript("alert('outside')");
  auto old = shownAlertView();
  ASSERT_TRUE(old);
  EXPECT_EQ(old->title, "珂财神提示");
  EXPECT_EQ(old->message, "outside");
  EXPECT_EQ(old->buttonTitleAtIndex(0), "确定");
  old->dismissWithClickedButtonIndex(0, false);
  runUntilIdle();
  EXPECT_FALSE(shownAlertView());

  // Where the system has no alert controllers, the wrapper's page gets the
  // old alert too.
  uikit::AlertController::setAvailable(false);
  // The view and its page are the same as at the start of the test, so only the switch can have
  // changed the route. TearDown turns it on again.
  WebPageDriver(view->webView()).runScript("alert('older system')");
  EXPECT_FALSE(page->presentedViewController());
  old = shownAlertView();
  ASSERT_TRUE(old);
  EXPECT_EQ(old->message, "older system");
  old->dismissWithClickedButtonIndex(0, false);
  runUntilIdle();
}

// A page's alert that a page shown over it answered as dismissed does not
// come back once that page goes, on either kind: the older kind's page never
// waits for its alert, but the alert is answered all the same.
TEST_F(ZQRWebViewTest, AnAlertAnsweredByACoverIsNotShownAgainOnceUncovered) {
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "older kind" : "modern kind");
    auto view = make(kind);
    show(*view, "/covered", "<title>C</title>");
    auto page = onScreen(view);
    WebPageDriver driver(view->webView());
    driver.runScript("var heard = []; alert('被盖住'); heard.push('answered')");
    advance(1);
    auto alert = ScreenDriver::frontAlert();
    ASSERT_TRUE(alert) << ScreenDriver::dump();
    EXPECT_EQ(alert->message, "被盖住");

    auto cover = std::make_shared<uikit::ViewController>();
    // The cover is presented from the alert itself and so stands over it. The page's alert must be
    // answered at this moment and not when the cover is dismissed.
    alert->present(cover, true);
    advance(1);
    EXPECT_EQ(driver.runScript("heard").value, json::array({"answered"})) << "answered as dismissed at once";
    cover->dismiss(true);
    advance(1);
    EXPECT_EQ(ScreenDriver::frontAlert(), nullptr) << ScreenDriver::dump();
    EXPECT_TRUE(ScreenDriver::findByClassName("AlertControllerView").empty()) << ScreenDriver::dump();
    EXPECT_EQ(page->presentedViewController(), nullptr);
    // The wrapper's own count of open panels has to return to zero too, or it would still hold an
    // alert that is no longer on screen.
    EXPECT_EQ(view->shownPanels(), 0u);
    // The window is dropped before the other kind builds its own, so that nothing of this round
    // can be found on screen in the next.
    window_.reset();
    runUntilIdle();
  }
}

}  // namespace
}  // namespace qf::web
