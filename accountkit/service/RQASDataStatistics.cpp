/*
 * Sends an event to the installed tracker, or does nothing when there is none. The area is set
 * from the manager's region and the app version is set before the report, whose key and value both
 * get the platform as a prefix.
 */
#include "accountkit/service/RQASDataStatistics.h"

#include "accountkit/service/RQASUserManager.h"
#include "tracker/AccountKitTracker.h"

namespace qf::accountkit {

void RQASDataStatistics::addEventKey(const std::string& key, const std::string& value) {
  auto tracker = tracker::AccountKitTracker::installed();
  if (!tracker) return;
  auto& manager = RQASUserManager::defaultUserManager();
  const std::string platform = manager.platform();
  tracker->sharedWithArea(areaWithRegion(manager.region()));
  tracker->setAppVersion(kKitAppName, RQASUserManager::kVersion);
  tracker->reportEvent(kKitAppName, 1, {{platform + "_" + key, platform + "_" + value}});
}

// The match is exact and case-sensitive: "hk" gives 0, like an unlisted region.
int RQASDataStatistics::areaWithRegion(std::string_view region) {
  if (region == "HK") return 1;
  if (region == "TW") return 9;
  if (region == "IN") return 4;
  if (region == "SG") return 6;
  if (region == "TH") return 3;
  if (region == "US") return 2;
  if (region == "CA") return 10;
  return 0;
}

}  // namespace qf::accountkit
