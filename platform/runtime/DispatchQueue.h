#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf::platform {

class RunLoop;

// Background work. A serial queue runs its tasks one at a time in order; the
// concurrent queue runs them in any order. Results go back to the main loop
// with RunLoop::main().post(...).
//
// When the main loop is in Virtual mode, a queue has no thread of its own: its
// tasks are steps on the main loop (so tests are deterministic), and pause()
// becomes a delay on the virtual clock.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  enum class Kind { Serial, Concurrent };

  static std::shared_ptr<DispatchQueue> makeSerial(std::string label);
  // The shared concurrent queue.
  static DispatchQueue& global();

  ~DispatchQueue();

  const std::string& label() const { return label_; }
  void async(std::function<void()> fn);
  void asyncAfter(double seconds, std::function<void()> fn);
  // Called from a task running on this serial queue: the next task starts
  // no earlier than `seconds` after the current one ends.
  void pause(double seconds);
  // True while the caller runs as a task of this queue.
  bool isCurrent() const;

 private:
  DispatchQueue(Kind kind, std::string label);
  void enqueue(std::function<void()> fn);
  void scheduleVirtualDrain(double delay);
  void drainOneVirtual();
  void workerLoop();

  Kind kind_;
  std::string label_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  double pendingPause_ = 0;
  bool drainScheduled_ = false;
  bool stop_ = false;
  bool virtualMode_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qf::platform
