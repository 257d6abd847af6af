#pragma once

// What the script host tests share: the stand-in host in place of the real
// one for a case, and the warnings the client said about its hosts.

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

}  // namespace qf::platform::script::standin
