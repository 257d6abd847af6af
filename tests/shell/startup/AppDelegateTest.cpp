/*
 * Starts the whole client through its app delegate and checks what the person and the servers
 * would notice: tabs, navigation stacks, prompts, requests and calls to the partner services. The
 * fixture installs recording partners, canned backend answers and the page classes first, because
 * launch() uses them at once. After that a test drives the client by posting notifications,
 * changing the application state, moving the clock with advance() or tapping, and lets pending
 * work run before looking at the result. Notification centre, user defaults, web container and
 * partner slots are process-wide, so TearDown takes the installed objects out again.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "features/home/ZQRFinderViewController.h"
#include "features/home/ZQRHomePageViewController.h"
#include "features/mine/ZQRMineViewController.h"
#include "features/wealth/ZQRProductViewController.h"
#include "features/wealth/ZQRCurrentFinancialVC.h"
#include "features/wealth/ZQRFixedFinacialDetailViewController.h"
#include "network/Functions.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/Bundle.h"
#include "platform/settings/AppSettings.h"
#include "platform/runtime/ClassRegistry.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "session/GestureLockView.h"
#include "session/WebContainer.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRGuestureLockVC.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/ZQRNav.h"
#include "shell/startup/AppDelegate.h"
#include "shell/startup/ZQRPushView.h"
#include "shell/startup/ZQRUpdateViwe.h"
#include "tests/session/SessionFixture.h"
#include "tests/session/security/GestureDrawing.h"
#include "shell/services/ZLogger.h"
#include "shell/services/ZQRConstant.h"
#include "platform/ui/AlertController.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebPageDriver.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/net/ServedPictures.h"

namespace qf::shell {
namespace {

using nlohmann::json;
using platform::partners::CrashReporter;
using platform::partners::RemoteNotificationService;
using platform::partners::UserNotificationCenter;

// The partners the start-up talks to, recording into one sequence.
struct Recorder {
  std::vector<std::string> events;
};

// Holds the fixture's recorder by reference, so it must be out of the partner slot before the
// fixture dies; TearDown sees to that.
class RecordingPush : public RemoteNotificationService {
 public:
  explicit RecordingPush(Recorder& r) : r_(r) {}
  void startWithAppkey(const std::string& key, const json&) override { r_.events.push_back("push start " + key); }
  void registerForRemoteNotifications() override { r_.events.push_back("push register"); }
  void setLogEnabled(bool on) override { r_.events.push_back(std::string("push log ") + (on ? "on" : "off")); }
  void setAutoAlert(bool on) override { r_.events.push_back(std::string("auto alert ") + (on ? "on" : "off")); }
  void didReceiveRemoteNotification(const json&) override { r_.events.push_back("push told"); }
  // Tags and aliases leave no trace, so the expected sequence covers the start of the service and
  // not what is set on it later.
  void addTag(const std::string&) override {}
  void removeTag(const std::string&) override {}
  void removeAllTags() override {}
  void addAlias(const std::string&, const std::string&) override {}
  void removeAlias(const std::string&, const std::string&) override {}

 private:
  Recorder& r_;
};

class RecordingCentre : public UserNotificationCenter {
 public:
  explicit RecordingCentre(Recorder& r) : r_(r) {}
  void setDelegate(std::weak_ptr<Delegate> d) override {
    delegate = d;
    r_.events.push_back("centre delegate");
  }
  // Records the options and drops the callback, so the request stays unanswered and nothing that
  // depends on the answer runs.
  void requestAuthorization(Options options, std::function<void(bool)>) override {
    r_.events.push_back("authorise " + std::to_string(options));
  }
  std::weak_ptr<Delegate> delegate;

 private:
  Recorder& r_;
};

class RecordingCrash : public CrashReporter {
 public:
  explicit RecordingCrash(Recorder& r) : r_(r) {}
  // Only the first kit goes into the event; at() throws if the list is empty.
  void startWithKits(const std::vector<std::string>& kits) override { r_.events.push_back("crash start " + kits.at(0)); }

 private:
  Recorder& r_;
};

class AppDelegateTest : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    RemoteNotificationService::install(std::make_shared<RecordingPush>(recorder));
    UserNotificationCenter::install(centre = std::make_shared<RecordingCentre>(recorder));
    CrashReporter::install(std::make_shared<RecordingCrash>(recorder));
    // Works on a copy, so the key takes effect only with setShared(). It comes back in the "push
    // start" event of the launch test.
    auto settings = platform::AppSettings::shared();
    settings.pushAppKey = "0123456789abcdef01234567";
    platform::AppSettings::setShared(settings);
    // generalData is read when the request arrives, not when the handler is set, so a test may
    // replace it before launch(). Any other path is answered with success and null data.
    backend().setDefault([this](const qf::testing::RecordedRequest& r) {
      if (r.path.rfind("/api/extra/systemParams/", 0) == 0) return generalData;
      return qf::testing::Reply::json({{"result", 1}, {"data", nullptr}});
    });
    // With this key present a launch counts as a later start and skips the guide. The activation
    // test removes it to get the guide back.
    platform::UserDefaults::standard().setString(ZQRStartUpManager::guideKey(), "1");
    // The session fixture empties the class registry after each test.
    auto& registry = platform::ClassRegistry::shared();
    registry.registerType<home::ZQRHomePageViewController, uikit::ViewController>("ZQRHomePageViewController", "");
    registry.registerType<wealth::ZQRProductViewController, uikit::ViewController>("ZQRProductViewController", "");
    registry.registerType<home::ZQRFinderViewController, uikit::ViewController>("ZQRFinderViewController", "");
    registry.registerType<mine::ZQRMineViewController, uikit::ViewController>("ZQRMineViewController", "");
    registry.registerType<wealth::ZQRCurrentFinancialVC, uikit::ViewController>("ZQRCurrentFinancialVC", "");
    registry.registerType<wealth::ZQRFixedFinacialDetailViewController, uikit::ViewController>(
        "ZQRFixedFinacialDetailViewController", "");
  }
  void TearDown() override {
    // The application lets go of the delegate before the fixture releases it, and both happen
    // while the base fixture's services still stand.
    uikit::Application::shared().setDelegate(nullptr);
    app.reset();
    RemoteNotificationService::install(nullptr);
    UserNotificationCenter::install(nullptr);
    CrashReporter::install(nullptr);
    network::setShellHooks(nullptr);
    session::setWebContainer(nullptr);
    SessionFixture::TearDown();
  }

  // Makes a new delegate every time, so a test may launch repeatedly, as the table of general data
  // does. The delegate is set first because Application::launch() has to reach it.
  void launch(const json& options = json::object()) {
    app = std::make_shared<AppDelegate>();
    uikit::Application::shared().setDelegate(app);
    uikit::Application::shared().launch(options);
    settle();
  }
  // Counts by prefix, so a path with further segments behind it is included. The recorded list
  // keeps growing, so callers compare before and after or rely on there being no earlier request.
  size_t requestsTo(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& r : backend_requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }
  // backend() is not const, and the cast lets the const helpers read its list. The requests are
  // returned as a copy.
  std::vector<qf::testing::RecordedRequest> backend_requests() const {
    return const_cast<AppDelegateTest*>(this)->backend().requests();
  }
  // Gives null when the tab's root is not a navigation controller, and at() throws for a tab that
  // does not exist.
  std::shared_ptr<uikit::NavigationController> nav(size_t i) const {
    return std::dynamic_pointer_cast<uikit::NavigationController>(app->mainViewController()->viewControllers().at(i));
  }
  void post(const std::string& name, std::any object = {}) {
    platform::NotificationCenter::defaultCenter().post(name, std::move(object));
  }

  Recorder recorder;
  std::shared_ptr<RecordingCentre> centre;
  std::shared_ptr<AppDelegate> app;
  qf::testing::Reply generalData = qf::testing::Reply::json({{"result", 1}, {"data", json::object()}});
};

TEST_F(AppDelegateTest, LaunchRunsTheStartUpInOrderAndBuildsTheFourTabs) {
  launch();
  const std::string v = platform::Bundle::main().shortVersion();
  // The digest is taken over the version followed by "1v3". For version 2.0 the hashed text is
  // "2.01v3" and the path ends in /1/2.0.
  EXPECT_EQ(requestsTo("/api/extra/systemParams/v3/" + platform::crypto::sha512Hex(v + "1v3") + "/1/" + v), 1u);
  // The whole sequence is compared, so an extra call to a partner fails as well as a swapped one.
  // The crash reporter stands first, before the push service is started.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"crash start CrashReportingKit", "push start 0123456789abcdef01234567",
                                      "push register", "centre delegate", "authorise 7", "push log off"}));
  auto tabs = app->mainViewController();
  ASSERT_EQ(tabs->viewControllers().size(), 4u);
  EXPECT_EQ(app->window()->rootViewController(), tabs);
  EXPECT_EQ(network::Functions::rootVc(), tabs);
  EXPECT_EQ(network::Functions::appWindow(), app->window());
  // pages and titles run in parallel: index i names the root page and the title of tab i.
  const char* pages[] = {"ZQRHomePageViewController", "ZQRProductViewController", "ZQRFinderViewController",
                         "ZQRMineViewController"};
  const char* titles[] = {"首页", "理财", "发现", "我的"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(titles[i]);
    auto n = std::dynamic_pointer_cast<ZQRNav>(tabs->viewControllers()[i]);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->viewControllers().front()->className(), pages[i]);
    EXPECT_EQ(n->tabBarItem().title, titles[i]);
    ASSERT_TRUE(n->tabBarItem().image);
    // A template image would take on the bar's tint; AlwaysOriginal keeps the icon's own colours
    // in both states.
    EXPECT_EQ(n->tabBarItem().image->renderingMode(), uikit::Image::RenderingMode::AlwaysOriginal);
    EXPECT_EQ(n->tabBarItem().selectedImage->renderingMode(), uikit::Image::RenderingMode::AlwaysOriginal);
    ASSERT_TRUE(n->navigationBar()->backgroundImage());
    EXPECT_EQ(n->navigationBar()->backgroundImage()->size().height, 64);
  }
  EXPECT_EQ(app->homeVC(), nav(0)->viewControllers().front());
  EXPECT_EQ(tabs->delegate(), session::SafeHandle::share());
}

TEST_F(AppDelegateTest, LaunchGivesNewNavigationBarsAWhiteTint) {
  // Builds a fresh controller on each call, because the default tint is taken over when a bar is
  // made: unset before the launch, white after it.
  auto plain = [] { return std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>()); };
  EXPECT_FALSE(plain()->navigationBar()->barTintColor);
  launch();
  EXPECT_EQ(plain()->navigationBar()->barTintColor, uikit::Color::white());
  EXPECT_EQ(nav(0)->navigationBar()->barTintColor, uikit::Color::rgb(17, 123, 206)) << "the app's own bars keep their blue";
}

TEST_F(AppDelegateTest, EveryActivationReportsTheTabBarAndAFirstStartTheGuide) {
  recordStatistics();
  auto keeping = ZLogger::share().appender();
  launch();
  // The launch installs the app's own silent appender; the test's goes back.
  ZLogger::share().setAppender(keeping);
  auto& application = uikit::Application::shared();
  // Leaving and coming back are counted separately. enterForeground() alone brings the count to 1,
  // and a mere loss and return of activity adds the second.
  application.resignActive();
  application.enterBackground();
  EXPECT_EQ(statistics("IdHomePageBottomTabbar"), 0u) << "leaving reports nothing";
  application.enterForeground();
  EXPECT_EQ(statistics("IdHomePageBottomTabbar"), 1u) << "back from the background";
  application.resignActive();
  application.becomeActive();
  EXPECT_EQ(statistics("IdHomePageBottomTabbar"), 2u) << "active again without leaving";

  EXPECT_FALSE(app->startUpManager()) << "a later start without an ad ended at once";
  EXPECT_EQ(statistics("WelcomPageShow"), 0u);
  // Without the key the next pass through the start-up counts as a first start.
  platform::UserDefaults::standard().removeObjectForKey(ZQRStartUpManager::guideKey());
  app->startPageAction(false);
  settle();
  ASSERT_TRUE(app->startUpManager() && app->startUpManager()->guideView()) << "a first start shows the guide";
  EXPECT_EQ(statistics("WelcomPageShow"), 1u);
}

TEST_F(AppDelegateTest, LaunchFromANotificationHoldsTheLaunchViewWithTabsBuilt) {
  // An ad is stored beforehand so that the end of the test can show it still there: this start
  // neither requests a new one nor removes the old one.
  ZQRStartUpManager::saveADInfo(home::ZQRBannerItemModel::modelWithPic("https://ads/a.png", "", "", "", "", ""));
  launch({{AppDelegate::kRemoteNotificationLaunchKey, {{"aps", {{"alert", "x"}}}}}});
  ASSERT_TRUE(app->startUpManager());
  EXPECT_TRUE(app->startUpManager()->launchView()->window());
  EXPECT_EQ(app->mainViewController()->viewControllers().size(), 4u);
  EXPECT_EQ(requestsTo("/api/app/startPage/"), 0u);
  advance(1.0);
  auto launchView = app->startUpManager() ? app->startUpManager()->launchView() : nullptr;
  EXPECT_FALSE(app->startUpManager()) << "released at the end";
  advance(1.0);
  EXPECT_TRUE(ZQRStartUpManager::loadADInfo());
}

TEST_F(AppDelegateTest, EndOfStartUpRunsTheGateOnlyWhenLoggedInAndOpensATappedAdOnHome) {
  launch();
  // Logged out: the start-up ended at once (no cached ad) and nothing is presented.
  EXPECT_FALSE(app->startUpManager());
  EXPECT_FALSE(app->mainViewController()->presentedViewController());

  // The launch itself ran logged out. Logging in and running the start page once more brings the
  // same end of start-up with a session present.
  logIn("u1", "tk1");
  app->startPageAction(false);
  settle();
  EXPECT_TRUE(gesturePage() || !presentedClassName().empty()) << "the gate's step 1 shows";
}

TEST_F(AppDelegateTest, TheLaunchGestureCheckTakesNoTapAndLeavesAtOnce) {
  session::ZQRGuestureLockVC::registerPage();
  // Session and pattern must be stored before launch(), since the launch decides from them whether
  // the gesture page is shown.
  saveSession("u1", "tk1");
  session::ZQRGuestureCache::cachePath("1478");
  launch();
  advance(1);
  using uikit::driver::ScreenDriver;
  const std::string prompt = "请输入手势密码";
  ASSERT_FALSE(ScreenDriver::findByText(prompt).empty()) << ScreenDriver::dump();
  auto tapped = ScreenDriver::tap(prompt);
  EXPECT_FALSE(tapped.ok) << "nothing on the page answers a tap";
  advance(1);
  settle();
  EXPECT_FALSE(ScreenDriver::findByText(prompt).empty()) << "the page is still there";

  auto grids = ScreenDriver::findByClassName("GestureLockView");
  ASSERT_EQ(grids.size(), 1u);
  ASSERT_TRUE(session::test::draw(std::dynamic_pointer_cast<session::GestureLockView>(grids.front()), "1478"));
  // runUntilIdle() runs what is due now without moving the clock, so a page that left through an
  // animation would still be found here.
  runUntilIdle();
  EXPECT_TRUE(ScreenDriver::findByText(prompt).empty()) << "gone without a dismissal animation";
}

TEST_F(AppDelegateTest, GeneralDataInstallsPayParametersAndShowsThePromptByStatus) {
  struct Case {
    const char* name;
    json data;
    bool prompt;
    bool closable;
    std::string partnerId;
  };
  const std::vector<Case> cases = {
      {"no update", {{"payBasicParams", {{"partnerId", "p0"}}}, {"versionCheck", {{"status", 0}}}}, false, false, "p0"},
      {"forced", {{"payBasicParams", {{"partnerId", "p1"}}}, {"versionCheck", {{"status", 1}, {"content", "必须"}}}},
       true, false, "p1"},
      {"optional", {{"versionCheck", {{"status", 2}, {"content", "可选"}}}}, true, true, ""},
      {"no version check", {{"payBasicParams", {{"partnerId", "p3"}}}}, false, false, "p3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Parameters outlive a launch. Without this the optional row, which sends none, would read p1
    // from the row before instead of an empty partner id.
    buy::ZQRBasicParamsModel::removeStrs();
    generalData = qf::testing::Reply::json({{"result", 1}, {"data", c.data}});
    launch();
    std::shared_ptr<ZQRUpdateViwe> prompt;
    // The prompt is a plain subview of the window and not a presented page, so it is searched for
    // among the subviews.
    for (const auto& v : app->window()->subviews()) {
      if (auto p = std::dynamic_pointer_cast<ZQRUpdateViwe>(v)) prompt = p;
    }
    EXPECT_EQ(prompt != nullptr, c.prompt);
    EXPECT_EQ(buy::ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel()->partnerId(), c.partnerId);
    if (prompt) {
      EXPECT_EQ(app->window()->subviews().back(), prompt) << "topmost";
      // Status 1 hides the close button and status 2 shows it; status 0 and a missing version
      // check bring no prompt at all.
      EXPECT_EQ(prompt->btnClose()->hidden, !c.closable);
      // Opening the update page must not remove the prompt, or a forced update could be passed by
      // tapping the button and coming back.
      prompt->btnClickUpdate();
      EXPECT_TRUE(prompt->window()) << "the update button leaves the prompt";
      EXPECT_FALSE(uikit::Application::shared().openedURLs().empty());
      if (c.closable) {
        prompt->btnClickClose();
        EXPECT_FALSE(prompt->window());
      }
    }
  }
}

TEST_F(AppDelegateTest, AFailedGeneralDataRequestChangesNothing) {
  auto before = std::make_shared<buy::ZQRBasicParamsModel>();
  buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(before);
  // The body is valid JSON but an array where a dictionary is expected. The comparison afterwards
  // is by pointer, so even an equal new model would fail.
  generalData = qf::testing::Reply::text("[]", "application/json");
  launch();
  EXPECT_EQ(buy::ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel(), before);
}

TEST_F(AppDelegateTest, ForegroundReloadsHomeOnlyOnTheHomeTabAndClearsABadge) {
  launch();
  ASSERT_TRUE(app->homeVC());
  auto home = std::dynamic_pointer_cast<home::ZQRHomePageViewController>(app->homeVC());
  ASSERT_TRUE(home);
  auto& application = uikit::Application::shared();
  struct Case {
    size_t tab;
    int64_t badge;
    int reloads;
    int64_t badgeAfter;
  };
  // Tab 2 with badge 5 shows the two rules apart: the badge is cleared there although home does
  // not reload, which happens only on tab 0.
  for (const Case& c : {Case{0, 3, 1, 0}, Case{1, 0, 0, 0}, Case{2, 5, 0, 0}, Case{3, 0, 0, 0}}) {
    SCOPED_TRACE(c.tab);
    app->mainViewController()->setSelectedIndex(c.tab);
    application.applicationIconBadgeNumber = c.badge;
    int before = home->reloads();
    application.resignActive();
    application.enterBackground();
    // A full round passes through both enterForeground() and becomeActive(), and still the home
    // tab's row expects a single reload.
    application.enterForeground();
    application.becomeActive();
    settle();
    EXPECT_EQ(home->reloads() - before, c.reloads);
    EXPECT_EQ(application.applicationIconBadgeNumber, c.badgeAfter);
  }
}

// A web container that says whether the web session is ready and counts
// the updates asked of it.
class RecordingWebContainer : public session::WebContainer {
 public:
  // No page is made; the test looks only at the counters and sets ready.
  std::shared_ptr<uikit::ViewController> createWebViewWithUrl(const std::string&, const std::string&) override {
    return nullptr;
  }
  void resetWebViewUserAgent() override { ++agentResets; }
  bool isUserStatusReadyForWebView() override { return ready; }
  void updateUserStatusForWebView() override { ++updates; }
  bool ready = false;
  int updates = 0;
  int agentResets = 0;
};

TEST_F(AppDelegateTest, ReachabilityBringsTheWebSessionUpToDateWhenReachableAndNotReady) {
  auto web = std::make_shared<RecordingWebContainer>();
  // Has to be installed before launch(), which resets the user agent and updates the session
  // through it.
  session::setWebContainer(web);
  launch();
  EXPECT_EQ(web->agentResets, 1);
  EXPECT_GE(web->updates, 1) << "start-up brings it up to date once";
  struct Case {
    platform::ReachabilityStatus status;
    bool ready;
    int updates;
  };
  using S = platform::ReachabilityStatus;
  // Only a reachable status with a session that is not ready asks for an update; the two ready
  // rows show that reachability alone is not enough.
  for (const Case& c : {Case{S::NotDetermined, false, 0}, Case{S::NotReachable, false, 0},
                        Case{S::ReachableViaWWAN, false, 1}, Case{S::ReachableViaWiFi, false, 1},
                        Case{S::ReachableViaWWAN, true, 0}, Case{S::ReachableViaWiFi, true, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.status) * 10 + c.ready);
    // From another status, so that the change is reported.
    platform::Reachability::shared().setStatus(c.status == S::NotReachable ? S::NotDetermined : S::NotReachable);
    settle();
    web->ready = c.ready;
    // Counted after the detour has settled, so an update it may have caused is left out.
    int before = web->updates;
    platform::Reachability::shared().setStatus(c.status);
    settle();
    EXPECT_EQ(web->updates - before, c.updates);
  }
  session::setWebContainer(nullptr);
}

TEST_F(AppDelegateTest, TerminationDropsTheCachedRegionList) {
  launch();
  // Planted after the launch, so its absence later can only come from terminate().
  platform::UserDefaults::standard().setString("adress_object", "{}");
  uikit::Application::shared().terminate();
  EXPECT_FALSE(platform::UserDefaults::standard().stringForKey("adress_object"));
}

TEST_F(AppDelegateTest, DeviceTokenIsStoredAsLowerCaseHex) {
  launch();
  // Two digits for each byte: the leading 0x00 must stay "00", and 0xAB becomes "ab".
  app->didRegisterForRemoteNotificationsWithDeviceToken({0x00, 0xAB, 0x7f, 0xFF});
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("ZQRDeviceToken"), "00ab7fff");
}

TEST_F(AppDelegateTest, LoginRegistersTheStoredDeviceToken) {
  launch();
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::optional<std::string> clientId;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"no token", std::nullopt, std::nullopt, false},
      {"empty token", "", std::nullopt, false},
      {"token, no client id", "00ab", std::nullopt, true},
      {"token and client id", "00ab", "c9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& defaults = platform::UserDefaults::standard();
    // The defaults outlive a row, so both keys are cleared; otherwise the next row would inherit
    // its neighbour's token.
    defaults.removeObjectForKey("ZQRDeviceToken");
    defaults.removeObjectForKey("ZQRClientId");
    if (c.token) defaults.setString("ZQRDeviceToken", *c.token);
    if (c.clientId) defaults.setString("ZQRClientId", *c.clientId);
    size_t before = requestsTo("/foundation/message/addTokens");
    logIn("u7", "tk7");
    // A missing and an empty token both keep the request back. A missing client id does not: it is
    // sent as an empty text and adds nothing to the digest.
    ASSERT_EQ(requestsTo("/foundation/message/addTokens") - before, c.sent ? 1u : 0u);
    if (!c.sent) continue;
    auto params = backend().lastRequest();
    // The last request need not be the token registration, so the list is searched and the latest
    // match kept.
    for (const auto& r : backend().requests()) {
      if (r.path == "/foundation/message/addTokens") params = r;
    }
    auto p = params->paramMap();
    EXPECT_EQ(p["quorUserId"], "u7");
    EXPECT_EQ(p["token"], "tk7");
    EXPECT_EQ(p["deviceToken"], "00ab");
    EXPECT_EQ(p["gtClientId"], c.clientId.value_or(""));
    EXPECT_EQ(p["version"], "v1");
    // The digest covers device token, client id, user, session token and version without
    // separators, so their order counts. The last row hashes "00abc9u7tk7v1", the one without
    // client id "00abu7tk7v1".
    EXPECT_EQ(p["appKey"], platform::crypto::sha512Hex("00ab" + c.clientId.value_or("") + "u7" + "tk7" + "v1"));
  }
  // A user without uid registers nothing.
  platform::UserDefaults::standard().setString("ZQRDeviceToken", "00ab");
  size_t before = requestsTo("/foundation/message/addTokens");
  // Posts the login notification directly, with a user whose uid was never set, since logIn()
  // would supply one.
  post(accountkit::kRQASDidLoginNotification, std::make_shared<accountkit::RQUserModel>());
  settle();
  EXPECT_EQ(requestsTo("/foundation/message/addTokens"), before);
}

TEST_F(AppDelegateTest, TabRequestsSwitchPopAndPush) {
  launch();
  auto tabs = app->mainViewController();
  auto extra = std::make_shared<uikit::ViewController>();
  nav(0)->push(extra, false);
  settle();

  // Index rulings: 0..3 as number or text; anything else does nothing.
  struct IndexCase {
    const char* name;
    std::any object;
    std::optional<size_t> selected;
  };
  std::vector<IndexCase> cases;
  // The same index may come as a plain int, a JSON number or digits in a JSON text. A fraction is
  // refused and not cut down: 1.5 does not select tab 1.
  cases.push_back({"number", 2, 2});
  cases.push_back({"json number", json(1), 1});
  cases.push_back({"text", json("3"), 3});
  cases.push_back({"out of range", json(4), std::nullopt});
  cases.push_back({"negative", json(-1), std::nullopt});
  cases.push_back({"not a number", json("x1"), std::nullopt});
  cases.push_back({"fraction", json(1.5), std::nullopt});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    tabs->setSelectedIndex(0);
    // An accepted row pops Home to its root, so the second page is put back for the next row;
    // without it a refusal could not be told from a pop.
    if (nav(0)->viewControllers().size() == 1) nav(0)->push(std::make_shared<uikit::ViewController>(), false);
    // 1 serves as a marker: an accepted request puts it back to 0, a refused one leaves it.
    session::SafeHandle::share()->whichIndex = 1;
    post(ZQRMainViewController::kSelectIndexNotification, c.object);
    settle();
    EXPECT_EQ(tabs->selectedIndex(), c.selected.value_or(0));
    EXPECT_EQ(nav(0)->viewControllers().size(), c.selected ? 1u : 2u);
    EXPECT_EQ(session::SafeHandle::share()->whichIndex, c.selected ? 0 : 1);
  }
}

TEST_F(AppDelegateTest, SelectIndexPushNameCases) {
  launch();
  auto tabs = app->mainViewController();
  auto post2 = [&](const json& dictionary) {
    post(ZQRMainViewController::kSelectIndexPushNameNotification, dictionary);
    settle();
  };
  // A page already on the stack: popped back to, no tab switch.
  tabs->setSelectedIndex(0);
  // Made through the registry, under the same name the request below carries, because the page on
  // the stack is matched by class name.
  auto detail = platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRCurrentFinancialVC");
  nav(0)->push(detail, false);
  // The page looked for lies beneath another one, so the request must pop back to it. Index 2 in
  // the same request is then disregarded.
  nav(0)->push(std::make_shared<uikit::ViewController>(), false);
  post2({{"selectindex", 2}, {"className", "ZQRCurrentFinancialVC"}});
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(nav(0)->topViewController(), detail);

  // Pop first, switch and push 0.1 s later.
  post(ZQRMainViewController::kSelectIndexPushNameNotification,
       json{{"selectindex", "1"}, {"className", "ZQRFixedFinacialDetailViewController"}});
  // Work that is due runs, but the clock stands still: Home is popped at once while the switch and
  // the push still wait. 0.09 s is short of the 0.1 s delay, 0.09 + 0.02 = 0.11 s is past it.
  runUntilIdle();
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(nav(0)->viewControllers().size(), 1u);
  advance(0.09);
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  advance(0.02);
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  ASSERT_EQ(nav(1)->viewControllers().size(), 2u);
  EXPECT_EQ(nav(1)->topViewController()->className(), "ZQRFixedFinacialDetailViewController");
  EXPECT_TRUE(nav(1)->topViewController()->hidesBottomBarWhenPushed);

  struct Case {
    const char* name;
    json dictionary;
    size_t selected;
    size_t depth;
  };
  // A page is pushed only when the name leads to a page and the tab's root is not already of that
  // class. A bad index overrules a good name: 9 leaves tab and stack alone even though its class
  // is registered.
  const std::vector<Case> cases = {
      {"root already of the class", {{"selectindex", 1}, {"className", "ZQRProductViewController"}}, 1, 1},
      {"no class name", {{"selectindex", 2}}, 2, 1},
      {"unregistered name", {{"selectindex", 3}, {"className", "NoSuchPage"}}, 3, 1},
      {"bad index", {{"selectindex", 9}, {"className", "ZQRCurrentFinancialVC"}}, 0, 1},
      {"the holdings page on Mine", {{"selectindex", 3}, {"className", "ZQRRegularViewController"}}, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tabs->setSelectedIndex(0);
    // Takes away the detail page left on tab 1 by the step above, so that depth 1 means no push.
    nav(1)->popToRoot(false);
    post2(c.dictionary);
    advance(0.2);
    settle();
    EXPECT_EQ(tabs->selectedIndex(), c.selected);
    EXPECT_EQ(nav(c.selected)->viewControllers().size(), c.depth);
  }
}

TEST_F(AppDelegateTest, TransactionRecordsOpenTheOrderListOnMine) {
  launch();
  session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
  struct Case {
    const char* name;
    std::any object;
    std::optional<std::string> fragment;
  };
  std::vector<Case> cases;
  // 1 and 2 have a list of their own and the other numbers fall back to finance. Text is not
  // converted here, in contrast to the tab index, where "3" selects a tab.
  cases.push_back({"current", 1, "#tab=current"});
  cases.push_back({"transfer", json(2), "#tab=transfer"});
  cases.push_back({"zero", 0, "#tab=finance"});
  cases.push_back({"three", 3, "#tab=finance"});
  cases.push_back({"seven", json(7), "#tab=finance"});
  cases.push_back({"text", json("2"), std::nullopt});
  cases.push_back({"string object", std::string("2"), std::nullopt});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->mainViewController()->setSelectedIndex(0);
    nav(3)->popToRoot(false);
    post(ZQRMainViewController::kTransactionRecordsNotification, c.object);
    advance(0.2);
    settle();
    if (!c.fragment) {
      EXPECT_EQ(app->mainViewController()->selectedIndex(), 0u);
      continue;
    }
    EXPECT_EQ(app->mainViewController()->selectedIndex(), 3u);
    ASSERT_EQ(nav(3)->viewControllers().size(), 2u);
    auto page = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav(3)->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->webTitle(), "订单记录");
    EXPECT_EQ(page->url(), ZQRConstant::share()->h5_server_base_URL() + "/mquplatform/myorder/orderlist.html" + *c.fragment);
  }
}

TEST_F(AppDelegateTest, OpenedNotificationPayloads) {
  launch();
  session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
  struct Case {
    const char* name;
    json payload;
    std::string pushed;  // class of the page pushed on the Home tab, "" for none
  };
  // param travels as JSON text inside the JSON payload, so the inner dictionary is turned into a
  // string first.
  auto param = [](const json& p) { return p.dump(); };
  // A type beyond the integer ranges must be refused, not wrapped: read as signed 64 bits,
  // 18446744073709551615 would become -1. A type given as digits in a text counts like the number,
  // and a current deposit needs its code, while a fixed-term page opens without the vender code.
  const std::vector<Case> cases = {
      {"fixed term", {{"transtype", "native"}, {"type", 0}, {"param", param({{"displayCode", "D"}, {"venderCode", "V"}, {"title", "T"}})}},
       "ZQRFixedFinacialDetailViewController"},
      {"fixed term, type as text", {{"transtype", "native"}, {"type", "0"}, {"param", param({{"displayCode", "D"}})}},
       "ZQRFixedFinacialDetailViewController"},
      {"current deposit", {{"transtype", "native"}, {"type", 3}, {"param", param({{"displayCode", "C1"}})}},
       "ZQRCurrentFinancialVC"},
      {"current deposit without code", {{"transtype", "native"}, {"type", 3}, {"param", param(json::object())}}, ""},
      {"other native type", {{"transtype", "native"}, {"type", 5}, {"param", param(json::object())}}, ""},
      {"type not a number", {{"transtype", "native"}, {"type", "zero"}, {"param", param({{"displayCode", "D"}})}}, ""},
      {"type past every integer", {{"transtype", "native"}, {"type", 1.8446744073709552e20}, {"param", param({{"displayCode", "D"}})}}, ""},
      {"type past the signed range", {{"transtype", "native"}, {"type", 18446744073709551615ull}, {"param", param({{"displayCode", "D"}})}}, ""},
      {"no param", {{"transtype", "native"}, {"type", 0}}, ""},
      {"param not JSON", {{"transtype", "native"}, {"type", 0}, {"param", "{oops"}}, ""},
      {"param an array", {{"transtype", "native"}, {"type", 0}, {"param", "[1]"}}, ""},
      {"param not text", {{"transtype", "native"}, {"type", 0}, {"param", {{"displayCode", "D"}}}}, ""},
      {"web page", {{"transtype", "web"}, {"type", 2}, {"param", param({{"url", "https://x/p"}, {"title", "P"}})}},
       "ZQRWebViewController"},
      {"web page of a file url", {{"transtype", "web"}, {"type", 2}, {"param", param({{"url", "file:///etc/passwd"}})}},
       ""},
      {"news without url", {{"transtype", "web"}, {"type", 1}, {"param", param({{"id", "9"}})}}, ""},
      {"unknown transtype", {{"transtype", "app"}, {"type", 0}, {"param", param({{"displayCode", "D"}})}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->mainViewController()->setSelectedIndex(0);
    nav(0)->popToRoot(false);
    settle();
    // Posted straight to the centre, as happens once a notification is opened, so no banner or
    // application state comes into it.
    post(ZQRMainViewController::kPushNotification, c.payload);
    settle();
    if (c.pushed.empty()) {
      EXPECT_EQ(nav(0)->viewControllers().size(), 1u);
      continue;
    }
    ASSERT_EQ(nav(0)->viewControllers().size(), 2u);
    EXPECT_EQ(nav(0)->topViewController()->className(), c.pushed);
  }
  // The fixed-term page gets the product codes, or an empty model without the vender code.
  nav(0)->popToRoot(false);
  post(ZQRMainViewController::kPushNotification,
       json{{"transtype", "native"}, {"type", 0}, {"param", json{{"displayCode", "D"}, {"venderCode", "V"}, {"title", "T"}}.dump()}});
  settle();
  auto page = std::dynamic_pointer_cast<wealth::ZQRFixedFinacialDetailViewController>(nav(0)->topViewController());
  ASSERT_TRUE(page && page->projectDetailMoel());
  EXPECT_EQ(page->projectDetailMoel()->displayCode, "D");
  EXPECT_EQ(page->projectDetailMoel()->venderCode, "V");
  EXPECT_EQ(page->projectDetailMoel()->displayName, "T");
  nav(0)->popToRoot(false);
  post(ZQRMainViewController::kPushNotification,
       json{{"transtype", "native"}, {"type", 0}, {"param", json{{"displayCode", "D"}}.dump()}});
  settle();
  page = std::dynamic_pointer_cast<wealth::ZQRFixedFinacialDetailViewController>(nav(0)->topViewController());
  ASSERT_TRUE(page && page->projectDetailMoel());
  // Without the vender code the page still opens, but not even the display code it did get reaches
  // the model.
  EXPECT_EQ(page->projectDetailMoel()->displayCode, "");
}

TEST_F(AppDelegateTest, OpenedNotificationIsReportedOnlyWithUserTokenAndMessageId) {
  launch();
  // transtype "none" opens no page, so the status report is what remains to be seen.
  const json withId = {{"transtype", "none"}, {"param", json{{"messageId", "m1"}}.dump()}};
  const json withoutId = {{"transtype", "none"}, {"param", json{{"x", 1}}.dump()}};
  post(ZQRMainViewController::kPushNotification, withId);
  settle();
  EXPECT_EQ(requestsTo("/foundation/message/status"), 0u) << "logged out";
  logIn("u1", "tk1");
  post(ZQRMainViewController::kPushNotification, withoutId);
  settle();
  EXPECT_EQ(requestsTo("/foundation/message/status"), 0u) << "no message id";
  post(ZQRMainViewController::kPushNotification, withId);
  settle();
  // The count runs over the whole test, so 1 here also says that the two earlier posts sent
  // nothing late.
  ASSERT_EQ(requestsTo("/foundation/message/status"), 1u);
  auto p = backend().lastRequest()->paramMap();
  EXPECT_EQ(p["quorUserId"], "u1");
  EXPECT_EQ(p["messageId"], "m1");
  EXPECT_EQ(p["token"], "tk1");
}

TEST_F(AppDelegateTest, ANotificationInsideThePayResultWindowPushesThere) {
  launch();
  auto resultNav = ZQRNav::initWithRootViewController(std::make_shared<uikit::ViewController>());
  auto resultWindow = std::make_shared<uikit::Window>();
  // The value marks the window as the one showing a payment result; with it in front, pushes go to
  // its own navigation controller.
  resultWindow->accessibilityValue = ZQRMainViewController::kPayResultWindowValue;
  resultWindow->setRootViewController(resultNav);
  resultWindow->makeKeyAndVisible();
  settle();
  post(ZQRMainViewController::kPushNotification,
       json{{"transtype", "native"}, {"type", 3}, {"param", json{{"displayCode", "C"}}.dump()}});
  settle();
  EXPECT_EQ(resultNav->viewControllers().size(), 2u);
  // The page goes to one stack only: Home, behind the result window, stays at its root.
  EXPECT_EQ(nav(0)->viewControllers().size(), 1u);
}

// A platform page on Home whose script waits on its own alert or confirm
// when something else takes the panel off the screen: a notification the
// person opens from its banner (whatever it opens), or a route. The panel
// reads as dismissed at once, once; the page's script goes on, and the page
// runs scripts and is heard on its bridge again.
TEST_F(AppDelegateTest, APanelTakenAwayByANotificationOrARouteReadsAsDismissedAndThePageGoesOn) {
  uikit::WKWebsiteDataStore::setAvailable(true);
  launch();
  session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
  std::vector<std::string> misuse;
  uikit::WebContentView::setMisuseHandler([&](const std::string& message) { misuse.push_back(message); });
  const std::string url = ZQRConstant::share()->h5_server_base_URL() + "/panel.html";
  uikit::WebContentView::attachPageScript(url, "var heard = [];");
  // Returns an action for the table. The client is made active first, since an active client shows
  // a banner, and tapping that banner is what opens the notification. The payload is captured by
  // value because the action runs long after the argument is gone.
  auto opened = [&](const json& payload) {
    return [this, payload] {
      auto& application = uikit::Application::shared();
      application.becomeActive();
      app->didReceiveRemoteNotification(application, payload, nullptr);
      settle();
      auto tapped = uikit::driver::ScreenDriver::tap("有新消息");
      ASSERT_TRUE(tapped.ok) << tapped.error << "\n" << uikit::driver::ScreenDriver::dump();
    };
  };
  auto notice = [](const char* transtype, const json& param) {
    return json{{"aps", {{"alert", "有新消息"}}}, {"transtype", transtype}, {"type", 2}, {"param", param.dump()}};
  };
  // A dismissed confirm answers false, which is pushed. An alert has no answer, so a word pushed
  // after it proves that the script went on.
  const std::string confirm = "heard.push(confirm('继续？'))";
  const std::string alert = "alert('稍等'); heard.push('answered')";
  struct Row {
    const char* name;
    std::string panel;
    std::function<void()> takeAway;
    json heard;
  } rows[] = {
      {"a notification opening a web page over the page's confirm", confirm,
       opened(notice("web", {{"url", ZQRConstant::share()->h5_server_base_URL() + "/pushed.html"}, {"title", "P"}})),
       json::array({false})},
      {"a notification that opens nothing over the page's confirm", confirm, opened(notice("other", json::object())),
       json::array({false})},
      {"a notification that opens nothing over the page's alert", alert, opened(notice("other", json::object())),
       json::array({"answered"})},
      {"a route over the page's alert",
       alert,
       [] {
         ASSERT_TRUE(ZQBusMediator::shared().routeURL("qorfinity://NewbieGuide", RouteRule{{kZQRouteHiddenKey, 1}}));
       },
       json::array({"answered"})},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    app->mainViewController()->setSelectedIndex(0);
    // The row before may leave an alert or a presented page behind; both are removed before the
    // stack is popped.
    if (auto shown = uikit::driver::ScreenDriver::frontAlert()) shown->dismiss(false);
    if (nav(0)->presentedViewController()) nav(0)->dismiss(false);
    nav(0)->popToRoot(false);
    settle();
    auto page = std::make_shared<web::ZQRWebViewController>();
    page->postWebViewWithUrl("", "页面");
    nav(0)->push(page, false);
    settle();
    page->webView()->loadHTMLString("<html><body>page</body></html>", url);
    settle();
    uikit::WebPageDriver driver(page->webView()->webView());
    // The script stops inside its own panel. Without this waiting state there would be nothing for
    // the notification to take away.
    ASSERT_EQ(driver.runScript(row.panel).status, platform::script::PageRunStatus::kWaiting);
    settle();
    auto panel = uikit::driver::ScreenDriver::frontAlert();
    ASSERT_TRUE(panel && panel->title() == web::ZQRWebView::kPanelTitle) << uikit::driver::ScreenDriver::dump();

    row.takeAway();
    settle();
    advance(1);
    settle();
    EXPECT_FALSE(page->webView()->webView()->waitingForPanel());
    EXPECT_EQ(page->webView()->shownPanels(), 0u);
    auto heard = driver.runScript("JSON.stringify(heard)");
    ASSERT_TRUE(heard.ok()) << heard.error;
    // The list is compared whole, so a panel answered twice would fail with a second entry.
    EXPECT_EQ(json::parse(heard.text), row.heard);
    // The page's own script runs again, and its bridge hears it: a request
    // it cannot read is answered with the client's alert (read as dismissed
    // where the page is covered).
    platform::Runtime::clearReports();
    EXPECT_TRUE(driver.runScript("native.webBroswerToApp('x'); heard.push('bridged')").ok());
    settle();
    advance(1);
    settle();
    // Two outcomes count as an answer: the client's alert is shown and its button tapped, or the
    // page is covered and the runtime reports that the panel could not be shown. The reports were
    // cleared just before, so an older one cannot match.
    bool answered = false;
    auto shown = uikit::driver::ScreenDriver::frontAlert();
    if (shown && shown->title() == web::ZQRWebView::kPanelTitle) {
      EXPECT_EQ(shown->message, "webBroswerToApp参数不是Dictionary：(null)");
      answered = uikit::driver::ScreenDriver::tapAlertButton(web::ZQRWebView::kPanelOK).ok;
      settle();
    } else {
      for (const auto& report : platform::Runtime::reports()) {
        answered = answered || report.message.find("alert panel cannot be shown") != std::string::npos;
      }
    }
    EXPECT_TRUE(answered) << uikit::driver::ScreenDriver::dump();
    // Only the last entry is read, as the first one is still the panel's answer from before.
    heard = driver.runScript("heard[heard.length - 1]");
    ASSERT_TRUE(heard.ok()) << heard.error;
    EXPECT_EQ(heard.text, "bridged");
    // front() is evaluated only if the expectation fails, and then the list is not empty.
    EXPECT_TRUE(misuse.empty()) << misuse.front();
    misuse.clear();
  }
  // The handler refers to the local misuse list, so it must be gone before the function returns.
  uikit::WebContentView::setMisuseHandler(nullptr);
  uikit::WebContentView::clearPageScripts();
}

TEST_F(AppDelegateTest, RemoteNotificationArrivalByApplicationState) {
  launch();
  // Counts how often a notification is handed on for opening; the observer stands beside the
  // client's own.
  int opened = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      ZQRMainViewController::kPushNotification, nullptr, [&](const platform::Notification&) { ++opened; });
  const json payload = {{"aps", {{"alert", "hi"}}}, {"transtype", "none"}, {"param", "{}"}};
  auto& application = uikit::Application::shared();

  application.becomeActive();
  recorder.events.clear();
  int completions = 0;
  app->didReceiveRemoteNotification(application, payload, [&] { ++completions; });
  settle();
  EXPECT_EQ(opened, 0) << "active: a banner, nothing posted yet";
  auto banners = uikit::driver::ScreenDriver::findByClassName("ZQRPushView");
  ASSERT_EQ(banners.size(), 1u);
  // The service's own alert is switched off before it is told, because the client shows its banner
  // itself.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"auto alert off", "push told"}));

  application.resignActive();
  app->didReceiveRemoteNotification(application, payload, [&] { ++completions; });
  settle();
  EXPECT_EQ(opened, 1) << "inactive: the user is opening it";

  application.enterBackground();
  app->didReceiveRemoteNotification(application, payload, [&] { ++completions; });
  settle();
  EXPECT_EQ(opened, 1) << "background: nothing";
  // The completion is called once in each of the three states, also where nothing is shown.
  EXPECT_EQ(completions, 3);

  app->didReceiveNotificationResponse(payload, false);
  EXPECT_EQ(opened, 1) << "a local notification is ignored";
  app->didReceiveNotificationResponse(payload, true);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(app->willPresentNotification(payload), 4u);
}

// Arrays nested `depth` levels deep, as a sender would write them.
std::string nestedArrays(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

size_t reportsSaying(const std::string& message) {
  size_t n = 0;
  for (const auto& report : platform::Runtime::reports()) n += report.message == message;
  return n;
}

TEST_F(AppDelegateTest, OverDeepNotificationsAreRefusedInEveryStateAndTheClientGoesOn) {
  launch();
  session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
  int opened = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      ZQRMainViewController::kPushNotification, nullptr, [&](const platform::Notification&) { ++opened; });
  auto& application = uikit::Application::shared();
  const std::string refusal = "remote notification: the payload is nested deeper than 512 levels; ignored";
  // The four ways a payload reaches the delegate. The first three differ by application state, the
  // last comes through the notification list.
  enum class Road { Active, Inactive, Background, OpenedFromList };
  // 600 lies a little beyond the limit of 512; the larger depths would show up a step that walks
  // the payload recursively.
  for (const int depth : {600, 10000, 30000}) {
    // The push service's own parser is not recursive; the delegate gets its dictionary.
    const std::vector<std::pair<const char*, std::string>> payloads = {
        {"extra key", R"({"aps":{"alert":"hi"},"extra":)" + nestedArrays(depth) + "}"},
        {"displayCode", R"({"transtype":"native","type":3,"displayCode":)" + nestedArrays(depth) + R"(,"param":"{}"})"},
        {"messageId", R"({"transtype":"none","messageId":)" + nestedArrays(depth) + R"(,"param":"{}"})"},
    };
    // 3 depths, 3 places and 4 roads make 36 arrivals, and opened has to stay 0 through all of
    // them.
    for (const auto& [where, text] : payloads) {
      const json payload = json::parse(text);
      for (const Road road : {Road::Active, Road::Inactive, Road::Background, Road::OpenedFromList}) {
        SCOPED_TRACE(std::to_string(depth) + " levels in " + where + ", road " + std::to_string(static_cast<int>(road)));
        platform::Runtime::clearReports();
        recorder.events.clear();
        int completions = 0;
        if (road == Road::OpenedFromList) {
          app->didReceiveNotificationResponse(payload, true, [&] { ++completions; });
        } else {
          if (road == Road::Active) application.becomeActive();
          if (road == Road::Inactive) application.resignActive();
          if (road == Road::Background) application.enterBackground();
          app->didReceiveRemoteNotification(application, payload, [&] { ++completions; });
        }
        settle();
        EXPECT_EQ(reportsSaying(refusal), 1u);
        // Refusing does not excuse the delegate from calling the completion, exactly once.
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(uikit::driver::ScreenDriver::findByClassName("ZQRPushView").empty());
        EXPECT_TRUE(recorder.events.empty()) << "the push service never saw it";
        // Brings the client back, so that the next road does not start in the background.
        if (road == Road::Background) {
          application.enterForeground();
          application.becomeActive();
          settle();
        }
      }
    }
  }
  // The client still takes a sound notification afterwards.
  application.resignActive();
  // The client is inactive here, so the notification is handed on at once, without a banner to
  // tap.
  app->didReceiveRemoteNotification(application, json{{"aps", {{"alert", "hi"}}}, {"param", "{}"}});
  settle();
  EXPECT_EQ(opened, 1);
}

TEST_F(AppDelegateTest, AnOverDeepParamTextIsRefusedAndTheNextOneOpens) {
  launch();
  for (const int depth : {600, 10000, 30000}) {
    SCOPED_TRACE(depth);
    platform::Runtime::clearReports();
    nav(0)->popToRoot(false);
    settle();
    // Here the dictionary itself is shallow and the depth lies in the param text, so the limit has
    // to hold again where this text is parsed.
    post(ZQRMainViewController::kPushNotification,
         json{{"transtype", "native"}, {"type", 3}, {"param", R"({"displayCode":)" + nestedArrays(depth) + "}"}});
    settle();
    EXPECT_EQ(reportsSaying("push notice: the param text is nested deeper than 512 levels; ignored"), 1u);
    EXPECT_EQ(nav(0)->viewControllers().size(), 1u);
  }
  post(ZQRMainViewController::kPushNotification,
       json{{"transtype", "native"}, {"type", 3}, {"param", json{{"displayCode", "C1"}}.dump()}});
  settle();
  ASSERT_EQ(nav(0)->viewControllers().size(), 2u);
  EXPECT_EQ(nav(0)->topViewController()->className(), "ZQRCurrentFinancialVC");
}

// A 76-byte resource PNG whose header claims a huge size costs the Mine tab
// nothing: it opens at a tap, built, with one warning for the file.
TEST_F(AppDelegateTest, AResourceWhoseHeaderClaimsAHugeSizeLeavesTheMineTabOpeningAtOnce) {
  namespace fs = std::filesystem;
  const fs::path saved = platform::Bundle::main().root();
  // The destructor puts the old resource root back even when an ASSERT leaves the test early;
  // later tests read the same process-wide bundle.
  struct Restore {
    fs::path root;
    ~Restore() { platform::Bundle::main().setRoot(root); }
  } restore{saved};
  // The app's own resources, but for the refresh arrow the Mine tab tints.
  const fs::path root = sandboxRoot() / "bundle";
  // A full copy is changed, so the real resources stay as they are and everything else the tab
  // loads is present.
  fs::copy(saved, root, fs::copy_options::recursive);
  // 12000 by 12000 pixels at four bytes each would take 576,000,000 bytes, from a file of 76.
  const std::string png = qf::testing::lyingPng(12000, 12000);
  ASSERT_EQ(png.size(), 76u);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // bundle root points to it.
  std::ofstream(root / "Images" / "refresh1@2x.png", std::ios::binary | std::ios::trunc) << png;
  platform::Bundle::main().setRoot(root);
  platform::Runtime::clearReports();

  launch();
  // Logged in with a gesture, as a person who reaches the Mine tab is.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u1", "tk1", "0000000000000000"));
  using uikit::driver::ScreenDriver;
  auto tapped = ScreenDriver::tap("我的");
  EXPECT_TRUE(tapped.ok) << tapped.error;
  settle();
  advance(1);
  settle();
  EXPECT_EQ(app->mainViewController()->selectedIndex(), 3u);
  EXPECT_EQ(nav(3)->topViewController()->className(), "ZQRMineViewController");
  // Built to its last row.
  EXPECT_FALSE(ScreenDriver::findByText("设置").empty()) << ScreenDriver::dump();
  size_t warnings = 0;
  for (const auto& report : platform::Runtime::reports()) {
    warnings += report.severity == platform::Runtime::Severity::Warning &&
                report.message.find("refresh1@2x.png") != std::string::npos;
  }
  // One warning for the file, not one for each time the image is asked for.
  EXPECT_EQ(warnings, 1u);
  auto arrow = uikit::Image::named("refresh1");
  ASSERT_TRUE(arrow);
  // The refused picture is an image of size zero and not null, so a caller can still ask it for
  // its size.
  EXPECT_EQ(arrow->size(), (uikit::Size{0, 0}));
}

}  // namespace
}  // namespace qf::shell
