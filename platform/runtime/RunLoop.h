#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace qf::platform {

class IoSource;
class RunLoop;
struct RunLoopCore;

// A timer scheduled on a RunLoop. The loop holds the timer (and so its
// callback's captures) until it is invalidated or, for a one-shot timer,
// until it has fired; invalidate() also lets go of the callback, so a page
// holding its timer whose callback holds the page is freed. A one-shot timer
// is still valid inside its own callback. A timer outliving its loop does
// nothing.
class Timer {
 public:
  void invalidate();
  bool isValid() const { return valid_.load(); }
  bool repeats() const { return repeats_; }
  double interval() const { return interval_; }
  // Moves the next firing to `seconds` from now on the loop's monotonic clock.
  void setNextFireIn(double seconds);
  double nextFireTime() const;

  Timer(std::weak_ptr<RunLoopCore> core, double interval, bool repeats, std::function<void(Timer&)> fn);

 private:
  friend struct RunLoopCore;
  std::weak_ptr<RunLoopCore> core_;
  double interval_;
  int64_t intervalNanos_;
  bool repeats_;
  std::atomic<bool> valid_{true};
  // Guarded by the core's mutex.
  std::function<void(Timer&)> fn_;
  int64_t fireAt_ = 0;
  uint64_t seq_ = 0;
  bool queued_ = false;
};

// The main queue. In Virtual mode time moves only when a test calls advance()
// or runUntilIdle(); in RealTime mode run() waits on the steady clock. Times
// are kept as whole nanoseconds, so split advances add up exactly; seconds
// appear only at this interface. A clock move that would leave the range is
// refused and reported. In RealTime mode a repeating timer that fell behind
// fires once and goes on from its next due time in the future.
// Besides its tasks the loop waits on the descriptors of its I/O sources
// (see IoSource) and hands them what is ready; a loop that would sleep sleeps
// in that wait. post(), postAfter() and addIoSource() may be called from any
// thread; everything else belongs to the loop's thread.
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

  // Virtual mode: runs everything due up to now + `seconds`, moving the clock
  // to each due time in turn, and leaves it at now + `seconds`. The I/O
  // sources get a look before each task, so real transfers go on meanwhile.
  void advance(double seconds);
  // Runs every task that is ready now, including the ones they post, and
  // hands ready descriptors to their sources as long as that gives it more
  // tasks to run.
  void runUntilIdle();
  // The same, asking `goOn` after each task; false when it said to stop
  // before the loop was idle (a task that posts itself again never lets the
  // loop be idle).
  bool runUntilIdle(const std::function<bool()>& goOn);

  // Waits at most `maxRealSeconds` on the real clock for a descriptor to be
  // ready or a task to be posted, and hands what is ready to its source; runs
  // no task and leaves the clock alone. For a thread that waits on the
  // outside world, such as a test waiting for its server. Returns whether a
  // source had anything ready or due.
  bool waitForIo(double maxRealSeconds);

  // The loop holds the source weakly: a source that is gone is dropped.
  // A replaced main loop hands its sources to the new one.
  void addIoSource(std::weak_ptr<IoSource> source);

  // One turn for a caller that waits inside a task (a synchronous wait on
  // the main thread): runs the earliest task once it is due. An idle
  // Virtual loop waits on the real clock while a source has work in flight,
  // else moves its clock to the next due timer; a RealTime loop waits for
  // one at most `maxWaitSeconds`. False when nothing ran: in Virtual mode
  // that means nothing is left that could end the wait.
  bool runOnce(double maxWaitSeconds = 3600);

  // RealTime mode: run until quit().
  void run();
  void runFor(double seconds);
  void quit();

  // The loop's thread (the one that made it, or the one in run()).
  bool isLoopThread() const;
  size_t pendingCount() const;

 private:
  Mode mode_;
  std::shared_ptr<RunLoopCore> core_;
};

}  // namespace qf::platform
