#include "platform/runtime/DispatchQueue.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"

namespace qf::platform {
namespace {

constexpr int kConcurrentWorkers = 4;
constexpr double kVirtualSlack = 1e-9;
// The core of the queue whose task this thread is running.
thread_local const void* t_current = nullptr;

bool mainIsVirtual() { return RunLoop::main().mode() == RunLoop::Mode::Virtual; }

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label) {
  return std::make_shared<DispatchQueue>(Kind::Serial, std::move(label));
}

DispatchQueue& DispatchQueue::global() {
  // Never destroyed: tasks may still reach it while the process exits.
  static auto* queue = new std::shared_ptr<DispatchQueue>(
      std::make_shared<DispatchQueue>(Kind::Concurrent, "global"));
  return **queue;
}

DispatchQueue::DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {
  core_->label = label_;
}

DispatchQueue::~DispatchQueue() {
  std::vector<std::thread> workers;
  std::shared_ptr<Timer> drain;
  {
    std::lock_guard lock(core_->mutex);
    core_->stop = true;
    workers.swap(workers_);
    drain = std::move(drainTimer_);
  }
  core_->cv.notify_all();
  if (drain) drain->invalidate();
  for (auto& w : workers) {
    if (w.get_id() == std::this_thread::get_id()) {
      w.detach();  // the last owner was one of our own tasks; the worker ends on its own
    } else {
      w.join();
    }
  }
}

double DispatchQueue::clockNow() const { return mainIsVirtual() ? RunLoop::main().now() : steadySeconds(); }

void DispatchQueue::async(std::function<void()> fn) { enqueueAt(clockNow(), std::move(fn)); }

void DispatchQueue::asyncAfter(double seconds, std::function<void()> fn) {
  enqueueAt(clockNow() + std::max(0.0, seconds), std::move(fn));
}

void DispatchQueue::pause(double seconds) {
  if (kind_ == Kind::Concurrent) {
    Runtime::report(Runtime::Severity::Warning, "pause() on the concurrent queue \"" + label_ +
                                                    "\" does nothing: a loop with rests needs a serial queue");
    return;
  }
  if (!isCurrent()) {
    Runtime::report(Runtime::Severity::Warning, "pause() outside a task of the serial queue \"" + label_ +
                                                    "\" does nothing: only a running task can delay the next one");
    return;
  }
  int calls = 0;
  {
    std::lock_guard lock(core_->mutex);
    core_->pauseRequested = std::max(core_->pauseRequested, seconds);
    calls = ++core_->pausesInTask;
  }
  if (calls == 2) {
    Runtime::report(Runtime::Severity::Warning,
                    "pause() called again in one task of the serial queue \"" + label_ +
                        "\": a task does not rest inside itself, pause() only delays the next task; "
                        "a loop with rests makes each step a task of its own");
  }
}

bool DispatchQueue::isCurrent() const { return t_current == core_.get(); }

bool DispatchQueue::isMainQueue() { return t_current == nullptr && RunLoop::main().isLoopThread(); }

void DispatchQueue::discardPending() {
  // Declared first so that the tasks' captures are released after the lock.
  std::multimap<double, std::function<void()>> dropped;
  std::shared_ptr<Timer> drain;
  {
    std::lock_guard lock(core_->mutex);
    dropped.swap(core_->tasks);
    drain = std::move(drainTimer_);
    // A rest asked for on the previous run's clock would stall the new one.
    core_->notBefore = 0;
  }
  if (drain) drain->invalidate();
}

void DispatchQueue::enqueueAt(double due, std::function<void()> fn) {
  bool isVirtual = mainIsVirtual();
  std::lock_guard lock(core_->mutex);
  if (core_->stop) return;
  core_->tasks.emplace(due, std::move(fn));
  if (isVirtual) {
    scheduleVirtualDrainLocked(RunLoop::main().now());
  } else {
    ensureWorkersLocked();
    core_->cv.notify_one();
  }
}

void DispatchQueue::runTask(const Core& core, std::function<void()>& fn) {
  const void* previous = t_current;
  t_current = &core;
  // A failing task must not stop a serial queue for good nor end a worker thread.
  try {
    fn();
  } catch (const std::exception& error) {
    Runtime::report(Runtime::Severity::Error, "a task of queue \"" + core.label + "\" failed: " + error.what());
  } catch (...) {
    Runtime::report(Runtime::Severity::Error, "a task of queue \"" + core.label + "\" failed");
  }
  t_current = previous;
}

// Virtual mode: one pending drain step on the main loop at the time the next
// task may start.
void DispatchQueue::scheduleVirtualDrainLocked(double now) {
  auto& c = *core_;
  if (c.tasks.empty() || (kind_ == Kind::Serial && c.running > 0)) return;
  double at = std::max(c.tasks.begin()->first, kind_ == Kind::Serial ? c.notBefore : 0.0);
  if (drainTimer_ && drainTimer_->isValid()) {
    if (drainAt_ <= at) return;
    drainTimer_->invalidate();
  }
  drainAt_ = at;
  std::weak_ptr<DispatchQueue> weak = weak_from_this();
  drainTimer_ = RunLoop::main().postAfter(std::max(0.0, at - now), [weak] {
    if (auto self = weak.lock()) self->drainVirtual();
  });
}

void DispatchQueue::drainVirtual() {
  auto& c = *core_;
  std::function<void()> fn;
  {
    std::lock_guard lock(c.mutex);
    drainTimer_.reset();
    double now = RunLoop::main().now();
    // The loop keeps whole nanoseconds and our due times are seconds: a task
    // due within a nanosecond is due now, or the drain would be posted again
    // at the same instant for ever.
    if (c.tasks.empty() || c.tasks.begin()->first > now + kVirtualSlack) {
      scheduleVirtualDrainLocked(now);
      return;
    }
    fn = std::move(c.tasks.begin()->second);
    c.tasks.erase(c.tasks.begin());
    ++c.running;
    c.pauseRequested = 0;
    c.pausesInTask = 0;
  }
  runTask(*core_, fn);
  std::lock_guard lock(c.mutex);
  --c.running;
  double now = RunLoop::main().now();
  if (kind_ == Kind::Serial) c.notBefore = now + c.pauseRequested;
  c.pauseRequested = 0;
  if (!c.stop) scheduleVirtualDrainLocked(now);
}

void DispatchQueue::ensureWorkersLocked() {
  size_t want = kind_ == Kind::Serial ? 1 : kConcurrentWorkers;
  while (workers_.size() < want) workers_.emplace_back(workerLoop, core_, kind_);
}

void DispatchQueue::workerLoop(std::shared_ptr<Core> core, Kind kind) {
  auto& c = *core;
  std::unique_lock lock(c.mutex);
  for (;;) {
    if (c.stop) return;
    double now = steadySeconds();
    bool serialBusy = kind == Kind::Serial && c.running > 0;
    if (c.tasks.empty() || serialBusy) {
      c.cv.wait(lock);
      continue;
    }
    double at = std::max(c.tasks.begin()->first, kind == Kind::Serial ? c.notBefore : 0.0);
    if (at > now) {
      c.cv.wait_for(lock, std::chrono::duration<double>(at - now));
      continue;
    }
    auto fn = std::move(c.tasks.begin()->second);
    c.tasks.erase(c.tasks.begin());
    ++c.running;
    c.pausesInTask = 0;
    lock.unlock();
    // The worker holds only the core, never the queue: an owner that releases
    // the queue waits in its destructor for the running task to end.
    runTask(c, fn);
    // The task and, if it held the last reference, the queue go here,
    // outside the lock.
    fn = nullptr;
    lock.lock();
    --c.running;
    if (kind == Kind::Serial) {
      c.notBefore = steadySeconds() + c.pauseRequested;
      c.pauseRequested = 0;
    }
    c.cv.notify_all();
  }
}

}  // namespace qf::platform
