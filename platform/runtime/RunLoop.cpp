#include "platform/runtime/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <optional>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Runtime.h"

namespace qf::platform {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
// Repeating timers never fire more often than this, so a zero interval
// cannot spin the loop.
constexpr int64_t kMinRepeatNanos = 1'000'000;
constexpr int64_t kMaxNanos = std::numeric_limits<int64_t>::max();

// Whole nanoseconds of a non-negative span; nullopt when it is not a number
// or does not fit.
std::optional<int64_t> toNanos(double seconds) {
  if (std::isnan(seconds)) return std::nullopt;
  if (seconds <= 0) return 0;
  double nanos = std::round(seconds * static_cast<double>(kNanosPerSecond));
  // 2^63 as a double; anything at or above it does not fit.
  if (nanos >= 9223372036854775808.0) return std::nullopt;
  return static_cast<int64_t>(nanos);
}

// Spans that do not fit are clamped to the end of time: such a delay never
// comes due.
int64_t delayNanos(double seconds) { return toNanos(seconds).value_or(kMaxNanos); }

int64_t addClamped(int64_t a, int64_t b) { return b > kMaxNanos - a ? kMaxNanos : a + b; }

double toSeconds(int64_t nanos) { return static_cast<double>(nanos) / static_cast<double>(kNanosPerSecond); }

}  // namespace

Timer::Timer(std::weak_ptr<RunLoopCore> core, double interval, bool repeats, std::function<void(Timer&)> fn)
    : core_(std::move(core)),
      interval_(interval),
      intervalNanos_(std::max(repeats ? kMinRepeatNanos : 0, delayNanos(interval))),
      repeats_(repeats),
      fn_(std::move(fn)) {}

struct RunLoopCore {
  using Queue = std::map<std::pair<int64_t, uint64_t>, std::shared_ptr<Timer>>;
  RunLoop::Mode mode;
  mutable std::mutex mutex;
  std::condition_variable wake;
  // Keyed by (due time, sequence) so equal due times keep FIFO order.
  Queue queue;
  uint64_t seq = 0;
  int64_t virtualNow = 0;
  int64_t wallOffset = 0;  // wall nanoseconds at monotonic 0
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::thread::id thread = std::this_thread::get_id();
  bool quit = false;

  int64_t nowLocked() const {
    if (mode == RunLoop::Mode::Virtual) return virtualNow;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  }

  void scheduleLocked(const std::shared_ptr<Timer>& t, int64_t at) {
    if (t->queued_) queue.erase({t->fireAt_, t->seq_});
    t->fireAt_ = at;
    t->seq_ = ++seq;
    t->queued_ = true;
    queue.emplace(std::make_pair(at, t->seq_), t);
    wake.notify_all();
  }

  Queue dropAll() {
    Queue dropped;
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
  bool runOneDue(int64_t upTo) {
    std::shared_ptr<Timer> timer;
    std::function<void(Timer&)> fn;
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
        int64_t next = addClamped(timer->fireAt_, timer->intervalNanos_);
        int64_t now = nowLocked();
        if (next <= now) {
          // Fell behind (real time only): the missed firings are skipped.
          int64_t missed = (now - timer->fireAt_) / timer->intervalNanos_;
          next = addClamped(timer->fireAt_, (missed + 1) * timer->intervalNanos_);
        }
        scheduleLocked(timer, next);
        fn = timer->fn_;
      } else {
        // The callback (and what it captured) goes with this call.
        fn = std::move(timer->fn_);
        timer->fn_ = nullptr;
      }
    }
    // A failing task must neither end the loop nor keep the later ones from running.
    if (fn) {
      try {
        fn(*timer);
      } catch (const std::exception& error) {
        Runtime::report(Runtime::Severity::Error, std::string("a main-loop task failed: ") + error.what());
      } catch (...) {
        Runtime::report(Runtime::Severity::Error, "a main-loop task failed");
      }
    }
    {
      std::lock_guard lock(mutex);
      if (!timer->repeats_ && !timer->queued_) timer->valid_ = false;
    }
    return true;
  }
};

void Timer::invalidate() {
  valid_ = false;
  std::function<void(Timer&)> released;
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    core->unscheduleLocked(*this);
    released = std::move(fn_);
    fn_ = nullptr;
  } else {
    released = std::move(fn_);
    fn_ = nullptr;
  }
  // The captures are released here, outside the lock: their destructors may
  // reach the loop again.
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
  core->scheduleLocked(self, addClamped(core->nowLocked(), delayNanos(seconds)));
}

double Timer::nextFireTime() const {
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    return toSeconds(fireAt_);
  }
  return toSeconds(fireAt_);
}

namespace {
std::mutex g_mainMutex;
std::unique_ptr<RunLoop> g_main;
}  // namespace

