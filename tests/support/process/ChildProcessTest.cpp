#include "tests/support/process/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace qf::testing {
namespace {

// The hanging row is about the limit itself, so its wall-clock limit decides
// it; it is short, yet long enough for a shell to print a line first.
TEST(ChildProcessTest, AChildEndsByItselfOrIsKilledAtItsLimitWithWhatItWrote) {
  struct Row {
    const char* name;
    std::vector<std::string> argv;
    std::string input;
    std::chrono::milliseconds limit;
    ChildProcess::Result expected;
    const char* failure;  // nullptr: none
  };
  const Row rows[] = {
      {"prints and exits",
       {"/bin/sh", "-c", "cat; echo done >&2; exit 3"},
       "typed\n",
       ChildProcess::kDefaultTimeLimit,
       {3, "typed\n", "done\n", false},
       nullptr},
      // The shell waits on its own child, which the limit has to end too.
      {"never exits",
       {"/bin/sh", "-c", "printf 'wait%s\\n' ing; sleep 600"},
       "",
       std::chrono::seconds(2),
       {128 + SIGKILL, "waiting\n", "", true},
       "still ran after 2000 ms and was killed; it wrote\non standard output:\nwaiting\n\non standard error:\n"
       "(nothing)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ::testing::TestPartResultArray failures;
    ChildProcess::Result result;
    bool started = false;
    {
      ::testing::ScopedFakeTestPartResultReporter capture(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      ChildProcess child(row.argv);
      child.setTimeLimit(row.limit);
      started = child.start();
      child.writeInput(row.input);
      result = child.finish();
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(result.status, row.expected.status);
    EXPECT_EQ(result.out, row.expected.out);
    EXPECT_EQ(result.err, row.expected.err);
    EXPECT_EQ(result.timedOut, row.expected.timedOut);
    if (row.failure == nullptr) {
      EXPECT_EQ(failures.size(), 0);
    } else {
      ASSERT_EQ(failures.size(), 1);
      EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr(row.failure));
    }
  }
}

}  // namespace
}  // namespace qf::testing
