#pragma once

#include <optional>
#include <string>

namespace qf::accountkit {

// The kit's reader and writer of standard user defaults.
class RQASSettingManager {
 public:
  // The value under the key as text (a number as its decimal text); none when
  // absent or of another type.
  static std::optional<std::string> getStringValueFromUserDefaults(const std::string& key);
  // Stores and flushes; a missing value stores nothing.
  static void saveStringValueToUserDefaults(const std::optional<std::string>& value, const std::string& key);
};

}  // namespace qf::accountkit
