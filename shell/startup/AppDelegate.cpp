/*
 * Launch starts the services, requests the general data, creates the window and tabs, shows the
 * start-up screens and then registers for notifications. The window, the tab controller, the home
 * page and the start-up manager are the shared state: launch fills them, and the later life-cycle,
 * reply and start-up callbacks use them. Replies can arrive at any time, so callbacks hold the
 * delegate weakly or not at all. Incoming notifications become a banner or a posted event,
 * depending on the application state, and are also handed to the push service.
 */
#include "shell/startup/AppDelegate.h"

#include <cstdio>
#include <string>

#include "network/Functions.h"
#include "network/ShellHooks.h"
#include "network/ZQRNetworkClient.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "session/SafeHandle.h"
#include "session/WebContainer.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/ZQRNav.h"
#include "shell/routing/PageInputs.h"
#include "shell/services/ZLogger.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRShareHelper.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/services/ZQR_FMDeviceManager.h"
#include "shell/startup/ZQRAppAssistNetworkClient.h"
#include "shell/startup/ZQRGeneralDataModel.h"
#include "shell/startup/ZQRPushView.h"
#include "shell/startup/ZQRUpdateViwe.h"

namespace qf::shell {
namespace {

using platform::partners::CrashReporter;
using platform::partners::RemoteNotificationService;
using platform::partners::UserNotificationCenter;

// One entry of the tab bar. The page is a class name looked up in the class registry, not a
// compiled reference.
struct Tab {
  const char* page;
  const char* title;
  const char* image;
  const char* selectedImage;
};
// The order here is the tab index. The first entry must stay the home page: buildTabs() keeps it
// as homeVC_, and willEnterForeground() reloads it when index 0 is selected.
constexpr Tab kTabs[] = {
    {"ZQRHomePageViewController", "首页", "tabbar_home_normal", "tabbar_home_focus"},
    {"ZQRProductViewController", "理财", "tabbar_wealth_normal", "tabbar_wealth_focus"},
    {"ZQRFinderViewController", "发现", "tabbar_finder_normal", "tabbar_finder_focus"},
    {"ZQRMineViewController", "我的", "tabbar_mine_normal", "tabbar_mine_focus"},
};

// AlwaysOriginal keeps the icon's own colours instead of the tab bar's tint. A missing image gives
// null.
std::shared_ptr<uikit::Image> original(const char* name) {
  auto image = uikit::Image::named(name);
  return image ? image->withRenderingMode(uikit::Image::RenderingMode::AlwaysOriginal) : nullptr;
}

// The delegate's window and the tab controller, for the lower layers.
class DelegateShellHooks : public network::ShellHooks {
 public:
  explicit DelegateShellHooks(std::weak_ptr<AppDelegate> app) : app_(std::move(app)) {}
  std::shared_ptr<uikit::Window> appWindow() const override {
    // The hooks hold the delegate weakly, so installing them does not prolong its life. Once it is
    // gone, or before it has a window, the base class answers instead.
    auto app = app_.lock();
    return app && app->window() ? app->window() : ShellHooks::appWindow();
  }
  std::shared_ptr<uikit::ViewController> rootViewController() const override {
    auto app = app_.lock();
    return app && app->mainViewController() ? app->mainViewController() : ShellHooks::rootViewController();
  }

