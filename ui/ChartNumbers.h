#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qf::ui {

// Numbers the charts read from reply texts. A text counts only when the
// whole of it is one finite decimal number, so "3.5%" or "" never passes
// for 3.5 or 0.
std::optional<double> decimalNumber(std::string_view text);
// A series value (a number or a decimal text); anything unreadable or not
// finite plots as 0.
double plottedValue(const nlohmann::json& value);
// The value clamped into [low, high] (low when it is not a number).
double clampedInto(double value, double low, double high);

}  // namespace qf::ui
