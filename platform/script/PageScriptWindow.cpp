#include "platform/script/PageScriptWindow.h"

namespace qf::platform::script {

PageScriptWindow::PageScriptWindow(std::chrono::milliseconds budget, std::chrono::milliseconds window,
                                   ScriptBudget::Clock clock)
    : budget_(budget), window_(window), clock_(std::move(clock)) {}

PageScriptWindow::Admission PageScriptWindow::admit() {
  const auto at = now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || at - start_ >= window_) {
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
