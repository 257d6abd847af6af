#include "platform/runtime/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Runtime.h"

namespace qf::platform {

// Repeating timers never fire more often than this, so a zero interval
// cannot spin the loop.
constexpr double kMinRepeatInterval = 0.001;

struct RunLoopCore {
  RunLoop::Mode mode;
  mutable std::mutex mutex;
  std::condition_variable wake;
  // Keyed by (due time, sequence) so equal due times keep FIFO order.
  std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> queue;
  uint64_t seq = 0;
  double virtualNow = 0;
  double wallOffset = 0;  // wall seconds at monotonic 0
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::thread::id thread = std::this_thread::get_id();
  bool quit = false;

  double nowLocked() const {
    if (mode == RunLoop::Mode::Virtual) return virtualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void scheduleLocked(const std::shared_ptr<Timer>& t, double at) {
    if (t->queued_) queue.erase({t->fireAt_, t->seq_});
    t->fireAt_ = at;
    t->seq_ = ++seq;
    t->queued_ = true;
    queue.emplace(std::make_pair(at, t->seq_), t);
    wake.notify_all();
  }

  std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> dropAll() {
    std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> dropped;
    std::lock_guard lock(mutex);
    for (auto& [key, t] : queue) {
      t->queued_ = false;
      t->valid_ = false;
    }
    dropped.swap(queue);
    return dropped;
  }

  void unscheduleLocked(Timer& t) {
    if (!t.queued_) return;
    queue.erase({t.fireAt_, t.seq_});
    t.queued_ = false;
  }

  // Pops and runs the earliest entry due at or before `upTo`. Returns false
  // when there is none.
  bool runOneDue(double upTo) {
    std::shared_ptr<Timer> timer;
    {
      std::lock_guard lock(mutex);
      if (queue.empty()) return false;
      auto it = queue.begin();
      if (it->first.first > upTo) return false;
      timer = it->second;
      queue.erase(it);
      timer->queued_ = false;
      if (mode == RunLoop::Mode::Virtual) virtualNow = std::max(virtualNow, timer->fireAt_);
      if (!timer->valid_) return true;
      if (timer->repeats_) {
        scheduleLocked(timer, timer->fireAt_ + std::max(timer->interval_, kMinRepeatInterval));
      } else {
        timer->valid_ = false;
      }
    }
    // A one-shot timer's callback (and what it captured) goes with this call.
    auto fn = timer->repeats_ ? timer->fn_ : std::move(timer->fn_);
    if (!fn) return true;
    // A failing task must neither end the loop nor keep the later ones from running.
    try {
      fn(*timer);
    } catch (const std::exception& error) {
      Runtime::report(Runtime::Severity::Error, std::string("a main-loop task failed: ") + error.what());
    } catch (...) {
      Runtime::report(Runtime::Severity::Error, "a main-loop task failed");
    }
    return true;
  }
};

void Timer::invalidate() {
  valid_ = false;
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    core->unscheduleLocked(*this);
  }
}

void Timer::setNextFireIn(double seconds) {
  auto core = core_.lock();
  if (!core || !valid_) return;
  std::lock_guard lock(core->mutex);
  // Find our own shared_ptr through the queue entry, if still queued.
  std::shared_ptr<Timer> self;
  if (queued_) {
    auto it = core->queue.find({fireAt_, seq_});
    if (it != core->queue.end()) self = it->second;
  }
  if (!self) return;  // fired one-shot: nothing to move
  core->scheduleLocked(self, core->nowLocked() + std::max(0.0, seconds));
}

double Timer::nextFireTime() const {
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    return fireAt_;
  }
  return fireAt_;
}

namespace {
std::mutex g_mainMutex;
std::unique_ptr<RunLoop> g_main;
}  // namespace

