/*
 * Runs the countdown timer on the fixture's run loop and compares the complete list of ticks, so
 * both the moment and the value of a tick are checked. A test marks the start, starts a countdown,
 * then advances the loop, which fires the recording closure. That closure reads start_ when it
 * fires, not when it is made, so markStart() may come after recorder() but must come before the
 * loop advances.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ZQRTimerManager.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::foundation {
namespace {

class CountdownTest : public qf::testing::RuntimeFixture {
 protected:
  // Ticks as (virtual second, value).
  std::vector<std::pair<int, int64_t>> ticks;
  ZQRTimerManager::TimerFire recorder() {
    // The added 0.5 makes the cast round to the nearest second: a tick 2.5 s after the start is
    // stored as 3.
    return [this](int64_t left) { ticks.emplace_back(static_cast<int>(loop().now() - start_ + 0.5), left); };
  }
  void markStart() { start_ = loop().now(); }
  double start_ = 0;
};

TEST_F(CountdownTest, TicksOncePerSecondDownToMinusOne) {
  struct Case {
    int64_t start;
    std::vector<std::pair<int, int64_t>> expected;
  } cases[] = {
      {3, {{1, 2}, {2, 1}, {3, 0}, {4, -1}}},
      {0, {{1, -1}}},
      {-5, {}},
  };
  // A start of 0 still gives one tick, with -1, while a negative start gives none. The closure is
  // set after createtimer() here, which loses no tick because the loop has not advanced yet.
  for (const auto& c : cases) {
    ticks.clear();
    auto timer = ZQRTimerManager::create();
    markStart();
    timer->createtimer(c.start);
    timer->setTimerFire(recorder());
    advance(10);
    EXPECT_EQ(ticks, c.expected) << c.start;
    EXPECT_FALSE(timer->isRunning());
  }
}

TEST_F(CountdownTest, RestartReplacesTheRunningCountdown) {
  auto timer = ZQRTimerManager::create();
  timer->setTimerFire(recorder());
  markStart();
  timer->createtimer(10);
  advance(1.5);
  timer->createtimer(1);
  advance(10);
  // 9 from the first countdown; the restart at 1.5 s ticks at 2.5 and 3.5 s.
  std::vector<std::pair<int, int64_t>> expected{{1, 9}, {3, 0}, {4, -1}};
  EXPECT_EQ(ticks, expected);
}

TEST_F(CountdownTest, InvalidateStopsButKeepsGapAndClosure) {
  auto timer = ZQRTimerManager::create();
  timer->invalidate();  // idle: nothing happens
  EXPECT_FALSE(timer->isRunning());

  timer->setTimerFire(recorder());
  markStart();
  timer->createtimer(5);
  advance(2);
  timer->invalidate();
  advance(10);
  EXPECT_EQ(ticks.size(), 2u);
  // The ticks at 1 and 2 s took the gap from 5 to 4 and then 3, where invalidate() left it.
  EXPECT_EQ(timer->timeGap(), 3);
  EXPECT_TRUE(timer->timerFire());
}

TEST_F(CountdownTest, DroppedManagerKeepsTickingUntilItStops) {
  std::weak_ptr<ZQRTimerManager> watch;
  {
    auto timer = ZQRTimerManager::create();
    watch = timer;
    timer->setTimerFire(recorder());
    markStart();
    timer->createtimer(2);
  }
  // The local shared pointer is gone and a weak pointer owns nothing, so the running timer itself
  // must be holding the manager.
  EXPECT_FALSE(watch.expired());
  advance(10);
  std::vector<std::pair<int, int64_t>> expected{{1, 1}, {2, 0}, {3, -1}};
  EXPECT_EQ(ticks, expected);
  EXPECT_TRUE(watch.expired());  // released once its timer stopped
}

}  // namespace
}  // namespace qf::foundation
