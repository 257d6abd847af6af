#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace qf::platform::script {

// What one duktape heap may spend: an allocation cap counted by its
// allocator and a run deadline the engine's execution-timeout hook checks.
// Every heap of the shared engine build hands a ScriptBudget as its user
// data, so the allocator functions and the hook below serve them all.
struct ScriptBudget {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  size_t memoryCap = 0;
  // The longest string in bytes and the longest list an array built-in may
  // walk, which bound what a single native call can cost; a refusal counts
  // as hitting the cap.
  size_t textCap = SIZE_MAX;
  size_t listCap = SIZE_MAX;
  size_t used = 0;
  bool refused = false;
  bool armed = false;
  bool timedOut = false;
  std::chrono::steady_clock::time_point deadline;
  // Native work (bytes and list entries a built-in walks, native calls and
  // allocations) charged since the last look at the clock; past
  // `workQuantum` a charge looks at it. The longest stretch between two
  // looks is kept for tests: it bounds what a rule can do once its time is up.
  size_t workQuantum = 64 * 1024;
  size_t workSinceCheck = 0;
  size_t longestStretch = 0;
  uint64_t workCharged = 0;
  // Work charged after the deadline passed, in the run armed last: what a
  // native call still did once its time was up.
  uint64_t workPastDeadline = 0;
  // Garbage collections the heap ran, and those after the deadline passed
  // in the run armed last.
  uint64_t collections = 0;
  uint64_t collectionsPastDeadline = 0;
  // Empty: the steady clock. Tests give a clock that moves per check, so a
  // runaway script ends without waiting out a real limit.
  Clock clock;

  std::chrono::steady_clock::time_point now() const { return clock ? clock() : std::chrono::steady_clock::now(); }
  // Starts a run of at most `limit`; clears what the last run tripped.
  void arm(std::chrono::milliseconds limit);
  // Anything still running stops at the next check (heap teardown).
  void expire();
  void disarm() { armed = false; }
  bool deadlinePassed();
  // Charges `units` of a native call's work; true once the deadline passed.
  bool spend(size_t units);

  // duktape's allocator hooks; `udata` is the ScriptBudget. Past the
  // deadline an armed budget refuses every block that grows.
  static void* allocate(void* udata, size_t size);
  static void* reallocate(void* udata, void* ptr, size_t size);
  static void release(void* udata, void* ptr);
};

// The clock of a heap that runs in the script host, where no clock function
// of the client's can go: the steady clock, or one that moves `step` at each
// look, so a test reaches a limit by work done, not by waiting. A zero step
// never moves: the heap's own deadline is off, and only the client's end of
// the host stops a run.
struct HostClock {
  std::optional<std::chrono::milliseconds> step;

  ScriptBudget::Clock make() const;
};

}  // namespace qf::platform::script
