/*
 * Shows a moment, kept as seconds in date_, on a set of wheels and turns wheel movements back into
 * seconds. showDateOnWheels splits date_ into a Civil in the device's time zone, reloads the
 * wheels and selects their rows. didSelectRow changes that Civil, joins it to seconds again and
 * calls userSelectDate, which clamps, updates the wheels and sends ValueChanged. ICU calendars do
 * the splitting and joining, so month lengths and clock changes follow them. Until the picker
 * enters a superview there are no wheels and only date_ changes.
 */
#include "platform/ui/DatePicker.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/PickerView.h"

namespace qf::uikit {
// Named, not anonymous: the wheels' class, declared in the header, holds a Civil.
namespace date_wheels {

// Day counts within the month, while DayNear counts days from the selected date and so runs across
// months and years.
enum class Unit { Year, Month, Day, DayNear, Hour, Minute };

// Days either side of the selected one on the day wheel of a date and time.
constexpr int kNearDays = 365;
// The year wheel's ends where no limit is set; years taken from limits are clamped to this range
// as well.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// A moment as the device's clock reads it.
struct Civil {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
  double second = 0;
};

// Built anew for each call, so a changed device zone takes effect at once. The calendar adopts the
// zone object, and ICU treats an unknown zone name as GMT. Null on failure, which callers must
// check.
std::unique_ptr<icu::GregorianCalendar> deviceCalendar() {
  UErrorCode status = U_ZERO_ERROR;
  const std::string& zone = platform::Device::current().timeZoneId;
  auto calendar = std::make_unique<icu::GregorianCalendar>(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.empty() ? "UTC" : zone)), status);
  return U_FAILURE(status) ? nullptr : std::move(calendar);
}

// A date that is not finite, or an ICU failure, gives the default Civil, midnight on 1 January
// 1970.
Civil civilOf(double seconds) {
  Civil c;
  auto cal = deviceCalendar();
  if (!cal || !std::isfinite(seconds)) return c;
  UErrorCode status = U_ZERO_ERROR;
  // Only whole seconds go to the calendar; the fraction is added back to second below. In UTC,
  // -0.5 floors to -1, which reads 23:59:59, and second becomes 59.5.
  cal->setTime(std::floor(seconds) * 1000.0, status);
  c.year = cal->get(UCAL_EXTENDED_YEAR, status);
  // ICU counts months from 0, Civil from 1.
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DATE, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status) + (seconds - std::floor(seconds));
  // ICU calls do nothing once status holds a failure, so one check at the end covers them all.
  return U_FAILURE(status) ? Civil{} : c;
}

// The calendar at the moment's fields, `days` later.
std::unique_ptr<icu::GregorianCalendar> calendarAt(const Civil& c, int days = 0) {
  auto cal = deviceCalendar();
  if (!cal) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  // A new calendar stands at the present moment; without clearing, its milliseconds would leak
  // into the result.
  cal->clear();
  cal->set(UCAL_EXTENDED_YEAR, c.year);
  cal->set(UCAL_MONTH, c.month - 1);
  cal->set(UCAL_DATE, c.day);
  cal->set(UCAL_HOUR_OF_DAY, c.hour);
  cal->set(UCAL_MINUTE, c.minute);
  cal->set(UCAL_SECOND, static_cast<int>(std::floor(c.second)));
  // Adds calendar days rather than 24-hour spans, so the time of day holds across a clock change;
  // 31 January plus one day is 1 February.
  if (days != 0) cal->add(UCAL_DATE, days, status);
  return U_FAILURE(status) ? nullptr : std::move(cal);
}

// Inverse of civilOf: the calendar gets whole seconds and the fraction is added afterwards.
// Returns 0 if no calendar can be made.
double secondsOf(const Civil& c) {
  auto cal = calendarAt(c);
  if (!cal) return 0;
  UErrorCode status = U_ZERO_ERROR;
  double ms = cal->getTime(status);
  return ms / 1000.0 + (c.second - std::floor(c.second));
}

// Replaces only the date fields, so the time of day and its fraction come through unchanged. On
// failure the date stays as it was.
Civil daysLater(const Civil& c, int days) {
  auto cal = calendarAt(c, days);
  if (!cal) return c;
  UErrorCode status = U_ZERO_ERROR;
  Civil out = c;
  out.year = cal->get(UCAL_EXTENDED_YEAR, status);
  out.month = cal->get(UCAL_MONTH, status) + 1;
  out.day = cal->get(UCAL_DATE, status);
  return U_FAILURE(status) ? c : out;
}

