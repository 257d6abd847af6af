#include <gtest/gtest.h>

#include "features/cards/base/ZQRBankCardModel.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::cards {
namespace {

using nlohmann::json;
using BankCardModelTest = qf::testing::RuntimeFixture;

TEST_F(BankCardModelTest, ReadsTheCardFieldsAndKeepsDefaultsForBadValues) {
  ZQRBankCardModel card;
  ASSERT_TRUE(card.initWithDictionary(
      {{"lastNo", "6789"}, {"bankCardNoMask", "6222 **** **** 6789"}, {"mobile", 13800138000LL}, {"bankName", "x"}}));
  EXPECT_EQ(card.lastNo, "6789");
  EXPECT_EQ(card.bankCardNoMask, "6222 **** **** 6789");
  EXPECT_EQ(card.mobile, "13800138000") << "a number where text is expected is read as its text";

  ZQRBankCardModel bad;
  ASSERT_TRUE(bad.initWithDictionary({{"lastNo", json::array({1})}, {"mobile", nullptr}}));
  EXPECT_FALSE(bad.lastNo);
  EXPECT_FALSE(bad.mobile);
  EXPECT_EQ(bad.dictionaryFromModel().value("bankCardNoMask", json()), json());
}

}  // namespace
}  // namespace qf::cards
