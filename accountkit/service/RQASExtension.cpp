/*
 * Turns loosely typed JSON values and raw text into integers, truth values, text and dates, and
 * tests or filters strings. A wrong type leads to a neutral result such as 0, false or "" instead
 * of an exception. The keyed readers share one member lookup and hand what they find to the
 * converters for single values, so the number 5 and the text "5" give the same integer. Date text
 * passes a strict fixed-width parser and then an ICU calendar in the device's time zone, which is
 * read anew on each call.
 */
#include "accountkit/service/RQASExtension.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/runtime/Device.h"

namespace qf::accountkit {
namespace {

// Returns a pointer into dict, valid only while dict lives unchanged. A member holding JSON null
// still gives a non-null pointer, so callers must test for that themselves.
const nlohmann::json* valueFor(const nlohmann::json& dict, std::string_view key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(std::string(key));
  return it == dict.end() ? nullptr : &*it;
}

// Casting a double outside the int64_t range is undefined behaviour, hence the limits first.
// 9.2e18 lies just under the largest value, about 9.223e18, so the narrow band between them
// saturates too.
int64_t clampToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Midnight (or the given time) of a civil date in the device's zone.
std::optional<double> civilToEpoch(int y, int mo, int d, int h, int mi, int s) {
  UErrorCode status = U_ZERO_ERROR;
  std::string zone = platform::Device::current().timeZoneId;
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.empty() ? "UTC" : zone)));
  // The calendar adopts the zone, so ownership is released to it; keeping the unique_ptr would
  // free the zone twice.
  icu::GregorianCalendar cal(tz.release(), status);
  if (U_FAILURE(status)) return std::nullopt;
  // Strict mode makes 30 February or month 13 fail in getTime instead of rolling over into a later
  // date.
  cal.setLenient(false);
  // A new calendar holds the current moment. Without clearing, its milliseconds would leak into
  // the result, as set() does not cover them.
  cal.clear();
  // ICU counts months from 0, so January is passed as 0.
  cal.set(y, mo - 1, d, h, mi, s);
  UDate ms = cal.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return ms / 1000.0;
}

// Reads exactly count digits. pos and out change only on success, so a failed read leaves the
// caller's position where it was.
bool readDigits(std::string_view text, size_t& pos, size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += count;
  out = v;
  return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Field widths are fixed: "2024-1-05" fails because the month needs two digits. A pattern other
// than the two known ones gives none even if the date part was readable.
std::optional<double> parseDate(std::string_view text, std::string_view format) {
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!readDigits(text, pos, 4, y) || !expect(text, pos, '-') || !readDigits(text, pos, 2, mo) || !expect(text, pos, '-') ||
      !readDigits(text, pos, 2, d))
    return std::nullopt;
  if (format == "yyyy-MM-dd HH:mm:ss") {
    if (!expect(text, pos, ' ') || !readDigits(text, pos, 2, h) || !expect(text, pos, ':') || !readDigits(text, pos, 2, mi) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, s))
      return std::nullopt;
  } else if (format != "yyyy-MM-dd") {
    return std::nullopt;
  }
  // Left-over text is a mismatch, so "2024-01-05 10:00:00" is refused under "yyyy-MM-dd".
  if (pos != text.size()) return std::nullopt;
  return civilToEpoch(y, mo, d, h, mi, s);
}

// Code points of white space and line breaks, ASCII and the Unicode spaces.
bool isUnicodeSpace(UChar32 c) { return u_isUWhiteSpace(c) || c == 0x85; }

}  // namespace

std::optional<double> RQAS_dateFromString(std::string_view text, std::string_view format) {
  return parseDate(text, format);
}

std::string RQAS_dayStringFromDate(double secondsSinceEpoch) {
  // Years beyond four digits would not read back with the same pattern.
  if (!std::isfinite(secondsSinceEpoch) || std::fabs(secondsSinceEpoch) > 2.5e11) return "";
  UErrorCode status = U_ZERO_ERROR;
  std::string zone = platform::Device::current().timeZoneId;
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.empty() ? "UTC" : zone)));
  icu::GregorianCalendar cal(tz.release(), status);
  if (U_FAILURE(status)) return "";
  cal.setTime(secondsSinceEpoch * 1000.0, status);
  int y = cal.get(UCAL_EXTENDED_YEAR, status), m = cal.get(UCAL_MONTH, status) + 1, d = cal.get(UCAL_DATE, status);
  // The bound of 2.5e11 seconds ends near the year 9892 going forward but reaches before year 0
  // going back, so the year still needs its own check.
  if (U_FAILURE(status) || y < 0 || y > 9999) return "";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Text goes through the integer reader, so "404" gives 404 and "12abc" gives 12. Null, arrays and
// objects give 0, which callers cannot tell from a real 0.
int64_t RQAS_errorCodeValue(const nlohmann::json& errorCode) {
  if (errorCode.is_boolean()) return errorCode.get<bool>() ? 1 : 0;
  if (errorCode.is_number_integer()) return errorCode.get<int64_t>();
  if (errorCode.is_number_unsigned()) return static_cast<int64_t>(errorCode.get<uint64_t>());
  if (errorCode.is_number_float()) return clampToInt64(errorCode.get<double>());
  if (errorCode.is_string()) return RQAS_integerValueOfText(errorCode.get_ref<const std::string&>());
  return 0;
}

