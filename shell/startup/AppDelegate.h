/*
 * Declares an application delegate that is also the delegate of the start-up manager and of the
 * user-notification centre, so their callbacks return to the object that owns the window and tabs.
 * It must be owned by a shared_ptr, because its methods hand out shared and weak references to
 * themselves. didFinishLaunching() fills the members; before it runs the accessors return null.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/Reachability.h"
#include "platform/partners/RemoteNotificationService.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"
#include "shell/startup/ZQRMainViewController.h"
#include "shell/startup/ZQRStartUpManager.h"

namespace qf::shell {

class ZQRGeneralDataModel;

// The client's entry point: brings the services, the window, the four tabs
// and the start-up screens up in their fixed order, and maps the life-cycle
// events, opened URLs and remote notifications onto the rest of the app.
class AppDelegate : public uikit::ApplicationDelegate,
                    public ZQRStartUpManagerDelegate,
                    public platform::partners::UserNotificationCenter::Delegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr const char* kRemoteNotificationLaunchKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
  static constexpr const char* kCrashReportingKit = "CrashReportingKit";
  // The three option bits added up: 1 + 2 + 4 = 7.
  static constexpr unsigned kAuthorizationOptions = 7;  // badge, sound, alert
  // The alert bit alone, so a notification arriving in the foreground brings no sound or badge.
  static constexpr unsigned kPresentAlert = 4;

  bool didFinishLaunching(uikit::Application& app, const nlohmann::json& launchOptions) override;
  void willResignActive(uikit::Application& app) override;
  void didEnterBackground(uikit::Application& app) override;
  void willEnterForeground(uikit::Application& app) override;
  void didBecomeActive(uikit::Application& app) override;
  void willTerminate(uikit::Application& app) override;
  bool openURL(uikit::Application& app, const std::string& url, const nlohmann::json& options) override;

  void startPageAction(bool fromNotification);
  void getGeneralData();
  void dealWithGeneralDataModle(const ZQRGeneralDataModel& model);
  void monitoringNetwork();
  // A null ad means there is no advertisement page to open.
  void startUpEndWithUserChoose(const std::shared_ptr<home::ZQRBannerItemModel>& ad) override;

  // Remote notifications.
  void uMPushWithOptions(const nlohmann::json& launchOptions);
  static bool uMpushdidFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token);
  // A failed registration leaves the device token stored by an earlier one untouched.
  void didFailToRegisterForRemoteNotificationsWithError(const std::string&) {}
  // The completion may be empty; otherwise it runs once, also when the payload is refused.
  void didReceiveRemoteNotification(uikit::Application& app, const nlohmann::json& payload,
                                    const std::function<void()>& completion = nullptr);
  // A notification arriving in the foreground; answers the presentation options.
  unsigned willPresentNotification(const nlohmann::json& payload);
  // The user opened a notification; local ones are ignored.
  void didReceiveNotificationResponse(const nlohmann::json& payload, bool remoteTrigger,
                                      const std::function<void()>& completion = nullptr);

  const std::shared_ptr<uikit::Window>& window() const { return window_; }
  const std::shared_ptr<uikit::ViewController>& homeVC() const { return homeVC_; }
  const std::shared_ptr<ZQRMainViewController>& mainViewController() const { return tabs_; }
  const std::shared_ptr<ZQRStartUpManager>& startUpManager() const { return startUpManager_; }

 private:
  void buildTabs();

  std::shared_ptr<uikit::Window> window_;
  std::shared_ptr<uikit::ViewController> homeVC_;
  std::shared_ptr<ZQRMainViewController> tabs_;
  // Set by startPageAction() and emptied by startUpEndWithUserChoose(), so it is non-null only
  // while the start-up screens are in use.
  std::shared_ptr<ZQRStartUpManager> startUpManager_;
  // Keeps the network observation registered by monitoringNetwork().
  std::shared_ptr<platform::Reachability::Token> reachability_;
};

}  // namespace qf::shell
