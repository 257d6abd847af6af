#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/NSStringMD5.h"
#include "network/NSStringCommon.h"

namespace qf::network {
namespace {

// An unpaired high surrogate as the 3-byte form some encoders emit.
const std::string kLoneSurrogate = "\xED\xA0\x80";

TEST(TextValidators, ResidentIdNumber) {
  const std::pair<std::optional<std::string>, bool> rows[] = {
      {"11010519491231002X", true},
      {"11010519491231002x", true},
      {"110105194912310021", false},   // wrong check character
      {"11010519491231002", false},    // 17 characters
      {"11010519491231002X1", false},  // 19 characters
      {"1101051949123100AX", false},   // letter among the first 17
      {"A10105194912310021", false},
      {"", false},
      {std::nullopt, false},
      {"1101051949123100" + kLoneSurrogate, false},
      {"１１０１０５１９４９１２３１００２X", false},
      // The first 17 are read as one integer, so a leading blank or sign counts as a 0 digit.
      {" 10105194912310026", true},
      {"+10105194912310026", true},
      {"1010519491231002 6", false},
      {"+-1051949123100266", false},
  };
  for (const auto& [text, expected] : rows) {
    EXPECT_EQ(isValidateIDCard(text ? OptionalText(*text) : std::nullopt), expected) << text.value_or("<absent>");
  }
}

TEST(TextValidators, PhoneAndMailPatterns) {
  struct Row {
    bool (*check)(OptionalText);
    const char* text;
    bool expected;
  };
  const Row rows[] = {
      {isValidateMobileNumber, "13812345678", true},
      {isValidateMobileNumber, "1381234567", false},
      {isValidateMobileNumber, "138123456789", false},
      {isValidateMobileNumber, "03812345678", false},
      {isValidateMobileNumber, "1381234567a", false},
      // \d is any Unicode decimal digit, so full-width digits pass.
      {isValidateMobileNumber, "1３８１２３４５６７８", true},
      {isValidateMobileNumber, "", false},
      {isMobileNumber, "13912345678", true},
      {isMobileNumber, "14712345678", true},
      {isMobileNumber, "15412345678", false},
      {isMobileNumber, "15912345678", true},
      {isMobileNumber, "18112345678", false},
      {isMobileNumber, "18812345678", true},
      {isMobileNumber, "", false},
      {isOverseasValidateMobileNumber, "123456", true},
      {isOverseasValidateMobileNumber, "12345", false},
      {isOverseasValidateMobileNumber, "123456789012345", true},
      {isOverseasValidateMobileNumber, "1234567890123456", false},
      {isValidateEmail, "a.b@example.com", true},
      {isValidateEmail, "a@b.c", false},
      {isValidateEmail, "user@host", false},
      {isValidateEmail, "name@mail.example.museum", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.check(row.text), row.expected) << row.text;
    EXPECT_FALSE(row.check(std::nullopt));
    EXPECT_FALSE(row.check(std::string(row.text) + kLoneSurrogate)) << row.text;
  }
}

TEST(TextValidators, LuhnCardNumber) {
  const std::pair<const char*, bool> rows[] = {
      {"4111 1111 1111 1111", true},   {"4111111111111111", true},     {"4111111111111112", false},
      {"411111111110", false},         // 12 digits
      {"4222222222222", true},         // 13 digits
      {"6222021234567890125", false},  // 19 digits, wrong check
      {"41111111111111111111", false}, {"4111-1111-1111-1111", false}, {"", false},
  };
  for (const auto& [text, expected] : rows) {
    EXPECT_EQ(isValidCardNumber(text), expected) << text;
  }
  EXPECT_FALSE(isValidCardNumber(std::nullopt));
}

TEST(TextValidators, Emoji) {
  const std::pair<const char*, bool> rows[] = {
      {"中文测试", false},
      {"abc 123", false},
      {"\xE2\x9D\xA4", true},      // U+2764
      {"\xE2\xAD\x90", true},      // U+2B50
      {"\xF0\x9F\x98\x80", true},  // U+1F600
      {"x\xF0\x9F\x98\x80y", true},
      {"1\xE2\x83\xA3", true},      // keycap one
      {"\xC2\xA9", true},           // U+00A9
      {"\xE3\x80\xBD", true},       // U+303D
      {"\xF0\x9F\xA4\x94", false},  // U+1F914 lies outside the ranges
      {"", false},
  };
  for (const auto& [text, expected] : rows) {
    EXPECT_EQ(isContainEmoji(text), expected) << text;
  }
  EXPECT_FALSE(isContainEmoji(std::nullopt));
  EXPECT_FALSE(isContainEmoji("\xE2\x9D\xA4" + kLoneSurrogate));
}

TEST(TextValidators, IsFrontComparesCodeUnits) {
  EXPECT_TRUE(foundation::isFront("ab", "a"));
  EXPECT_FALSE(foundation::isFront("a", "ab"));
  EXPECT_FALSE(foundation::isFront("same", "same"));
  EXPECT_TRUE(foundation::isFront("b", "abc"));
  // U+FF01 is above the lead surrogate of U+1F600 in code units, though below it in code points.
  EXPECT_TRUE(foundation::isFront("\xEF\xBC\x81", "\xF0\x9F\x98\x80"));
  EXPECT_FALSE(foundation::isFront("\xF0\x9F\x98\x80", "\xEF\xBC\x81"));
}

}  // namespace
}  // namespace qf::network