 private:
  std::weak_ptr<AppDelegate> app_;
};

// The push service hands over a dictionary it parsed itself; the banner, the
// tab controller and the service copy and walk it recursively, so an
// over-deep one goes no further than here.
bool refusedAsTooDeep(const nlohmann::json& payload) {
  if (!platform::BoundedJson::valueNestedTooDeeply(payload)) return false;
  platform::Runtime::report(platform::Runtime::Severity::Warning,
                            "remote notification: the payload is nested deeper than " +
                                std::to_string(platform::BoundedJson::kMaxDepth) + " levels; ignored");
  return true;
}

void postOpened(const nlohmann::json& payload) {
  platform::NotificationCenter::defaultCenter().post(ZQRMainViewController::kPushNotification, payload);
}

}  // namespace

bool AppDelegate::didFinishLaunching(uikit::Application&, const nlohmann::json& launchOptions) {
  // The crash reporter starts first, so it is already running while the other services come up.
  if (auto reporter = CrashReporter::installed()) reporter->startWithKits({kCrashReportingKit});
  ZLogger::config();
  ZQRStatistic::config();
  ZQR_FMDeviceManager::initFMDeviceManager();
  ZQRShareHelper::config();

  getGeneralData();

  window_ = std::make_shared<uikit::Window>(uikit::Screen::bounds());
  // The hooks read the delegate's members at each call. Until buildTabs() has run,
  // rootViewController() therefore gives the base class's answer, while appWindow() already gives
  // this window.
  network::setShellHooks(std::make_shared<DelegateShellHooks>(weak_from_this()));
  window_->makeKeyAndVisible();
  uikit::NavigationBar::appearance().barTintColor = uikit::Color::white();

  monitoringNetwork();
  session::webContainer()->resetWebViewUserAgent();
  session::webContainer()->updateUserStatusForWebView();

  // The tabs come before the start-up screens because startUpEndWithUserChoose() needs homeVC_ to
  // open an advertisement.
  buildTabs();

  startPageAction(uMpushdidFinishLaunchingWithOptions(launchOptions));
  auto center = session::ZQRUserInfoCenter::share();
  if (center->isUserLogin()) center->requestData();
  uMPushWithOptions(launchOptions);
  return true;
}

void AppDelegate::buildTabs() {
  auto& registry = platform::ClassRegistry::shared();
  std::vector<std::shared_ptr<uikit::ViewController>> navs;
  for (const Tab& tab : kTabs) {
    auto page = registry.create<uikit::ViewController>(tab.page);
    // An unregistered page is replaced by an empty controller, so the number of tabs and their
    // indexes stay the same.
    if (!page) page = std::make_shared<uikit::ViewController>();
    page->tabBarItem() = uikit::TabBarItem(tab.title, original(tab.image), original(tab.selectedImage));
    auto nav = ZQRNav::initWithRootViewController(page);
    // The tab bar shows the items of its direct children, which are the navigation controllers, so
    // the page's item is copied outwards.
    nav->tabBarItem() = page->tabBarItem();
    navs.push_back(nav);
    if (navs.size() == 1) homeVC_ = page;
  }
  tabs_ = ZQRMainViewController::make();
  tabs_->setViewControllers(std::move(navs));
  window_->setRootViewController(tabs_);
}

void AppDelegate::startPageAction(bool fromNotification) {
  startUpManager_ = ZQRStartUpManager::make();
  // The delegate is set before startUp(), so an end reported from within that call still arrives
  // here.
  startUpManager_->delegate = std::static_pointer_cast<ZQRStartUpManagerDelegate>(shared_from_this());
  startUpManager_->startUp(fromNotification ? ZQRStartUpManager::kFromNotification : ZQRStartUpManager::kNormal);
}

void AppDelegate::getGeneralData() {
  // The request may outlive the delegate, so the callback holds it weakly. A failed request, or a
  // model of another type, changes nothing.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  ZQRAppAssistNetworkClient::fetchAppGeneralData([weak](bool success, std::shared_ptr<model::ZQRNetworkModel> o) {
    auto self = weak.lock();
    auto model = std::dynamic_pointer_cast<ZQRGeneralDataModel>(o);
    if (self && success && model) self->dealWithGeneralDataModle(*model);
  });
}

void AppDelegate::dealWithGeneralDataModle(const ZQRGeneralDataModel& model) {
  // A reply without payment parameters installs an empty model, so values from an earlier reply do
  // not linger.
  buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(
      model.payBasicParams() ? std::make_shared<buy::ZQRBasicParamsModel>(*model.payBasicParams())
                             : std::make_shared<buy::ZQRBasicParamsModel>());
  const auto& check = model.versionCheck();
  // Payment parameters are already stored by now; this decides only about the update prompt. No
  // version check, status 0 or no window means no prompt.
  if (!check || check->status() == 0 || !window_) return;
  auto prompt = ZQRUpdateViwe::make();
  prompt->setFrame(window_->bounds());
  prompt->setCheckModel(*check);
  window_->addSubview(prompt);
}

void AppDelegate::monitoringNetwork() {
  auto& reachability = platform::Reachability::shared();
  reachability.followInterfaces();
  reachability_ = reachability.addObserver([](platform::ReachabilityStatus status) {
    // Only a usable connection, cellular or Wi-Fi, goes further. The web view's user status is
    // then refreshed only if it is not ready yet, so switching between networks does not repeat
    // finished work.
    if (status != platform::ReachabilityStatus::ReachableViaWWAN &&
        status != platform::ReachabilityStatus::ReachableViaWiFi) {
      return;
    }
    auto web = session::webContainer();
    if (!web->isUserStatusReadyForWebView()) web->updateUserStatusForWebView();
  });
}

// The start-up manager calls this when its screens are done. The gesture gate for a logged-in user
// and the advertisement page are requested first and the start-up screens are cleaned up last, so
// the clean-up does not come before what follows it has been asked for. A null advertisement skips
// the page.
void AppDelegate::startUpEndWithUserChoose(const std::shared_ptr<home::ZQRBannerItemModel>& ad) {
  if (session::ZQRUserInfoCenter::share()->isUserLogin()) {
    auto gate = session::SafeHandle::share();
    // The no-animation flag is meant for this one presentation; the callback clears it again. The
    // callback holds the gate weakly, so it does not keep it alive.
    gate->setGesOpenNoAnimation(true);
    std::weak_ptr<session::SafeHandle> weakGate = gate;
    session::SafeHandle::presentWithStep(1, [weakGate](int, const nlohmann::json&) {
      if (auto g = weakGate.lock()) g->setGesOpenNoAnimation(false);
    });
  }
  if (ad) {
    if (auto home = std::dynamic_pointer_cast<ZQRHomePageActions>(homeVC_)) home->showADWebPage(ad);
  }
  // Moving the pointer out empties the member before the clean-up starts, so a repeated call finds
  // null and does nothing. The local pointer keeps the manager alive until cleanUpWithAnimated()
  // returns.
  if (auto manager = std::move(startUpManager_)) manager->cleanUpWithAnimated(true);
}

