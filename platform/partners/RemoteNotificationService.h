#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The remote-notification service client and the system's user-notification
// centre. Neither exists on Linux: none is installed until a port or a test
// installs one, and no device token arrives unless someone delivers it.
namespace qf::platform::partners {

class RemoteNotificationService {
 public:
  virtual ~RemoteNotificationService() = default;
  virtual void startWithAppkey(const std::string& appKey, const nlohmann::json& launchOptions) = 0;
  virtual void registerForRemoteNotifications() = 0;
  virtual void setLogEnabled(bool enabled) = 0;
  virtual void setAutoAlert(bool enabled) = 0;
  // Hands a delivered or opened payload to the service's own statistics.
  virtual void didReceiveRemoteNotification(const nlohmann::json& payload) = 0;
  // Tags and aliases of this device; the replies are not reported.
  virtual void addTag(const std::string& tag) = 0;
  virtual void removeTag(const std::string& tag) = 0;
  virtual void removeAllTags() = 0;
  virtual void addAlias(const std::string& alias, const std::string& type) = 0;
  virtual void removeAlias(const std::string& alias, const std::string& type) = 0;

  static std::shared_ptr<RemoteNotificationService> installed();
  static void install(std::shared_ptr<RemoteNotificationService> service);
};

// The user-notification centre: authorisation and its delegate.
class UserNotificationCenter {
 public:
  // Badge 1, sound 2, alert 4.
  using Options = unsigned;
  class Delegate {
   public:
    virtual ~Delegate() = default;
  };

  virtual ~UserNotificationCenter() = default;
  virtual void setDelegate(std::weak_ptr<Delegate> delegate) = 0;
  virtual void requestAuthorization(Options options, std::function<void(bool granted)> answer) = 0;

  static std::shared_ptr<UserNotificationCenter> installed();
  static void install(std::shared_ptr<UserNotificationCenter> centre);
};

// The crash reporter: started once with its kits.
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void startWithKits(const std::vector<std::string>& kits) = 0;

  static std::shared_ptr<CrashReporter> installed();
  static void install(std::shared_ptr<CrashReporter> reporter);
};

}  // namespace qf::platform::partners