// Reading stops at the first character that is not a digit: " -42abc" gives -42, and a text
// without leading digits gives 0. Values out of range saturate at the int64_t limit of their sign.
int64_t RQAS_integerValueOfText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  bool overflow = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    int digit = text[i++] - '0';
    // Tested before multiplying, since signed overflow is undefined. With 922337203685477580 read
    // so far, a 7 still fits and gives the maximum, while an 8 sets the flag.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
  }
  if (overflow) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return negative ? -value : value;
}

// After spaces, one sign and any zeros, the next character decides: "-007" is true through its 7,
// "yes" through its y, and "0" or "no" is false.
bool RQAS_boolValueOfText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  char c = text[i];
  return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

bool RQAS_truthValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<int64_t>() != 0;
  if (value.is_number_unsigned()) return value.get<uint64_t>() != 0;
  if (value.is_number_float()) return value.get<double>() != 0.0;
  if (value.is_string()) return RQAS_boolValueOfText(value.get_ref<const std::string&>());
  return false;
}

std::string RQAS_textValue(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  if (value.is_number_float()) {
    double d = value.get<double>();
    // A whole number sent as a float loses its fraction, so 3.0 reads "3" and 2.5 stays "2.5". The
    // 1e15 bound keeps the cast within range.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return "";
}

std::string RQAS_safeStringForKey(const nlohmann::json& dict, std::string_view key) {
  const auto* v = valueFor(dict, key);
  return v ? RQAS_textValue(*v) : std::string();
}

int64_t RQAS_safeIntegerForKey(const nlohmann::json& dict, std::string_view key) {
  const auto* v = valueFor(dict, key);
  if (!v) return 0;
  if (v->is_string()) return RQAS_integerValueOfText(v->get_ref<const std::string&>());
  if (v->is_number() || v->is_boolean()) return RQAS_errorCodeValue(*v);
  return 0;
}

bool RQAS_safeBoolForKey(const nlohmann::json& dict, std::string_view key) {
  const auto* v = valueFor(dict, key);
  if (!v || !(v->is_string() || v->is_number() || v->is_boolean())) return false;
  return RQAS_truthValue(*v);
}

// None is kept for a missing key or null. Text that does not parse gives 0, not none, so a result
// of 0 may be either the epoch or bad text.
std::optional<double> RQAS_safeDateForKey(const nlohmann::json& dict, std::string_view key) {
  const auto* v = valueFor(dict, key);
  if (!v || v->is_null()) return std::nullopt;
  return RQAS_safeDateForKeyWithFormat(dict, key, "yyyy-MM-dd");
}

double RQAS_safeDateForKeyWithFormat(const nlohmann::json& dict, std::string_view key, std::string_view format) {
  const auto* v = valueFor(dict, key);
  if (!v) return 0;
  if (v->is_number() && !v->is_boolean()) {
    double d = v->get<double>();
    return std::isfinite(d) ? d : 0;
  }
  if (v->is_string()) return parseDate(v->get_ref<const std::string&>(), format).value_or(0);
  return 0;
}

const nlohmann::json* RQAS_safeObjectAtIndex(const nlohmann::json& array, std::size_t index) {
  if (!array.is_array() || index >= array.size()) return nullptr;
  return &array[index];
}

// The literal text "(null)" counts as blank, as does an empty string, for which the loop never
// runs.
bool RQAS_isBlankString(const std::string& value) {
  if (value == "(null)") return true;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(value);
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    if (!isUnicodeSpace(c)) return false;
    // Code points above U+FFFF take two UTF-16 units, so the step must follow the length of c.
    i += U16_LENGTH(c);
  }
  return true;
}

// Every value that is not a string is blank, even the number 5; convert with RQAS_textValue first
// if numbers should count.
bool RQAS_isBlankString(const nlohmann::json& value) {
  if (!value.is_string()) return true;
  return RQAS_isBlankString(value.get_ref<const std::string&>());
}

bool RQAS_isBlankString(const char* value) { return value == nullptr || RQAS_isBlankString(std::string(value)); }

bool RQAS_isBlankString(const std::optional<std::string>& value) { return !value || RQAS_isBlankString(*value); }

// Strips spaces and tabs only; line breaks at either end stay.
std::string RQAS_stringByTrimmingSpace(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

// An empty text passes, unlike in RQAS_isNumber.
bool RQAS_isCharacterOrNumber(std::string_view text) {
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// Filters by whole user-perceived characters, not bytes: an "e" followed by a combining accent is
// one cluster and is dropped entirely, where a bytewise filter would leave the "e". Returns "" if
// ICU cannot create the iterator.
std::string RQAS_filterCharacterAndNumber(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  std::string out;
  if (U_FAILURE(status)) return out;
  it->setText(u);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    std::string cluster;
    // The boundaries are UTF-16 offsets into u, so they must not be used to slice the UTF-8 text.
    u.tempSubStringBetween(start, end).toUTF8String(cluster);
    if (RQAS_isCharacterOrNumber(cluster)) out += cluster;
  }
  return out;
}

bool RQAS_isNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace qf::accountkit
