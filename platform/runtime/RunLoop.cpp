#include "platform/runtime/RunLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/IoSource.h"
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
  // Written when work arrives for a loop asleep in its wait.
  int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bool sleeping = false;
  std::vector<std::weak_ptr<IoSource>> sources;
  // Keyed by (due time, sequence) so equal due times keep FIFO order.
  Queue queue;
  uint64_t seq = 0;
  int64_t virtualNow = 0;
  int64_t wallOffset = 0;  // wall nanoseconds at monotonic 0
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::thread::id thread = std::this_thread::get_id();
  bool quit = false;

  ~RunLoopCore() {
    if (wakeFd >= 0) ::close(wakeFd);
  }

  void wakeLocked() {
    if (!sleeping) return;
    sleeping = false;
    const uint64_t one = 1;
    // A full counter already wakes the loop, so a failed write loses nothing.
    [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
  }

  bool taskDueLocked() const { return !queue.empty() && queue.begin()->first.first <= nowLocked(); }

  bool anySourceBusy() {
    for (const auto& source : liveSources())
      if (source->busy()) return true;
    return false;
  }

  std::vector<std::shared_ptr<IoSource>> liveSources() {
    std::vector<std::shared_ptr<IoSource>> live;
    std::lock_guard lock(mutex);
    std::erase_if(sources, [&](const std::weak_ptr<IoSource>& weak) {
      auto source = weak.lock();
      if (!source) return true;
      live.push_back(std::move(source));
      return false;
    });
    return live;
  }

  // One wait on the sources' descriptors and the wake-up descriptor, at most
  // `maxWait` nanoseconds of real time (0: only look), cut short by a posted
  // task; then each source gets what was ready. Returns whether a source had
  // anything ready or due.
  bool ioTurn(int64_t maxWait) {
    auto live = liveSources();
    if (live.empty() && maxWait <= 0) return false;
    std::vector<pollfd> fds{{wakeFd, POLLIN, 0}};
    std::vector<size_t> starts;
    int64_t wait = std::max<int64_t>(maxWait, 0);
    for (const auto& source : live) {
      starts.push_back(fds.size());
      int64_t own = source->prepareWait(fds);
      if (own >= 0) wait = std::min(wait, own);
    }
    starts.push_back(fds.size());
    if (wait > 0) {
      std::lock_guard lock(mutex);
      if (quit || taskDueLocked()) wait = 0;
      else sleeping = true;
    }
    int ready = 0;
    // Only looking, with nothing to look at: the sources still check their
    // time-outs, but the system is not asked.
    if (wait > 0 || fds.size() > 1) {
      timespec span{static_cast<time_t>(wait / kNanosPerSecond), static_cast<long>(wait % kNanosPerSecond)};
      ready = ::ppoll(fds.data(), fds.size(), &span, nullptr);
    }
    if (wait > 0) {
      std::lock_guard lock(mutex);
      sleeping = false;
    }
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      uint64_t count = 0;
      [[maybe_unused]] auto drained = ::read(wakeFd, &count, sizeof count);
    }
    if (ready < 0) {
      // Interrupted: the sources still get their turn, with nothing ready.
      for (auto& fd : fds) fd.revents = 0;
    }
    bool any = false;
    for (size_t i = 0; i < live.size(); ++i) {
      std::span<const pollfd> own(fds.data() + starts[i], starts[i + 1] - starts[i]);
      any = live[i]->dispatch(own) || any;
    }
    return any;
  }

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
    wakeLocked();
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
    auto next = std::make_unique<RunLoop>(mode);
    if (g_main) {
      old = g_main.get();
      std::lock_guard sourcesLock(old->core_->mutex);
      next->core_->sources = std::move(old->core_->sources);
      old->core_->sources.clear();
      retired->push_back(std::move(g_main));
    }
    g_main = std::move(next);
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
  // Transfers go on in real time while the clock jumps, as they would
  // beside a loop that waits for its timers.
  do {
    core_->ioTurn(0);
  } while (core_->runOneDue(target));
  std::lock_guard lock(core_->mutex);
  if (mode_ == Mode::Virtual) core_->virtualNow = std::max(core_->virtualNow, target);
}

void RunLoop::runUntilIdle() { runUntilIdle(nullptr); }

bool RunLoop::runUntilIdle(const std::function<bool()>& goOn) {
  for (;;) {
    int64_t upTo;
    {
      std::lock_guard lock(core_->mutex);
      upTo = core_->nowLocked();
    }
    if (core_->runOneDue(upTo)) {
      if (goOn && !goOn()) return false;
      continue;
    }
    // What the sources have ready may post more work; without any, the loop
    // is idle even while transfers are still waiting on their peers.
    if (!core_->ioTurn(0)) return true;
    std::lock_guard lock(core_->mutex);
    if (!core_->taskDueLocked()) return true;
  }
}

bool RunLoop::waitForIo(double maxRealSeconds) { return core_->ioTurn(delayNanos(std::min(maxRealSeconds, 3600.0))); }

void RunLoop::addIoSource(std::weak_ptr<IoSource> source) {
  std::lock_guard lock(core_->mutex);
  core_->sources.push_back(std::move(source));
  core_->wakeLocked();
}

bool RunLoop::runOnce(double maxWaitSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(delayNanos(std::min(maxWaitSeconds, 3600.0)));
  if (mode_ == Mode::Virtual) {
    core_->ioTurn(0);
    for (;;) {
      {
        std::lock_guard lock(core_->mutex);
        if (!core_->queue.empty()) {
          // Nothing else can move a virtual clock while the caller waits.
          core_->virtualNow = std::max(core_->virtualNow, core_->queue.begin()->first.first);
          break;
        }
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= until || !core_->anySourceBusy()) return false;
      core_->ioTurn(std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count());
    }
  } else {
    for (;;) {
      int64_t wait;
      {
        std::lock_guard lock(core_->mutex);
        if (core_->taskDueLocked()) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
        if (!core_->queue.empty()) wait = std::min(wait, core_->queue.begin()->first.first - core_->nowLocked());
      }
      core_->ioTurn(wait);
    }
  }
  int64_t upTo;
  {
    std::lock_guard lock(core_->mutex);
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
    int64_t wait = 0;
    {
      std::lock_guard lock(core_->mutex);
      if (core_->quit) return;
      if (core_->queue.empty()) {
        wait = kNanosPerSecond * 3600;
      } else {
        int64_t due = core_->queue.begin()->first.first;
        int64_t now = core_->nowLocked();
        if (due > now) {
          if (mode_ == Mode::Virtual) core_->virtualNow = due;  // nothing else can move a virtual clock here
          else wait = std::min(due - now, kNanosPerSecond * 3600);
        }
      }
    }
    if (wait > 0) core_->ioTurn(wait);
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
  core_->wakeLocked();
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
