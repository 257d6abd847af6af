/*
 * Checks decimal arithmetic done on text, where binary floating point would give inexact digits.
 * Most checks go through the string helpers for dividing, multiplying and comparing; the rest turn
 * text into a Decimal and back to see its plain form. Results hold 38 significant digits, and text
 * without a usable number becomes NaN, which is passed on as a value and not reported as an error.
 */
#include "foundation/Decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "network/NSStringCommon.h"

namespace qf::foundation {
namespace {

TEST(DecimalText, Division) {
  struct Row {
    const char* dividend;
    long long divisor;
    const char* expected;
  };
  // An empty dividend counts as 0 when dividing, though multiplying an empty text gives NaN. A
  // zero divisor gives NaN whatever the dividend, 0 included.
  const Row rows[] = {
      {"12345", 100, "123.45"}, {"12300", 100, "123"}, {"", 100, "0"},    {"", 0, "NaN"},
      {"12345", 0, "NaN"},      {"-7", 2, "-3.5"},     {"abc", 2, "NaN"}, {"1", 8, "0.125"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(network::divid(row.dividend, row.divisor), row.expected) << row.dividend << "/" << row.divisor;
  }
  EXPECT_EQ(network::divid("1", 3), "0." + std::string(38, '3'));
  // The 38th digit is rounded to nearest, hence the 7; one third ends in 3 because its next digit
  // rounds down.
  EXPECT_EQ(network::divid("2", 3), "0." + std::string(37, '6') + "7");
  EXPECT_EQ(network::dividString("10", "4"), "2.5");
  EXPECT_EQ(network::dividString("10", "0.00"), "NaN");
  EXPECT_EQ(network::dividString("10", "0"), "NaN");
  EXPECT_EQ(network::dividString("10", "-0.0"), "NaN");
  EXPECT_EQ(network::dividString("10", "x"), "NaN");
}

TEST(DecimalText, MultiplyAndCompare) {
  EXPECT_EQ(network::multipliedString("12.5", "100"), "1250");
  EXPECT_EQ(network::multipliedString("0.1", "0.1"), "0.01");
  EXPECT_EQ(network::multipliedString("-1.50", "2"), "-3");
  // The longest numeric start is used and the rest ignored, so this is 12 times 100. In the same
  // way "1e" reads as 1, its exponent having no digits.
  EXPECT_EQ(network::multipliedString("12abc", "100"), "1200");
  EXPECT_EQ(network::multipliedString("", "100"), "NaN");
  EXPECT_EQ(network::multipliedString("1e3", "1"), "1000");
  EXPECT_EQ(network::multipliedString("1e", "1"), "1");
  EXPECT_EQ(network::multipliedString(".5", "2"), "1");

  struct Row {
    const char* left;
    const char* right;
    int expected;
  };
  // NaN sorts below the numbers it meets here and equals another NaN, so "abc" against "0" gives
  // -1 and not an unordered result.
  const Row rows[] = {
      {"10.0", "10", 0}, {"9.99", "10", -1}, {"10.01", "10", 1}, {"12abc", "12", 0}, {"-1", "0", -1},   {"0", "-0", 0},
      {"0.00", "0", 0},  {"1e2", "100", 0},  {"abc", "0", -1},   {"0", "abc", 1},    {"abc", "xyz", 0}, {" 5", "5", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(network::compareWith(row.left, row.right), row.expected) << row.left << " vs " << row.right;
  }
  // The left side is multiplied by 100 before comparing: 1.5 becomes 150, and 1.49 becomes 149.
  EXPECT_EQ(network::multiplied100CompareWith("1.5", "150"), 0);
  EXPECT_EQ(network::multiplied100CompareWith("1.49", "150"), -1);
  EXPECT_EQ(network::multiplied100CompareWith("100", "150"), 1);
}

TEST(DecimalText, PlainTextWithoutExponentOrTrailingZeros) {
  const std::pair<const char*, const char*> rows[] = {
      {"123.4500", "123.45"}, {"1e5", "100000"}, {"1.5e-3", "0.0015"}, {"-0.0", "0"},
      {"000120", "120"},      {"0.000", "0"},    {"+7", "7"},          {"1E2", "100"},
  };
  for (const auto& [text, expected] : rows) {
    EXPECT_EQ(Decimal::fromString(text).toString(), expected) << text;
  }
}

TEST(DecimalText, KeepsThirtyEightSignificantDigits) {
  // 40 nines round up to a power of ten; a 39-digit text loses its last digit to nearest.
  EXPECT_EQ(Decimal::fromString(std::string(40, '9')).toString(), "1" + std::string(40, '0'));
  // The 39th digit, a 5, raises the 38th from 1 to 2, and a zero keeps its place. With a 4 the
  // 38th digit stays 1.
  EXPECT_EQ(Decimal::fromString(std::string(38, '1') + "5").toString(), std::string(37, '1') + "20");
  EXPECT_EQ(Decimal::fromString(std::string(38, '1') + "4").toString(), std::string(38, '1') + "0");
  EXPECT_EQ(network::multipliedString(std::string(38, '1'), "3"), std::string(38, '3'));
  // Both sides are rounded to 38 digits first, so texts that differ just in the 39th digit can
  // compare as equal.
  EXPECT_EQ(network::compareWith(std::string(38, '1') + "4", std::string(38, '1') + "0"), 0);
  // Beyond the exponent range the platform type has no value.
  EXPECT_EQ(Decimal::fromString("1e200").toString(), "NaN");
  // Too small a value becomes 0, whereas too large a one becomes NaN.
  EXPECT_EQ(Decimal::fromString("1e-200").toString(), "0");
}

}  // namespace
}  // namespace qf::foundation
