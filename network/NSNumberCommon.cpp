/*
 * Turns a JSON number into plain text for the string-based money and decimal helpers.
 */
#include "network/NSNumberCommon.h"

#include <charconv>
#include <cmath>

namespace qf::network {

std::string numberStringValue(const nlohmann::json& number) {
  if (number.is_boolean()) return number.get<bool>() ? "1" : "0";
  // Tested before the signed case because is_number_integer also holds for unsigned values, and
  // one above INT64_MAX would come out negative there.
  if (number.is_number_unsigned()) return std::to_string(number.get<std::uint64_t>());
  if (number.is_number_integer()) return std::to_string(number.get<std::int64_t>());
  if (number.is_number_float()) {
    const double value = number.get<double>();
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
  }
  return {};
}

}  // namespace qf::network
