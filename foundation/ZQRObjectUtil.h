#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace qf::foundation {

// Emptiness tests for values taken from JSON.
class ZQRObjectUtil {
 public:
  ZQRObjectUtil() = delete;
  // Absent, null, or an empty object, array or text. A number (0 included) is not empty.
  static bool isEmptyObject(const std::optional<nlohmann::json>& value);
  // Of the given JSON type and not an empty object, array or text.
  static bool isNonEmptyObject(const std::optional<nlohmann::json>& value, nlohmann::json::value_t type);
  static bool isNonEmptyString(const std::optional<nlohmann::json>& value);
};

}  // namespace qf::foundation
