#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CommonMsg.pb.h"
#include "tracker/PollClock.h"

namespace qf::tracker::testing {

// Keys of a request's properties, in wire order.
template <typename Request>
std::vector<std::string> propKeys(const Request& request) {
  std::vector<std::string> keys;
  for (const auto& p : request.props()) keys.push_back(p.key());
  return keys;
}

// The value of the first property under `key`, or "<absent>".
template <typename Request>
std::string propValue(const Request& request, const std::string& key) {
  for (const auto& p : request.props()) {
    if (p.key() == key) return p.value();
  }
  return "<absent>";
}

// The record's own keys: the wire keys before "app_version"/"app_run_id".
inline std::vector<std::string> commonKeys() {
  return {"olvan_version", "olvan_sessionId", "olvan_area", "olvan_domain", "olvan_region"};
}

inline std::map<std::string, std::string> actionProps(const msg::CommonMsg_Action& action) {
  std::map<std::string, std::string> out;
  for (const auto& p : action.props()) out[p.key()] = p.value();
  return out;
}

inline std::vector<std::string> actionPropKeys(const msg::CommonMsg_Action& action) {
  std::vector<std::string> out;
  for (const auto& p : action.props()) out.push_back(p.key());
  return out;
}

// A clock that moves only when the test says so. The poll thread blocks in
// waitFor until enough virtual time has passed or it is told to stop.
class ManualPollClock : public PollClock {
 public:
  bool waitFor(int64_t seconds, std::stop_token stop) override {
    std::unique_lock<std::mutex> lock(mutex_);
    const int64_t deadline = now_ + seconds;
    ++waiters_;
    waits_.push_back(seconds);
    changed_.notify_all();
    cv_.wait(lock, stop, [&] { return now_ >= deadline; });
    --waiters_;
    changed_.notify_all();
    return !stop.stop_requested();
  }

  void advance(int64_t seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += seconds;
    cv_.notify_all();
  }

  // Blocks (bounded in real time, by minutes: a loaded machine is slow)
  // until `count` waits have begun in all.
  bool waitForWaits(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(2), [&] { return waits_.size() >= count; });
  }

  std::vector<int64_t> waits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  std::condition_variable_any changed_;
  int64_t now_ = 0;
  int waiters_ = 0;
  std::vector<int64_t> waits_;
};

}  // namespace qf::tracker::testing
