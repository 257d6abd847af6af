/*
 * Picks the text form of a JSON value by its stored type, with separate paths for whole and
 * fractional floats.
 */
#include "foundation/ZQRNetworkValueText.h"

#include <charconv>
#include <cmath>

namespace qf::foundation {

std::string valueText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<uint64_t>());
    case nlohmann::json::value_t::number_float: {
      double d = value.get<double>();
      // Below 1e15 a whole double fits int64_t exactly. Without this path, to_chars would pick the
      // shorter "1e+05" for 100000.0 instead of "100000".
      if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15) {
        return std::to_string(static_cast<int64_t>(d));
      }
      char buffer[64];
      auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
      return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
    }
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "1" : "0";
    case nlohmann::json::value_t::null:
      return "<null>";
    default:
      // Invalid UTF-8 becomes the replacement character here, where strict handling would throw.
      return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

}  // namespace qf::foundation
