#include "platform/runtime/DispatchQueue.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"

namespace qf::platform {
namespace {

constexpr int kConcurrentWorkers = 4;
thread_local const DispatchQueue* t_current = nullptr;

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

DispatchQueue::DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

DispatchQueue::~DispatchQueue() {
  std::vector<std::thread> workers;
  std::shared_ptr<Timer> drain;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    workers.swap(workers_);
    drain = std::move(drainTimer_);
  }
  cv_.notify_all();
  if (drain) drain->invalidate();
  for (auto& w : workers) {
    if (w.get_id() == std::this_thread::get_id()) {
      w.detach();  // the last owner was one of our own tasks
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
  std::lock_guard lock(mutex_);
  pauseRequested_ = std::max(pauseRequested_, seconds);
}

bool DispatchQueue::isCurrent() const { return t_current == this; }

void DispatchQueue::discardPending() {
  // Declared first so that the tasks' captures are released after the lock.
  std::multimap<double, std::function<void()>> dropped;
  std::shared_ptr<Timer> drain;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(tasks_);
    drain = std::move(drainTimer_);
    // A rest asked for on the previous run's clock would stall the new one.
    notBefore_ = 0;
  }
  if (drain) drain->invalidate();
}

void DispatchQueue::enqueueAt(double due, std::function<void()> fn) {
  bool isVirtual = mainIsVirtual();
  std::lock_guard lock(mutex_);
  if (stop_) return;
  tasks_.emplace(due, std::move(fn));
  if (isVirtual) {
    scheduleVirtualDrainLocked(RunLoop::main().now());
  } else {
    ensureWorkersLocked();
    cv_.notify_one();
  }
}

void DispatchQueue::runTask(std::function<void()>& fn) {
  const DispatchQueue* previous = t_current;
  t_current = this;
  // A failing task must not stop a serial queue for good nor end a worker thread.
  try {
    fn();
  } catch (const std::exception& error) {
    Runtime::report(Runtime::Severity::Error, "a task of queue \"" + label_ + "\" failed: " + error.what());
  } catch (...) {
    Runtime::report(Runtime::Severity::Error, "a task of queue \"" + label_ + "\" failed");
  }
  t_current = previous;
}

// Virtual mode: one pending drain step on the main loop at the time the next
// task may start.
void DispatchQueue::scheduleVirtualDrainLocked(double now) {
  if (tasks_.empty() || (kind_ == Kind::Serial && running_ > 0)) return;
  double at = std::max(tasks_.begin()->first, kind_ == Kind::Serial ? notBefore_ : 0.0);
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
  std::function<void()> fn;
  {
    std::lock_guard lock(mutex_);
    drainTimer_.reset();
    double now = RunLoop::main().now();
    if (tasks_.empty() || tasks_.begin()->first > now) {
      scheduleVirtualDrainLocked(now);
      return;
    }
    fn = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
    ++running_;
    pauseRequested_ = 0;
  }
  runTask(fn);
  std::lock_guard lock(mutex_);
  --running_;
  double now = RunLoop::main().now();
  if (kind_ == Kind::Serial) notBefore_ = now + pauseRequested_;
  pauseRequested_ = 0;
  if (!stop_) scheduleVirtualDrainLocked(now);
}

void DispatchQueue::ensureWorkersLocked() {
  size_t want = kind_ == Kind::Serial ? 1 : kConcurrentWorkers;
  while (workers_.size() < want) workers_.emplace_back([this] { workerLoop(); });
}

void DispatchQueue::workerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_) return;
    double now = steadySeconds();
    bool serialBusy = kind_ == Kind::Serial && running_ > 0;
    if (tasks_.empty() || serialBusy) {
      cv_.wait(lock);
      continue;
    }
    double at = std::max(tasks_.begin()->first, kind_ == Kind::Serial ? notBefore_ : 0.0);
    if (at > now) {
      cv_.wait_for(lock, std::chrono::duration<double>(at - now));
      continue;
    }
    auto fn = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
    ++running_;
    lock.unlock();
    runTask(fn);
    fn = nullptr;
    lock.lock();
    --running_;
    if (kind_ == Kind::Serial) {
      notBefore_ = steadySeconds() + pauseRequested_;
      pauseRequested_ = 0;
    }
    cv_.notify_all();
  }
}

}  // namespace qf::platform
