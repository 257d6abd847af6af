#pragma once

#include <string>
#include <string_view>

namespace qf::accountkit {

// The kit's analytics events, recorded through the tracker facade.
class RQASDataStatistics {
 public:
  static constexpr const char* kKitAppName = "QuorLoginSDK";

  static void addEventKey(const std::string& key, const std::string& value);
  static int areaWithRegion(std::string_view region);
};

}  // namespace qf::accountkit
