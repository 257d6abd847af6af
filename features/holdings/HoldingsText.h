#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qf::holdings {

// An amount in fen as yuan with "," grouping and two decimals ("1,234.56").
std::string yuanText(const std::optional<int64_t>& fen, const std::string& absent = "0.00");
// The same with the unit: "1,234.56元", and "0.00元" for no amount.
std::string yuanTextWithUnit(const std::optional<int64_t>& fen);

}  // namespace qf::holdings
