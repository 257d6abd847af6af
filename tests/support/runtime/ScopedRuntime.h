#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/SecureItemStore.h"

namespace qf::platform {
class RunLoop;
}

namespace qf::testing {

// A fresh runtime for one test, undone when it goes out of scope: a new
// temporary sandbox root, the source tree's bundle, a virtual main loop with
// a fixed wall clock, a device in its built-in state with a fixed time zone,
// boot time and interface list, an empty secure store, and every singleton
// rebuilt (restart hooks of higher layers included).
class ScopedRuntime {
 public:
  struct Options {
    platform::SecureItemStore::Storage secureStorage = platform::SecureItemStore::Storage::Memory;
    // 2026-01-01 00:00:00 UTC.
    double wallSeconds = 1767225600;
    // Use the machine's own interfaces instead of the fixed list.
    bool realInterfaces = false;
    // Leave the sandbox on disk afterwards (to look at it).
    bool keepSandbox = false;
  };

  ScopedRuntime();
  explicit ScopedRuntime(Options options);
  ~ScopedRuntime();
  ScopedRuntime(const ScopedRuntime&) = delete;
  ScopedRuntime& operator=(const ScopedRuntime&) = delete;

  const std::filesystem::path& sandboxRoot() const { return root_; }
  platform::RunLoop& loop() const;
  void advance(double seconds) const;
  void runUntilIdle() const;
  // A new start of the process on the same device (Runtime::simulateRestart).
  void restart() const;

  // Whether a report since set-up contains `text`.
  bool hasReport(std::string_view text) const;
  std::vector<platform::Runtime::Report> reports() const;

 private:
  Options options_;
  std::filesystem::path root_;
};

}  // namespace qf::testing
