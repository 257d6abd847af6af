#include "tests/support/net/PumpUntil.h"

#include <chrono>
#include <thread>

#include "platform/runtime/RunLoop.h"

namespace qf::testing {

bool pumpUntil(const std::function<bool()>& done, double realSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  for (;;) {
    platform::RunLoop::main().runUntilIdle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace qf::testing
