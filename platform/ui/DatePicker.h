#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"

namespace qf::uikit {

class PickerView;

// A wheel of dates. Dates are seconds since the Unix epoch; turning the wheel
// keeps the date within its limits and sends ValueChanged; setDate() clamps
// and sends nothing.
//
// Once in a view, it shows its date on wheels of its own (a PickerView
// filling it), read in the device's time zone: year, month and day (in that
// order for a Chinese locale, else month, day, year) for a date; hour and
// minute for a time or a countdown; the day, the hour and the minute for
// both. A finger turns them as any picker's wheels; a date the limits refuse
// is pulled back to the nearest they allow, and the wheels follow.
class DatePicker : public Control {
 public:
  enum class Mode { Time, Date, DateAndTime, CountDownTimer };

  explicit DatePicker(Rect frame = {});
  ~DatePicker() override;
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

  // The wheels; none until the picker first goes into a view.
  const std::shared_ptr<PickerView>& wheels() const { return wheels_; }

  void didMoveToSuperview() override;
  void layoutSubviews() override;
  std::string describeContent() const override;

 private:
  class Wheels;
  double clamped(double seconds) const;
  // Turns the wheels to the date, telling no one.
  void showDateOnWheels();
  double date_;
  std::optional<double> minimumDate_, maximumDate_;
  std::shared_ptr<Wheels> source_;
  std::shared_ptr<PickerView> wheels_;
};

}  // namespace qf::uikit
