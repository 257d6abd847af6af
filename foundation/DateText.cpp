/*
 * Converts between date texts and clock instants through ICU, with the regime choosing the locale
 * and time zone. Parsing and formatting share formatters cached per thread, while calendars and
 * zones are built anew on each request. Model dates first try a hand-written reader and go to ICU
 * only when it declines. Instants cross into ICU as milliseconds held in a double, and ICU
 * failures come back as an empty optional, null, an empty string or a zero offset, not as
 * exceptions.
 */
#include "foundation/DateText.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/runtime/Device.h"

namespace qf::foundation {

namespace {

// 28,800,000 ms, which fits the 32-bit raw offset that SimpleTimeZone takes.
constexpr int32_t kBeijingOffsetMs = 8 * 3600 * 1000;

// Overrides any calendar the locale carries or implies. Under a Thai locale's Buddhist calendar,
// for instance, 2024 would be written as 2567. If the keyword can't be set, the status is dropped
// and the locale is returned as it was.
icu::Locale withGregorian(icu::Locale locale) {
  UErrorCode status = U_ZERO_ERROR;
  locale.setKeywordValue("calendar", "gregorian", status);
  return locale;
}

// Only Fixed ignores the device. BeijingZone takes the device locale just as Device does, and an
// identifier ICU can't use falls back to the root locale.
icu::Locale regimeLocale(DateText::Regime regime) {
  if (regime == DateText::Regime::Fixed) return withGregorian(icu::Locale::getRoot());
  const std::string id = platform::Device::current().localeId;
  icu::Locale locale(id.c_str());
  if (locale.isBogus()) locale = icu::Locale::getRoot();
  return withGregorian(locale);
}

// Fixed and BeijingZone share the constant UTC+8 zone; only Device reads the phone's zone. The
// caller owns the result.
std::unique_ptr<icu::TimeZone> regimeZone(DateText::Regime regime) {
  if (regime != DateText::Regime::Device) {
    return std::make_unique<icu::SimpleTimeZone>(kBeijingOffsetMs, icu::UnicodeString(u"GMT+08:00"));
  }
  const std::string id = platform::Device::current().timeZoneId;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
  // An unknown identifier yields ICU's "Etc/Unknown", which behaves as UTC.
  return zone;
}

// Returns null when ICU rejects the pattern or any later step fails, so callers must check before
// use.
std::unique_ptr<icu::SimpleDateFormat> makeFormatter(std::string_view pattern, DateText::Regime regime) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = regimeLocale(regime);
  auto formatter = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), locale,
      status);
  if (U_FAILURE(status)) return nullptr;
  std::unique_ptr<icu::TimeZone> zone = regimeZone(regime);
  // The calendar takes over the zone, hence the release. The calendar itself is a raw pointer
  // until adoptCalendar takes it, so the failure branch has to delete it.
  auto* calendar = new icu::GregorianCalendar(zone.release(), locale, status);
  if (U_FAILURE(status)) {
    delete calendar;
    return nullptr;
  }
  formatter->adoptCalendar(calendar);
  // Leniency is stored on the calendar, so this must come after adoptCalendar. A lenient calendar
  // would roll 2024-02-30 over to 1 March instead of failing.
  formatter->setLenient(false);
  // These attributes are separate tolerances of the parser. ICU calls do nothing once the status
  // holds an error, so one check after the last is enough.
  formatter->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, false, status);
  formatter->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, status);
  formatter->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
  formatter->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
  if (U_FAILURE(status)) return nullptr;
  return formatter;
}

// Building a formatter (locale data, zone, calendar) costs far more than a
// parse, and model mapping reads many dates; each thread keeps the
// formatters it built, keyed by everything that went into them.
const icu::SimpleDateFormat* cachedFormatter(std::string_view pattern, DateText::Regime regime) {
  // One table per thread means that no lock is needed and no formatter is shared between threads.
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
  std::string key(pattern);
  // The zero byte keeps the parts of the key apart. The regime follows as one digit: '0' Device,
  // '1' Fixed, '2' BeijingZone.
  key += '\0';
  key += static_cast<char>('0' + static_cast<int>(regime));
  // The key holds just the device settings the regime depends on, so a changed locale or zone
  // leads to a new formatter instead of a stale one.
  if (regime != DateText::Regime::Fixed) {
    const auto& device = platform::Device::current();
    key += '\0' + device.localeId;
    if (regime == DateText::Regime::Device) key += '\0' + device.timeZoneId;
  }
  if (auto it = formatters.find(key); it != formatters.end()) return it->second.get();
  auto formatter = makeFormatter(pattern, regime);
  // Failures are not cached; a bad pattern is tried again on the next call.
  if (!formatter) return nullptr;
  // Locales and zones only change in tests and settings; a bound keeps a
  // long run of them from growing the table.
  if (formatters.size() >= 64) formatters.clear();
  // The table keeps ownership. The pointer holds until a later call on this thread clears the
  // table, so callers use it at once and don't store it.
  return formatters.emplace(std::move(key), std::move(formatter)).first->second.get();
}

