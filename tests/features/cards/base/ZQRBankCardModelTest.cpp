#include <gtest/gtest.h>

#include <optional>
#include <string>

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

TEST_F(BankCardModelTest, TheWrittenBackDictionaryReadsIntoACardWithItsId) {
  ZQRBankCardModel card;
  ASSERT_TRUE(card.initWithDictionary({{"id", 77}, {"lastNo", "2222"}, {"bankCardNoMask", "6217 **** 2222"}}));
  EXPECT_EQ(card.bankCardId, 77);
  const json written = card.dictionaryFromModel();
  EXPECT_EQ(written.value("id", json()), 77) << "under the key the server uses";
  ZQRBankCardModel again;
  ASSERT_TRUE(again.initWithDictionary(written));
  EXPECT_EQ(again.bankCardId, 77);
  EXPECT_EQ(again.lastNo, "2222");

  ZQRBankCardModel textId;
  ASSERT_TRUE(textId.initWithDictionary({{"id", "x7"}}));
  EXPECT_FALSE(textId.bankCardId) << "an id that is no number leaves none";
}

TEST_F(BankCardModelTest, OnlyADigitStringIsASingleLimit) {
  struct Case {
    json limit;
    std::optional<std::string> fen;
  } cases[] = {{"5000000", "5000000"}, {500000, "500000"}, {"", std::nullopt},
               {"5万", std::nullopt},  {"-1", std::nullopt}, {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.dump());
    ZQRBankCardModel card;
    ASSERT_TRUE(card.initWithDictionary({{"singleLimit", c.limit}}));
    EXPECT_EQ(card.singleLimitFen(), c.fen);
  }

  ZQRBankCardModel card;
  ASSERT_TRUE(card.initWithDictionary({{"bankImage", "bank_cmb"}, {"bankName", "招商银行"}, {"payCardId", "P1"}}));
  EXPECT_EQ(card.bankImage, "bank_cmb");
  EXPECT_EQ(card.bankName, "招商银行");
  EXPECT_EQ(card.payCardId, "P1");
}

}  // namespace
}  // namespace qf::cards
