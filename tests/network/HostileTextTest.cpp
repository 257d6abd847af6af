#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DateText.h"
#include "foundation/NSStringDateCommon.h"
#include "foundation/NSStringMD5.h"
#include "foundation/NSStringProductPropertiesType.h"
#include "network/NSNumberCommon.h"
#include "network/NSStringCommon.h"

namespace qf::network {
namespace {

using namespace std::string_literals;

// Every text helper takes outside input; run them all over malformed and
// extreme texts so that the sanitizers see any out-of-range access.
TEST(HostileText, EveryHelperCopesWithMalformedAndExtremeInput) {
  const std::vector<std::string> inputs = {
      "",
      "\xED\xA0\x80",  // lone surrogate
      "\xFF\xFE\xFD",  // not UTF-8
      "\xE4\xB8",      // truncated sequence
      "a\0b"s,
      "%",
      "%%",
      "%E4%B8%AD%",
      "?",
      "&&&?",
      "{{",
      "{{token}}?{{",
      "https://",
      "https://@",
      "https://[::1",
      "-",
      "--",
      "-0",
      "0",
      "e",
      ".",
      "1e",
      "1e99999999999999999999",
      std::string(5000, '9'),
      std::string(4000, '-'),
      std::string(3000, ' '),
      "\xF0\x9F\x98\x80\xE2\x83\xA3",
      "1-2-3",
      "--",
      "a-b-c-d",
  };
  for (const std::string& text : inputs) {
    SCOPED_TRACE(::testing::PrintToString(text));
    pointChangeYuan(text);
    moneyFormatPointChange(text);
    moneyFormatTrimWithComma(text);
    fenToYuanTrim(text);
    removeLastTwoChar(text);
    moneyFormatWanChange(text);
    scoreFormat(text);
    divid(text, 7);
    dividString(text, text);
    multipliedString(text, text);
    compareWith(text, text);
    multiplied100CompareWith(text, "1");
    isValidateIDCard(text);
    isValidateMobileNumber(text);
    isMobileNumber(text);
    isOverseasValidateMobileNumber(text);
    isValidateEmail(text);
    isValidCardNumber(text);
    isContainEmoji(text);
    decode(encode(text));
    decode(text);
    object(text);
    JosnChangeDataFile(text);
    replaceUrlPredifinedVariable(text);
    parseQueryComponentValue(text, text);
    parseQueryComponentValue("https://h/p?" + text, "a");
    getCardNumberBySpacke(text);
    getMaskCardNumber(text);
    brithDayFromIDCard(text);
    sexDayFromIDcard(text);
    getAstor(text);
    getDateFromDateTime(text);
    isPoorOneMinutesWithTheDataStr(text, text);
    foundation::date(text);
    foundation::dateWithDateFormat(text, text);
    foundation::DateText::readModelDate(text);
    sha512(text);
    foundation::md532BitUpper(text);
    foundation::isFront(text, text);
    foundation::getIndex(text, 19);
  }
  // The money formatters keep every digit, however long the amount.
  EXPECT_EQ(pointChangeYuan(std::string(5000, '9')).size(), 5001u);
  EXPECT_EQ(multipliedString(std::string(5000, '9'), "1"), "NaN");
  EXPECT_EQ(getAstroWithMonth(INT32_MIN, INT32_MAX), "错误日期格式!");
}

}  // namespace
}  // namespace qf::network
