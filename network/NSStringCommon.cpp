/*
 * Formats, checks and converts the texts the app works with: money, decimals, identity and card
 * numbers, URLs, dates and digests. Amounts are digit strings in fen; formatAmount takes off a
 * sign and passes the bare digits to one of the core functions. The validators refuse null and
 * ill-formed UTF-8, while the card and birthday transforms accept any bytes. Filling a URL with
 * session values first asks mayReceiveSession, which joins the transport check and the host check
 * near the end. Nothing is remembered between calls; session, server and app settings are read
 * anew.
 */
#include "network/NSStringCommon.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/DateText.h"
#include "foundation/Decimal.h"
#include "network/ServerConfig.h"
#include "network/SessionSource.h"
#include "platform/crypto/Crypto.h"
#include "platform/settings/AppSettings.h"
#include "platform/net/PercentEncoding.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/BoundedJson.h"

namespace qf::network {

namespace {

// ---------------------------------------------------------------- text units

icu::UnicodeString toUnicode(std::string_view text) {
  // Ill-formed bytes become U+FFFD instead of failing, so the transforms built on this still
  // return a text. Validators use strictUnicode, which rejects such input.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Nothing for ill-formed UTF-8 (which is also how an unpaired surrogate arrives).
std::optional<icu::UnicodeString> strictUnicode(std::string_view text) {
  // ICU takes int32_t lengths. The limit keeps the casts below exact and leaves room for needed +
  // 1, since UTF-16 never needs more units than UTF-8 has bytes.
  if (text.size() > static_cast<size_t>(INT32_MAX / 2)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  // A first pass without a buffer only measures the length. It reports a buffer overflow for any
  // text that is not empty, so that one error is expected and let through below.
  u_strFromUTF8(nullptr, 0, &needed, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  // ICU functions return at once when the status already holds a failure, so the overflow from the
  // measuring pass must be cleared before the real conversion.
  status = U_ZERO_ERROR;
  icu::UnicodeString out;
  UChar* buffer = out.getBuffer(needed + 1);
  if (buffer == nullptr) return std::nullopt;
  u_strFromUTF8(buffer, needed + 1, &needed, text.data(), static_cast<int32_t>(text.size()), &status);
  // The string cannot be used until its buffer is released with the final length; this has to
  // happen on failure too, there with length 0.
  out.releaseBuffer(U_SUCCESS(status) ? needed : 0);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool isUtf8(std::string_view text) { return strictUnicode(text).has_value(); }

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool allAsciiDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Drops only U+0020, not tabs or full-width blanks. Working on bytes is fine because that byte
// never occurs inside a multi-byte UTF-8 character.
std::string removeBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// Empty parts are kept, so the result has at least one element: "a--b" gives "a", "" and "b", and
// an empty text gives one empty part. Callers rely on the exact number of parts.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The platform's integer reading of a text: blanks, sign, leading digits, else 0.
int intValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops growing at INT_MAX + 1, so a long run of digits cannot overflow, while "-2147483648"
    // still comes out exactly. The clamp below brings the positive case back to INT_MAX.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ---------------------------------------------------------------- money

std::string pointCore(std::string_view digits) {
  // The last two digits are the cents and short amounts are padded with zeros: "5" gives "0.05",
  // "50" gives "0.50", "12345" gives "123.45". An empty text stays empty.
  const size_t length = digits.size();
  if (length == 0) return {};
  if (length == 1) return "0.0" + std::string(digits);
  if (length == 2) return "0." + std::string(digits);
  return std::string(digits.substr(0, length - 2)) + "." + std::string(digits.substr(length - 2));
}

std::string groupedCore(std::string_view digits) {
  const size_t length = digits.size();
  if (length <= 2) return pointCore(digits);
  const std::string_view integer = digits.substr(0, length - 2);
  std::string out;
  // The first group takes the digits left over from groups of three, or a full three when nothing
  // is left over, so no comma comes first. For "123456789" the integer part is "1234567", the head
  // is "1" and the result "1,234,567.89".
  const size_t head = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
  out += integer.substr(0, head);
  for (size_t i = head; i < integer.size(); i += 3) {
    out += ',';
    out += integer.substr(i, 3);
  }
  out += '.';
  out += digits.substr(length - 2);
  return out;
}

// Removes the cents only when both are zero: "12.00" becomes "12", but "12.50" keeps its last
// zero.
std::string trimZeroCents(std::string text) {
  if (text.size() > 3 && text.compare(text.size() - 3, 3, ".00") == 0) text.resize(text.size() - 3);
  return text;
}

// Cuts the point and the cents off the grouped text, so the amount is truncated and not rounded:
// "12399" becomes "123.99" and then "123", and "5" becomes "0". An empty amount stays empty.
std::string wholeYuanCore(std::string_view digits) {
  std::string formatted = groupedCore(digits);
  if (formatted.size() > 2) return formatted.substr(0, formatted.size() - 3);
  return {};
}

// Unlike trimZeroCents this also drops a single trailing zero: "1.50" becomes "1.5", "1.00"
// becomes "1", and "1.05" stays.
std::string trimUnitDecimals(std::string text) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return text;
  const std::string decimals = text.substr(dot + 1);
  if (decimals == "00") {
    text.resize(text.size() - 3);
  } else if (!decimals.empty() && decimals.back() == '0') {
    text.pop_back();
  }
  return text;
}

std::string wanCore(std::string_view digits) {
  const size_t length = digits.size();
  // From 11 digits on the amount is at least 100 million yuan. Dropping 8 digits leaves hundredths
  // of 亿, which groupedCore can place its point in: "12345678900" becomes "123" and then "1.23亿".
  // The dropped digits are cut, not rounded.
  if (length > 10) return trimUnitDecimals(groupedCore(digits.substr(0, length - 8))) + "亿";
  // The same step with 4 digits dropped leaves hundredths of 万: "1234567" fen becomes "123" and
  // then "1.23万元".
  if (length > 6) return trimUnitDecimals(groupedCore(digits.substr(0, length - 4))) + "万元";
  if (length > 2) return std::string(digits.substr(0, length - 2)) + "元";
  // Amounts below one yuan end here, and so does the empty text.
  return "0元";
}

// Amounts are unsigned digit strings; a leading "-" is carried around the
// formatter rather than grouped like a digit, and anything else is not an amount.
template <typename Formatter>
std::string formatAmount(std::string_view amount, Formatter formatter) {
  // An empty text counts as all digits, so each formatter decides its own result for it: wanCore
  // gives "0元", the others give an empty text.
  if (allAsciiDigits(amount)) return formatter(amount);
  if (amount.size() > 1 && amount[0] == '-' && allAsciiDigits(amount.substr(1))) {
    std::string magnitude = formatter(amount.substr(1));
    // What truncates to nothing ("0", "0元") is no negative amount.
    if (magnitude.find_first_of("123456789") == std::string::npos) return magnitude;
    return "-" + magnitude;
  }
  // Texts such as "12.5", "+5" or a lone "-" come back unchanged.
  return std::string(amount);
}

// ---------------------------------------------------------------- patterns

bool matchesWhole(const char16_t* pattern, const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(new icu::RegexMatcher(icu::UnicodeString(pattern), text, 0, status));
  if (U_FAILURE(status)) return false;
  // matches() needs the pattern to cover the entire text, so a pattern without anchors cannot
  // succeed on a part of it, and a line break at the end is refused although "$" alone would allow
  // one.
  const bool matched = matcher->matches(status);
  return U_SUCCESS(status) && matched;
}

bool matchesPattern(const char16_t* pattern, OptionalText text) {
  if (!text) return false;
  const auto unicode = strictUnicode(*text);
  if (!unicode) return false;
  return matchesWhole(pattern, *unicode);
}

// ---------------------------------------------------------------- URLs

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Continues behind the inserted text, so a replacement that contains the searched text is not
    // replaced again and the loop ends.
    at += to.size();
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---------------------------------------------------------------- digests

std::string_view upToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

// ================================================================ money

std::string pointChangeYuan(std::string_view amount) { return formatAmount(amount, pointCore); }

std::string moneyFormatPointChange(std::string_view amount) { return formatAmount(amount, groupedCore); }

// "123400" gives "1,234" and "123450" gives "1,234.50".
std::string moneyFormatTrimWithComma(std::string_view amount) {
  return formatAmount(amount, [](std::string_view digits) { return trimZeroCents(groupedCore(digits)); });
}

// As moneyFormatTrimWithComma but without grouping: "123400" gives "1234".
std::string fenToYuanTrim(std::string_view amount) {
  return formatAmount(amount, [](std::string_view digits) { return trimZeroCents(pointCore(digits)); });
}

std::string removeLastTwoChar(std::string_view amount) { return formatAmount(amount, wholeYuanCore); }

std::string moneyFormatYuanChange(std::string_view amount) { return formatAmount(amount, wholeYuanCore); }

std::string moneyFormatWanChange(std::string_view amount) { return formatAmount(amount, wanCore); }

// Adds the sign only when it is not there yet, so a second call changes nothing. An empty text
// becomes "%".
std::string scoreFormat(std::string_view text) {
  std::string out(text);
  if (out.empty() || out.back() != '%') out += '%';
  return out;
}

// ================================================================ decimals

std::string divid(std::string_view dividend, long long divisor) {
  // The divisor is tested first, so an empty dividend over zero is "NaN" and not "0".
  if (divisor == 0) return "NaN";
  if (dividend.empty()) return "0";
  return foundation::Decimal::fromString(dividend).dividedBy(foundation::Decimal::fromInteger(divisor)).toString();
}

std::string dividString(std::string_view dividend, std::string_view divisor) {
  // The divisor is tested as a decimal value rather than by its spelling, before any division
  // takes place.
  if (compareWith(divisor, "0") == 0) return "NaN";
  return foundation::Decimal::fromString(dividend).dividedBy(foundation::Decimal::fromString(divisor)).toString();
}

std::string multipliedString(std::string_view left, std::string_view right) {
  return foundation::Decimal::fromString(left).multipliedBy(foundation::Decimal::fromString(right)).toString();
}

int compareWith(std::string_view left, std::string_view right) {
  return foundation::Decimal::fromString(left).compare(foundation::Decimal::fromString(right));
}

// Compares an amount in yuan with one in fen by scaling the first: "1.5" becomes 150 and equals
// "150", so the result is 0.
int multiplied100CompareWith(std::string_view yuan, std::string_view fen) {
  return compareWith(multipliedString(yuan, "100"), fen);
}

// ================================================================ validators

bool isValidateIDCard(OptionalText text) {
  if (!text) return false;
  const auto unicode = strictUnicode(*text);
  // The length is counted in UTF-16 units, which also guarantees that the fixed positions read
  // below exist.
  if (!unicode || unicode->length() != 18) return false;
  const icu::UnicodeString& id = *unicode;
  // The first 17 characters must read as one integer: blanks and one sign may lead.
  int32_t i = 0;
  while (i < 17 && u_isUWhiteSpace(id.charAt(i))) ++i;
  if (i < 17 && (id.charAt(i) == u'+' || id.charAt(i) == u'-')) ++i;
  // Blanks and a sign alone are not a number; at least one digit must follow within the first 17
  // characters.
  if (i >= 17) return false;
  for (; i < 17; ++i) {
    if (!isAsciiDigit(id.charAt(i))) return false;
  }
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int32_t k = 0; k < 17; ++k) {
    const char16_t c = id.charAt(k);
    // A leading blank or sign adds nothing to the sum, but it still takes up its position, so the
    // weights of the digits behind it do not shift.
    sum += (isAsciiDigit(c) ? c - u'0' : 0) * kWeights[k];
  }
  static constexpr char16_t kCheck[11] = {u'1', u'0', u'X', u'9', u'8', u'7', u'6', u'5', u'4', u'3', u'2'};
  char16_t last = id.charAt(17);
  if (last == u'x') last = u'X';
  // The remainder of the weighted sum modulo 11 picks the check character. For "1" followed by
  // sixteen zeros the sum is 7, and kCheck[7] asks for "5". A small "x" was raised above and
  // counts as "X".
  return last == kCheck[sum % 11];
}

bool isValidateMobileNumber(OptionalText text) { return matchesPattern(u"^(1)\\d{10}$", text); }

// Stricter than isValidateMobileNumber, since the leading digits must belong to a listed range:
// "14012345678" passes there but fails here.
bool isMobileNumber(OptionalText text) {
  if (!text || text->empty()) return false;
  return matchesPattern(u"^((13[0-9])|(147)|(15[^4,\\D])|(18[0,5-9]))\\d{8}$", text);
}

bool isOverseasValidateMobileNumber(OptionalText text) { return matchesPattern(u"^\\d{6,15}$", text); }

bool isValidateEmail(OptionalText text) {
  // The pattern carries no anchors of its own; matchesWhole makes it cover the full text.
  return matchesPattern(u"[A-Z0-9a-z._%+-]+@[A-Za-z0-9-]+[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", text);
}

bool isValidCardNumber(OptionalText text) {
  if (!text || !isUtf8(*text)) return false;
  // Blanks are removed before the length check, so a number grouped in fours is accepted as well.
  const std::string digits = removeBlanks(*text);
  if (digits.size() < 13 || digits.size() > 19 || !allAsciiDigits(digits)) return false;
  int sum = 0;
  bool doubled = true;
  // The condition compares and then decrements, so the loop starts at the digit left of the check
  // digit and still visits index 0 without the unsigned index wrapping inside the body.
  for (size_t i = digits.size() - 1; i-- > 0;) {
    int value = digits[i] - '0';
    if (doubled) {
      value *= 2;
      // Subtracting 9 equals adding the two digits of the doubled value: 8 becomes 16 and then 7,
      // which is 1 + 6.
      if (value > 9) value -= 9;
    }
    sum += value;
    doubled = !doubled;
  }
  const int c = sum % 10;
  // The check digit fills the sum up to the next multiple of ten: a sum of 27 needs 3, and a sum
  // of 30 needs 0 rather than 10.
  const int expected = c == 0 ? 0 : 10 - c;
  return digits.back() - '0' == expected;
}

bool isContainEmoji(OptionalText text) {
  if (!text) return false;
  const auto unicode = strictUnicode(*text);
  if (!unicode || unicode->isEmpty()) return false;
  const icu::UnicodeString& units = *unicode;
  UErrorCode status = U_ZERO_ERROR;
  // The text is walked by user-visible characters, so a base character and its combining marks are
  // judged together. The root locale keeps the result independent of the device's language.
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !characters) return false;
  characters->setText(units);
  int32_t start = characters->first();
  for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
    const int32_t length = end - start;
    const char16_t first = units.charAt(start);
    if (U16_IS_LEAD(first)) {
      if (length >= 2 && U16_IS_TRAIL(units.charAt(start + 1))) {
        // Characters beyond U+FFFF take two UTF-16 units and must be joined before their code
        // point can be compared with the range.
        const UChar32 cp = U16_GET_SUPPLEMENTARY(first, units.charAt(start + 1));
        if (cp >= 0x1D000 && cp <= 0x1F77F) return true;
      }
    } else if (length == 1) {
      // Symbols from the basic plane count only when they stand alone; a cluster of several units
      // that starts with one of them goes to the branch below instead.
      if ((first >= 0x2100 && first <= 0x27FF) || (first >= 0x2B05 && first <= 0x2B07) ||
          (first >= 0x2934 && first <= 0x2935) || (first >= 0x3297 && first <= 0x3299) || first == 0x00A9 ||
          first == 0x00AE || first == 0x303D || first == 0x3030 || first == 0x2B55 || first == 0x2B1C ||
          first == 0x2B1B || first == 0x2B50) {
        return true;
      }
    } else if (units.charAt(start + 1) == 0x20E3) {
      // The cluster has at least two units here, so the read at start + 1 stays inside it. U+20E3
      // is the enclosing keycap that turns a plain digit into a key symbol.
      return true;
    }
  }
  return false;
}

// ================================================================ encodings

std::string encode(std::string_view text) { return platform::percentEncode(text); }

// Reverses percent-encoding byte by byte. A "+" stays a plus sign, and a broken escape fails the
// entire text instead of being copied.
std::optional<std::string> decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the "%"; "a%4" ends too early and gives nothing.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked only at the end, because one character may be spread over several escapes and a single
  // decoded byte is not yet valid UTF-8.
  if (!isUtf8(out)) return std::nullopt;
  return out;
}

std::optional<nlohmann::json> object(std::string_view text) {
  try {
    auto value = platform::BoundedJson::parse(text);
    // Only an object or an array counts as a result; a bare number, string or null is valid JSON
    // but gives nothing, just like a parse error.
    if (!value || !(value->is_object() || value->is_array())) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::uint8_t>> JosnChangeDataFile(std::string_view text) {
  return platform::crypto::base64Decode(text);
}

// ================================================================ URLs

std::string replaceUrlPredifinedVariable(std::string_view url) {
  std::string out(url);
  // Most of the work is skipped for an address without variables, and the session is not touched.
  if (out.find("{{") == std::string::npos) return out;
  const SessionSource& session = sessionSource();
  // Session values go in only for a logged-in user and an address that may receive them. The
  // decision uses the URL as passed in, before anything is replaced.
  if (session.isUserLogin() && mayReceiveSession(url)) {
    const std::string token = session.ssoToken();
    const std::string userId = session.userId();
    // Encoded values cannot hold "{{", so a value never forms a new variable.
    if (!token.empty()) replaceAll(out, "{{token}}", encode(token));
    // An empty value leaves its variable standing, so the clean-up below can drop the query item
    // that holds it.
    if (!userId.empty()) replaceAll(out, "{{quorUserId}}", encode(userId));
  }
  if (out.find("{{") == std::string::npos) return out;
  const size_t question = out.find('?');
  // Without a query there is nothing to drop, so a variable left in the path stays as it is.
  if (question == std::string::npos) return out;
  std::string result = out.substr(0, question);
  bool first = true;
  for (const std::string& item : split(std::string_view(out).substr(question + 1), '&')) {
    // Drops each query item that still holds a variable: "p?a=1&t={{token}}&b=2" becomes
    // "p?a=1&b=2". The "?" is written with the first item kept, so it vanishes when none is left.
    if (item.find("{{") != std::string::npos) continue;
    result += first ? "?" : "&";
    result += item;
    first = false;
  }
  return result;
}

std::string parseQueryComponentValue(std::string_view url, std::string_view key) {
  if (key.empty() || url.find(key) == std::string_view::npos) return {};
  const size_t question = url.find('?');
  if (question == std::string_view::npos) return {};
  for (const std::string& item : split(url.substr(question + 1), '&')) {
    const std::vector<std::string> parts = split(item, '=');
    // Only an item with exactly one "=" can match, the key is compared without decoding, and the
    // first match decides. A value that cannot be decoded gives the same empty text as a missing
    // key.
    if (parts.size() == 2 && parts[0] == key) return decode(parts[1]).value_or(std::string());
  }
  return {};
}

// ================================================================ transforms

std::optional<std::string> getCardNumberBySpacke(OptionalText text) {
  if (!text) return std::nullopt;
  if (text->empty()) return std::string();
  // Old blanks go first, so text that is already partly grouped is grouped evenly again: "1234
  // 56789" becomes "1234 5678 9". Counting in UTF-16 units keeps a cut from falling inside the
  // bytes of a non-ASCII character.
  const icu::UnicodeString units = toUnicode(removeBlanks(*text));
  icu::UnicodeString grouped;
  for (int32_t i = 0; i < units.length(); i += 4) {
    if (i > 0) grouped += u' ';
    grouped += units.tempSubString(i, 4);
  }
  return toUtf8(grouped);
}

std::size_t getSpaceNumber(OptionalText text) {
  if (!text) return 0;
  return static_cast<std::size_t>(std::count(text->begin(), text->end(), ' '));
}

std::string strWithOutSub(std::string_view text, std::string_view) { return removeBlanks(text); }

std::string getMaskCardNumber(std::string_view text) {
  const icu::UnicodeString units = toUnicode(removeBlanks(text));
  std::vector<icu::UnicodeString> groups;
  for (int32_t i = 0; i < units.length(); i += 4) groups.push_back(units.tempSubString(i, 4));
  // Hides the group before the last one: "1234567890123456" becomes "1234 5678 **** 3456". With a
  // single group nothing is replaced, and the size test also keeps the index from wrapping below
  // zero.
  if (groups.size() >= 2) groups[groups.size() - 2] = u"****";
  icu::UnicodeString joined;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) joined += u' ';
    joined += groups[i];
  }
  return toUtf8(joined);
}

std::string getDigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

std::string brithDayFromIDCard(std::string_view text) {
  const icu::UnicodeString units = toUnicode(text);
  // Only the length is checked, not the digits or the check character. Characters 7 to 14 are
  // returned as they stand, so a caller that needs a valid number must run isValidateIDCard first.
  if (units.length() != 18) return {};
  return toUtf8(units.tempSubString(6, 8));
}

std::string sexDayFromIDcard(std::string_view text) {
  const icu::UnicodeString units = toUnicode(text);
  if (units.length() != 18) return {};
  const char16_t c = units.charAt(16);
  if (!isAsciiDigit(c)) return {};
  // The 17th character decides: odd gives "1" and even gives "2". Any other length, or a character
  // that is no digit, gives an empty text.
  return (c - u'0') % 2 == 1 ? "1" : "2";
}

std::string getAstor(std::string_view text) {
  const std::vector<std::string> parts = split(text, '-');
  if (parts.size() != 3) return std::string(text);
  // Expects year, month and day joined by "-"; the year is ignored. A part that is no number reads
  // as 0 and so ends in one of the error texts of getAstroWithMonth.
  return getAstroWithMonth(intValue(parts[1]), intValue(parts[2]));
}

std::string getAstroWithMonth(int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return "错误日期格式!";
  // February 29 is accepted because no year is known here.
  if (month == 2 && day > 29) return "错误日期格式!!";
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return "错误日期格式!!!";
  static constexpr char kBoundaries[] = "102123444543";
  // The first name is repeated at the end, so early January (index 0) and late December (index 12)
  // both find it without wrapping around.
  static const icu::UnicodeString kNames(u"魔羯水瓶双鱼白羊金牛双子巨蟹狮子处女天秤天蝎射手魔羯");
  int index = month;
  // Each digit plus 19 is the day on which the next sign starts. For March it is 2 + 19 = 21, so
  // March 20 steps back to index 2, 双鱼, and March 21 stays at index 3, 白羊.
  if (day < (kBoundaries[month - 1] - '0') + 19) index -= 1;
  // Each name is two UTF-16 units long, so the offset is twice the index; any change to kNames
  // must keep that width.
  return toUtf8(kNames.tempSubString(2 * index, 2)) + "座";
}

// ================================================================ date texts

std::optional<std::string> getDateFromDateTime(OptionalText text) {
  if (!text) return std::nullopt;
  // Without a blank find returns npos, and substr then keeps the entire text.
  return std::string(text->substr(0, text->find(' ')));
}

bool isPoorOneMinutesWithTheDataStr(std::string_view receiver, std::string_view other) {
  constexpr std::string_view kPattern = "yyyy-MM-dd HH:mm:ss";
  // A text that does not parse is replaced by a default Date and the comparison goes on with it,
  // so the caller gets no sign of the failure.
  const foundation::Date later = foundation::DateText::parse(receiver, kPattern, foundation::DateText::Regime::Device).value_or(foundation::Date{});
  const foundation::Date earlier = foundation::DateText::parse(other, kPattern, foundation::DateText::Regime::Device).value_or(foundation::Date{});
  const double seconds = std::chrono::duration<double>(later - earlier).count();
  // The difference is signed, receiver minus other, so swapping the arguments changes the answer.
  // A gap of exactly the limit is still false.
  return seconds > kTimeHeaderGapSeconds;
}

std::string getRemainingFormateDayHourScoreSeconds(std::int64_t seconds, std::string_view prefix) {
  // Zero and negative times show as all zeros instead of producing negative parts.
  const long long s = seconds < 1 ? 0 : static_cast<long long>(seconds);
  const long long days = s / 86400;
  // 93784 seconds give 1 day with 7384 left, then 2 hours, 3 minutes and 4 seconds:
  // "01天02时03分04秒". Two digits are a minimum, so 100 days or more simply take more room.
  const long long hours = (s - days * 86400) / 3600;
  const long long minutes = (s % 3600) / 60;
  const long long secs = s % 60;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02lld天%02lld时%02lld分%02lld秒", days, hours, minutes, secs);
  return std::string(prefix) + buffer;
}

// ================================================================ digests

std::optional<std::string> sha512(std::string_view text) {
  // Only the bytes before the first NUL are hashed, and a text with none gives no digest instead
  // of the digest of empty input. md5 and sha1 follow the same rule.
  const std::string_view bytes = upToNul(text);
  if (bytes.empty()) return std::nullopt;
  return platform::crypto::sha512Hex(bytes);
}

std::optional<std::string> md5(std::string_view text) {
  const std::string_view bytes = upToNul(text);
  if (bytes.empty()) return std::nullopt;
  return platform::crypto::md5Hex(bytes);
}

std::optional<std::string> sha1(std::string_view text) {
  const std::string_view bytes = upToNul(text);
  if (bytes.empty()) return std::nullopt;
  return platform::crypto::sha1Hex(bytes);
}

bool isPlatformHost(std::string_view host) {
  // Refused early, so an empty host can never equal a configured entry that yields no host.
  if (host.empty()) return false;
  const ServerConfig& config = serverConfig();
  // Hosts are compared for equality, so a subdomain of a configured server does not count unless
  // it is listed in trustedHosts itself.
  if (platform::configuredHost(config.restServerURL()) == host || platform::configuredHost(config.h5ServerURL()) == host) return true;
  const auto& trusted = platform::AppSettings::shared().trustedHosts;
  return std::any_of(trusted.begin(), trusted.end(),
                     [&](const std::string& candidate) { return platform::configuredHost(candidate) == host; });
}

bool sessionTravelsOver(const platform::UrlParts& address, bool httpsInEffect) {
  // An https address passes in either case and an http one only while https is not in effect; any
  // other scheme is refused.
  return address.scheme == "https" || (address.scheme == "http" && !httpsInEffect);
}

bool mayReceiveSession(const platform::UrlParts& address, bool httpsInEffect) {
  // Both conditions must hold: a known host over a refused scheme gets no session, nor does an
  // unknown host over https.
  return sessionTravelsOver(address, httpsInEffect) && isPlatformHost(address.host);
}

// Parses the address and works out whether https is in effect from the server configuration and
// the kind of build, then leaves the decision to the overload above. An address that does not
// parse is refused.
bool mayReceiveSession(std::string_view url) {
#ifdef QORFINITY_DEVELOPER_TOOLS
  constexpr bool kDeveloperToolsBuild = true;
#else
  constexpr bool kDeveloperToolsBuild = false;
#endif
  const auto address = platform::parseUrl(url);
  return address &&
         mayReceiveSession(*address, platform::AppSettings::httpsInEffect(serverConfig().boolAuthSslCertificate(),
                                                                          kDeveloperToolsBuild));
}

}  // namespace qf::network