// February gives 29 for 2024 and 28 for 2023. The fallback of 31 makes didSelectRow leave the day
// as it is.
int daysInMonth(int year, int month) {
  auto cal = calendarAt({year, month, 1, 12, 0, 0});
  if (!cal) return 31;
  UErrorCode status = U_ZERO_ERROR;
  int days = cal->getActualMaximum(UCAL_DATE, status);
  return U_FAILURE(status) ? 31 : days;
}

// Patterns with one placeholder ignore b, as printf functions skip surplus arguments.
std::string format(const char* pattern, int a, int b = 0) {
  char buf[48];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

}  // namespace date_wheels


// The rows of each wheel and what turning one does to the date.
class DatePicker::Wheels : public PickerView::DataSource, public PickerView::Delegate {
 public:
  using Unit = date_wheels::Unit;
  using Civil = date_wheels::Civil;

  explicit Wheels(DatePicker& owner) : owner_(owner) {}

  // Where the wheels stand: the picker's date, read once per change.
  Civil shown;

  // The order here defines what each component index means; row counts, titles and selections all
  // go through it. A change of mode or locale therefore needs a reload of the wheels.
  std::vector<Unit> units() const {
    switch (owner_.datePickerMode) {
      case Mode::Date:
        if (chinese()) return {Unit::Year, Unit::Month, Unit::Day};
        return {Unit::Month, Unit::Day, Unit::Year};
      case Mode::DateAndTime:
        return {Unit::DayNear, Unit::Hour, Unit::Minute};
      case Mode::Time:
      case Mode::CountDownTimer:
        break;
    }
    return {Unit::Hour, Unit::Minute};
  }

  int rowOf(Unit unit) const {
    switch (unit) {
      // Rows count from the first year offered: with a minimum date in 2020, 2024 is row 4.
      case Unit::Year: return shown.year - firstYear();
      case Unit::Month: return shown.month - 1;
      case Unit::Day: return shown.day - 1;
      // The selected day is always the middle row, because the titles are worked out from shown
      // and move with it.
      case Unit::DayNear: return date_wheels::kNearDays;
      case Unit::Hour: return shown.hour;
      case Unit::Minute: return shown.minute;
    }
    return 0;
  }

  int numberOfComponents(PickerView&) override { return static_cast<int>(units().size()); }

  int numberOfRows(PickerView&, int component) override {
    switch (unitAt(component)) {
      // Limits that cross, such as a minimum in 2025 and a maximum in 2020, would give -4 rows;
      // they give none.
      case Unit::Year: return std::max(0, lastYear() - firstYear() + 1);
      case Unit::Month: return 12;
      case Unit::Day: return date_wheels::daysInMonth(shown.year, shown.month);
      case Unit::DayNear: return 2 * date_wheels::kNearDays + 1;
      case Unit::Hour: return 24;
      case Unit::Minute: return 60;
    }
    return 0;
  }

  std::string titleForRow(PickerView&, int row, int component) override {
    const bool zh = chinese();
    switch (unitAt(component)) {
      case Unit::Year: return date_wheels::format(zh ? "%d年" : "%d", firstYear() + row);
      case Unit::Month:
        return zh ? date_wheels::format("%d月", row + 1) : date_wheels::kMonthNames[std::clamp(row, 0, 11)];
      case Unit::Day: return date_wheels::format(zh ? "%d日" : "%d", row + 1);
      case Unit::DayNear: {
        // Row 365 is the shown day itself and row 366 the day after.
        Civil day = date_wheels::daysLater(shown, row - date_wheels::kNearDays);
        if (zh) return date_wheels::format("%d月%d日", day.month, day.day);
        const std::string month = date_wheels::kMonthNames[std::clamp(day.month - 1, 0, 11)];
        // The English title shortens the month to three letters, as in "Mar 5".
        return month.substr(0, 3) + date_wheels::format(" %d", day.day);
      }
      case Unit::Hour:
      case Unit::Minute: return date_wheels::format("%02d", row);
    }
    return {};
  }

  void didSelectRow(PickerView&, int row, int component) override {
    // Starts from the shown moment, so the fields of the other wheels, and the seconds no wheel
    // shows, are kept.
    Civil next = shown;
    switch (unitAt(component)) {
      case Unit::Year: next.year = firstYear() + row; break;
      case Unit::Month: next.month = row + 1; break;
      case Unit::Day: next.day = row + 1; break;
      case Unit::DayNear: next = date_wheels::daysLater(shown, row - date_wheels::kNearDays); break;
      case Unit::Hour: next.hour = row; break;
      case Unit::Minute: next.minute = row; break;
    }
    // The 31st turned to a shorter month stays on its last day.
    next.day = std::min(next.day, date_wheels::daysInMonth(next.year, next.month));
    // A ValueChanged handler may release the picker, yet owner_ is used once more after it.
    auto keep = owner_.sharedView();
    owner_.userSelectDate(date_wheels::secondsOf(next));
    // A refused or pulled-back date turns the wheels back to the one kept.
    owner_.showDateOnWheels();
  }

