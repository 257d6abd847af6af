#pragma once

#include <cstdint>
#include <optional>

namespace qf::wealth {

// Days of the interest year for a `bearingBase` code: 1 is a 360-day year,
// anything else (absent included) a 365-day one.
inline double bearingDays(const std::optional<int64_t>& bearingBase) { return bearingBase == 1 ? 360 : 365; }

}  // namespace qf::wealth
