/*
 * Decodes JSON replies into the record and reservation models and checks the fields, dates and
 * optional lists that come out. The tests go through decoded() when the reply should be accepted,
 * and call initWithDictionary directly when it should be refused. Three outcomes are kept apart
 * throughout: a list that is present but empty, a list that is absent, and a reply whose shape is
 * wrong.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "features/mine/models/ZQRMyOrderData.h"
#include "features/mine/models/ZQRTradeRecorderPageModel.h"
#include "features/mine/models/ZQRTradingRecordPageModel.h"
#include "foundation/DateText.h"
#include "tests/support/model/ModelDecoding.h"

namespace qf::mine::test {
namespace {

using nlohmann::json;
using qf::testing::decoded;
using foundation::DateText;

TEST(TradingRecordModelsTest, ARecordReadsEveryFieldAndBothDateForms) {
  // The start time uses dashes and the order time slashes, so one record covers both accepted
  // forms. The extra key with a null value must be ignored without failing the decode.
  auto page = decoded<ZQRTradingRecordPageModel>(
      {{"totalCount", 11},
       {"totalPageCount", 2},
       {"pageSize", 10},
       {"nextPage", 2},
       {"currentPageNo", 1},
       {"lastPage", false},
       {"dataList",
        {{{"orderCode", "O1"},
          {"projectName", "稳盈 12 月"},
          {"projectCode", "P1"},
          {"venderCode", "V1"},
          {"orderShowStatusName", "待支付"},
          {"orderShowColor", "FE4E4E"},
          {"annualRate", "6.5"},
          {"startTime", "2026-03-01 09:00:00"},
          {"orderFeeAmount", 1234567},
          {"orderTime", "2026/03/02 10:11:12"},
          {"orderStatus", 4},
          {"orderShowStatus", 11},
          {"isShowDetail", 1},
          {"transferCode", "T1"},
          {"unknown", nullptr}}}}});
  EXPECT_EQ(page.nextPage, 2);
  EXPECT_EQ(page.totalPageCount, 2);
  EXPECT_FALSE(page.lastPage);
  ASSERT_TRUE(page.dataList);
  ASSERT_EQ(page.dataList->size(), 1u);
  const auto& r = page.dataList->front();
  EXPECT_EQ(r.orderCode, "O1");
  EXPECT_EQ(r.projectCode, "P1");
  EXPECT_EQ(r.venderCode, "V1");
  EXPECT_EQ(r.orderShowStatusName, "待支付");
  EXPECT_EQ(r.orderShowColor, "FE4E4E");
  EXPECT_EQ(r.annualRate, "6.5");
  EXPECT_EQ(r.orderFeeAmount, 1234567);
  EXPECT_EQ(r.orderStatus, 4);
  // The raw status 11 from the JSON is compared with the named constant, which pins the constant
  // to the server's number.
  EXPECT_EQ(r.orderShowStatus, ZQRTradingRecordModel::kAwaitingPayment);
  EXPECT_EQ(r.isShowDetail, 1);
  EXPECT_EQ(r.transferCode, "T1");
  ASSERT_TRUE(r.orderTime);
  // Writing the date back gives dashes whichever form was read: 2026/03/02 becomes 2026-03-02.
  EXPECT_EQ(DateText::writeModelDate(*r.orderTime), "2026-03-02 10:11:12");
  ASSERT_TRUE(r.startTime);
  EXPECT_EQ(DateText::writeModelDate(*r.startTime), "2026-03-01 09:00:00");
}

TEST(TradingRecordModelsTest, AnEmptyListIsNotAnAbsentOne) {
  struct Case {
    json data;
    bool hasList;
  };
  // An empty array gives a list with no items, while a missing key and an explicit null both give
  // no list. Callers therefore have to test has_value before they ask for the size.
  for (const auto& c : {Case{{{"dataList", json::array()}, {"lastPage", true}}, true}, Case{{{"lastPage", true}}, false},
                        Case{{{"dataList", nullptr}}, false}}) {
    auto page = decoded<ZQRTradingRecordPageModel>(c.data);
    EXPECT_EQ(page.dataList.has_value(), c.hasList) << c.data;
    if (page.dataList) {
      EXPECT_TRUE(page.dataList->empty());
    }
    // The second page model gets the same three replies, since it has to follow the same rule for
    // its own list.
    auto post = decoded<ZQRTradeRecorderPageModel>(c.data);
    EXPECT_EQ(post.dataList.has_value(), c.hasList) << c.data;
  }
  auto post = decoded<ZQRTradeRecorderPageModel>(
      {{"currentPageNo", 1}, {"lastPage", true}, {"dataList", {{{"orderCode", "A"}, {"orderFeeAmount", 500}}}}});
  ASSERT_TRUE(post.dataList);
  EXPECT_EQ(post.dataList->front().orderCode, "A");
  EXPECT_EQ(post.dataList->front().orderFeeAmount, 500);
  EXPECT_TRUE(post.lastPage);
}

TEST(TradingRecordModelsTest, ReservationsComeOnlyFromReserveVos) {
  const json order = {{"reserveCode", "R1"},          {"orderCode", "O1"},
                      {"teamName", "星途"},           {"amount", 500000},
                      {"baseRate", "6"},              {"raiseRate", "0.5"},
                      {"startTime", "2026-05-01 10:00:00"}, {"endTime", "2026-05-01 12:00:00"},
                      {"nowTime", "2026/05/01 10:00:00"}};
  // The braces around order make an array with one reservation in it.
  auto data = decoded<ZQRMyOrderData>({{"reserveVos", {order}}});
  ASSERT_TRUE(data.orders);
  ASSERT_EQ(data.orders->size(), 1u);
  const auto& o = data.orders->front();
  EXPECT_EQ(o.reserveCode, "R1");
  EXPECT_EQ(o.teamName, "星途");
  EXPECT_EQ(o.amount, 500000);
  EXPECT_EQ(o.raiseRate, "0.5");
  ASSERT_TRUE(o.startTime && o.nowTime && o.endTime);
  // The two times are written with different separators but name the same moment, so they must be
  // equal once parsed.
  EXPECT_EQ(*o.startTime, *o.nowTime);
  // Near misses for the key, including the name of the C++ member itself, must leave the list
  // absent; decoding still succeeds.
  for (const char* key : {"orders", "reserveVo", "list"}) {
    auto other = decoded<ZQRMyOrderData>({{key, {order}}});
    EXPECT_FALSE(other.orders) << key;
  }
}

TEST(TradingRecordModelsTest, AWrongShapeFailsTheWholeReply) {
  ZQRTradingRecordPageModel page;
  std::string error;
  // These nested braces build a JSON object, not an array: dataList becomes a single record where
  // a list is expected. That must make the whole decode return false, not yield a page without a
  // list.
  EXPECT_FALSE(page.initWithDictionary({{"dataList", {{"orderCode", "x"}}}}, &error));
  ZQRMyOrderData data;
  // A plain string in place of the list is refused in the same way.
  EXPECT_FALSE(data.initWithDictionary({{"reserveVos", "none"}}, &error));
}

}  // namespace
}  // namespace qf::mine::test
