#pragma once

#include <optional>
#include <string>

#include "platform/ui/Control.h"

namespace qf::uikit {

// A wheel of dates. Dates are seconds since the Unix epoch; turning the wheel
// keeps the date within its limits and sends ValueChanged; setDate() clamps
// and sends nothing.
class DatePicker : public Control {
 public:
  enum class Mode { Time, Date, DateAndTime, CountDownTimer };

  explicit DatePicker(Rect frame = {});
  std::string className() const override { return "DatePicker"; }

  Mode datePickerMode = Mode::DateAndTime;
  // A locale identifier such as "zh_CN"; empty for the device's.
  std::string locale;

  double date() const { return date_; }
  void setDate(double seconds, bool animated = false);
  std::optional<double> minimumDate() const { return minimumDate_; }
  std::optional<double> maximumDate() const { return maximumDate_; }
  void setMinimumDate(std::optional<double> seconds);
  void setMaximumDate(std::optional<double> seconds);

  // What turning the wheel to the date does.
  void userSelectDate(double seconds);

  std::string describeContent() const override;

 private:
  double clamped(double seconds) const;
  double date_;
  std::optional<double> minimumDate_, maximumDate_;
};

}  // namespace qf::uikit
