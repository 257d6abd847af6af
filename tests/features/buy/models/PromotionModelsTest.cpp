/*
 * Checks how the two coupon list models turn a server reply into lists. One sorts promotions into
 * usable and unusable lists by status while also keeping the full list; the other keeps a single
 * page of coupons with its paging numbers. The order within each list has to follow the reply, so
 * the tests compare ids in sequence.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRCouponModel.h"
#include "features/buy/models/ZQRPromotionListPageModel.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::buy {
namespace {

using nlohmann::json;

using PromotionModelsTest = qf::testing::RuntimeFixture;

// Reduces a list to its ids so that content and order are compared at once. A promotion without an
// id appears as "?", which keeps its place visible in the failure output.
std::vector<std::string> ids(const std::vector<ZQRPromotionModel>& list) {
  std::vector<std::string> out;
  for (const auto& p : list) out.push_back(p.promotionId.value_or("?"));
  return out;
}

TEST_F(PromotionModelsTest, CouponListSplitsByStatusInTheServersOrder) {
  ZQRPromotionListPageModel page;
  // Only status 1 puts an entry in the unusable list. Status 0, status 2 and no status at all
  // count as usable, so a, c and d go one way and b and e the other.
  ASSERT_TRUE(page.initWithDictionary({{"totalCount", 5},
                                       {"dataList",
                                        {{{"promotionId", "a"}, {"status", 0}},
                                         {{"promotionId", "b"}, {"status", 1}},
                                         {{"promotionId", "c"}, {"status", 2}},
                                         {{"promotionId", "d"}},
                                         {{"promotionId", "e"}, {"status", 1}, {"addMoney", 250}}}}}));
  EXPECT_EQ(page.totalCount, 5);
  EXPECT_EQ(ids(page.avaliablePromotionList), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(ids(page.disAvaliablePromotionList), (std::vector<std::string>{"b", "e"}));
  // Index 1 is e, because b came before it in the reply; its other fields must survive the split.
  EXPECT_EQ(page.disAvaliablePromotionList[1].addMoney, 250);
  // The full list may be absent, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(page.allPromotionList);
  EXPECT_EQ(ids(*page.allPromotionList), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(PromotionModelsTest, CouponListWithoutDataListGivesTwoEmptyLists) {
  // A missing key, a null and an empty array are all valid replies: parsing succeeds and both
  // lists are empty.
  for (const json& reply : {json::object(), json{{"dataList", nullptr}}, json{{"dataList", json::array()}}}) {
    ZQRPromotionListPageModel page;
    ASSERT_TRUE(page.initWithDictionary(reply)) << reply;
    EXPECT_TRUE(page.avaliablePromotionList.empty()) << reply;
    EXPECT_TRUE(page.disAvaliablePromotionList.empty()) << reply;
  }
}

TEST_F(PromotionModelsTest, CouponPageTakesTheIdFromItsIdKey) {
  ZQRCouponModel page;
  // The extra pair of braces around the coupon makes dataList an array holding one object. The
  // paging numbers are taken as sent and not worked out from the list, which is why two pages can
  // go with a single entry.
  ASSERT_TRUE(page.initWithDictionary({{"totalCount", 12},
                                       {"totalPageCount", 2},
                                       {"pageSize", 10},
                                       {"currentPageNo", 1},
                                       {"dataList",
                                        {{{"id", 77},
                                          {"couponId", 5},
                                          {"name", "加息券"},
                                          {"type", 2},
                                          {"status", 3},
                                          {"endTime", "2017-03-05"},
                                          {"prefValue", "0.5"},
                                          {"unit", "%"},
                                          {"remark", "满1000可用"}}}}}));
  EXPECT_EQ(page.totalPageCount, 2);
  ASSERT_TRUE(page.dataList);
  ASSERT_EQ(page.dataList->size(), 1u);
  const auto& coupon = page.dataList->front();
  EXPECT_EQ(coupon.couponId, 77) << "the id comes from \"id\", never from \"couponId\"";
  EXPECT_EQ(coupon.name, "加息券");
  EXPECT_EQ(coupon.status, 3);
  EXPECT_EQ(coupon.unit, "%");
  // Reading and writing use different keys: the id is read from "id" but written out as
  // "couponId", so 77 appears here and not the 5 that was sent under that name.
  EXPECT_EQ(coupon.dictionaryFromModel()["couponId"], 77);
}

}  // namespace
}  // namespace qf::buy
