/*
 * Sets up the session's process-wide parts for one test and takes them down again. SetUp starts
 * the loopback backend first, because the settings need its address, and then installs the user
 * info source, the gate, the login page, the test gate pages and a logger that keeps its lines.
 * The helpers script the backend, log users in and out, build the tabs and find the pages on
 * screen. TearDown searches the kept lines and the runtime reports for secrets before it undoes
 * the wiring, so that the next test in the same process starts afresh.
 */
#include "tests/session/SessionFixture.h"

#include "accountkit/service/RQASUserManager.h"
#include "network/SessionGate.h"
#include "network/SessionSource.h"
#include "network/Functions.h"
#include "network/ServerConfig.h"
#include "network/ZQRNetworkManager.h"
#include "platform/net/CookieJar.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/web/WebView.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserInfoCenter.h"
#include "ui/InfoBox.h"
#include "foundation/NSStringMD5.h"
#include "platform/runtime/Runtime.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/UserDefaults.h"
#include "shell/services/ZLogger.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/support/net/TestCollector.h"
#include "tracker/ConUtil.h"
#include "tracker/Environment.h"
#include "tracker/MsgProc.h"
#include "tracker/Olvan.h"
#include "shell/services/ZQRConstant.h"

namespace qf::session::test {

// The tracker gets plain pointers to the other members, so they must outlive it. Being declared
// last, it is destroyed first; TearDown keeps the same order by hand.
struct SessionFixture::StatisticsTracker {
  tracker::testing::ClosedPort closed;
  platform::Reachability reachability;
  platform::NotificationCenter center;
  std::unique_ptr<tracker::MsgProc> engine;
  std::unique_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<tracker::Olvan> olvan;
};

namespace {

// The gate is made on first use, as in the app.
struct LazyGate : network::SessionGate {
  // Each call asks for SafeHandle::share() anew, so installing this object does not make the real
  // gate.
  void disGesVc() override { SafeHandle::share()->disGesVc(); }
  void logOut() override { SafeHandle::share()->logOut(); }
  void addHashVc(const std::shared_ptr<uikit::ViewController>& page) override { SafeHandle::share()->addHashVc(page); }
  void addHashVc(const std::shared_ptr<uikit::View>& box) override { SafeHandle::share()->addHashVc(box); }
};

// Keeps the app logger's lines for the secret check.
class KeepingAppender : public shell::ZAppender {
 public:
  // The lines belong to the fixture, so the appender must be taken off the logger before the
  // fixture goes; TearDown does that.
  explicit KeepingAppender(std::vector<std::string>* lines)
      : ZAppender(std::make_shared<shell::ZLayout>()), lines_(lines) {}
  void handleMessage(const std::string& message, int64_t) override { lines_->push_back(message); }

