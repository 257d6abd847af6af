#pragma once

// What the script host tests share: the stand-in host in place of the real
// one for a case, the warnings the client said about its hosts, and whether
// a host is gone.

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/ScriptHostProcess.h"

namespace qf::platform::script::standin {

// Hosts started from the stand-in, playing `part`, for one case; the real
// one again after.
class StandIn {
 public:
  explicit StandIn(const std::string& part) { ScriptHostProcess::useExecutable(QF_SCRIPT_HOST_STANDIN, {part}); }
  ~StandIn() { ScriptHostProcess::useExecutable(std::nullopt); }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
};

// The warnings about script hosts since the last clearReports().
inline std::vector<std::string> hostWarnings() {
  std::vector<std::string> found;
  for (const auto& report : platform::Runtime::reports())
    if (report.severity == platform::Runtime::Severity::Warning &&
        report.message.find("script host") != std::string::npos)
      found.push_back(report.message);
  return found;
}

// Whether a host can do nothing more: gone, or ended and not yet reaped.
inline bool hostGone(pid_t pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  // A zombie nobody reaps is gone as far as it can do anything.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
  return true;
}

// Waits (a generous bound, which decides nothing when all is well) for a
// process that is not ours to reap to be gone.
inline bool goneWithin(pid_t pid, std::chrono::seconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!hostGone(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

}  // namespace qf::platform::script::standin
