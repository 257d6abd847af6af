/*
 * Feeds small JSON objects to the holdings reply models and checks what each key turns into:
 * renamed fields, numbers sent as text, mapped codes, and defaults for null, absent or unusable
 * values. Most cases are tables run through decoded<M>(), which hands back a filled model;
 * initWithDictionary is called directly where the refusal itself is the result. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "features/holdings/net/ZQRAssetForTransferModel.h"
#include "features/holdings/net/ZQRSingleTransferModel.h"
#include "features/holdings/net/ZQRTransferApplySubmitResultModel.h"
#include "features/holdings/net/ZQRTransferContractModel.h"
#include "features/holdings/net/ZQRTransferDetailModel.h"
#include "features/holdings/net/ZQRTransferRecordListModel.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "features/holdings/net/ZQRorderRedeemModel.h"
#include "features/mine/models/ZQRTradingRecordPageModel.h"
#include "tests/support/model/ModelDecoding.h"

namespace qf::holdings::test {
namespace {

using nlohmann::json;
using qf::testing::decoded;

TEST(HoldingsModelsTest, AccountLadderRedemptionAndSwitches) {
  // A missing or null ladder stays unset, while an empty list is kept with size 0. Redemption is
  // closed by a zero, as the number 0 or the text "0"; a missing key, 1 or "x" leaves it open.
  struct Case {
    json data;
    bool hasLadder;
    size_t steps;
    bool closed;
    bool expanderHidden;
  } cases[] = {
      {json::object(), false, 0, false, false},
      {{{"annualRateSteps", nullptr}, {"isRedeem", 1}, {"openFlag", "1"}}, false, 0, false, false},
      {{{"annualRateSteps", json::array()}, {"isRedeem", 0}, {"openFlag", "0"}}, true, 0, true, true},
      {{{"annualRateSteps", {{{"daysStart", 1}}, {{"daysStart", 8}}}}, {"isRedeem", "0"}, {"openFlag", 0}}, true, 2, true,
       true},
      {{{"isRedeem", "x"}, {"openFlag", "00"}, {"unknown", {{"deep", 1}}}}, false, 0, false, false},
  };
  for (const auto& c : cases) {
    auto m = decoded<ZQRcurrentDepositDetailModel>(c.data);
    EXPECT_EQ(m.annualRateSteps.has_value(), c.hasLadder) << c.data;
    // The size is compared only if there is a list, so rows without one just state 0.
    if (m.annualRateSteps) {
      EXPECT_EQ(m.annualRateSteps->size(), c.steps) << c.data;
    }
    EXPECT_EQ(m.redemptionClosed(), c.closed) << c.data;
    // The flag is compared as text: the number 0 arrives as "0" and hides the expander, but "00"
    // does not, although its numeric value is zero.
    EXPECT_EQ(m.openFlag == "0", c.expanderHidden) << c.data;
  }
}

TEST(HoldingsModelsTest, AmountsAreExactIntegersAndBadValuesKeepDefaults) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; an amount that passed through
  // floating point would come out as 9007199254740992.
  auto m = decoded<ZQRcurrentDepositDetailModel>({{"assets", 9007199254740993LL},
                                                  {"proceeds", "12"},
                                                  {"totalIncome", "abc"},
                                                  {"holdAmount", true},
                                                  {"projectName", 5},
                                                  {"recordUrl", {1}},
                                                  {"productProperties", "1000000000000000000"}});
  EXPECT_EQ(m.assets, 9007199254740993LL);
  EXPECT_EQ(m.proceeds, 12);
  EXPECT_EQ(m.totalIncome, std::nullopt) << "a non-numeric amount is absent";
  // A number is accepted for a text field and becomes its digits, while the list given for
  // recordUrl leaves that field at its empty default.
  EXPECT_EQ(m.projectName, "5");
  EXPECT_EQ(m.recordUrl, "");
  // Depends on the productProperties text above; without that key the product does not count as
  // new.
  EXPECT_TRUE(m.isNewCurrentProduct());
  EXPECT_FALSE(decoded<ZQRcurrentDepositDetailModel>(json::object()).isNewCurrentProduct());

  // A ladder that is not a list of objects is a mapping error.
  for (const json& bad : {json{{"annualRateSteps", "x"}}, json{{"annualRateSteps", {1, 2}}}}) {
    ZQRcurrentDepositDetailModel model;
    // The return value is the point here: a wrong ladder fails the whole model, unlike the bad
    // single values above, which only fall back to a default.
    EXPECT_FALSE(model.initWithDictionary(bad)) << bad;
  }
}

TEST(HoldingsModelsTest, RenamedKeysAndTransfersValueRules) {
  // The same key initMoney fills originalMoney in one model and corpusMoney in the other, so the
  // renaming belongs to each model.
  EXPECT_EQ(decoded<ZQRSingleTransferModel>({{"initMoney", 500}}).originalMoney, 500);
  EXPECT_EQ(decoded<ZQRTransferDetailModel>({{"initMoney", 700}}).corpusMoney, 700);
  EXPECT_EQ(decoded<ZQRFeeInfo>({{"initRate", "0.5"}}).beforePreferentialRate, "0.5");

  // Codes 1 to 3 are stored one lower, as 0 to 2. The unknown 4 and null fall back to 0, the same
  // value as code 1, and the text "2" is read like the number.
  struct Fee {
    json feeType;
    int64_t kind;
  } fees[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {nullptr, 0}, {"2", 1}};
  for (const auto& f : fees) EXPECT_EQ(decoded<ZQRFeeInfo>({{"feeType", f.feeType}}).feeType, f.kind) << f.feeType;
  // Only 1 means yes; the flag is not a plain test for non-zero, so 2 and 3 give false.
  struct Flag {
    json value;
    bool yes;
  } flags[] = {{1, true}, {2, false}, {3, false}, {nullptr, false}};
  for (const auto& f : flags) {
    EXPECT_EQ(decoded<ZQRFeeInfo>({{"freeFlag", f.value}}).freeFlag, f.yes) << f.value;
  }
  // The same rule holds for the submit result, where 2 is a failure as well.
  struct Result {
    json value;
    bool yes;
  } results[] = {{1, true}, {0, false}, {2, false}, {nullptr, false}};
  for (const auto& r : results) {
    EXPECT_EQ(decoded<ZQRTransferApplySubmitResultModel>({{"result", r.value}}).result, r.yes) << r.value;
  }
  auto asset = decoded<ZQRAssetForTransferModel>(
      {{"feeInfo", {{"feeType", 2}, {"discountRate", "0.3"}}}, {"contracts", {{{"contractName", "转让协议"}}}}});
  ASSERT_TRUE(asset.feeInfo);
  // The nested object follows the same mapping as a fee decoded alone: 2 becomes 1.
  EXPECT_EQ(asset.feeInfo->feeType, 1);
  ASSERT_TRUE(asset.contracts);
  EXPECT_EQ(asset.contracts->at(0).contractName, "转让协议");
  auto contracts = decoded<ZQRTransferContractModel>({{"contracts", {{{"contractUrl", "https://c.example/1"}}}}});
  ASSERT_TRUE(contracts.contracts);
  EXPECT_EQ(contracts.contracts->at(0).contractUrl, "https://c.example/1");
}

TEST(HoldingsModelsTest, RedemptionReplyAndRecordStatuses) {
  // The result is kept as text, so the number 1 and the string "1" must give the same model. The
  // two times use dashes and slashes, and both forms must parse.
  for (const json& result : {json(1), json("1")}) {
    auto m = decoded<ZQRorderRedeemModel>({{"result", result}, {"nowTime", "2017-03-05 08:00:00"},
                                           {"effectTime", "2017/03/06 09:30:00"}});
    EXPECT_EQ(m.result, "1");
    EXPECT_TRUE(m.nowTime);
    EXPECT_TRUE(m.effectTime);
  }
  // A day-first date with dots matches neither form and leaves the time unset instead of guessing.
  EXPECT_FALSE(decoded<ZQRorderRedeemModel>({{"nowTime", "05.03.2017"}}).nowTime);

  // 12 is kept, but 13 falls back to 0 as null does, so a status outside the known ones cannot
  // reach the list.
  struct Status {
    json value;
    int64_t shown;
  } statuses[] = {{13, 0}, {nullptr, 0}, {12, 12}, {1, 1}, {0, 0}};
  for (const auto& s : statuses) {
    auto record = decoded<ZQRTransferRecordListSingleModel>({{"orderShowStatus", s.value}});
    EXPECT_EQ(record.orderShowStatus, s.shown) << s.value;
  }
  auto page = decoded<ZQRTransferRecordListModel>({{"dataList", json::array()}});
  // An empty page must stay distinct from a page without a list.
  ASSERT_TRUE(page.dataList);
  EXPECT_TRUE(page.dataList->empty());

  auto trading = decoded<mine::ZQRTradingRecordPageModel>(
      {{"lastPage", true}, {"totalCount", 1}, {"dataList", {{{"orderShowStatus", 10}, {"orderFeeAmount", 150},
                                                            {"orderTime", "2017-03-05 08:00:00"}}}}});
  EXPECT_TRUE(trading.lastPage);
  ASSERT_TRUE(trading.dataList);
  // This page has a record model of its own; its status 10 and the fee of 150 must come through
  // unchanged.
  EXPECT_EQ(trading.dataList->at(0).orderShowStatus, 10);
  EXPECT_EQ(trading.dataList->at(0).orderFeeAmount, 150);
  EXPECT_TRUE(trading.dataList->at(0).orderTime);
}

}  // namespace
}  // namespace qf::holdings::test
