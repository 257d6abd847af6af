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
  // no earlier than `seconds` after the current one ends. The concurrent
  // queue cannot keep its tasks apart, so there it is reported and does
  // nothing; so is a call from outside the queue's tasks. A task never
  // rests inside itself: a second pause() in one task is reported, as its
  // steps all land at one instant. (A background loop with rests is a
  // serial queue with one step and one pause() per task, or a chain of
  // asyncAfter(); either lands each step at its time on the virtual clock.)
  void pause(double seconds);
  // True while the caller runs as a task of this queue.
  bool isCurrent() const;
  // True on the main loop's thread outside every queue task: where UI work
  // belongs. (In Virtual mode queue tasks run on that thread too.)
  static bool isMainQueue();
  // Drops the tasks not yet started. The shared queue outlives a simulated
  // process start; work queued by the previous process must not run in the
  // next one.
  void discardPending();

 private:
  // What the queue's threads share with it. A worker holds only this, never
  // the queue: an owner releasing the queue from another thread waits for the
  // running task, and a queue released by one of its own tasks is gone once
  // that task ends, the worker then finding it stopped.
  struct Core {
    std::mutex mutex;
    std::condition_variable cv;
    std::multimap<double, std::function<void()>> tasks;  // due time -> task, FIFO within a time
    double notBefore = 0;
    double pauseRequested = 0;
    int pausesInTask = 0;  // pause() calls by the running task
    int running = 0;
    bool stop = false;
    std::string label;  // set once at construction
  };

  double clockNow() const;
  void enqueueAt(double due, std::function<void()> fn);
  void scheduleVirtualDrainLocked(double now);
  void drainVirtual();
  void ensureWorkersLocked();
  static void workerLoop(std::shared_ptr<Core> core, Kind kind);
  static void runTask(const Core& core, std::function<void()>& fn);

  const Kind kind_;
  const std::string label_;
  const std::shared_ptr<Core> core_ = std::make_shared<Core>();
  // Guarded by core_->mutex.
  std::shared_ptr<Timer> drainTimer_;
  double drainAt_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace qf::platform
