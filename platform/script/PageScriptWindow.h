#pragma once

#include <chrono>
#include <mutex>

#include "platform/script/engine/ScriptBudget.h"

namespace qf::platform::script {

// A page's script time summed over a window: each run is bounded by its own
// limit, but a page that starts run after run (a message, a callback, a
// line) could still hold the client for as long as it keeps them coming.
// A window opens with the first run after the last one closed; once the
// runs in it add up to the budget, no run is admitted until it has passed.
// A window whose runs spent more than the budget (a run that went on past
// its limit, however the engine got there) lasts longer in proportion: S
// spent against a budget B keeps it open for window * S / B, so the time
// past the budget is paid back at the budget's rate, and a page whose runs
// overshoot is refused for longer than its script held the client (at the
// default 3 s per 10 s, for 7/3 of a run that started the window).
// Time comes from the clock the page's ScriptBudget reads. Thread-safe: a
// page's script may run on a thread of its own.
class PageScriptWindow {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // What a refused run fails with, so that a caller can tell a run that
  // must wait for the window from one that failed.
  static constexpr const char* kRefusedError = "the page has spent its script time for now";

  // Whether a run may start now, and whether this refusal is the window's
  // first (the one worth a warning).
  struct Admission {
    bool admitted = true;
    bool firstRefusal = false;
  };

  PageScriptWindow(std::chrono::milliseconds budget, std::chrono::milliseconds window, ScriptBudget::Clock clock);

  std::chrono::steady_clock::time_point now() const { return clock_ ? clock_() : std::chrono::steady_clock::now(); }
  Admission admit();
  // Script time a run spent, counted in the window it started in.
  void charge(Duration spent);
  std::chrono::milliseconds budget() const { return budget_; }
  std::chrono::milliseconds window() const { return window_; }

 private:
  // How long the open window lasts with what it has spent so far.
  Duration length() const;

  const std::chrono::milliseconds budget_;
  const std::chrono::milliseconds window_;
  const ScriptBudget::Clock clock_;
  mutable std::mutex mutex_;
  bool open_ = false;
  std::chrono::steady_clock::time_point start_;
  Duration spent_{};
  bool refusalTold_ = false;
};

}  // namespace qf::platform::script
