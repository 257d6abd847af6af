/*
 * Does exact decimal arithmetic on a big-integer mantissa and a power of ten. Text, integers and
 * the results of multiplying, adding and dividing pass through normalised, which rounds, strips
 * trailing zeros and enforces the exponent range, so equal numbers end up with the same mantissa
 * and exponent. NaN is a separate flag that the operations test before they look at the mantissa.
 */
#include "foundation/Decimal.h"

#include <algorithm>
#include <cstdlib>

namespace qf::foundation {

namespace {

using Int = boost::multiprecision::cpp_int;

// Squares the base for each bit of n and multiplies in those that are set: for 5, binary 101, the
// result is 10 * 10^4. Zero or a negative n gives 1.
Int powerOfTen(long long n) {
  Int result = 1;
  Int base = 10;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

// Expects no sign, because a minus in the text would be counted as a digit.
long long digitCount(const Int& magnitude) {
  if (magnitude == 0) return 1;
  return static_cast<long long>(magnitude.str().size());
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Divides |value| by 10^drop, rounding half away from zero.
Int roundedShift(const Int& value, long long drop) {
  if (drop <= 0) return value;
  const bool negative = value < 0;
  Int magnitude = negative ? Int(-value) : value;
  const Int divisor = powerOfTen(drop);
  Int quotient = magnitude / divisor;
  const Int remainder = magnitude % divisor;
  // Working on the magnitude rounds both signs alike: with one digit dropped, 125 becomes 13 and
  // -125 becomes -13.
  if (remainder * 2 >= divisor) quotient += 1;
  return negative ? Int(-quotient) : quotient;
}

}  // namespace

// Stores the parts unchecked and narrows the exponent to int, so the range must have been checked
// before, as normalised does.
Decimal::Decimal(Int mantissa, long long exponent)
    : mantissa_(std::move(mantissa)), exponent_(static_cast<int>(exponent)) {}

Decimal Decimal::fromInteger(long long value) { return normalised(Int(value), 0); }

// The mantissa stays zero, so a test of mantissa_ alone would take NaN for zero.
Decimal Decimal::notANumber() {
  Decimal d;
  d.nan_ = true;
  return d;
}

Decimal Decimal::normalised(Int mantissa, long long exponent) {
  if (mantissa == 0) return Decimal();
  const long long digits = digitCount(mantissa < 0 ? Int(-mantissa) : mantissa);
  if (digits > kMaxDigits) {
    const long long drop = digits - kMaxDigits;
    mantissa = roundedShift(mantissa, drop);
    exponent += drop;
  }
  // Rounding can carry into a new digit (999... -> 1000...); trailing zeros go anyway.
  while (mantissa != 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    ++exponent;
  }
  if (mantissa == 0) return Decimal();
  // Digits below the smallest exponent are rounded away: 15 * 10^-129 becomes 2 * 10^-128, and 4 *
  // 10^-129 becomes zero.
  if (exponent < kMinExponent) {
    mantissa = roundedShift(mantissa, kMinExponent - exponent);
    exponent = kMinExponent;
    if (mantissa == 0) return Decimal();
    // This rounding can carry as well: 99 * 10^-129 becomes 10 * 10^-128, which is stored as 1 *
    // 10^-127.
    while (mantissa % 10 == 0) {
      mantissa /= 10;
      ++exponent;
    }
  }
  // Checked after stripping, since each zero removed raises the exponent. Too large a number turns
  // into NaN, while too small a one became zero above.
  if (exponent > kMaxExponent) return notANumber();
  return Decimal(std::move(mantissa), exponent);
}

Decimal Decimal::fromString(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Only the first significant digits matter; the rest shift the exponent and feed rounding.
  std::string digits;
  long long exponent = 0;
  bool sawDigit = false;
  bool leading = true;
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    sawDigit = true;
    if (leading && text[i] == '0') continue;
    leading = false;
    // Keeps 40 digits, two more than the precision. Rounding half away from zero depends only on
    // the first digit dropped, so cutting the rest changes nothing.
    if (digits.size() < kMaxDigits + 2) {
      digits += text[i];
    } else {
      ++exponent;
    }
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
      sawDigit = true;
      // Zeros right after the point only move the exponent: "0.05" gives the digit 5 and exponent
      // -2.
      if (leading && text[i] == '0') {
        --exponent;
        continue;
      }
      leading = false;
      if (digits.size() < kMaxDigits + 2) {
        digits += text[i];
        --exponent;
      }
    }
  }
  if (!sawDigit) return notANumber();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // A second index is used because an "e" without digits after it is ignored: "12e" reads as 12.
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && isAsciiDigit(text[j])) {
      long long value = 0;
      for (; j < text.size() && isAsciiDigit(text[j]); ++j) {
        // Far beyond the representable range either way; stop growing.
        if (value < 1'000'000) value = value * 10 + (text[j] - '0');
      }
      // Adds to the shift from the fraction: "1.5e3" has digits 15 and exponent -1 + 3 = 2, which
      // is 1500.
      exponent += expNegative ? -value : value;
    }
  }
  // Digits were seen but all were zeros. The sign is dropped, so "-0" is plain zero.
  if (digits.empty()) return Decimal();
  // cpp_int reads a string with a leading 0 as octal, so the skipping of leading zeros above is
  // required.
  Int mantissa(digits);
  if (negative) mantissa = -mantissa;
  return normalised(std::move(mantissa), exponent);
}

