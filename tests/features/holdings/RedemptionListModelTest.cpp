/*
 * Checks how a redemption reply is mapped: one test reads the fields of a good list, the other
 * runs differently shaped replies through initWithDictionary and compares its verdict and the
 * presence of the list.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "features/holdings/net/ZQRRedemptionListModel.h"

namespace qf::holdings {
namespace {

using nlohmann::json;

TEST(RedemptionListModelTest, PayoutsKeepTheServerOrderAndMissingFieldsStayEmpty) {
  ZQRRedemptionListModel list;
  ASSERT_TRUE(list.initWithDictionary({{"redemptions",
                                        {{{"bankName", "招商银行"},
                                          {"bankCardNoMask", "1234"},
                                          {"bankCode", "CMB"},
                                          {"redemptionAmount", 9007199254740993LL}},
                                         {{"redemptionAmount", "abc"}}}},
                                       {"other", 1}}));
  ASSERT_TRUE(list.redemptions);
  ASSERT_EQ(list.redemptions->size(), 2u);
  const auto& first = (*list.redemptions)[0];
  EXPECT_EQ(first.bankName, "招商银行");
  EXPECT_EQ(first.bankCardNoMask, "1234");
  EXPECT_EQ(first.bankCode, "CMB");
  // The amount is 2^53 + 1, the first whole number a double cannot hold. A detour through floating
  // point would give 9007199254740992 and fail here.
  EXPECT_EQ(first.redemptionAmount, 9007199254740993LL) << "fen are kept whole";
  const auto& second = (*list.redemptions)[1];
  EXPECT_EQ(second.bankName, "");
  // The bad amount costs just this field: the mapping as a whole succeeded above and the row is
  // still in the list.
  EXPECT_FALSE(second.redemptionAmount) << "an amount that is no number counts as absent";
}

TEST(RedemptionListModelTest, OnlyAListOfObjectsMaps) {
  struct Case {
    const char* name;
    json reply;
    bool maps;
    // Compared just for replies that map. An absent or null list maps to no list, while an empty
    // array maps to a list of size 0.
    bool hasList;
  } cases[] = {
      {"absent", json::object(), true, false},
      {"null", {{"redemptions", nullptr}}, true, false},
      {"empty", {{"redemptions", json::array()}}, true, true},
      {"not_a_list", {{"redemptions", "x"}}, false, false},
      {"list_of_numbers", {{"redemptions", {1, 2}}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQRRedemptionListModel list;
    std::string error;
    EXPECT_EQ(list.initWithDictionary(c.reply, &error), c.maps) << error;
    if (c.maps) {
      EXPECT_EQ(list.redemptions.has_value(), c.hasList);
    }
  }
}

}  // namespace
}  // namespace qf::holdings
