#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace {

struct ProbeRun {
  int status = -1;
  std::string output;  // standard output and error, as they came
  bool ended = true;   // false: it was still running at the bound and was killed
};

// Only ends a probe that a broken watchdog leaves hanging; far past any
// limit given here.
constexpr auto kProbeBound = std::chrono::minutes(2);

ProbeRun runProbe(const std::string& filter, const std::string& limit) {
  ProbeRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("QORFINITY_CASE_SECONDS", limit.c_str(), 1);
    const std::string filterArg = "--gtest_filter=" + filter;
    ::execl(CASE_WATCHDOG_PROBE, CASE_WATCHDOG_PROBE, filterArg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  const auto deadline = std::chrono::steady_clock::now() + kProbeBound;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{out[0], POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&readable, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      run.ended = false;
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n == 0) break;
    if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// The limit is real time: the hung case blocks until the watchdog's alarm,
// however fast the machine, so the one-second limit is what ends it.
TEST(CaseWatchdogTest, AHungCaseIsNamedAndItsProgramEnds) {
  const auto hung = runProbe("Probe.EndsAtOnce:Probe.NeverEnds", "1");
  ASSERT_TRUE(hung.ended) << "the probe with Probe.NeverEnds was killed at the test's bound:\n" << hung.output;
  EXPECT_EQ(hung.status, 124) << hung.output;
  EXPECT_NE(hung.output.find("[       OK ] Probe.EndsAtOnce"), std::string::npos) << hung.output;
  EXPECT_NE(hung.output.find("[  HUNG    ] Probe.NeverEnds ran past its limit of 1 s"), std::string::npos)
      << hung.output;
  EXPECT_EQ(hung.output.find("[  HUNG    ] Probe.EndsAtOnce"), std::string::npos) << hung.output;
  EXPECT_EQ(hung.output.find("PASSED"), std::string::npos) << hung.output;
}

TEST(CaseWatchdogTest, CasesThatEndInTimePassAsUsual) {
  // A limit the case cannot reach, however slow the machine.
  const auto passed = runProbe("Probe.EndsAtOnce", "3600");
  ASSERT_TRUE(passed.ended) << "the probe with Probe.EndsAtOnce was killed at the test's bound:\n" << passed.output;
  EXPECT_EQ(passed.status, 0) << passed.output;
  EXPECT_NE(passed.output.find("[  PASSED  ] 1 test"), std::string::npos) << passed.output;
  EXPECT_EQ(passed.output.find("HUNG"), std::string::npos) << passed.output;
}

}  // namespace
