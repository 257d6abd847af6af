/*
 * Checks the rules that turn loose input into numbers a chart can draw: decimalNumber takes a text
 * only if all of it is a plain decimal, plottedValue makes unreadable JSON values 0, and
 * clampedInto holds a value between two bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/ChartNumbers.h"

namespace qf::ui {
namespace {

TEST(ChartNumbersTest, OnlyAWholeFiniteDecimalTextIsANumber) {
  struct Case {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"3.95", 3.95}, {"0", 0.0}, {"-1.5", -1.5}, {"+2", 2.0}, {"8.", 8.0}, {".5", 0.5},
      {"", std::nullopt}, {"3.5%", std::nullopt}, {" 3", std::nullopt}, {"3 ", std::nullopt},
      {"abc", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt}, {"+-3", std::nullopt},
      {"1e3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalNumber(c.text), c.number) << '"' << c.text << '"';
  EXPECT_FALSE(decimalNumber(std::string(400, '9')));  // beyond a double
}

TEST(ChartNumbersTest, SeriesValuesThatCannotBeReadPlotAsZero) {
  EXPECT_EQ(plottedValue(4), 4);
  EXPECT_EQ(plottedValue(2.5), 2.5);
  EXPECT_EQ(plottedValue("6.25"), 6.25);
  EXPECT_EQ(plottedValue("6.25%"), 0);
  EXPECT_EQ(plottedValue(nullptr), 0);
  EXPECT_EQ(plottedValue(nlohmann::json::array({1})), 0);
  EXPECT_EQ(plottedValue(true), 0);
  EXPECT_EQ(plottedValue(std::numeric_limits<double>::infinity()), 0);
  // NaN is neither below 1 nor above 2, so comparing it with the bounds alone could let it
  // through; the lower bound is the expected answer.
  EXPECT_EQ(clampedInto(std::nan(""), 1, 2), 1);
  EXPECT_EQ(clampedInto(5, 1, 2), 2);
  EXPECT_EQ(clampedInto(-5, 1, 2), 1);
}

}  // namespace
}  // namespace qf::ui
