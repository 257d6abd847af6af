#pragma once

// Reading and writing date texts with ICU. Three settings exist:
// - Device: the device's time zone and locale (Gregorian calendar); the date helpers.
// - Fixed: root locale, ASCII digits, UTC+8 without daylight saving; the backend's
//   model dates, which must not depend on the phone.
// - BeijingZone: UTC+8 without daylight saving but the device's locale, so that
//   names (weekdays, months) follow the user's language.
// Nothing reads the zone or locale from the process environment. Parsing is
// strict: no rollover of out-of-range fields and the whole text must be consumed.

#include <unicode/calendar.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qf::foundation {

using Date = std::chrono::system_clock::time_point;

struct DateComponents {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 1 Sunday .. 7 Saturday
};

class DateText {
 public:
  enum class Regime { Device, Fixed, BeijingZone };

  static std::optional<Date> parse(std::string_view text, std::string_view pattern, Regime regime);
  static std::string format(Date date, std::string_view pattern, Regime regime);

  // The backend's model dates (fixed regime): "yyyy-MM-dd HH:mm:ss", else
  // "yyyy/MM/dd HH:mm:ss"; written back in the first form.
  static std::optional<Date> readModelDate(std::string_view text);
  static std::string writeModelDate(Date date);

  // A Gregorian calendar in the regime's zone and locale, set to the date;
  // nullptr only when ICU cannot build one.
  static std::unique_ptr<icu::Calendar> calendar(Date date, Regime regime);
  static std::optional<DateComponents> components(Date date, Regime regime);
  // Offset of the regime's zone from UTC at that instant, daylight saving included.
  static std::chrono::seconds zoneOffset(Date date, Regime regime);

  static double toMilliseconds(Date date);
  static Date fromMilliseconds(double milliseconds);
};

}  // namespace qf::foundation
