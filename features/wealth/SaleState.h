#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qf::wealth {

// The share of an issue that is sold, in single precision as the server's
// stock numbers are compared: 1 - usable / total. No total (or 0) counts as
// sold out, so nothing divides by zero; an absent usable stock counts as 0.
float soldFraction(const std::optional<int64_t>& usableStock, const std::optional<int64_t>& totalStock);

// The sale-state text of the wealth cards: the thresholds compared as floats.
std::string wealthCardSaleText(float sold);
// The sale-state text of the fixed-term list cell: the float share against
// the double thresholds, so a share that rounds just above 0.3 or 0.8 in
// single precision reads as the next state.
std::string fixedListSaleText(float sold);

}  // namespace qf::wealth
