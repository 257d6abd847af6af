#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tracker/AccountKitTracker.h"
#include "tracker/Config.h"
#include "tracker/Environment.h"

namespace qf::platform {
class NotificationCenter;
class ObserverToken;
class Reachability;
class UserDefaults;
struct Notification;
}  // namespace qf::platform

namespace qf::tracker {

class ConUtil;
class ConUtilMonitor;
class MsgProc;
class OLV_App;
class OLV_Event;
class OLV_MusicPlay;
class OLV_VideoPlay;
class OLV_Widget;
class PollClock;

// The one entry point of the tracker kit: the app registry, the reports, the
// usage sessions that follow the app's activation, the environment report
// once per device boot, the network monitor and the configuration poll.
class Olvan : public AccountKitTracker, public std::enable_shared_from_this<Olvan> {
 public:
  // Names of the app's life-cycle notifications, as the UI toolkit posts them.
  static constexpr const char* kDidBecomeActive = "ApplicationDidBecomeActiveNotification";
  static constexpr const char* kWillResignActive = "ApplicationWillResignActiveNotification";

  // What the facade works with; unset members take the process's own.
  struct Collaborators {
    MsgProc* engine = nullptr;
    ConUtil* status = nullptr;
    platform::Reachability* reachability = nullptr;
    platform::NotificationCenter* center = nullptr;
    platform::UserDefaults* defaults = nullptr;
    std::function<Environment::SystemInfo()> systemInfo;
    std::shared_ptr<PollClock> clock;
  };

  // The shared facade, made by the first call; later areas are ignored.
  static std::shared_ptr<Olvan> sharedOlvan(int32_t area);
  static std::shared_ptr<Olvan> sharedOlvan(int32_t area, bool enableLog);
  // Null (and a log line) before the first sharedOlvan(area).
  static std::shared_ptr<Olvan> sharedOlvan();
  // A facade of its own (the shared one is made this way too).
  static std::shared_ptr<Olvan> initWithArea(int32_t area);
  static std::shared_ptr<Olvan> initWithArea(int32_t area, Collaborators collaborators);
  // What the system tells the kit: boot time, device kind, system version.
  static Environment::SystemInfo deviceSystemInfo();

  ~Olvan() override;
  Olvan(const Olvan&) = delete;
  Olvan& operator=(const Olvan&) = delete;

  void setRegion(const std::string& region);
  void setAppKeyWithStr(const std::string& name, const std::string& version);
  void setAppKeyWithAEnum(int32_t index, const std::string& version);
  std::shared_ptr<OLV_App> getAppwithStr(const std::string& name);
  std::shared_ptr<OLV_App> getAppwithAEnum(int32_t index);
  std::shared_ptr<OLV_App> getAppwithZEnum(int32_t index);
  std::string getStartId() const;

  void reportEnv(const Environment& env);
  void reportEvt(const std::shared_ptr<OLV_Event>& event);
  void reportApp(const std::shared_ptr<OLV_App>& app);
  void reportWgt(const std::shared_ptr<OLV_Widget>& widget);
  void reportMplay(const std::shared_ptr<OLV_MusicPlay>& play);
  void reportVplay(const std::shared_ptr<OLV_VideoPlay>& play);

  // Session handlers, called through the notification centre.
  void DidBecomeActive(const platform::Notification& note);
  void WillResignActive(const platform::Notification& note);

  const Environment& env() const { return env_; }
  std::string sessionId() const;
  bool pollRunning() const { return config_.polling(); }

  // The account kit's analytics.
  void sharedWithArea(int area) override;
  void setAppVersion(const std::string& appName, const std::string& version) override;
  void reportEvent(const std::string& appName, int kind,
                   const std::vector<std::pair<std::string, std::string>>& properties) override;

  // Drops the shared facade and the configuration values: a new process.
  static void resetShared();

 private:
  explicit Olvan(Collaborators collaborators);
  void setUp(int32_t area);
  void enqueue(std::unique_ptr<class MsgBase> msg);

  Collaborators c_;
  Environment env_;
  Config config_;
  std::unique_ptr<ConUtilMonitor> pcnUtl_;
  mutable std::mutex registryMutex_;
  std::map<std::string, std::shared_ptr<OLV_App>> pdicApp_;
  std::shared_ptr<OLV_App> sessionApp_;
  std::string strUUID_;
  bool rptEnv_ = false;
  std::shared_ptr<platform::ObserverToken> activeToken_;
  std::shared_ptr<platform::ObserverToken> resignToken_;
};

}  // namespace qf::tracker
