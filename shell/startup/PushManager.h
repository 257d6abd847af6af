#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qf::shell {

// Tags and aliases of this device at the remote-notification service. Each
// call is passed on as it is; without the service it does nothing.
class PushManager {
 public:
  static constexpr const char* kAliasType = "kUMessageAliasQuorFinal";

  static PushManager& SharPushManager();

  void addTag(const std::string& tag);
  void removeTag(const std::string& tag);
  void resetTags(const std::string& ignored = {});
  void addAlias(const std::string& alias);
  void removeAlias(const std::string& alias);

  std::string bundleIDUM;
  nlohmann::json userInfo;
};

}  // namespace qf::shell
