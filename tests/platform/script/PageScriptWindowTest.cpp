#include "platform/script/PageScriptWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace qf::platform::script {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A window of 3 s per 10 s, as a page has, on a clock the test moves.
class PageScriptWindowTest : public ::testing::Test {
 protected:
  static constexpr auto kBudget = 3000ms;
  static constexpr auto kWindow = 10000ms;

  std::shared_ptr<Clock::time_point> at_ = std::make_shared<Clock::time_point>(Clock::time_point{} + 1h);
  PageScriptWindow window_{kBudget, kWindow, [at = at_] { return *at; }};

  void wait(Clock::duration d) { *at_ += d; }
  // A run admitted now that takes `length` on the clock.
  void run(Clock::duration length) {
    ASSERT_TRUE(window_.admit().admitted);
    wait(length);
    window_.charge(length);
  }
  bool admitted() { return window_.admit().admitted; }
};

TEST_F(PageScriptWindowTest, HonestRunsPassUpToTheBudgetAndAgainOnceTheWindowHasPassed) {
  for (int i = 0; i < 3; ++i) {
    run(900ms);
    wait(100ms);
  }
  run(400ms);  // 3.1 s spent, at 3.4 s into the window
  EXPECT_FALSE(admitted());
  wait(6500ms);
  EXPECT_FALSE(admitted()) << "9.9 s into the window";
  // What the budget was passed by within a run's limit is paid back within
  // a fraction of a second.
  wait(434ms);
  EXPECT_TRUE(admitted());
  // A page that stays within the budget never waits.
  wait(20s);
  for (int i = 0; i < 30; ++i) {
    run(50ms);
    wait(950ms);
  }
  EXPECT_TRUE(admitted());
}

// However long one run held the client, the page is refused afterwards
// for longer than that: the time past the budget is paid back at 3 s per
// 10 s. A window that forgot a run past its own length would admit the
// next one at once.
TEST_F(PageScriptWindowTest, ARunPastTheBudgetIsPaidBackAtTheBudgetsRate) {
  struct Case {
    Clock::duration run;
    Clock::duration refusedFor;  // after the run's end
  };
  const Case cases[] = {
      {4s, 13333ms - 4s},
      {10s, 33333ms - 10s},
      {25s, 83333ms - 25s},
      {120s, 400s - 120s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(c.run).count());
    wait(1h);  // a fresh window
    run(c.run);
    EXPECT_FALSE(admitted()) << "at once";
    if (c.run > kWindow) {
      wait(c.run);
      EXPECT_FALSE(admitted()) << "as long again as it ran";
      wait(c.refusedFor - c.run - 10ms);
    } else {
      wait(c.refusedFor - 10ms);
    }
    EXPECT_FALSE(admitted()) << "just before it is paid back";
    wait(20ms);
    EXPECT_TRUE(admitted());
  }
}

TEST_F(PageScriptWindowTest, OneWarningPerWindowHoweverLongItLasts) {
  run(30s);
  auto first = window_.admit();
  EXPECT_FALSE(first.admitted);
  EXPECT_TRUE(first.firstRefusal);
  for (int i = 0; i < 50; ++i) {
    wait(1s);
    auto later = window_.admit();
    EXPECT_FALSE(later.admitted);
    EXPECT_FALSE(later.firstRefusal) << i;
  }
  wait(60s);
  run(3s);
  auto next = window_.admit();
  EXPECT_FALSE(next.admitted);
  EXPECT_TRUE(next.firstRefusal) << "a new window has a warning of its own";
}

}  // namespace
}  // namespace qf::platform::script
