/*
 * Brings the process's runtime pieces up in a fixed order and collects problem reports from them.
 * Start-up locks the sandbox, sets the folder roots, replaces the main loop, then rebuilds the
 * singletons; a simulated restart repeats the last two steps and carries the wall clock over.
 * Rebuilding ends by running the registered restart hooks, after the stores they may depend on
 * have been reset. Reports and hooks each sit in globals behind their own mutex, and callbacks are
 * copied out and run with that mutex released.
 */
#include "platform/runtime/Runtime.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>

#include "platform/runtime/Bundle.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/runtime/UserDefaults.h"

namespace qf::platform {

namespace {

std::mutex g_reportMutex;
Runtime::Sink g_sink;
std::vector<Runtime::Report> g_reports;
constexpr size_t kMaxKeptReports = 1000;
constexpr const char* kSandboxLockFile = ".lock";

std::mutex g_hookMutex;
std::map<std::string, std::function<void()>> g_hooks;

const char* severityName(Runtime::Severity severity) {
  switch (severity) {
    case Runtime::Severity::Info: return "info";
    case Runtime::Severity::Warning: return "warning";
    case Runtime::Severity::Error: return "error";
  }
  return "";
}

}  // namespace

// Returns nothing on success, else the message for the user. The static descriptor stays open on
// purpose, because closing it would release the lock.
std::optional<std::string> Runtime::lockSandbox(const std::filesystem::path& root) {
  static std::mutex mutex;
  static int heldFd = -1;
  static std::filesystem::path heldRoot;
  std::lock_guard lock(mutex);
  std::error_code ec;
  auto absolute = std::filesystem::absolute(root, ec);
  if (ec) absolute = root;
  // An flock belongs to one opening of the file, so opening and locking it again here would clash
  // with the lock this process already holds.
  if (heldFd >= 0 && heldRoot == absolute) return std::nullopt;
  std::filesystem::create_directories(absolute, ec);
  auto path = absolute / kSandboxLockFile;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot open the sandbox lock " + path.string() + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close() may overwrite errno before it is examined.
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return "another process is using the sandbox " + absolute.string() + "; only one may run on it at a time";
    }
    return "cannot lock the sandbox " + path.string() + ": " + std::strerror(error);
  }
  // The old lock is released after the new one is held, so a failure above leaves the old sandbox
  // locked.
  if (heldFd >= 0) ::close(heldFd);
  heldFd = fd;
  heldRoot = absolute;
  return std::nullopt;
}

void Runtime::start(const StartOptions& options) {
  if (auto error = lockSandbox(options.sandboxRoot ? *options.sandboxRoot : Sandbox::shared().root())) {
    std::fprintf(stderr, "qorfinity: %s\n", error->c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (options.sandboxRoot) Sandbox::shared().setRoot(*options.sandboxRoot);
  if (options.resourcesRoot) Bundle::main().setRoot(*options.resourcesRoot);
  RunLoop::resetMain(options.mainLoop);
  rebuildSingletons();
}

void Runtime::rebuildSingletons() {
  DispatchQueue::global().discardPending();
  NotificationCenter::resetDefaultCenter();
  UserDefaults::resetStandard();
  SecureItemStore::resetShared();
  // Hooks are copied in key order and run unlocked, so a hook can add or remove hooks without
  // deadlocking. Such a change takes effect at the next rebuild.
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(g_hookMutex);
    for (const auto& [key, hook] : g_hooks) hooks.push_back(hook);
  }
  for (auto& hook : hooks) {
    try {
      if (hook) hook();
    } catch (...) {
      report(Severity::Error, "a restart hook failed");
    }
  }
}

void Runtime::simulateRestart() {
  auto mode = RunLoop::main().mode();
  double wall = RunLoop::main().wallSeconds();
  RunLoop::resetMain(mode);
  // The device's clock does not restart with the app.
  RunLoop::main().setWallSeconds(wall);
  rebuildSingletons();
}

void Runtime::addRestartHook(const std::string& key, std::function<void()> hook) {
  std::lock_guard lock(g_hookMutex);
  g_hooks[key] = std::move(hook);
}

void Runtime::removeRestartHook(const std::string& key) {
  std::lock_guard lock(g_hookMutex);
  g_hooks.erase(key);
}

void Runtime::report(Severity severity, std::string message) {
  Report entry{severity, std::move(message)};
  Sink sink;
  {
    std::lock_guard lock(g_reportMutex);
    // Keeps the newest 1000: with 1000 held, the next report pushes out the oldest.
    if (g_reports.size() >= kMaxKeptReports) g_reports.erase(g_reports.begin());
    g_reports.push_back(entry);
    sink = g_sink;
  }
  if (sink) {
    // A throwing sink must not break the code that reports; the entry is already kept above.
    try {
      sink(entry);
    } catch (...) {
    }
    return;
  }
  // Notes about a first start are kept for diagnostics but not printed.
  if (entry.severity == Severity::Info) return;
  // Reports quote paths and keys from outside; nothing in them may act on the terminal.
  // Through std::cerr, in one piece: a launcher that filters what the client
  // prints (the demo's addresses) sees these lines too.
  std::cerr << ("qorfinity " + std::string(severityName(entry.severity)) + ": " + printableText(entry.message, 4096) +
                "\n");
}

void Runtime::setReportSink(Sink sink) {
  std::lock_guard lock(g_reportMutex);
  g_sink = std::move(sink);
}

std::vector<Runtime::Report> Runtime::reports() {
  std::lock_guard lock(g_reportMutex);
  return g_reports;
}

void Runtime::clearReports() {
  std::lock_guard lock(g_reportMutex);
  g_reports.clear();
}

}  // namespace qf::platform