RunLoop::RunLoop(Mode mode) : mode_(mode), core_(std::make_shared<RunLoopCore>()) {
  core_->mode = mode;
  core_->wallOffset =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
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
  // Another thread may have taken main() just before the swap and post to
  // it afterwards (a transfer finishing, a queue's drain), so a replaced loop
  // is retired, never freed: its tasks are dropped now, and what arrives
  // later waits in a loop nobody runs instead of in freed memory.
  static auto* retired = new std::vector<std::unique_ptr<RunLoop>>();
  RunLoop* old = nullptr;
  {
    std::lock_guard lock(g_mainMutex);
    if (g_main) {
      old = g_main.get();
      retired->push_back(std::move(g_main));
    }
    g_main = std::make_unique<RunLoop>(mode);
  }
  // Callbacks' captures are released outside the locks.
  if (old) auto dropped = old->core_->dropAll();
}

void RunLoop::post(std::function<void()> fn) { postAfter(0, std::move(fn)); }

std::shared_ptr<Timer> RunLoop::postAfter(double seconds, std::function<void()> fn) {
  auto timer = std::make_shared<Timer>(core_, 0, false, [fn = std::move(fn)](Timer&) {
    if (fn) fn();
  });
  std::lock_guard lock(core_->mutex);
  core_->scheduleLocked(timer, addClamped(core_->nowLocked(), delayNanos(seconds)));
  return timer;
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fn) {
  auto timer = std::make_shared<Timer>(core_, interval, repeats, std::move(fn));
  std::lock_guard lock(core_->mutex);
  core_->scheduleLocked(timer, addClamped(core_->nowLocked(), delayNanos(interval)));
  return timer;
}

double RunLoop::now() const {
  std::lock_guard lock(core_->mutex);
  return toSeconds(core_->nowLocked());
}

double RunLoop::wallSeconds() const {
  std::lock_guard lock(core_->mutex);
  return toSeconds(core_->wallOffset + core_->nowLocked());
}

std::chrono::system_clock::time_point RunLoop::wallNow() const {
  int64_t nanos;
  {
    std::lock_guard lock(core_->mutex);
    nanos = core_->wallOffset + core_->nowLocked();
  }
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanos)));
}

void RunLoop::setWallSeconds(double epochSeconds) {
  // Wall times before the epoch or past the range are refused.
  auto nanos = toNanos(epochSeconds);
  if (!nanos || epochSeconds < 0) {
    Runtime::report(Runtime::Severity::Error, "the wall clock cannot be set to " + std::to_string(epochSeconds));
    return;
  }
  std::lock_guard lock(core_->mutex);
  core_->wallOffset = *nanos - core_->nowLocked();
}

void RunLoop::advance(double seconds) {
  int64_t target;
  {
    std::lock_guard lock(core_->mutex);
    auto step = toNanos(seconds);
    int64_t now = core_->nowLocked();
    if (!step || *step > kMaxNanos - now - core_->wallOffset) {
      Runtime::report(Runtime::Severity::Error,
                      "the clock cannot move by " + std::to_string(seconds) + " s: it would leave its range");
      return;
    }
    target = now + *step;
  }
  while (core_->runOneDue(target)) {
  }
  std::lock_guard lock(core_->mutex);
  if (mode_ == Mode::Virtual) core_->virtualNow = std::max(core_->virtualNow, target);
}

void RunLoop::runUntilIdle() {
  for (;;) {
    int64_t upTo;
    {
      std::lock_guard lock(core_->mutex);
      upTo = core_->nowLocked();
    }
    if (!core_->runOneDue(upTo)) return;
  }
}

bool RunLoop::runOnce(double maxWaitSeconds) {
  int64_t upTo;
  {
    std::unique_lock lock(core_->mutex);
    if (mode_ == Mode::Virtual) {
      if (core_->queue.empty()) return false;
      // Nothing else can move a virtual clock while the caller waits.
      core_->virtualNow = std::max(core_->virtualNow, core_->queue.begin()->first.first);
    } else {
      const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(delayNanos(std::min(maxWaitSeconds, 3600.0)));
      for (;;) {
        if (!core_->queue.empty() && core_->queue.begin()->first.first <= core_->nowLocked()) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        auto wait = until - now;
        if (!core_->queue.empty())
          wait = std::min<std::chrono::steady_clock::duration>(
              wait, std::chrono::nanoseconds(core_->queue.begin()->first.first - core_->nowLocked()));
        core_->wake.wait_for(lock, wait);
      }
    }
    upTo = core_->nowLocked();
  }
  return core_->runOneDue(upTo);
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
      int64_t due = core_->queue.begin()->first.first;
      int64_t now = core_->nowLocked();
      if (due > now) {
        if (mode_ == Mode::Virtual) {
          core_->virtualNow = due;  // nothing else can move a virtual clock here
        } else {
          core_->wake.wait_for(lock, std::chrono::nanoseconds(std::min(due - now, kNanosPerSecond * 3600)));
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
