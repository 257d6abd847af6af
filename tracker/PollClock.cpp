#include "tracker/PollClock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qf::tracker {

namespace {

constexpr int64_t kLongestStep = 24 * 60 * 60;

class SteadyPollClock : public PollClock {
 public:
  bool waitFor(int64_t seconds, std::stop_token stop) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // A served interval may be billions of minutes: as one deadline in
    // nanoseconds it would overflow into the past and the poll would spin.
    // Waiting a day at a time keeps every deadline in range.
    while (seconds > 0 && !stop.stop_requested()) {
      const int64_t step = std::min<int64_t>(seconds, kLongestStep);
      // Only a stop request ends the wait early.
      cv_.wait_for(lock, stop, std::chrono::seconds(step), [] { return false; });
      seconds -= step;
    }
    return !stop.stop_requested();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any cv_;
};

}  // namespace

std::shared_ptr<PollClock> PollClock::steady() { return std::make_shared<SteadyPollClock>(); }

}  // namespace qf::tracker
