#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>

namespace qf::tracker {

// The clock the configuration poll thread pauses on. The app uses the steady
// clock; tests drive their own so that no test sleeps through a pause.
class PollClock {
 public:
  virtual ~PollClock() = default;
  // Blocks for `seconds`; returns false as soon as `stop` is requested.
  virtual bool waitFor(int64_t seconds, std::stop_token stop) = 0;

  static std::shared_ptr<PollClock> steady();
};

}  // namespace qf::tracker
