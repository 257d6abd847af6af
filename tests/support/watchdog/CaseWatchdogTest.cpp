#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

struct ProbeRun {
  int status = -1;
  std::string output;  // standard output and error, as they came
};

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
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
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
  EXPECT_EQ(hung.status, 124) << hung.output;
  EXPECT_NE(hung.output.find("[       OK ] Probe.EndsAtOnce"), std::string::npos) << hung.output;
  EXPECT_NE(hung.output.find("[  HUNG    ] Probe.NeverEnds ran past its limit of 1 s"), std::string::npos)
      << hung.output;
  EXPECT_EQ(hung.output.find("[  HUNG    ] Probe.EndsAtOnce"), std::string::npos) << hung.output;
  EXPECT_EQ(hung.output.find("PASSED"), std::string::npos) << hung.output;
}

TEST(CaseWatchdogTest, CasesThatEndInTimePassAsUsual) {
  const auto passed = runProbe("Probe.EndsAtOnce", "1");
  EXPECT_EQ(passed.status, 0) << passed.output;
  EXPECT_NE(passed.output.find("[  PASSED  ] 1 test"), std::string::npos) << passed.output;
  EXPECT_EQ(passed.output.find("HUNG"), std::string::npos) << passed.output;
}

}  // namespace
