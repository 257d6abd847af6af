#include "foundation/ZQRTimerManager.h"

#include "platform/runtime/RunLoop.h"

namespace qf::foundation {

std::shared_ptr<ZQRTimerManager> ZQRTimerManager::create() {
  return std::shared_ptr<ZQRTimerManager>(new ZQRTimerManager());
}

ZQRTimerManager::~ZQRTimerManager() { invalidate(); }

bool ZQRTimerManager::isRunning() const {
  auto timer = timer_.lock();
  return timer && timer->isValid();
}

void ZQRTimerManager::createtimer(int64_t seconds) {
  invalidate();
  // The closure holds the manager strongly, so it lives while its timer runs.
  timer_ = platform::RunLoop::main().scheduleTimer(
      1.0, true, [self = shared_from_this()](platform::Timer& timer) {
        if (self->timer_.lock().get() != &timer) return;  // a replaced countdown's late tick
        self->timeScroll();
      });
  timeGap_ = seconds;
  if (seconds < 0) invalidate();
}

void ZQRTimerManager::timeScroll() {
  --timeGap_;
  if (timerFire_) {
    // Keep the closure alive even if it replaces itself while running.
    TimerFire fire = timerFire_;
    try {
      fire(timeGap_);
    } catch (...) {
      // A page's closure must not stop the countdown from ending cleanly.
    }
  }
  if (timeGap_ < 0) invalidate();
}

void ZQRTimerManager::invalidate() {
  auto timer = timer_.lock();
  timer_.reset();
  if (timer) timer->invalidate();
}

}  // namespace qf::foundation
