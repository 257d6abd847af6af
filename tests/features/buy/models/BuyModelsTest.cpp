/*
 * Feeds small JSON dictionaries to the buy models and checks the fields that come out. The tests
 * cover which key a field is read from, how dates and flags are understood, and what becomes of
 * values of the wrong type. In the cases here a bad or absent field leaves that field empty or
 * false while initWithDictionary still succeeds, so callers cannot take its result as proof that
 * the fields are filled.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "features/buy/models/ZQRProjectBuyModel.h"
#include "features/buy/models/ZQRProjectCancelOrderModel.h"
#include "features/buy/models/ZQRProjectContracts.h"
#include "features/buy/models/ZQRProjectOrderModel.h"
#include "features/buy/models/ZQRPromotionSimpleModel.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::buy {
namespace {

using nlohmann::json;
using namespace std::chrono;

using BuyModelsTest = qf::testing::RuntimeFixture;

// 2017-03-05 08:00:00 in Beijing time is midnight UTC.
const foundation::Date kMarch5At8 = sys_days{2017y / March / 5};

TEST_F(BuyModelsTest, OrderTakesItsCodeFromResultAndReadsBothDateForms) {
  ZQRProjectOrderModel order;
  // Both result and orderCode are sent with different values, so the check on "O1" shows which key
  // is used. The two full timestamps differ only in their separators and must give the same
  // instant.
  ASSERT_TRUE(order.initWithDictionary({{"result", "O1"},
                                        {"orderCode", "ignored"},
                                        {"nowTime", "2017-03-05 08:00:00"},
                                        {"effectTime", "2017/03/05 08:00:00"},
                                        {"confirmTime", "2017-03-05"}}));
  EXPECT_EQ(order.orderCode, "O1");
  // The text carries no zone and is read as Beijing time, eight hours ahead of UTC, so 08:00
  // becomes 00:00 UTC whatever zone the machine is in.
  EXPECT_EQ(order.nowTime, kMarch5At8);
  EXPECT_EQ(order.effectTime, kMarch5At8);
  EXPECT_FALSE(order.confirmTime) << "a date in neither form leaves the field empty";

  // The number is larger than 32 bits can hold and must still become its exact digits. A number in
  // a date field is not taken as a timestamp.
  ZQRProjectOrderModel numeric;
  ASSERT_TRUE(numeric.initWithDictionary({{"result", 20170305001}, {"nowTime", 5}}));
  EXPECT_EQ(numeric.orderCode, "20170305001");
  EXPECT_FALSE(numeric.nowTime);
}

TEST_F(BuyModelsTest, PayParametersReadTheKeysAsTheServerSpellsThem) {
  ZQRProjectBuyModel pay;
  // Two spellings of the total are sent with different values. Getting 12.50 and not 99 pins the
  // key to totalAmout, so renaming it would break the read.
  ASSERT_TRUE(pay.initWithDictionary({{"tradeList", "t"},
                                      {"tradeType", "1"},
                                      {"requestNo", "R1"},
                                      {"totalAmout", "12.50"},
                                      {"totalAmount", "99"},
                                      {"outerTradeNoList", "o"},
                                      {"sign", "s"},
                                      {"signType", "RSA"},
                                      {"allowedBankCards", "c1,c2"}}));
  EXPECT_EQ(pay.totalAmout, "12.50");
  EXPECT_EQ(pay.requestNo, "R1");
  EXPECT_EQ(pay.signType, "RSA");
  EXPECT_EQ(pay.allowedBankCards, "c1,c2");

  ZQRProjectBuyModel wrongTypes;
  ASSERT_TRUE(wrongTypes.initWithDictionary({{"totalAmout", 12.5}, {"sign", json::object()}, {"tradeList", nullptr}}));
  EXPECT_EQ(wrongTypes.totalAmout, "12.5") << "a number for a text field becomes its decimal text";
  // An object or a null has no text form here, so the field ends up as an empty string.
  EXPECT_EQ(wrongTypes.sign, "");
  EXPECT_EQ(wrongTypes.tradeList, "");
}

TEST_F(BuyModelsTest, CancelPromotionAndContract) {
  // The flag is true for true, 1 and the text "1". Other text such as "yes" counts as false, as do
  // 0 and null.
  struct Case {
    json result;
    bool expected;
  } cases[] = {{true, true}, {1, true}, {"1", true}, {0, false}, {"yes", false}, {nullptr, false}};
  for (const auto& c : cases) {
    ZQRProjectCancelOrderModel cancel;
    ASSERT_TRUE(cancel.initWithDictionary({{"result", c.result}}));
    EXPECT_EQ(cancel.result, c.expected) << c.result.dump();
  }

  ZQRPromotionSimpleModel applied;
  ASSERT_TRUE(applied.initWithDictionary({{"promotionId", 42}, {"js", "function check(a){return a>0}"}, {"isSelected", "1"}}));
  EXPECT_EQ(applied.promotionId, "42");
  EXPECT_TRUE(applied.preselected());
  // Any value but 1 would be a weak test with 0 alone, so 2 is used: a non-zero number is not
  // enough to preselect. The missing js stays empty, and a model that was never filled is not
  // preselected either.
  ZQRPromotionSimpleModel offered;
  ASSERT_TRUE(offered.initWithDictionary({{"promotionId", "p"}, {"isSelected", 2}}));
  EXPECT_FALSE(offered.preselected());
  EXPECT_FALSE(offered.js);
  EXPECT_FALSE(ZQRPromotionSimpleModel().preselected());

  ZQRProjectContracts contract;
  ASSERT_TRUE(contract.initWithDictionary({{"contractName", "服务协议"}, {"contractUrl", "https://h/c"}}));
  EXPECT_EQ(contract.contractName, "服务协议");
  EXPECT_EQ(contract.contractUrl, "https://h/c");
}

}  // namespace
}  // namespace qf::buy
