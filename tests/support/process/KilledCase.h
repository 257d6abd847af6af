#pragma once

// One case of the running test program, run as a child process that is
// killed (SIGKILL) part way: the case tells its parent once it has got where
// the kill should land, and the parent then looks at what it left behind.
// For tests of what survives a client's end. The child case is named
// `Killed…Child` (`MsgProcTest.KilledProcessChild`): ctest leaves such cases
// out (cmake/Qorfinity.cmake), since on their own they only skip.

#include <chrono>
#include <string>
#include <vector>

namespace qf::testing {

class KilledCase {
 public:
  struct Outcome {
    // The child told it got there before it ended or the bound passed.
    bool told = false;
    // What it wrote to its standard output, for the failure's message.
    std::string output;
  };

  // Runs `testCase` ("Suite.Name") of this program with `environment`
  // ("NAME=value") added, waits for its word at most `bound` (which only
  // ends a child that hangs), then kills and reaps it. A case not named so
  // is not started: the outcome says why.
  static Outcome run(const std::string& testCase, const std::vector<std::string>& environment,
                     std::chrono::seconds bound = std::chrono::minutes(3));
  // In the child: whether this case runs as such a child.
  static bool inChild();
  // In the child: tells the parent it got there.
  static bool tell();
};

}  // namespace qf::testing
