#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace qf::platform {
class ObserverToken;
}

namespace qf::network {

// Keeps the last reply of a page as an encrypted file under the caches
// folder ("DataCache/<name>"), so the next start can draw before the network
// answers. The key comes from the setting secrets.responseCacheKeyParts; when
// that is not three texts of 8 ASCII digits the cache is off (nothing saved,
// nothing loaded). Failures are silent: the page simply waits for the network.
class ZQRCacheDataManager {
 public:
  // Names of the pages' caches: the only names the cache stores under.
  static constexpr std::string_view kHomeModel = "zqr_homemodel";
  static constexpr std::string_view kFinderPageModel = "zqr_finderPageModel";
  // Posted by the account kit when the user logs out.
  static constexpr std::string_view kLogoutNotification = "com.Quor.LoginSDK.Notification.DidLogout";

  // Stores a dictionary or array under the name, replacing an older file
  // atomically. Other values, and names that are not the cache's, store
  // nothing.
  static void saveData(const nlohmann::json& value, std::string_view name);
  // The stored value, or nothing when absent, unreadable or not ours.
  static std::optional<nlohmann::json> loadData(std::string_view name);
  // Removes the cache's own files (its names, and what a write of one cut
  // short left beside it), never following a link, from the cache folder or
  // from where a link at the folder points; anything else there stays.
  // Errors are ignored and the rest goes on.
  static void clearAll();

  // Clears the cache on every logout of the account kit, so that the next user
  // of the device never sees the previous user's figures. Subscribes once per
  // notification centre; calling again is harmless.
  static void observeLogout();
};

}  // namespace qf::network
