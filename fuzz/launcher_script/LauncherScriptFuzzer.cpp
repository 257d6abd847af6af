// A launcher script: every line split and dispatched by the script runner.
// Only the runner's own commands exist in this program (the subsystems'
// commands are not linked), so nothing acts on a window or the network.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScriptRunner.h"
#include "fuzz/support/FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  std::istringstream script{std::string(qf::fuzz::textOf(data, size))};
  std::ostringstream out, err;
  qf::app::ScriptRunner runner(out, err);
  (void)runner.run(script);
  return 0;
}
