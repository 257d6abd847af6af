/*
 * Turns reply texts and JSON values into finite numbers that can be drawn, with 0 or the lower
 * bound standing in for unusable input.
 */
#include "ui/ChartNumbers.h"

#include <charconv>
#include <cmath>

namespace qf::ui {

std::optional<double> decimalNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars takes no leading "+", which decimal texts may carry.
  if (text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would lose its plus and be read as -5.
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The end check turns down trailing text such as "%" or an exponent; isfinite turns down "inf"
  // and "nan", which from_chars accepts.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double plottedValue(const nlohmann::json& value) {
  double v = 0;
  if (value.is_number()) {
    v = value.get<double>();
  } else if (value.is_string()) {
    v = decimalNumber(value.get_ref<const std::string&>()).value_or(0);
  }
  return std::isfinite(v) ? v : 0;
}

double clampedInto(double value, double low, double high) {
  // NaN fails every comparison, so it needs its own test to land on low.
  if (std::isnan(value) || value < low) return low;
  return value > high ? high : value;
}

}  // namespace qf::ui
