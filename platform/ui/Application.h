#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/DeviceOrientation.h"

namespace qf::uikit {

class Window;

// The running app: its state, windows, badge and outgoing URLs. The
// launcher (or a test) drives the life cycle; each step tells the delegate
// and posts the matching notification on the default centre.
class Application {
 public:
  enum class State { Active, Inactive, Background };

  static constexpr const char* kDidFinishLaunching = "ApplicationDidFinishLaunchingNotification";
  static constexpr const char* kWillResignActive = "ApplicationWillResignActiveNotification";
  static constexpr const char* kDidEnterBackground = "ApplicationDidEnterBackgroundNotification";
  static constexpr const char* kWillEnterForeground = "ApplicationWillEnterForegroundNotification";
  static constexpr const char* kDidBecomeActive = "ApplicationDidBecomeActiveNotification";
  static constexpr const char* kWillTerminate = "ApplicationWillTerminateNotification";

  static Application& shared();
  // A fresh application (no windows, no delegate, no navigation-bar
  // appearance); for tests.
  static void reset();
  // What a new process start finds: a fresh application, no windows on
  // screen, no bar appearance, no focus, the keyboard down, the default
  // image loader, no animation records and no pending layout. Registered as the toolkit's
  // restart hook with the runtime the first time the application is used.
  static void resetForNewProcess();

  void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  State state() const { return state_; }

  // Life cycle. The defaults set during the launch are written once, when
  // it returns.
  bool launch(const nlohmann::json& options = nlohmann::json::object());
  void becomeActive();
  void resignActive();
  void enterBackground();
  void enterForeground();
  void terminate();
  // Another app hands over a URL.
  bool handleOpenURL(const std::string& url, const nlohmann::json& options = nlohmann::json::object());

  int64_t applicationIconBadgeNumber = 0;

  // Outgoing URLs (telephone, store, other apps) are recorded, not opened.
  // canOpenURL answers true for the schemes allowed (tel, sms, http, https and
  // the store's by default).
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return opened_; }
  std::set<std::string> openableSchemes{"tel", "telprompt", "sms", "http", "https", "itms-apps", "itms-apps-https"};
  // The app's own page in the system settings, openable while the system
  // offers it.
  static constexpr const char* kOpenSettingsURLString = "app-settings:";
  bool offersSettingsURL = true;

  // How the person holds the phone; a test turns it.
  DeviceOrientation deviceOrientation = DeviceOrientation::Portrait;

  // Background tasks: work the app asks to finish after it leaves the
  // foreground. The expiry handler runs when the system's time is up
  // (expireBackgroundTasks); the holder must end the task there.
  using BackgroundTaskIdentifier = uint64_t;
  static constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;
  BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
  // Ending an unknown or invalid identifier does nothing.
  void endBackgroundTask(BackgroundTaskIdentifier identifier);
  size_t backgroundTaskCount() const { return backgroundTasks_.size(); }
  uint64_t backgroundTasksBegun() const { return backgroundTasksBegun_; }
  void expireBackgroundTasks();

  // Every live window, hidden ones included, by level, lowest first (equal
  // levels in the order made or last shown). The application does not keep
  // a window alive: one that nothing else holds is gone from the list.
  std::vector<std::shared_ptr<Window>> windows() const;
  // The windows on screen, in the same order.
  std::vector<std::shared_ptr<Window>> visibleWindows() const;
  std::shared_ptr<Window> keyWindow() const { return key_.lock(); }

  // Called by windows: when made, when shown (it moves to the end of its
  // level) and when destroyed.
  void addWindow(Window* window);
  void removeWindow(const Window* window);
  void setKeyWindow(const std::shared_ptr<Window>& window);
  void windowResignedKey(const Window* window);

 private:
  std::shared_ptr<ApplicationDelegate> delegate_;
  State state_ = State::Inactive;
  std::vector<std::string> opened_;
  std::vector<Window*> windows_;
  std::weak_ptr<Window> key_;
  std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
  uint64_t backgroundTasksBegun_ = 0;
};

}  // namespace qf::uikit
