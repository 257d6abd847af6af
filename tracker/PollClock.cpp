#include "tracker/PollClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qf::tracker {

namespace {

class SteadyPollClock : public PollClock {
 public:
  bool waitFor(int64_t seconds, std::stop_token stop) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Only a stop request ends the wait early.
    cv_.wait_for(lock, stop, std::chrono::seconds(seconds), [] { return false; });
    return !stop.stop_requested();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any cv_;
};

}  // namespace

std::shared_ptr<PollClock> PollClock::steady() { return std::make_shared<SteadyPollClock>(); }

}  // namespace qf::tracker
