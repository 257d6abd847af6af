/*
 * Pins the exact text that amount formatters give for an amount in fen, the hundredth of a yuan,
 * passed as a string or as a JSON number. The tests are mostly tables: a row holds an input and
 * the text expected from one or more formatters, so a change in rounding, grouping or sign shows
 * up as a row that no longer matches. Later tests cover numeric comparison and product flags read
 * from a string of digits. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/NSStringProductPropertiesType.h"
#include "network/NSNumberAmount.h"
#include "network/NSNumberCommon.h"
#include "network/NSStringCommon.h"

namespace qf::network {
namespace {

// One amount in fen with what the formatters make of it. The last column serves two functions,
// removeLastTwoChar and moneyFormatYuanChange, which must agree.
struct AmountRow {
  const char* amount;
  const char* pointChange;
  const char* grouped;
  const char* trimmed;
  const char* wholeYuan;
};

TEST(AmountFormat, FenToYuanTable) {
  // Short amounts are padded with zeros: "5" becomes "0.05". Whole yuan are cut, not rounded, so
  // "199" gives "1". Trimming drops the decimals only when both are zero, which is why "50" stays
  // "0.50" while "100" becomes "1". An empty amount stays empty in each form.
  const AmountRow rows[] = {
      {"", "", "", "", ""},
      {"0", "0.00", "0.00", "0", "0"},
      {"5", "0.05", "0.05", "0.05", "0"},
      {"50", "0.50", "0.50", "0.50", "0"},
      {"100", "1.00", "1.00", "1", "1"},
      {"199", "1.99", "1.99", "1.99", "1"},
      {"12345", "123.45", "123.45", "123.45", "123"},
      {"1234567", "12345.67", "12,345.67", "12,345.67", "12,345"},
      {"100000000", "1000000.00", "1,000,000.00", "1,000,000", "1,000,000"},
  };
  for (const AmountRow& row : rows) {
    SCOPED_TRACE(row.amount);
    EXPECT_EQ(pointChangeYuan(row.amount), row.pointChange);
    EXPECT_EQ(moneyFormatPointChange(row.amount), row.grouped);
    EXPECT_EQ(moneyFormatTrimWithComma(row.amount), row.trimmed);
    EXPECT_EQ(removeLastTwoChar(row.amount), row.wholeYuan);
    EXPECT_EQ(moneyFormatYuanChange(row.amount), row.wholeYuan);
  }
}

TEST(AmountFormat, CompactWanAndYiTable) {
  // The unit changes at 1000000 fen (10,000 yuan, 1万) and at 10000000000 fen (1亿). Decimals are
  // cut after two places: 1234567 fen is 1.234567万 and reads 1.23, and 9999999999 fen stays at
  // 9,999.99万元 where rounding would give 10,000. Amounts below 1万 have no comma, the 亿 form has no
  // 元, and empty input reads as zero here.
  const std::pair<const char*, const char*> rows[] = {
      {"", "0元"},
      {"99", "0元"},
      {"100", "1元"},
      {"123456", "1234元"},
      {"1000000", "1万元"},
      {"1500000", "1.5万元"},
      {"1234567", "1.23万元"},
      {"9999999999", "9,999.99万元"},
      {"10000000000", "1亿"},
      {"15000000000", "1.5亿"},
      {"12345678901234", "1,234.56亿"},
  };
  for (const auto& [amount, expected] : rows) {
    EXPECT_EQ(moneyFormatWanChange(amount), expected) << amount;
  }
}

// fenToYuanTrim differs from moneyFormatTrimWithComma in leaving out the commas: "100000" fen is
// "1000". scoreFormat adds a percent sign unless one is already at the end, so applying it twice
// changes nothing, and empty input still gets the sign.
TEST(AmountFormat, TrimsOnlyZeroCentsAndAddsPercentOnce) {
  EXPECT_EQ(fenToYuanTrim("150"), "1.50");
  EXPECT_EQ(fenToYuanTrim("100000"), "1000");
  EXPECT_EQ(fenToYuanTrim(""), "");
  EXPECT_EQ(scoreFormat("6.5"), "6.5%");
  EXPECT_EQ(scoreFormat("6.5%"), "6.5%");
  EXPECT_EQ(scoreFormat(""), "%");
}

TEST(AmountFormat, SignedAndMalformedAmounts) {
  struct Row {
    const char* amount;
    // A plain function pointer lets one table cover several formatters, which works as long as
    // they keep this same signature.
    std::string (*format)(std::string_view);
    const char* expected;
  };
  // The minus sign stands outside the grouping: "-1234567" becomes "-12,345.67", the positive
  // result with a sign in front.
  const Row rows[] = {
      {"-12345", pointChangeYuan, "-123.45"},
      {"-1234567", moneyFormatPointChange, "-12,345.67"},
      {"-123456", moneyFormatPointChange, "-1,234.56"},
      {"-100", moneyFormatTrimWithComma, "-1"},
      {"-100000", fenToYuanTrim, "-1000"},
      {"-123456", removeLastTwoChar, "-1,234"},
      {"-123456", moneyFormatYuanChange, "-1,234"},
      {"-1500000", moneyFormatWanChange, "-1.5万元"},
      // Not an amount: comes back as it was.
      {"-", moneyFormatPointChange, "-"},
      {"--12", moneyFormatPointChange, "--12"},
      {"12-3", moneyFormatPointChange, "12-3"},
      {"12.5", moneyFormatWanChange, "12.5"},
      {"+12", pointChangeYuan, "+12"},
      {" 12", removeLastTwoChar, " 12"},
      {"１２３", moneyFormatPointChange, "１２３"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.format(row.amount), row.expected) << row.amount;
  }
}

TEST(AmountFormat, NegativeAmountsUnderOneYuan) {
  // Whole-yuan forms that truncate to nothing carry no sign; two-decimal forms keep it.
  struct Row {
    const char* amount;
    const char* point;      // pointChangeYuan
    const char* grouped;    // moneyFormatPointChange
    const char* trimmed;    // moneyFormatTrimWithComma
    const char* fenTrim;    // fenToYuanTrim
    const char* whole;      // removeLastTwoChar, moneyFormatYuanChange
    const char* wan;        // moneyFormatWanChange
  };
  // Zero written with a sign loses it even in the two-decimal forms: "-0" gives "0.00", while "-5"
  // gives "-0.05".
  const Row rows[] = {
      {"-5", "-0.05", "-0.05", "-0.05", "-0.05", "0", "0元"},
      {"-50", "-0.50", "-0.50", "-0.50", "-0.50", "0", "0元"},
      {"-99", "-0.99", "-0.99", "-0.99", "-0.99", "0", "0元"},
      {"-0", "0.00", "0.00", "0", "0", "0", "0元"},
      {"-00", "0.00", "0.00", "0", "0", "0", "0元"},
      {"-150", "-1.50", "-1.50", "-1.50", "-1.50", "-1", "-1元"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.amount);
    EXPECT_EQ(pointChangeYuan(row.amount), row.point);
    EXPECT_EQ(moneyFormatPointChange(row.amount), row.grouped);
    EXPECT_EQ(moneyFormatTrimWithComma(row.amount), row.trimmed);
    EXPECT_EQ(fenToYuanTrim(row.amount), row.fenTrim);
    EXPECT_EQ(removeLastTwoChar(row.amount), row.whole);
    EXPECT_EQ(moneyFormatYuanChange(row.amount), row.whole);
    EXPECT_EQ(moneyFormatWanChange(row.amount), row.wan);
    const nlohmann::json fen = std::stoll(row.amount);
    // "-0" and "-00" both parse to the integer 0, which has no sign or digit count left to
    // compare, so the number forms are checked for the other rows.
    if (fen != 0) {
      EXPECT_EQ(getAmoutYuan(fen), row.whole);
      EXPECT_EQ(getAmoutWithYuan(fen), std::string(row.whole) + "元");
      EXPECT_EQ(getMoneyFormatPointChangeYuan(fen), std::string(row.grouped) + "元");
      EXPECT_EQ(getAmoutWithWan(fen), row.wan);
    }
  }
}

// The amount is 10^49, far beyond any 64-bit integer, so these results can only come from working
// on the digits as text.
TEST(AmountFormat, FiftyDigitAmountHasNoOverflow) {
  const std::string amount = "1" + std::string(49, '0');
  EXPECT_EQ(pointChangeYuan(amount), "1" + std::string(47, '0') + ".00");
  const std::string grouped = moneyFormatPointChange(amount);
  EXPECT_EQ(grouped.substr(0, 4), "100,");
  // Two of the fifty digits are fen, leaving 48 integer digits in 16 groups, hence 15 commas, plus
  // three characters for ".00".
  EXPECT_EQ(grouped.size(), 48u + 15u + 3u);
  // 10^49 fen is 10^39 亿: forty integer digits, grouped from the right.
  std::string yi = "1";
  for (int i = 0; i < 13; ++i) yi += ",000";
  EXPECT_EQ(moneyFormatWanChange(amount), yi + "亿");
}

TEST(AmountFormat, NumberObjects) {
  EXPECT_EQ(getAmoutYuan(nlohmann::json(123456)), "1,234");
  EXPECT_EQ(getAmoutWithYuan(nlohmann::json(123456)), "1,234元");
  EXPECT_EQ(getMoneyFormatPointChangeYuan(nlohmann::json(1234567)), "12,345.67元");
  EXPECT_EQ(getAmoutWithWan(nlohmann::json(1500000)), "1.5万元");
  EXPECT_EQ(getAmoutWithWan(nlohmann::json(10000000000LL)), "1亿");
  EXPECT_EQ(getAmoutYuan(nlohmann::json(-12345)), "-123");
  // A whole number held as a double reads as its digits; a fraction is not an amount.
  EXPECT_EQ(getAmoutYuan(nlohmann::json(12345.0)), "123");
  // A fraction of a fen comes back as its own text, and a null value as empty text.
  EXPECT_EQ(getAmoutYuan(nlohmann::json(12.5)), "12.5");
  EXPECT_EQ(getAmoutYuan(nlohmann::json()), "");
  // The largest unsigned 64-bit value does not fit a signed one, so it would turn negative if read
  // as signed.
  EXPECT_EQ(getAmoutWithWan(nlohmann::json(18446744073709551615ULL)), "1,844,674,407.37亿");

  // The result is -1, 0 or 1, and an integer and a double of equal value compare as equal.
  EXPECT_EQ(compareWith(10, 10.0), 0);
  EXPECT_EQ(compareWith(999, 1000), -1);
  EXPECT_EQ(compareWith(nlohmann::json(1001), nlohmann::json(1000)), 1);
  EXPECT_EQ(compareWith(0.1, 0.10), 0);
}

// Positions count from one at the right end: "10" has 0 at position 1 (isNewUser) and 1 at
// position 2 (isStaff). isTransfer reads position 6 and isNewCurrent position 19, so eighteen ones
// are still too short. A position outside the text, 0 included, reads as false.
TEST(ProductFlags, ReadFromTheRightEnd) {
  EXPECT_FALSE(foundation::isNewUser("10"));
  EXPECT_TRUE(foundation::isStaff("10"));
  EXPECT_TRUE(foundation::isTransfer("100000"));
  EXPECT_FALSE(foundation::isTransfer("00000"));
  EXPECT_FALSE(foundation::isNewCurrent(std::string(18, '1')));
  EXPECT_TRUE(foundation::isNewCurrent("1" + std::string(18, '0')));
  EXPECT_FALSE(foundation::isNewUser(""));
  EXPECT_FALSE(foundation::getIndex("1", 0));

  const std::pair<const char*, bool> truth[] = {
      {"1", true},  {"5", true},  {"9", true},  {"Y", true},  {"y", true},  {"T", true},   {"t", true},
      {"0", false}, {"N", false}, {"n", false}, {"F", false}, {"x", false}, {"１", false},
  };
  for (const auto& [flag, expected] : truth) {
    EXPECT_EQ(foundation::isNewUser(flag), expected) << flag;
  }
  // Positions count UTF-16 units: an astral character is two of them.
  EXPECT_FALSE(foundation::isStaff("1\xF0\x9F\x98\x80"));
  // The text is three units long, so the "1" is at position 3. Counted in whole characters it
  // would be at position 2, and the isStaff check above would be true.
  EXPECT_TRUE(foundation::getIndex("1\xF0\x9F\x98\x80", 3));
}

}  // namespace
}  // namespace qf::network
