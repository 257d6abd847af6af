#include "platform/script/PageScriptWindow.h"

#include <algorithm>

namespace qf::platform::script {

PageScriptWindow::PageScriptWindow(std::chrono::milliseconds budget, std::chrono::milliseconds window,
                                   ScriptBudget::Clock clock)
    : budget_(budget), window_(window), clock_(std::move(clock)) {}

PageScriptWindow::Duration PageScriptWindow::length() const {
  const Duration window = window_;
  if (spent_ <= Duration(budget_) || budget_.count() <= 0) return window;
  // In floating point: a long overshoot times a long window would not fit
  // the clock's count of nanoseconds.
  const long double stretched =
      static_cast<long double>(window.count()) * static_cast<long double>(spent_.count()) /
      static_cast<long double>(Duration(budget_).count());
  // A century is as good as for ever, and fits.
  constexpr long double kMost = 3.2e18L;
  return std::max(window, Duration(static_cast<Duration::rep>(std::min(stretched, kMost))));
}

PageScriptWindow::Admission PageScriptWindow::admit() {
  const auto at = now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || at - start_ >= length()) {
    open_ = true;
    start_ = at;
    spent_ = Duration{};
    refusalTold_ = false;
  }
  if (spent_ < budget_) return {};
  Admission refused;
  refused.admitted = false;
  refused.firstRefusal = !refusalTold_;
  refusalTold_ = true;
  return refused;
}

void PageScriptWindow::charge(Duration spent) {
  if (spent <= Duration{}) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) spent_ += spent;
}

}  // namespace qf::platform::script
