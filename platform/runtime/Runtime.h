#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/RunLoop.h"

namespace qf::platform {

// Process-level services of the runtime stand-in: start-up of its pieces,
// the report channel for problems found in stored state, and the restart hook
// tests use to play a new process start.
class Runtime {
 public:
  enum class Severity { Info, Warning, Error };
  struct Report {
    Severity severity;
    std::string message;
  };
  using Sink = std::function<void(const Report&)>;

  struct StartOptions {
    std::optional<std::filesystem::path> sandboxRoot;
    std::optional<std::filesystem::path> resourcesRoot;
    RunLoop::Mode mainLoop = RunLoop::Mode::RealTime;
  };

  // Points the sandbox and bundle at their folders and makes the main loop.
  // First it takes an advisory lock on a file in the sandbox: two processes
  // on one sandbox would lose each other's secure items, so a second one
  // stops at once with a message, before it changes anything on disk.
  static void start(const StartOptions& options);
  // The lock start() takes; an error message when another process holds it.
  // Taking it again for the same sandbox keeps the lock already held.
  static std::optional<std::string> lockSandbox(const std::filesystem::path& root);

  // Plays a new start of the process on the same device: the main loop is
  // replaced (pending timers are gone, the wall clock goes on), the
  // notification centre, user defaults and secure item store are rebuilt and
  // re-read from disk, and every registered restart hook runs. Sandbox,
  // bundle, device and class registry stay as they are.
  static void simulateRestart();

  // Rebuilds the per-process singletons from the current sandbox without
  // touching the main loop. Used by simulateRestart() and by test set-up.
  static void rebuildSingletons();

  // Higher layers register how their own singletons are rebuilt; a second
  // registration under the same key replaces the first.
  static void addRestartHook(const std::string& key, std::function<void()> hook);
  static void removeRestartHook(const std::string& key);

  // Problems with stored state (a corrupt defaults file, a tampered secure
  // store) are reported here. Messages name files, never stored values.
  static void report(Severity severity, std::string message);
  // Replaces where reports go (standard error by default); an empty sink
  // restores the default.
  static void setReportSink(Sink sink);
  // Every report since the last clearReports(), for tests and diagnostics.
  static std::vector<Report> reports();
  static void clearReports();
};

}  // namespace qf::platform