 private:
  std::vector<std::string>* lines_;
};

// What no log line or runtime report may hold: the tests' tokens (all begin
// with "tk") and the digests of the gesture paths they draw. (A path's own
// digits could turn up in any number, such as a port.)
std::vector<std::string> forbiddenInLogs() {
  // Only these two beginnings are searched for, so the token of a new test has to start with one
  // of them to be covered.
  std::vector<std::string> out{"tk-", "tk1"};
  for (const char* path : {"1478", "1234", "4321", "12369", "98741"}) out.push_back(foundation::md532BitUpper(path));
  return out;
}

// The application delegate's calls of the gate.
class AppDelegateDriver : public uikit::ApplicationDelegate {
 public:
  void willResignActive(uikit::Application&) override {
    SafeHandle::share()->setEnterForeground(false);
    SafeHandle::share()->resetDate();
  }
  void willEnterForeground(uikit::Application&) override { SafeHandle::share()->setEnterForeground(true); }
  void willTerminate(uikit::Application&) override { SafeHandle::share()->appExit(); }
};

}  // namespace

SessionFixture::SessionFixture() = default;
SessionFixture::~SessionFixture() = default;

void SessionFixture::SetUp() {
  AccountKitFixture::SetUp();
  farPageTimeLimit_.emplace();
  // What the program registered at load, which later tests of the same run need.
  registeredClasses_ = platform::ClassRegistry::shared().snapshot();
  uikit::Application::reset();
  uikit::ViewAnimation::clearRecords();
  platform::CookieJar::shared()->clear();
  scriptStartup();
  // The address is known only once the server exists, so the settings are filled in after this
  // line.
  backend_ = qf::testing::LoopbackServer::tls(certificate());
  backend_->route("/api/user/login", qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", nullptr}}));
  // This is a copy: the changes count only after setShared(). The backend's own certificate is
  // given as the pinned one here and as the web views' CA below, so both accept the loopback
  // server.
  platform::AppSettings settings = platform::AppSettings::shared();
  settings.pinnedCertificate = certificate().derFile.string();
  settings.hosts.production = backend_->hostAndPort();
  platform::AppSettings::setShared(settings);
  network::setServerConfig(shell::ZQRConstant::share());
  uikit::WebView::setTrustedCaBundle(certificate().certFile);
  // Web views reach the platform's hosts under the pins, as the app wires them.
  uikit::WebView::setConnectionPolicy(&network::ZQRNetworkManager::pinWebPageRequest);
  network::setSessionSource(ZQRUserInfoCenter::share());
  network::setSessionGate(std::make_shared<LazyGate>());
  login = std::make_shared<TestLoginPage>();
  setLoginPage(login);
  // Runs after the registry snapshot was taken, so restoring it in TearDown also removes the test
  // pages.
  registerTestGatePages();
  shell::ZLogger::share().setAppender(std::make_shared<KeepingAppender>(&loggerLines));
  userInfo({{"userProperties", "0000000000000000"}});
}

void SessionFixture::recordStatistics() {
  statistics_ = std::make_unique<StatisticsTracker>();
  auto& t = *statistics_;
  auto settings = platform::AppSettings::shared();
  // The collector, its five hosts and the configuration address all point at this one closed port,
  // so no upload reaches a server.
  const std::string nowhere = t.closed.address();
  settings.collector = nowhere;
  settings.collectorHosts = {nowhere, nowhere, nowhere, nowhere, nowhere};
  settings.collectorConfigUrl = "http://" + nowhere + "/olvan_home/config/query";
  settings.collectorConfigTimeout = 1;
  platform::AppSettings::setShared(settings);
  t.reachability.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  t.engine = std::make_unique<tracker::MsgProc>();
  // A file of its own in the sandbox keeps the tracker's values apart from the standard defaults
  // that tests look at.
  t.defaults = std::make_unique<platform::UserDefaults>(platform::Sandbox::shared().library() / "tracker.plist");
  // A thousand times the first number systemInfo returns below: 1'699'000'000 becomes
  // 1'699'000'000'000. Change the two together.
  t.defaults->setInteger("bootuptime", 1'699'000'000'000);
  tracker::Olvan::Collaborators c;
  c.engine = t.engine.get();
  c.status = &tracker::ConUtil::sharedConUtil();
  c.reachability = &t.reachability;
  c.center = &t.center;
  c.defaults = t.defaults.get();
  c.systemInfo = [] { return tracker::Environment::SystemInfo{1'699'000'000, "iPhone", "10.3.3"}; };
  t.olvan = tracker::Olvan::initWithArea(0, c);
  shell::ZQRStatistic::setTracker(t.olvan);
}

size_t SessionFixture::statistics(const std::string& widgetName) const {
  size_t n = 0;
  // rfind() from position 0 matches only at the start of the line. The closing bracket is part of
  // the match, so "pay" does not count lines of "payment".
  for (const auto& line : loggerLines) n += line.rfind("统计---[" + widgetName + "]", 0) == 0;
  return n;
}

void SessionFixture::TearDown() {
  // Lets pending work finish while everything is still wired, so that its log lines are searched
  // too.
  settle();
  if (statistics_) {
    // The facade lets go of the tracker first, then the tracker goes before the engine it points
    // to.
    shell::ZQRStatistic::setTracker(nullptr);
    statistics_->olvan.reset();
    statistics_->engine.reset();
    statistics_.reset();
    tracker::Olvan::resetShared();
  }
  // Works on a copy, since the sandbox path is cut out of the lines before the search.
  std::vector<std::string> lines = loggerLines;
  for (const auto& report : platform::Runtime::reports()) lines.push_back(report.message);
  // The sandbox's random folder name may spell a token's prefix by chance.
  const std::string sandbox = sandboxRoot().string();
  for (auto& line : lines) {
    // With a sandbox at "/tmp/tk-4", "/tmp/tk-4/a.plist" becomes "<sandbox>/a.plist" and no longer
    // matches "tk-". The loop goes on from the same place to catch further mentions in the line.
    for (auto at = line.find(sandbox); at != std::string::npos; at = line.find(sandbox, at)) {
      line.replace(at, sandbox.size(), "<sandbox>");
    }
  }
  // ADD_FAILURE marks the test as failed but does not return, so the clean-up below still runs.
  for (const auto& line : lines)
    for (const auto& secret : forbiddenInLogs())
      if (line.find(secret) != std::string::npos) ADD_FAILURE() << "a log line holds a secret: " << line;
  shell::ZLogger::share().setAppender(nullptr);
  network::setSessionGate(nullptr);
  network::setSessionSource(nullptr);
  network::setServerConfig(nullptr);
  setLoginPage(nullptr);
  uikit::WebView::setTrustedCaBundle(std::nullopt);
  uikit::WebView::setConnectionPolicy(nullptr);
  // Brings back classes a test removed and drops those it added, among them the test gate pages.
  platform::ClassRegistry::shared().restore(registeredClasses_);
  navs.clear();
  tabs.reset();
  window.reset();
  uikit::Application::reset();
  platform::CookieJar::shared()->clear();
  backend_.reset();
  farPageTimeLimit_.reset();
  AccountKitFixture::TearDown();
}

// Replaces the backend's default answer, so the latest call decides what later loads get. The data
// is captured by value because the handler outlives the call. Only the start of the path is
// compared, as more follows it; other paths without a route get a 404.
void SessionFixture::userInfo(const nlohmann::json& data) {
  backend_->setDefault([data](const qf::testing::RecordedRequest& request) {
    if (request.path.rfind("/api/user/userInfo/", 0) == 0)
      return qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
    return qf::testing::Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  });
}

// The session is saved first, because the notification carries the current user read back from it.
void SessionFixture::logIn(const std::string& uid, const std::string& token) {
  saveSession(uid, token);
  auto user = accountkit::RQASUserManager::defaultUserManager().currentUser();
  platform::NotificationCenter::defaultCenter().post(accountkit::kRQASDidLoginNotification, user);
  settle();
}

void SessionFixture::logOutThroughKit() {
  accountkit::RQASUserManager::defaultUserManager().logout();
  settle();
}

void SessionFixture::makeTabs() {
  tabs = std::make_shared<uikit::TabBarController>();
  std::vector<std::shared_ptr<uikit::ViewController>> children;
  for (const char* name :
       {"ZQRHomePageViewController", "ZQRProductViewController", "ZQRFinderViewController", "ZQRMineViewController"}) {
    // navs has the order of the tabs, so navs[0] is the home page's controller.
    auto nav = shell::ZQRNav::initWithRootViewController(std::make_shared<TabRootPage>(name));
    navs.push_back(nav);
    children.push_back(nav);
  }
  tabs->setViewControllers(children);
  window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  // Set before launch(), so that the application's life-cycle calls reach the gate from the start.
  uikit::Application::shared().setDelegate(std::make_shared<AppDelegateDriver>());
  uikit::Application::shared().launch();
}

std::shared_ptr<SafeHandle> SessionFixture::gate() { return SafeHandle::share(); }

// Looks just two levels deep: at the window's subviews with the info box tag, and at their direct
// children. A box that is there but no longer showing is skipped, and the result is then null.
std::shared_ptr<ZQRUserCheckBox> SessionFixture::checkBox() const {
  for (const auto& v : window->subviews())
    if (v->tag == ui::InfoBox::kVisionTag)
      for (const auto& b : v->subviews())
        if (auto box = std::dynamic_pointer_cast<ZQRUserCheckBox>(b); box && box->showing()) return box;
  return nullptr;
}

void SessionFixture::logInUnlocked(const std::string& uid, const std::string& token,
                                   const std::string& userProperties) {
  // Comes before logIn(), so that the requests the login sets off get these properties.
  userInfo({{"userProperties", userProperties}});
  logIn(uid, token);
  // Has to follow logIn(), since the digest is stored for the user logged in at that moment.
  ZQRGuestureCache::cachePath("1478");
  // Shared with the callback, because an ASSERT below may return from this function before the
  // gate reports. The -1 stands until then and matches no result the test expects.
  auto outcome = std::make_shared<int>(-1);
  SafeHandle::presentWithStep(1, [outcome](int kind, const nlohmann::json&) { *outcome = kind; });
  advance(0.1);
  auto gesture = gesturePage();
  // A failed ASSERT ends this helper only; the test that called it goes on.
  ASSERT_TRUE(gesture) << presentedClassName();
  gesture->pass();
  settle();
  advance(1);
  ASSERT_EQ(*outcome, 1);
}

// Walks the views of all windows and asks each for its owning controller, so the page is found
// however it was put on screen, unlike with presentedPage(). The visibility check passes over a
// page whose views are still attached but not shown.
std::shared_ptr<TestGesturePage> SessionFixture::gesturePage() const {
  for (const auto& w : uikit::Application::shared().windows()) {
    std::vector<std::shared_ptr<uikit::View>> stack{w};
    while (!stack.empty()) {
      auto v = stack.back();
      stack.pop_back();
      if (auto page = std::dynamic_pointer_cast<TestGesturePage>(v->owningViewController());
          page && page->isVisible())
        return page;
      for (const auto& s : v->subviews()) stack.push_back(s);
    }
  }
  return nullptr;
}

// Looks at the top page of a presented navigation controller, or at the presented page itself when
// there is none. The result is null before makeTabs(), when nothing is presented, or when the page
// is of another type.
template <class Page>
std::shared_ptr<Page> SessionFixture::presentedPage() const {
  auto presented = tabs ? tabs->presentedViewController() : nullptr;
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(presented);
  auto top = nav ? nav->topViewController() : presented;
  return std::dynamic_pointer_cast<Page>(top);
}

// The template's body is in this file, so a page type that tests elsewhere ask for needs its own
// line here, or linking fails.
template std::shared_ptr<TestCertifyPage> SessionFixture::presentedPage<TestCertifyPage>() const;
template std::shared_ptr<TestRiskPage> SessionFixture::presentedPage<TestRiskPage>() const;
template std::shared_ptr<TestGesturePage> SessionFixture::presentedPage<TestGesturePage>() const;
template std::shared_ptr<TestLoginPage::Screen> SessionFixture::presentedPage<TestLoginPage::Screen>() const;

// An empty text means that nothing is presented. A navigation controller without pages gives its
// own class name.
std::string SessionFixture::presentedClassName() const {
  auto presented = tabs ? tabs->presentedViewController() : nullptr;
  if (!presented) return "";
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(presented);
  auto top = nav ? nav->topViewController() : presented;
  return top ? top->className() : presented->className();
}

// This and the next two calls reach the gate through the delegate that makeTabs() sets, so
// makeTabs() has to come first.
void SessionFixture::leaveApp() { uikit::Application::shared().enterBackground(); }

void SessionFixture::returnToApp() { uikit::Application::shared().enterForeground(); }

void SessionFixture::terminateApp() { uikit::Application::shared().terminate(); }

}  // namespace qf::session::test
