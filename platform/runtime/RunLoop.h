#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qf::platform {

class RunLoop;

// A timer scheduled on a RunLoop. The loop holds the timer (and so its
// callback's captures) until it is invalidated or, for a one-shot timer,
// until it has fired.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  void invalidate();
  bool isValid() const;
  bool repeats() const { return repeats_; }
  double interval() const { return interval_; }
  // Moves the next firing to `seconds` from now on the loop's monotonic clock.
  void setNextFireIn(double seconds);
  double nextFireTime() const;

 private:
  friend class RunLoop;
  Timer(RunLoop* loop, double interval, bool repeats, std::function<void(Timer&)> fn)
      : loop_(loop), interval_(interval), repeats_(repeats), fn_(std::move(fn)) {}

  RunLoop* loop_;
  double interval_;
  bool repeats_;
  std::function<void(Timer&)> fn_;
  bool valid_ = true;
  double fireAt_ = 0;
  uint64_t key_ = 0;
};

// The main queue. In Virtual mode time moves only when a test calls advance()
// or runUntilIdle(); in RealTime mode run() waits on the steady clock.
// post() and postAfter() may be called from any thread; everything else
// belongs to the loop's thread.
class RunLoop {
 public:
  enum class Mode { RealTime, Virtual };

  explicit RunLoop(Mode mode);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The process's main loop. Created lazily in Virtual mode; the launcher
  // replaces it with a RealTime loop at start-up.
  static RunLoop& main();
  static void resetMain(Mode mode);

  Mode mode() const { return mode_; }

  void post(std::function<void()> fn);
  std::shared_ptr<Timer> postAfter(double seconds, std::function<void()> fn);
  std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fn);

  // Monotonic seconds since the loop was made.
  double now() const;
  // Wall clock, seconds since the Unix epoch. In Virtual mode it starts at
  // the real time of creation, moves with advance(), and can be set.
  double wallSeconds() const;
  std::chrono::system_clock::time_point wallNow() const;
  void setWallSeconds(double epochSeconds);

  // Virtual mode: run everything that is due, moving the clock forward by
  // `seconds` in steps to each due time.
  void advance(double seconds);
  // Runs every task that is ready now, including the ones they post.
  void runUntilIdle();

  // RealTime mode: run until quit().
  void run();
  void runFor(double seconds);
  void quit();

  bool isLoopThread() const;
  size_t pendingCount() const;

 private:
  friend class Timer;
  struct Entry {
    std::shared_ptr<Timer> timer;
  };
  void schedule(const std::shared_ptr<Timer>& timer, double at);
  void unschedule(Timer& timer);
  bool runOneDue(double upTo);
  double nextDue() const;

  Mode mode_;
  std::thread::id thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // Keyed by (due time, sequence) so equal due times keep FIFO order.
  std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> queue_;
  uint64_t seq_ = 0;
  double virtualNow_ = 0;
  double wallOffset_ = 0;
  std::chrono::steady_clock::time_point start_;
  bool quit_ = false;
};

}  // namespace qf::platform