// The backend's usual model date, "yyyy-MM-dd HH:mm:ss" (or with "/"),
// read without ICU when it is surely valid; anything else (other shapes,
// out-of-range fields, years before the Gregorian reform, which ICU counts
// in the Julian calendar, and years far enough out that ICU's milliseconds,
// a double, round or get clamped on the way to Date) is left to ICU, so the
// results are the same.
std::optional<Date> readPlainModelDate(std::string_view text, char separator) {
  // The fixed offsets below reach index 18, so the length must be checked before anything is read.
  if (text.size() != 19) return std::nullopt;
  bool ok = true;
  // A character that is no digit clears ok but does not stop the loop; the value is then
  // meaningless, and ok must be tested before it is used.
  auto number = [&](size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
      const char c = text[i];
      ok = ok && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  ok = ok && text[4] == separator && text[7] == separator && text[10] == ' ' && text[13] == ':' && text[16] == ':';
  if (!ok || year < 1900 || year > 2100 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Month and day were only checked to be digits so far; this refuses month 13 or 2023-02-29.
  if (!date.ok()) return std::nullopt;
  // The fields are Beijing time, so eight hours come off to reach UTC: 2024-01-01 00:00:00 becomes
  // 2023-12-31 16:00:00 UTC.
  return Date(std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
              std::chrono::seconds(second) - std::chrono::milliseconds(kBeijingOffsetMs));
}

}  // namespace

double DateText::toMilliseconds(Date date) {
  return std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
}

// NaN and infinities become the epoch, since converting them to an integer count is undefined.
Date DateText::fromMilliseconds(double milliseconds) {
  if (!std::isfinite(milliseconds)) return Date{};
  // Clamp to what the clock's 64-bit nanosecond count can hold (years 1678 to 2261).
  const double limit = 9.2e12;
  // 9.2e12 ms are 9.2e18 ns, just under the 64-bit maximum of about 9.22e18.
  milliseconds = std::fmax(-limit, std::fmin(limit, milliseconds));
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double, std::milli>(milliseconds)));
}

std::optional<Date> DateText::parse(std::string_view text, std::string_view pattern, Regime regime) {
  const auto* formatter = cachedFormatter(pattern, regime);
  if (!formatter) return std::nullopt;
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (source.isEmpty()) return std::nullopt;
  icu::ParsePosition position(0);
  const UDate parsed = formatter->parse(source, position);
  // ICU may stop early and still report success, so the end position is compared too. It counts
  // UTF-16 units, hence the length of source and not of text.
  if (position.getErrorIndex() != -1 || position.getIndex() != source.length()) return std::nullopt;
  return fromMilliseconds(parsed);
}

std::string DateText::format(Date date, std::string_view pattern, Regime regime) {
  const auto* formatter = cachedFormatter(pattern, regime);
  if (!formatter) return {};
  icu::UnicodeString out;
  formatter->format(toMilliseconds(date), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

// A text matches at most one separator, so the order of the quick attempts doesn't matter. A text
// that both refuse still gets a full ICU parse in each form.
std::optional<Date> DateText::readModelDate(std::string_view text) {
  if (auto plain = readPlainModelDate(text, '-')) return plain;
  if (auto plain = readPlainModelDate(text, '/')) return plain;
  if (auto dashed = parse(text, "yyyy-MM-dd HH:mm:ss", Regime::Fixed)) return dashed;
  return parse(text, "yyyy/MM/dd HH:mm:ss", Regime::Fixed);
}

// Any part below one second is lost, as the pattern has no field for it.
std::string DateText::writeModelDate(Date date) { return format(date, "yyyy-MM-dd HH:mm:ss", Regime::Fixed); }

// The calendar belongs to the caller, who may change it without touching a cached formatter.
std::unique_ptr<icu::Calendar> DateText::calendar(Date date, Regime regime) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(regimeZone(regime).release(), regimeLocale(regime), status);
  if (U_FAILURE(status)) return nullptr;
  calendar->setTime(toMilliseconds(date), status);
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

std::optional<DateComponents> DateText::components(Date date, Regime regime) {
  const auto cal = calendar(date, regime);
  if (!cal) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  DateComponents c;
  c.year = cal->get(UCAL_YEAR, status);
  // ICU counts BC years upwards from 1, so 1 BC becomes 0 and 2 BC becomes -1.
  if (cal->get(UCAL_ERA, status) == icu::GregorianCalendar::BC) c.year = 1 - c.year;
  // ICU months start at 0. Its weekdays already run from 1 for Sunday, so they need no shift.
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DATE, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status);
  c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
  if (U_FAILURE(status)) return std::nullopt;
  return c;
}

std::chrono::seconds DateText::zoneOffset(Date date, Regime regime) {
  const auto zone = regimeZone(regime);
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // false says that the time is UTC, not local wall time. ICU returns the standard offset and the
  // daylight part separately, in milliseconds: -18,000,000 and 3,600,000 give -14,400 seconds.
  zone->getOffset(toMilliseconds(date), false, raw, dst, status);
  if (U_FAILURE(status)) return std::chrono::seconds(0);
  return std::chrono::seconds((static_cast<long long>(raw) + dst) / 1000);
}

}  // namespace qf::foundation
