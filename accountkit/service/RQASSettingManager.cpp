#include "accountkit/service/RQASSettingManager.h"

#include "platform/runtime/UserDefaults.h"

namespace qf::accountkit {

std::optional<std::string> RQASSettingManager::getStringValueFromUserDefaults(const std::string& key) {
  auto& defaults = platform::UserDefaults::standard();
  if (auto s = defaults.stringForKey(key)) return s;
  if (auto i = defaults.integerForKey(key)) return std::to_string(*i);
  return std::nullopt;
}

void RQASSettingManager::saveStringValueToUserDefaults(const std::optional<std::string>& value, const std::string& key) {
  if (!value) return;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(key, *value);
  defaults.synchronize();
}

}  // namespace qf::accountkit
