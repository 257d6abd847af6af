#include "tests/support/net/PumpUntil.h"

#include <algorithm>
#include <chrono>

#include "platform/runtime/RunLoop.h"

namespace qf::testing {

namespace {

bool turnUntil(const std::function<bool()>& done, double realSeconds, bool runTasks) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  for (;;) {
    if (runTasks) platform::RunLoop::main().runUntilIdle();
    if (done()) return true;
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    // Peers answer on their own threads: wait for their bytes (or a task
    // posted from elsewhere), not for a fixed tick.
    platform::RunLoop::main().waitForIo(std::min(std::chrono::duration<double>(left).count(), 0.01));
  }
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done, double realSeconds) { return turnUntil(done, realSeconds, true); }

bool turnIoUntil(const std::function<bool()>& done, double realSeconds) {
  return turnUntil(done, realSeconds, false);
}

}  // namespace qf::testing
