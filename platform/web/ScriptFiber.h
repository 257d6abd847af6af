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
class ScriptFiber {
 public:
  static constexpr size_t kStackBytes = size_t{8} << 20;

  explicit ScriptFiber(std::function<void()> body);
  // A fiber is released only after its body ended (or never started).
  ~ScriptFiber();
  ScriptFiber(const ScriptFiber&) = delete;
  ScriptFiber& operator=(const ScriptFiber&) = delete;

  // False when no stack could be had; the body then never runs.
  bool valid() const;
  // Runs the body until it suspends or ends; true once it has ended.
  bool resume();
  bool finished() const;
  // The fiber whose body runs on this thread now, if any.
  static ScriptFiber* current();
  // Inside the body: hands the thread back to whoever resumed it.
  void suspend();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace qf::uikit
