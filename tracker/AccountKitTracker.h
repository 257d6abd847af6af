#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qf::tracker {

// What the account kit's analytics need of the tracker facade. The tracker
// implements it and the app installs it; until then kit events are dropped.
class AccountKitTracker {
 public:
  virtual ~AccountKitTracker() = default;

  // Makes the facade once with this area; later calls keep the first area.
  virtual void sharedWithArea(int area) = 0;
  // Sets the version text of the app record registered under the name (made
  // on first use).
  virtual void setAppVersion(const std::string& appName, const std::string& version) = 0;
  // Builds an event of the kind on the app record with the properties and
  // queues it for upload.
  virtual void reportEvent(const std::string& appName, int kind,
                           const std::vector<std::pair<std::string, std::string>>& properties) = 0;

  static std::shared_ptr<AccountKitTracker> installed() {
    std::lock_guard<std::mutex> lock(mutex());
    return slot();
  }
  static void install(std::shared_ptr<AccountKitTracker> tracker) {
    std::lock_guard<std::mutex> lock(mutex());
    slot() = std::move(tracker);
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::shared_ptr<AccountKitTracker>& slot() {
    static std::shared_ptr<AccountKitTracker> s;
    return s;
  }
};

}  // namespace qf::tracker