// The product is exact, up to 76 digits, and is rounded once in normalised.
Decimal Decimal::multipliedBy(const Decimal& other) const {
  if (nan_ || other.nan_) return notANumber();
  return normalised(mantissa_ * other.mantissa_, static_cast<long long>(exponent_) + other.exponent_);
}

Decimal Decimal::plus(const Decimal& other) const {
  if (nan_ || other.nan_) return notANumber();
  // Both sides are scaled to the smaller exponent: 1.25 + 3 becomes 125 + 300 at exponent -2,
  // which is 4.25.
  const int common = std::min(exponent_, other.exponent_);
  return normalised(mantissa_ * powerOfTen(exponent_ - common) + other.mantissa_ * powerOfTen(other.exponent_ - common),
                    common);
}

Decimal Decimal::dividedBy(const Decimal& other) const {
  if (nan_ || other.nan_ || other.mantissa_ == 0) return notANumber();
  if (mantissa_ == 0) return Decimal();
  const Int a = mantissa_ < 0 ? Int(-mantissa_) : mantissa_;
  const Int b = other.mantissa_ < 0 ? Int(-other.mantissa_) : other.mantissa_;
  // Enough extra digits that the quotient carries two beyond the kept precision.
  const long long shift = std::max<long long>(0, kMaxDigits + 2 + digitCount(b) - digitCount(a));
  // For 1 / 3 the shift is 40, giving forty threes at exponent -40, and normalised keeps 38 of
  // them. The discarded remainder can't alter that rounding.
  Int quotient = (a * powerOfTen(shift)) / b;
  const bool negative = (mantissa_ < 0) != (other.mantissa_ < 0);
  if (negative) quotient = -quotient;
  return normalised(std::move(quotient), static_cast<long long>(exponent_) - other.exponent_ - shift);
}

int Decimal::compare(const Decimal& other) const {
  if (nan_) return other.nan_ ? 0 : -1;
  if (other.nan_) return 1;
  const int common = std::min(exponent_, other.exponent_);
  // Mantissas compare only at a common exponent: 2 and 1.5 become 20 and 15.
  const Int left = mantissa_ * powerOfTen(exponent_ - common);
  const Int right = other.mantissa_ * powerOfTen(other.exponent_ - common);
  if (left < right) return -1;
  if (left > right) return 1;
  return 0;
}

std::string Decimal::toString() const {
  if (nan_) return "NaN";
  if (mantissa_ == 0) return "0";
  const bool negative = mantissa_ < 0;
  std::string digits = (negative ? Int(-mantissa_) : mantissa_).str();
  std::string out = negative ? "-" : "";
  if (exponent_ >= 0) {
    out += digits;
    out.append(static_cast<size_t>(exponent_), '0');
  } else {
    const size_t fraction = static_cast<size_t>(-exponent_);
    // The number is below 1 and needs zeros after the point: 5 at exponent -2 gets one and reads
    // "0.05". Otherwise the point falls inside the digits, as in 12345 at -2, "123.45".
    if (digits.size() <= fraction) {
      out += "0.";
      out.append(fraction - digits.size(), '0');
      out += digits;
    } else {
      out += digits.substr(0, digits.size() - fraction);
      out += '.';
      out += digits.substr(digits.size() - fraction);
    }
  }
  return out;
}

}  // namespace qf::foundation
