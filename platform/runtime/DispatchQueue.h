#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf::platform {

class Timer;

// Background work. A serial queue runs its tasks one at a time in order; the
// concurrent queue runs them in any order. Results go back to the main loop
// with RunLoop::main().post(...).
//
// When the main loop is in Virtual mode, a queue has no thread of its own: its
// tasks are steps on the main loop (so tests are deterministic), and pause()
// and asyncAfter() are delays on the virtual clock.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  enum class Kind { Serial, Concurrent };

  static std::shared_ptr<DispatchQueue> makeSerial(std::string label);
  // The shared concurrent queue.
  static DispatchQueue& global();

  DispatchQueue(Kind kind, std::string label);
  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const { return label_; }
  Kind kind() const { return kind_; }
  void async(std::function<void()> fn);
  void asyncAfter(double seconds, std::function<void()> fn);
  // Called from a task running on this serial queue: the next task starts
  // no earlier than `seconds` after the current one ends.
  void pause(double seconds);
  // True while the caller runs as a task of this queue.
  bool isCurrent() const;
  // Drops the tasks not yet started. The shared queue outlives a simulated
  // process start; work queued by the previous process must not run in the
  // next one.
  void discardPending();

 private:
  double clockNow() const;
  void enqueueAt(double due, std::function<void()> fn);
  void scheduleVirtualDrainLocked(double now);
  void drainVirtual();
  void ensureWorkersLocked();
  void workerLoop();
  void runTask(std::function<void()>& fn);

  const Kind kind_;
  const std::string label_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<double, std::function<void()>> tasks_;  // due time -> task, FIFO within a time
  double notBefore_ = 0;
  double pauseRequested_ = 0;
  int running_ = 0;
  bool stop_ = false;
  std::shared_ptr<Timer> drainTimer_;
  double drainAt_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace qf::platform