void AppDelegate::willResignActive(uikit::Application&) {
  auto gate = session::SafeHandle::share();
  gate->setEnterForeground(false);
  gate->resetDate();
}

void AppDelegate::didEnterBackground(uikit::Application&) { ZQRStatistic::exit(); }

void AppDelegate::willEnterForeground(uikit::Application& app) {
  session::SafeHandle::share()->setEnterForeground(true);
  if (app.applicationIconBadgeNumber > 0) app.applicationIconBadgeNumber = 0;
  // Only a visible home tab is reloaded; with another tab selected, returning to the foreground
  // leaves the pages alone.
  if (tabs_ && tabs_->selectedIndex() == 0) {
    if (auto home = std::dynamic_pointer_cast<ZQRHomePageActions>(homeVC_)) home->reloadData();
  }
}

void AppDelegate::didBecomeActive(uikit::Application&) {
  ZQRStatistic::run();
  ZQRStatistic::zqr_exposeName("IdHomePageBottomTabbar");
}

void AppDelegate::willTerminate(uikit::Application&) {
  session::SafeHandle::share()->appExit();
  ZQRConstant::share()->cache();
  network::ZQRNetworkClient::removeAdressObject();
}

bool AppDelegate::openURL(uikit::Application&, const std::string& url, const nlohmann::json&) {
  return ZQRShareHelper::handleOpenURL(url);
}

bool AppDelegate::uMpushdidFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
  if (!launchOptions.is_object()) return false;
  auto it = launchOptions.find(kRemoteNotificationLaunchKey);
  // A key that is present but null counts as a normal launch.
  return it != launchOptions.end() && !it->is_null();
}

void AppDelegate::uMPushWithOptions(const nlohmann::json& launchOptions) {
  // The push service and the notification centre are looked up separately, so either can be absent
  // without stopping the other. The user's answer to the permission request is ignored.
  auto service = RemoteNotificationService::installed();
  if (service) {
    service->startWithAppkey(platform::AppSettings::shared().pushAppKey, launchOptions);
    service->registerForRemoteNotifications();
  }
  if (auto center = UserNotificationCenter::installed()) {
    center->setDelegate(std::static_pointer_cast<UserNotificationCenter::Delegate>(shared_from_this()));
    center->requestAuthorization(kAuthorizationOptions, [](bool) {});
  }
  if (service) service->setLogEnabled(false);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) {
  // Each byte becomes two lower-case digits with a leading zero kept, so the bytes 0x0a 0xff give
  // "0aff". The buffer holds the two digits and the terminator.
  std::string hex;
  hex.reserve(token.size() * 2);
  char pair[3];
  for (uint8_t byte : token) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(ZQRMainViewController::kDeviceTokenKey, hex);
  defaults.synchronize();
}

void AppDelegate::didReceiveRemoteNotification(uikit::Application& app, const nlohmann::json& payload,
                                               const std::function<void()>& completion) {
  // A refused payload still runs the completion, because the system waits for it.
  if (refusedAsTooDeep(payload)) {
    if (completion) completion();
    return;
  }
  auto service = RemoteNotificationService::installed();
  // The service's automatic alert is switched off before the payload reaches it below, so it does
  // not add an alert to the app's own banner.
  if (service) service->setAutoAlert(false);
  // An active app shows its own banner. An inactive one is taken as being opened through the
  // notification, so the event is posted at once. In the background nothing is shown, but the
  // service still receives the payload.
  switch (app.state()) {
    case uikit::Application::State::Active:
      ZQRPushView::showPushViewDic(payload);
      break;
    case uikit::Application::State::Inactive:
      postOpened(payload);
      break;
    case uikit::Application::State::Background:
      break;
  }
  if (service) service->didReceiveRemoteNotification(payload);
  if (completion) completion();
}

unsigned AppDelegate::willPresentNotification(const nlohmann::json&) {
  if (auto service = RemoteNotificationService::installed()) service->setAutoAlert(false);
  return kPresentAlert;
}

void AppDelegate::didReceiveNotificationResponse(const nlohmann::json& payload, bool remoteTrigger,
                                                 const std::function<void()>& completion) {
  if (remoteTrigger && !refusedAsTooDeep(payload)) {
    if (auto service = RemoteNotificationService::installed()) service->didReceiveRemoteNotification(payload);
    // An empty or non-object payload reaches the service but is not posted. The completion below
    // runs for local and refused notifications too.
    if (payload.is_object() && !payload.empty()) postOpened(payload);
  }
  if (completion) completion();
}

}  // namespace qf::shell
