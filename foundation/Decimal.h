#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <string>
#include <string_view>

namespace qf::foundation {

// Exact base-10 number for money arithmetic: an integer mantissa times a power
// of ten, kept to 38 significant digits (the last one rounded half away from
// zero), with a not-a-number state for unreadable text and division by zero.
class Decimal {
 public:
  static constexpr int kMaxDigits = 38;
  static constexpr int kMaxExponent = 127;
  static constexpr int kMinExponent = -128;

  Decimal() = default;  // zero
  static Decimal fromInteger(long long value);
  static Decimal notANumber();
  // Reads the leading number of the text (optional blanks, sign, digits, one
  // ".", optional exponent) and ignores the rest; no number gives NaN.
  static Decimal fromString(std::string_view text);

  bool isNaN() const { return nan_; }
  bool isZero() const { return !nan_ && mantissa_ == 0; }

  Decimal multipliedBy(const Decimal& other) const;
  // NaN when either side is NaN.
  Decimal plus(const Decimal& other) const;
  // NaN when the divisor is zero or either side is NaN.
  Decimal dividedBy(const Decimal& other) const;
  // -1, 0 or 1; NaN orders before every number and equal to NaN.
  int compare(const Decimal& other) const;

  // Plain text without exponent or trailing zeros ("123.45", "0.1", "-5"), or "NaN".
  std::string toString() const;

 private:
  using Int = boost::multiprecision::cpp_int;
  Decimal(Int mantissa, long long exponent);
  // Rounds to kMaxDigits, strips trailing zeros and checks the exponent range.
  static Decimal normalised(Int mantissa, long long exponent);

  Int mantissa_ = 0;  // signed
  int exponent_ = 0;
  bool nan_ = false;
};

}  // namespace qf::foundation
