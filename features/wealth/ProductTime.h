#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "foundation/DateText.h"

namespace qf::wealth {

// Whole seconds from `earlier` to `later`, the fraction dropped; 0 when
// either is absent. Each date is cut to milliseconds first, so distant dates
// cannot overflow the difference.
inline int64_t secondsBetween(const std::optional<foundation::Date>& later, const std::optional<foundation::Date>& earlier) {
  if (!later || !earlier) return 0;
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const int64_t a = duration_cast<milliseconds>(later->time_since_epoch()).count();
  const int64_t b = duration_cast<milliseconds>(earlier->time_since_epoch()).count();
  return (a - b) / 1000;
}

}  // namespace qf::wealth
