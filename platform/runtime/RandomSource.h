#pragma once

#include <cstdint>
#include <optional>

namespace qf::platform {

// Where the random choices a page makes come from (which card to ask for,
// the tail of an upload's name), so that a run given a seed shows the same
// pages every time. Unseeded it draws from the system's secure generator.
// Keys, identifiers and anything a person keeps secret never come from here.
class RandomSource {
 public:
  // A uniform 32-bit value.
  static uint32_t next();
  // A value below `bound`, as `next() % bound`; 0 when `bound` is 0.
  static uint32_t below(uint32_t bound);
  // From now on a fixed sequence for that seed; none: the system's generator.
  static void seed(std::optional<uint64_t> seed);
};

}  // namespace qf::platform
