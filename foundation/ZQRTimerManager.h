#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::platform {
class Timer;
}

namespace qf::foundation {

// Counts seconds down in one-second ticks on the main run loop. A countdown
// started with n calls the tick closure with n-1, n-2, ..., 0 and finally -1,
// then stops. The running timer keeps its manager alive, so a page that drops
// its manager early still gets a clean end; a page that leaves calls invalidate().
class ZQRTimerManager : public std::enable_shared_from_this<ZQRTimerManager> {
 public:
  using TimerFire = std::function<void(int64_t secondsLeft)>;

  static std::shared_ptr<ZQRTimerManager> create();
  ~ZQRTimerManager();
  ZQRTimerManager(const ZQRTimerManager&) = delete;
  ZQRTimerManager& operator=(const ZQRTimerManager&) = delete;

  // (Re)starts the countdown from `seconds`; a negative value leaves it stopped.
  void createtimer(int64_t seconds);
  // Stops the countdown; the seconds left and the closure stay.
  void invalidate();

  const TimerFire& timerFire() const { return timerFire_; }
  void setTimerFire(TimerFire fire) { timerFire_ = std::move(fire); }
  int64_t timeGap() const { return timeGap_; }
  bool isRunning() const;

 private:
  ZQRTimerManager() = default;
  void timeScroll();

  // The run loop owns the timer; holding it weakly leaves no ownership cycle.
  std::weak_ptr<platform::Timer> timer_;
  int64_t timeGap_ = 0;
  TimerFire timerFire_;
};

}  // namespace qf::foundation