RunLoop::RunLoop(Mode mode) : mode_(mode), core_(std::make_shared<RunLoopCore>()) {
  core_->mode = mode;
  core_->wallOffset =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

RunLoop::~RunLoop() {
  // Callbacks' captures are released at the end, outside the lock.
  auto dropped = core_->dropAll();
}

RunLoop& RunLoop::main() {
  std::lock_guard lock(g_mainMutex);
  if (!g_main) g_main = std::make_unique<RunLoop>(Mode::Virtual);
  return *g_main;
}

void RunLoop::resetMain(Mode mode) {
  std::unique_ptr<RunLoop> old;
  {
    std::lock_guard lock(g_mainMutex);
    old = std::move(g_main);
    g_main = std::make_unique<RunLoop>(mode);
  }
}

void RunLoop::post(std::function<void()> fn) { postAfter(0, std::move(fn)); }

std::shared_ptr<Timer> RunLoop::postAfter(double seconds, std::function<void()> fn) {
  auto timer = std::make_shared<Timer>(core_, 0, false, [fn = std::move(fn)](Timer&) {
    if (fn) fn();
  });
  std::lock_guard lock(core_->mutex);
  core_->scheduleLocked(timer, core_->nowLocked() + std::max(0.0, seconds));
  return timer;
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fn) {
  auto timer = std::make_shared<Timer>(core_, interval, repeats, std::move(fn));
  std::lock_guard lock(core_->mutex);
  core_->scheduleLocked(timer, core_->nowLocked() + std::max(0.0, interval));
  return timer;
}

double RunLoop::now() const {
  std::lock_guard lock(core_->mutex);
  return core_->nowLocked();
}

double RunLoop::wallSeconds() const {
  std::lock_guard lock(core_->mutex);
  return core_->wallOffset + core_->nowLocked();
}

std::chrono::system_clock::time_point RunLoop::wallNow() const {
  auto micros = static_cast<int64_t>(wallSeconds() * 1e6);
  return std::chrono::system_clock::time_point(std::chrono::microseconds(micros));
}

void RunLoop::setWallSeconds(double epochSeconds) {
  std::lock_guard lock(core_->mutex);
  core_->wallOffset = epochSeconds - core_->nowLocked();
}

void RunLoop::advance(double seconds) {
  double target;
  {
    std::lock_guard lock(core_->mutex);
    target = core_->nowLocked() + std::max(0.0, seconds);
  }
  while (core_->runOneDue(target)) {
  }
  std::lock_guard lock(core_->mutex);
  if (mode_ == Mode::Virtual) core_->virtualNow = std::max(core_->virtualNow, target);
}

void RunLoop::runUntilIdle() {
  for (;;) {
    double upTo;
    {
      std::lock_guard lock(core_->mutex);
      upTo = core_->nowLocked();
    }
    if (!core_->runOneDue(upTo)) return;
  }
}

void RunLoop::run() {
  {
    std::lock_guard lock(core_->mutex);
    core_->thread = std::this_thread::get_id();
    core_->quit = false;
  }
  for (;;) {
    {
      std::unique_lock lock(core_->mutex);
      if (core_->quit) return;
      if (core_->queue.empty()) {
        core_->wake.wait(lock, [&] { return core_->quit || !core_->queue.empty(); });
        continue;
      }
      double due = core_->queue.begin()->first.first;
      double now = core_->nowLocked();
      if (due > now) {
        if (mode_ == Mode::Virtual) {
          core_->virtualNow = due;  // nothing else can move a virtual clock here
        } else {
          core_->wake.wait_for(lock, std::chrono::duration<double>(due - now));
          continue;
        }
      }
    }
    runUntilIdle();
  }
}

void RunLoop::runFor(double seconds) {
  auto stop = postAfter(seconds, [this] { quit(); });
  run();
  stop->invalidate();
}

void RunLoop::quit() {
  std::lock_guard lock(core_->mutex);
  core_->quit = true;
  core_->wake.notify_all();
}

bool RunLoop::isLoopThread() const {
  std::lock_guard lock(core_->mutex);
  return core_->thread == std::this_thread::get_id();
}

size_t RunLoop::pendingCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->queue.size();
}

}  // namespace qf::platform
