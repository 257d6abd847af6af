#pragma once

// What the script host tests share: the stand-in host in place of the real
// one for a case, the warnings the client said about its hosts, whether a
// host is gone, and what the client's reading cost it in memory.

#include <dirent.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/ScriptHostProcess.h"
#include "platform/script/engine/PageRun.h"
#include "platform/script/engine/ScriptFrames.h"

namespace qf::platform::script::standin {

// A host's start allowance where the start is not under test: it decides
// nothing.
inline constexpr std::chrono::milliseconds kStartWait = std::chrono::minutes(1);

// This process's memory in KiB ("VmRSS", or "VmHWM": its peak since
// forgetPeak()).
inline int64_t memoryKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
  return 0;
}
inline bool forgetPeak() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return refs.good();
}

// For a case whose cause is decided by what the frame holds: its bytes may
// pause a minute and take five to cross, so that on any machine they arrive
// before anything but what they hold can end the run.
inline PageLimits byItsBytes() {
  PageLimits limits;
  limits.timeLimit = std::chrono::milliseconds(100);
  limits.grace = std::chrono::minutes(1);
  limits.crossingCeiling = std::chrono::minutes(5);
  limits.startWait = kStartWait;
  return limits;
}

// How long past the crossing's ceiling a run it ended may take to end on a
// busy machine (the client taking what waits, the kill and the reaping of a
// large sanitizer host): several seconds, still far less than a client that
// went on past the ceiling would be held.
inline constexpr std::chrono::seconds kPastTheCeiling{12};

// How a run may honestly end once its script is over and its value crosses
// in time or not: too large to return (its values, its bytes too slow, the
// ceiling), or past its time (its bytes paused past the grace). What a busy
// machine has read by then decides which; a case that must see one cause
// gives its frame the time (byItsBytes()).
struct Ending {
  PageRunStatus status;
  const char* cause;
};
inline const std::vector<Ending>& anyEndOfACrossing() {
  static const std::vector<Ending> endings{{PageRunStatus::kMemoryCap, "too large to return"},
                                           {PageRunStatus::kTimeLimit, "stopped coming past its run's time limit"}};
  return endings;
}
// Whether `status` and the one warning `said` are one of `endings`.
inline bool endedAsOneOf(PageRunStatus status, const std::string& said, const std::vector<Ending>& endings) {
  for (const auto& ending : endings)
    if (status == ending.status && said.find(ending.cause) != std::string::npos) return true;
  return false;
}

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

// Whether a host can do nothing more: gone, or every thread of it ended and
// the leader not yet reaped. Its leader alone is no sign: it is a zombie as
// soon as it has ended, while another thread (a sanitizer's, say) may still
// hold the socket, and the host is not gone to its client until none does.
inline bool hostGone(pid_t pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return errno == ENOENT;
  bool gone = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    // "tid (name) state ..."; a thread released meanwhile has no file.
    std::ifstream stat(tasks + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
    // A thread ends its descriptors before it becomes a zombie or dead.
    if (state != 'Z' && state != 'X') {
      gone = false;
      break;
    }
  }
  ::closedir(dir);
  return gone;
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
