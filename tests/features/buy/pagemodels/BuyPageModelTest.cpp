/*
 * Feeds JSON dictionaries to ZQRProjectBuyPageModel and reads back its product, contracts and
 * promotions: a part that is given gets parsed, a part that is absent stays unset without an
 * error, and a part of the wrong shape fails the whole parse.
 */
#include <gtest/gtest.h>

#include "features/buy/pagemodels/ZQRProjectBuyPageModel.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::buy {
namespace {

using nlohmann::json;

using BuyPageModelTest = qf::testing::RuntimeFixture;

TEST_F(BuyPageModelTest, HoldsAProductItsContractsAndPromotions) {
  ZQRProjectBuyPageModel page;
  std::string error;
  ASSERT_TRUE(page.initWithDictionary(
      {{"projectVo", {{"displayCode", "D1"}, {"venderCode", "V1"}, {"bearingBase", 1}, {"stepAmount", 100}}},
       {"projectContracts", {{{"contractName", "A"}, {"contractUrl", "https://h/a"}}, {{"contractName", "B"}}}},
       {"promotions", {{{"promotionId", "P1"}, {"js", "function check(a){return a>=100}"}}}}},
      &error))
      << error;
  ASSERT_TRUE(page.projectVo);
  EXPECT_EQ(page.projectVo->displayCode, "D1");
  // The dictionary carries bearingBase 1, and getBearing() turns that code into a 360-day base.
  EXPECT_EQ(page.projectVo->getBearing(), 360);
  EXPECT_EQ(page.projectVo->stepAmount, 100);
  ASSERT_TRUE(page.projectContracts);
  ASSERT_EQ(page.projectContracts->size(), 2u);
  EXPECT_EQ(page.projectContracts->at(1).contractName, "B");
  // The second contract has no contractUrl; a missing text field reads as an empty string and does
  // not fail the parse.
  EXPECT_EQ(page.projectContracts->at(1).contractUrl, "");
  ASSERT_TRUE(page.promotions);
  EXPECT_EQ(page.promotions->at(0).promotionId, "P1");

  ZQRProjectBuyPageModel empty;
  ASSERT_TRUE(empty.initWithDictionary(json::object()));
  EXPECT_FALSE(empty.projectVo);
  EXPECT_FALSE(empty.projectContracts);
  EXPECT_FALSE(empty.promotions);

  // Each dictionary spoils one part only, so a failure can be pinned on that part.
  for (const json& bad : {json{{"projectVo", {1}}}, json{{"projectContracts", {"A"}}}, json{{"promotions", {2}}}}) {
    ZQRProjectBuyPageModel model;
    EXPECT_FALSE(model.initWithDictionary(bad)) << bad.dump();
  }
}

}  // namespace
}  // namespace qf::buy
