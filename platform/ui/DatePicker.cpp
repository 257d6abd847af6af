#include "platform/ui/DatePicker.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/RunLoop.h"

namespace qf::uikit {

// A new wheel shows the loop's "now", so tests on the virtual clock see it move.
DatePicker::DatePicker(Rect frame) : Control(frame), date_(platform::RunLoop::main().wallSeconds()) {}

double DatePicker::clamped(double seconds) const {
  if (!std::isfinite(seconds)) return date_;
  if (minimumDate_ && seconds < *minimumDate_) seconds = *minimumDate_;
  if (maximumDate_ && seconds > *maximumDate_) seconds = *maximumDate_;
  return seconds;
}

void DatePicker::setDate(double seconds, bool) {
  assertMainThread("DatePicker::setDate");
  date_ = clamped(seconds);
}

void DatePicker::setMinimumDate(std::optional<double> seconds) {
  minimumDate_ = seconds;
  date_ = clamped(date_);
}

void DatePicker::setMaximumDate(std::optional<double> seconds) {
  maximumDate_ = seconds;
  date_ = clamped(date_);
}

void DatePicker::userSelectDate(double seconds) {
  if (!enabled()) return;
  date_ = clamped(seconds);
  sendActions(ValueChanged);
}

std::string DatePicker::describeContent() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "date=%.0f", date_);
  return std::string(buf) + (locale.empty() ? "" : " locale=" + locale);
}

}  // namespace qf::uikit