 private:
  Unit unitAt(int component) const {
    auto all = units();
    // units() is never empty, so clamping always yields a valid index.
    return all[static_cast<size_t>(std::clamp(component, 0, static_cast<int>(all.size()) - 1))];
  }
  bool chinese() const {
    const std::string& id = owner_.locale.empty() ? platform::Device::current().localeId : owner_.locale;
    // A prefix match, so both "zh_CN" and "zh-Hant" count as Chinese.
    return id.rfind("zh", 0) == 0;
  }
  int firstYear() const {
    if (!owner_.minimumDate_) return date_wheels::kFirstYear;
    return std::clamp(date_wheels::civilOf(*owner_.minimumDate_).year, date_wheels::kFirstYear, date_wheels::kLastYear);
  }
  int lastYear() const {
    if (!owner_.maximumDate_) return date_wheels::kLastYear;
    return std::clamp(date_wheels::civilOf(*owner_.maximumDate_).year, date_wheels::kFirstYear, date_wheels::kLastYear);
  }

  // A plain reference, since the picker holds this object through source_ and a shared pointer
  // back would form a cycle.
  DatePicker& owner_;
};

// A new wheel shows the loop's "now", so tests on the virtual clock see it move.
DatePicker::DatePicker(Rect frame) : Control(frame), date_(platform::RunLoop::main().wallSeconds()) {}

DatePicker::~DatePicker() = default;

double DatePicker::clamped(double seconds) const {
  // NaN would pass both comparisons below, so a value that is not finite keeps the current date
  // instead.
  if (!std::isfinite(seconds)) return date_;
  if (minimumDate_ && seconds < *minimumDate_) seconds = *minimumDate_;
  // Checked last, so the maximum wins if the limits cross: with a minimum of 200 and a maximum of
  // 100, 150 becomes 200 and then 100.
  if (maximumDate_ && seconds > *maximumDate_) seconds = *maximumDate_;
  return seconds;
}

void DatePicker::setDate(double seconds, bool) {
  assertMainThread("DatePicker::setDate");
  date_ = clamped(seconds);
  showDateOnWheels();
}

void DatePicker::setMinimumDate(std::optional<double> seconds) {
  minimumDate_ = seconds;
  // A new limit pulls in a date already set, without sending ValueChanged.
  date_ = clamped(date_);
  showDateOnWheels();
}

void DatePicker::setMaximumDate(std::optional<double> seconds) {
  maximumDate_ = seconds;
  date_ = clamped(date_);
  showDateOnWheels();
}

// Sends ValueChanged even if clamping leaves the date as it was. The wheels are set first, so
// handlers find them in step with date(). On a disabled picker the date stays, and didSelectRow
// then turns the wheels back.
void DatePicker::userSelectDate(double seconds) {
  if (!enabled()) return;
  date_ = clamped(seconds);
  showDateOnWheels();
  sendActions(ValueChanged);
}

void DatePicker::didMoveToSuperview() {
  Control::didMoveToSuperview();
  // Also called on removal, when there is no superview; wheels made once are kept for later moves.
  if (wheels_ || !superview()) return;
  source_ = std::make_shared<Wheels>(*this);
  wheels_ = std::make_shared<PickerView>(bounds());
  wheels_->setDataSource(source_);
  wheels_->setDelegate(source_);
  addSubview(wheels_);
  showDateOnWheels();
}

void DatePicker::layoutSubviews() {
  Control::layoutSubviews();
  if (!wheels_) return;
  wheels_->setFrame(bounds());
  // The mode or the locale may have changed since.
  showDateOnWheels();
}

void DatePicker::showDateOnWheels() {
  if (!wheels_) return;
  // Must come first, as row counts and titles derive from shown. The reload comes before the
  // selection because the number of rows can change, as when a month of 31 days gives way to one
  // of 30.
  source_->shown = date_wheels::civilOf(date_);
  wheels_->reloadAllComponents();
  auto units = source_->units();
  for (size_t c = 0; c < units.size(); ++c) wheels_->selectRow(source_->rowOf(units[c]), static_cast<int>(c));
}

std::string DatePicker::describeContent() const {
  char buf[64];
  // Rounds to whole seconds, so 1.6 prints as "date=2".
  std::snprintf(buf, sizeof buf, "date=%.0f", date_);
  return std::string(buf) + (locale.empty() ? "" : " locale=" + locale);
}

}  // namespace qf::uikit
