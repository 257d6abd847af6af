#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/process/ChildProcess.h"

namespace {

using qf::testing::ChildProcess;

// Only ends a probe that a broken watchdog leaves hanging; far past any
// limit given here.
constexpr auto kProbeBound = std::chrono::minutes(2);

// Standard output and error as they came.
ChildProcess::Result runProbe(const std::string& filter, const std::string& limit) {
  ChildProcess probe({CASE_WATCHDOG_PROBE, "--gtest_filter=" + filter});
  probe.mergeErrorIntoOutput();
  probe.setEnv("QORFINITY_CASE_SECONDS", limit);
  probe.setTimeLimit(kProbeBound);
  if (!probe.start()) return {};
  return probe.finish();
}

// The limit is real time: the hung case blocks until the watchdog's alarm,
// however fast the machine, so the one-second limit is what ends it.
TEST(CaseWatchdogTest, AHungCaseIsNamedAndItsProgramEnds) {
  const auto hung = runProbe("Probe.EndsAtOnce:Probe.NeverEnds", "1");
  ASSERT_FALSE(hung.timedOut);
  EXPECT_EQ(hung.status, 124) << hung.out;
  EXPECT_NE(hung.out.find("[       OK ] Probe.EndsAtOnce"), std::string::npos) << hung.out;
  EXPECT_NE(hung.out.find("[  HUNG    ] Probe.NeverEnds ran past its limit of 1 s"), std::string::npos)
      << hung.out;
  EXPECT_EQ(hung.out.find("[  HUNG    ] Probe.EndsAtOnce"), std::string::npos) << hung.out;
  EXPECT_EQ(hung.out.find("PASSED"), std::string::npos) << hung.out;
}

TEST(CaseWatchdogTest, CasesThatEndInTimePassAsUsual) {
  // A limit the case cannot reach, however slow the machine.
  const auto passed = runProbe("Probe.EndsAtOnce", "3600");
  ASSERT_FALSE(passed.timedOut);
  EXPECT_EQ(passed.status, 0) << passed.out;
  EXPECT_NE(passed.out.find("[  PASSED  ] 1 test"), std::string::npos) << passed.out;
  EXPECT_EQ(passed.out.find("HUNG"), std::string::npos) << passed.out;
}

}  // namespace
