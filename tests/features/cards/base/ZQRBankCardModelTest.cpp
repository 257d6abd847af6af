/*
 * Feeds JSON dictionaries to the card, binding and region models and checks the fields they fill
 * and the values they derive. Most card tests go through cardFrom, which also expects the reading
 * itself to succeed, so a bad field value shows up as an unset field and not as a failed read. The
 * last test works without JSON: it sets photo URLs one after another and watches when each page
 * counts as done.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "features/cards/base/ChangeCardParamModel.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "features/cards/base/ZQRCardBindModel.h"
#include "features/cards/base/ZQRRegionModel.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::cards {
namespace {

using nlohmann::json;
using BankCardModelTest = qf::testing::RuntimeFixture;

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns one. After a failed read the caller still gets the card and carries on.
ZQRBankCardModel cardFrom(const json& dictionary) {
  ZQRBankCardModel card;
  EXPECT_TRUE(card.initWithDictionary(dictionary)) << dictionary.dump();
  return card;
}

TEST_F(BankCardModelTest, DerivedValuesFollowTheMaskTypeAndCode) {
  // The last four characters are wanted, counted as characters and not as bytes. "＊123" has four
  // characters in six UTF-8 bytes and comes back whole, while "＊＊8" has seven bytes but only three
  // characters and gives an empty text, as does "123".
  struct {
    json mask;
    std::string lastNo;
  } masks[] = {{"6222********1234", "1234"}, {"1234", "1234"}, {"123", ""}, {nullptr, ""}, {"＊＊＊＊5678", "5678"}, {"＊＊8", ""}, {"＊123", "＊123"}};
  for (const auto& c : masks) {
    SCOPED_TRACE(c.mask.dump());
    EXPECT_EQ(cardFrom({{"bankCardNoMask", c.mask}}).lastNo(), c.lastNo);
  }

  // Just the exact upper-case "DEBIT" reads as a debit card. Other texts, the lower-case form and
  // a missing type fall to the credit card wording.
  struct {
    json type;
    std::string shown;
  } types[] = {{"DEBIT", "储蓄卡"}, {"debit", "信用卡"}, {"CREDIT", "信用卡"}, {nullptr, "信用卡"}};
  for (const auto& c : types) {
    SCOPED_TRACE(c.type.dump());
    EXPECT_EQ(cardFrom({{"bankCardType", c.type}}).cardTypeShow(), c.shown);
  }

  // A code without a known icon gives no image name at all. "../ICBC" is refused although it ends
  // in a known code, so the code is matched as a whole.
  struct {
    json code;
    std::optional<std::string> image;
  } codes[] = {{"ICBC", "Wallet.bundle/ICBC"}, {"XYZ", std::nullopt}, {nullptr, std::nullopt},
               {"", std::nullopt},             {"../ICBC", std::nullopt}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code.dump());
    EXPECT_EQ(cardFrom({{"bankCode", c.code}}).bankImage(), c.image);
  }
}

TEST_F(BankCardModelTest, ReadsTheCardFieldsAndKeepsDefaultsForBadValues) {
  // The mobile number needs the LL suffix's 64-bit type: 13800138000 is beyond the 32-bit limit of
  // 2147483647.
  auto card = cardFrom({{"bankCardNoMask", "6222 **** **** 6789"}, {"mobile", 13800138000LL}, {"bankName", "x"},
                        {"isSelected", true}, {"dayLimit", "100000"}, {"bankCode", "CMB"}, {"payCardId", "P1"}});
  EXPECT_EQ(card.lastNo(), "6789");
  EXPECT_EQ(card.mobile, "13800138000") << "a number where text is expected is read as its text";
  EXPECT_TRUE(card.isSelected);
  EXPECT_EQ(card.dayLimit, "100000");
  EXPECT_EQ(card.payCardId, "P1");

  // An array or null where text belongs leaves the field unset, and lastNo() of an unset mask is
  // the empty text.
  auto bad = cardFrom({{"bankCardNoMask", json::array({1})}, {"mobile", nullptr}});
  EXPECT_FALSE(bad.bankCardNoMask);
  EXPECT_EQ(bad.lastNo(), "");
  EXPECT_FALSE(bad.mobile);
}

TEST_F(BankCardModelTest, TheWrittenBackDictionaryReadsIntoACardWithItsId) {
  // The key "id" maps to the member bankCardId on reading and back to "id" on writing. The second
  // read below would lose the id if the two directions disagreed.
  auto card = cardFrom({{"id", 77}, {"bankCardNoMask", "6217 **** 2222"}, {"bankCode", "ICBC"}});
  EXPECT_EQ(card.bankCardId, 77);
  const json written = card.dictionaryFromModel();
  EXPECT_EQ(written.value("id", json()), 77) << "under the key the server uses";
  auto again = cardFrom(written);
  EXPECT_EQ(again.bankCardId, 77);
  EXPECT_EQ(again.lastNo(), "2222");
  EXPECT_EQ(again.bankImage(), "Wallet.bundle/ICBC");

  EXPECT_FALSE(cardFrom({{"id", "x7"}}).bankCardId) << "an id that is no number leaves none";
}

// The limit passes through unchanged when it consists of digits: the JSON number 500000 becomes
// the text "500000". An empty text, a sign or a unit character such as in "5万" gives no value, not
// zero.
TEST_F(BankCardModelTest, OnlyADigitStringIsASingleLimit) {
  struct Case {
    json limit;
    std::optional<std::string> fen;
  } cases[] = {{"5000000", "5000000"}, {500000, "500000"}, {"", std::nullopt},
               {"5万", std::nullopt},  {"-1", std::nullopt}, {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.dump());
    EXPECT_EQ(cardFrom({{"singleLimit", c.limit}}).singleLimitFen(), c.fen);
  }
}

TEST_F(BankCardModelTest, ABindReplyCarriesTheCardAndAnyPromotion) {
  ZQRCardBindModel bound;
  ASSERT_TRUE(bound.initWithDictionary({{"result", true},
                                        {"bank", {{"bankCode", "ICBC"}, {"bankCardNoMask", "6222****4321"}}},
                                        {"promotion", true},
                                        {"promotionInfo", {{"name", "绑卡体验金"}, {"money", 1900}}}}));
  EXPECT_TRUE(bound.result);
  ASSERT_TRUE(bound.bank);
  EXPECT_EQ(bound.bank->lastNo(), "4321");
  ASSERT_TRUE(bound.promotionInfo);
  EXPECT_EQ(bound.promotionInfo->name, "绑卡体验金");
  EXPECT_EQ(bound.promotionInfo->money, 1900);

  // These are shapes other than an object that may stand where the promotion belongs. Each must
  // leave promotionInfo unset while the binding result is still read as true.
  for (const json& none : {json(""), json::array(), json(nullptr), json(5)}) {
    SCOPED_TRACE(none.dump());
    ZQRCardBindModel plain;
    ASSERT_TRUE(plain.initWithDictionary({{"result", true}, {"promotionInfo", none}}))
        << "no promotion never fails the binding";
    EXPECT_TRUE(plain.result);
    EXPECT_FALSE(plain.promotionInfo);
  }
}

TEST_F(BankCardModelTest, RegionsTakeCitiesOnlyFromTheirKey) {
  ZQRRegionModel map;
  // The key is spelled "citys". The second province uses "cities" on purpose; it stays in the
  // list, but its citys member remains unset.
  ASSERT_TRUE(map.initWithDictionary(
      {{"provinces",
        {{{"name", "广东"}, {"citys", {{{"name", "广州"}}, {{"name", "深圳"}}}}}, {{"name", "北京"}, {"cities", {{{"name", "北京"}}}}}}}}));
  ASSERT_TRUE(map.provinces);
  ASSERT_EQ(map.provinces->size(), 2u);
  const auto& guangdong = map.provinces->at(0);
  EXPECT_EQ(guangdong.name, "广东");
  ASSERT_TRUE(guangdong.citys);
  ASSERT_EQ(guangdong.citys->size(), 2u);
  EXPECT_EQ(guangdong.citys->at(1).name, "深圳");
  EXPECT_FALSE(map.provinces->at(1).citys) << "cities under another key are not read";

  // A single null among the provinces fails the whole map, in contrast to a card's bad fields,
  // which are just left out.
  ZQRRegionModel broken;
  EXPECT_FALSE(broken.initWithDictionary({{"provinces", {nullptr}}}));
}

TEST_F(BankCardModelTest, PhotoPagesAreDoneWhenTheirUrlsAreSet) {
  ChangeCardParamModel param;
  EXPECT_FALSE(param.pageOneOk());
  // Photos c and d belong to page two and a and b to page one. Setting c and d first shows that
  // page two also depends on page one: it turns true only once b, the last of the four, is set.
  param.imgUrl_c = "c";
  param.imgUrl_d = "d";
  EXPECT_FALSE(param.pageOneOk());
  EXPECT_FALSE(param.pageTwoOk()) << "page two's photos alone are not enough";
  param.imgUrl_a = "a";
  EXPECT_FALSE(param.pageOneOk());
  param.imgUrl_b = "b";
  EXPECT_TRUE(param.pageOneOk());
  EXPECT_TRUE(param.pageTwoOk());
  param.imgUrl_d = "";
  EXPECT_FALSE(param.pageTwoOk()) << "an empty URL is no upload";
}

}  // namespace
}  // namespace qf::cards
