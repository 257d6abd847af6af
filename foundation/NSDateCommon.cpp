/*
 * Converts dates to and from text, timestamps and calendar fields, leaving zone and calendar work
 * to DateText. Weekday and month names, age and same-day checks read their fields through
 * allDateComponent, while the truncating helpers rebuild a date through one shared ICU routine.
 * Calendar-day differences build on that truncation, and whatever depends on the present reads the
 * main run loop's clock.
 */
#include "foundation/NSDateCommon.h"

#include <unicode/calendar.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/runtime/RunLoop.h"

namespace qf::foundation {

namespace {

constexpr DateText::Regime kDevice = DateText::Regime::Device;

Date now() { return platform::RunLoop::main().wallNow(); }

double secondsOf(Date date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

// The format rounds to the nearest whole number and writes neither a decimal point nor an
// exponent.
std::string wholeNumber(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

// Rebuilds the date from some of its fields; the others are zero (month and day 1).
Date fromFields(Date date, bool keepDay, bool keepHour, bool keepMinute) {
  const auto cal = DateText::calendar(date, kDevice);
  // Without a calendar, or after an ICU error below, the input comes back unchanged, so callers
  // get no sign of the failure.
  if (!cal) return date;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t year = cal->get(UCAL_EXTENDED_YEAR, status);
  const int32_t month = cal->get(UCAL_MONTH, status);
  const int32_t day = cal->get(UCAL_DATE, status);
  const int32_t hour = cal->get(UCAL_HOUR_OF_DAY, status);
  const int32_t minute = cal->get(UCAL_MINUTE, status);
  // ICU calls do nothing once the status holds a failure, so one check covers all five reads.
  if (U_FAILURE(status)) return date;
  // Clearing drops seconds and milliseconds too, so only the fields set below shape the result.
  // The old fields must be read before this.
  cal->clear();
  if (keepDay) {
    cal->set(UCAL_EXTENDED_YEAR, year);
    cal->set(UCAL_MONTH, month);
    cal->set(UCAL_DATE, day);
  } else {
    // A fixed day leaves only the time to differ: 2024-05-06 14:30:45 becomes 2014-01-01 14:30:00.
    cal->set(UCAL_EXTENDED_YEAR, 2014);
    cal->set(UCAL_MONTH, UCAL_JANUARY);
    cal->set(UCAL_DATE, 1);
  }
  cal->set(UCAL_HOUR_OF_DAY, keepHour ? hour : 0);
  cal->set(UCAL_MINUTE, keepMinute ? minute : 0);
  const UDate rebuilt = cal->getTime(status);
  if (U_FAILURE(status)) return date;
  return DateText::fromMilliseconds(rebuilt);
}

}  // namespace

std::string string(Date date) { return stringWithDateFormat(date, "yyyy-MM-dd HH:mm:ss"); }

std::string stringWithDateFormat(Date date, std::string_view format) { return DateText::format(date, format, kDevice); }

std::string serverDateText(Date date, std::string_view format) {
  return DateText::format(date, format, DateText::Regime::BeijingZone);
}

std::string timestamp(Date date) { return wholeNumber(secondsOf(date) * 1000); }

Date dateWithTimeStamp(double number) {
  // 1700000000 is taken as seconds; 1700000000000 is over the limit and divided down to
  // 1700000000, so both give the same date. Milliseconds at or below the limit, up to about
  // mid-1974, count as seconds.
  const double seconds = number > 140000000000.0 ? number / 1000 : number;
  return DateText::fromMilliseconds(seconds * 1000);
}

Date dateAccurateToDay(Date date) { return fromFields(date, true, false, false); }

Date dateAccurateToHour(Date date) { return fromFields(date, true, true, false); }

Date dateRemoveYMD(Date date) { return fromFields(date, false, true, true); }

DateComponents allDateComponent(Date date) { return DateText::components(date, kDevice).value_or(DateComponents{}); }

std::string weekDayString(Date date) {
  static constexpr std::array<const char*, 8> kNames = {"",       "星期日", "星期一", "星期二",
                                                        "星期三", "星期四", "星期五", "星期六"};
  const int weekday = allDateComponent(date).weekday;
  // Weekdays count from 1 for Sunday, hence the filler at index 0: weekday 2 gives "星期一". The
  // range check keeps any other value from indexing outside the table.
  return weekday >= 1 && weekday <= 7 ? kNames[weekday] : "";
}

std::string shortWeekDayString(Date date) {
  static constexpr std::array<const char*, 8> kNames = {"", "周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  const int weekday = allDateComponent(date).weekday;
  return weekday >= 1 && weekday <= 7 ? kNames[weekday] : "";
}

std::string monthString(Date date) {
  static constexpr std::array<const char*, 13> kNames = {"",     "一月", "二月", "三月", "四月",   "五月",  "六月",
                                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
  const int month = allDateComponent(date).month;
  return month >= 1 && month <= 12 ? kNames[month] : "";
}

int age(std::optional<Date> date) {
  if (!date) return 0;
  const DateComponents born = allDateComponent(*date);
  const DateComponents today = allDateComponent(now());
  int years = today.year - born.year;
  // Takes a year off while this year's birthday is still ahead: born 2000-06-15, the age is 24 - 1
  // = 23 on 2024-06-14 and 24 a day later. A future date gives a negative age.
  if (born.month > today.month || (born.month == today.month && born.day > today.day)) --years;
  return years;
}

bool isSameDayWithDate(Date date, Date other) {
  const DateComponents a = allDateComponent(date);
  const DateComponents b = allDateComponent(other);
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool isToday(Date date) { return isSameDayWithDate(date, now()); }

// Moves the instant itself, so the result must not go to helpers that apply the device zone again.
Date changeZone(Date date) { return date + DateText::zoneOffset(date, kDevice); }

long long dayIndexSince1970(Date date) {
  // Shifting first makes the index change at local midnight: at UTC+8, 1970-01-01 16:00 UTC is
  // 57600 + 28800 = 86400 seconds, already day 1.
  return static_cast<long long>(std::trunc(secondsOf(changeZone(date)) / 86400));
}

long long dayIndexSinceDate(Date date, Date since) {
  const double seconds = secondsOf(dateAccurateToDay(date)) - secondsOf(dateAccurateToDay(since));
  // Both ends are local midnights, so only a clock change leaves a fraction: 23 hours is 82800 /
  // 86400 = 0.958, which rounds to 1 where truncation would give 0.
  return static_cast<long long>(std::nearbyint(seconds / 86400));
}

long long dayIndexSinceNow(Date date) { return dayIndexSinceDate(date, now()); }

}  // namespace qf::foundation
