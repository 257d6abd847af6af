#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace qf::uikit {

// A page's script run on a stack of its own, on the thread that starts it:
// the run can stop inside a host call (a panel waiting for the user) and go
// on later from wherever its owner resumes it, while the thread goes back
// to its loop meanwhile. Only one side runs at a time, so the run needs no
// locking, and it stays on its thread (main-queue checks hold inside it).
//
// A body that runs past its stack faults on a guard below it; the process
// then ends with a message that names the fiber's overflow (on a signal
// stack of its own) before any other handler of the fault runs. A suspended
// body's frames count as reachable for the leak checker, so a process that
// ends while a run waits reports nothing held by them.
class ScriptFiber {
 public:
  static constexpr size_t kStackBytes = size_t{8} << 20;
  // Unmapped below the stack: wide enough that a large frame cannot step
  // over it into whatever lies below.
  static constexpr size_t kGuardBytes = size_t{64} << 10;

  explicit ScriptFiber(std::function<void()> body);
  // A fiber is released only after its body ended (or never started).
  ~ScriptFiber();
  ScriptFiber(const ScriptFiber&) = delete;
  ScriptFiber& operator=(const ScriptFiber&) = delete;

  // False when no stack could be had; the body then never runs.
  bool valid() const;
  // Runs the body until it suspends or ends; true once it has ended. An
  // exception that leaves the body ends the fiber and is thrown from the
  // resume() that ran it, once.
  bool resume();
  bool finished() const;
  // The fiber whose body runs on this thread now, if any.
  static ScriptFiber* current();
  // Inside the body: hands the thread back to whoever resumed it.
  void suspend();

  struct State;

 private:
  static bool prepare(State& state);

  std::unique_ptr<State> state_;
};

}  // namespace qf::uikit
