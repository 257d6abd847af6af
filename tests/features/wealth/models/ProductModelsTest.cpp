/*
 * Decodes small JSON objects into the wealth models and checks the stored fields as well as the
 * texts and amounts their getters derive. Each test writes its JSON inline and passes it through
 * `decoded`, or through `mapsWithoutError` where the input has to be refused. Two kinds of bad
 * input are kept apart: a scalar of the wrong kind leaves the field at its default, while a list,
 * list item or nested object of the wrong kind makes the mapping fail.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "features/wealth/models/ZQRExperienceDetailModel.h"
#include "features/wealth/models/ZQRExperienceModel.h"
#include "features/wealth/models/ZQRExperienceOrderModel.h"
#include "features/wealth/models/ZQRMoreWealthListModel.h"
#include "features/wealth/models/ZQRProjecBaseVoModel.h"
#include "features/wealth/models/ZQRProjectModel.h"
#include "features/wealth/models/ZQRStaffValidationModel.h"
#include "features/wealth/models/ZQRWealthListModel.h"
#include "features/wealth/models/ZQRWhiteLIstValidateModel.h"
#include "tests/support/model/ModelDecoding.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::wealth {
namespace {

using nlohmann::json;
using namespace std::chrono;

using ProductModelsTest = qf::testing::RuntimeFixture;

using qf::testing::decoded;
using qf::testing::mapsWithoutError;

TEST_F(ProductModelsTest, ProductBaseCodesAndRiskTexts) {
  auto bare = decoded<ZQRProjecBaseVoModel>(json::object());
  EXPECT_EQ(bare.displayCode, "");
  EXPECT_EQ(bare.venderCode, "");
  EXPECT_FALSE(bare.riskRankDescribe());

  // Ranks 1 to 5 share three texts, and a number outside that range comes back as its own digits.
  // Rank 0 therefore gives "0", while the absent rank above gives no text at all. The string "4"
  // is read as the number 4.
  struct Case {
    json rank;
    std::string text;
  } cases[] = {{1, "低"}, {2, "低"}, {3, "中"}, {4, "高"}, {5, "高"}, {0, "0"}, {6, "6"}, {-1, "-1"}, {"4", "高"}};
  for (const auto& c : cases) {
    EXPECT_EQ(decoded<ZQRProjecBaseVoModel>({{"riskRank", c.rank}}).riskRankDescribe(), c.text) << c.rank.dump();
  }
  // A rank of the wrong kind keeps the default: no rank, so no text.
  EXPECT_FALSE(decoded<ZQRProjecBaseVoModel>({{"riskRank", json::array()}}).riskRankDescribe());
}

// A flag is a character position counted from the right: new user is the last, staff the second,
// transfer the sixth and new current the nineteenth from the end. A string too short to reach a
// position leaves that flag off, so 18 characters cannot set new current.
TEST_F(ProductModelsTest, ProductFlagsCountFromTheEnd) {
  struct Case {
    std::string properties;
    bool newUser, staff, transfer, newCurrent;
  } cases[] = {
      {"1", true, false, false, false},
      {"10", false, true, false, false},
      {"100000", false, false, true, false},
      {"00000", false, false, false, false},
      {"1000000000000000000", false, false, false, true},
      {"100000000000000000", false, false, false, false},
      {"1111111111111111111", true, true, true, true},
      {"", false, false, false, false},
  };
  for (const auto& c : cases) {
    auto p = decoded<ZQRProjecBaseVoModel>({{"productProperties", c.properties}});
    EXPECT_EQ(p.isNewUser(), c.newUser) << c.properties;
    EXPECT_EQ(p.isStaff(), c.staff) << c.properties;
    EXPECT_EQ(p.isTransfer(), c.transfer) << c.properties;
    EXPECT_EQ(p.isNewCurrent(), c.newCurrent) << c.properties;
  }
}

// Unlike `riskRankDescribe`, `getRiskDesc` has no empty or numeric answer: null, 0 and 6 all read
// "低".
TEST_F(ProductModelsTest, ProductItemRiskAndSaleStart) {
  struct Risk {
    json rank;
    std::string text;
  } risks[] = {{nullptr, "低"}, {0, "低"}, {1, "低"}, {3, "中"}, {4, "高"}, {5, "高"}, {6, "低"}};
  for (const auto& r : risks) {
    EXPECT_EQ(decoded<ZQRProjectModel>({{"riskRank", r.rank}}).getRiskDesc(), r.text) << r.rank.dump();
  }

  // A sale is open when there is no readable start or when the start lies before `nowTime`:
  // 07:59:59 against 08:00:00 is open, 08:00:01 is not, and neither is the same moment on both
  // sides. A start with no `nowTime` to compare stays closed.
  struct Sale {
    json startTime;
    json nowTime;
    bool sales;
  } sales[] = {
      {nullptr, "2017-03-05 08:00:00", true},
      {"2017-03-05 07:59:59", "2017-03-05 08:00:00", true},
      {"2017-03-05 08:00:00", "2017/03/05 08:00:00", false},
      {"2017-03-05 08:00:01", "2017-03-05 08:00:00", false},
      {"2017-03-05", "2017-03-05 08:00:00", true},  // unreadable start counts as none
      {"2017-03-05 07:00:00", nullptr, false},
  };
  for (const auto& s : sales) {
    auto item = decoded<ZQRProjectModel>({{"startTime", s.startTime}, {"nowTime", s.nowTime}});
    EXPECT_EQ(item.projectSales(), s.sales) << s.startTime.dump() << " / " << s.nowTime.dump();
  }
}

// Amounts arrive in fen, a hundredth of a yuan. `getTotalEarn` groups thousands and keeps two
// decimals, so its zero is "0.00"; the other three getters do not group and drop the decimals of
// whole yuan, so theirs is "0".
TEST_F(ProductModelsTest, ExperienceAccountAmounts) {
  auto empty = decoded<ZQRExperienceModel>(json::object());
  EXPECT_EQ(empty.getTotalEarn(), "0.00");
  EXPECT_EQ(empty.getHadMoney(), "0");
  EXPECT_EQ(empty.getUsedMoney(), "0");
  EXPECT_EQ(empty.getPrfMoney(), "0");

  EXPECT_EQ(decoded<ZQRExperienceModel>({{"totalEarn", 123456}}).getTotalEarn(), "1,234.56");
  EXPECT_EQ(decoded<ZQRExperienceModel>({{"totalEarn", 5}}).getTotalEarn(), "0.05");
  EXPECT_EQ(decoded<ZQRExperienceModel>({{"totalEarn", -123456}}).getTotalEarn(), "-1,234.56");
  // The largest 64-bit amount keeps its last digits, 758.07, which a conversion through double
  // would round away.
  EXPECT_EQ(decoded<ZQRExperienceModel>({{"totalEarn", INT64_MAX}}).getTotalEarn(), "92,233,720,368,547,758.07");

  // 10000 fen is a whole 100 yuan and shows no decimals, while 5 is padded to "0.05". A numeric
  // string counts as a number and an array as no amount.
  struct Case {
    json fen;
    std::string yuan;
  } cases[] = {{10000, "100"},  {10050, "100.50"}, {5, "0.05"},      {0, "0"},
               {"150", "1.50"}, {-10050, "-100.50"}, {INT64_MAX, "92233720368547758.07"},
               {json::array(), "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(decoded<ZQRExperienceModel>({{"hadMoney", c.fen}}).getHadMoney(), c.yuan) << c.fen.dump();
    EXPECT_EQ(decoded<ZQRExperienceModel>({{"usedMoney", c.fen}}).getUsedMoney(), c.yuan) << c.fen.dump();
    EXPECT_EQ(decoded<ZQRExperienceModel>({{"prefMoney", c.fen}}).getPrfMoney(), c.yuan) << c.fen.dump();
  }
  // Beyond 64 bits the amount cannot be held: the field stays absent rather than wrapping.
  EXPECT_EQ(decoded<ZQRExperienceModel>(json::parse(R"({"hadMoney": 99999999999999999999})")).getHadMoney(), "0");
}

TEST_F(ProductModelsTest, ExperienceProjectOrderAndCoupon) {
  // The text for `des` comes from the key "description"; a key named "des" is ignored.
  auto detail = decoded<ZQRExperienceDetailModel>(
      {{"description", "<p>说明</p>"}, {"des", "not this"}, {"name", "体验标"}, {"securityLevel", 4}});
  EXPECT_EQ(detail.des, "<p>说明</p>");
  EXPECT_EQ(detail.name, "体验标");
  EXPECT_EQ(detail.securityLevel, 4);

  auto order = decoded<ZQRExperienceOrderModel>({{"projectCode", "P1"},
                                                 {"expectEarn", 888},
                                                 {"endDate", "2017-03-10"},
                                                 {"coupon", {{"promotionKey", "K1"}, {"name", "体验金"}, {"prefMoney", 1000000}}}});
  ASSERT_TRUE(order.coupon);
  EXPECT_EQ(order.coupon->promotionKey, "K1");
  EXPECT_EQ(order.coupon->prefMoney, 1000000);
  EXPECT_EQ(order.expectEarn, 888);
  // A missing coupon is a valid order without one, but a coupon given as plain text fails the
  // mapping.
  EXPECT_FALSE(decoded<ZQRExperienceOrderModel>(json::object()).coupon);
  EXPECT_FALSE(mapsWithoutError<ZQRExperienceOrderModel>({{"coupon", "K1"}}));
}

// A missing `result` in the white list reply and an unreadable one in the staff reply both read as
// false; the staff reply also takes 1 for true.
TEST_F(ProductModelsTest, YesNoReplies) {
  EXPECT_TRUE(decoded<ZQRWhiteLIstValidateModel>({{"result", true}}).result);
  EXPECT_FALSE(decoded<ZQRWhiteLIstValidateModel>({{"result", false}}).result);
  EXPECT_FALSE(decoded<ZQRWhiteLIstValidateModel>(json::object()).result);
  EXPECT_TRUE(decoded<ZQRStaffValidationModel>({{"result", 1}}).result);
  EXPECT_FALSE(decoded<ZQRStaffValidationModel>({{"result", "maybe"}}).result);
}

TEST_F(ProductModelsTest, WealthListSectionsAndRows) {
  EXPECT_FALSE(decoded<ZQRWealthListModel>(json::object()).productClassList);

  // nlohmann turns a brace list into an object when all its elements are pairs that start with a
  // string, and into an array otherwise. The extra braces round the sections and rows are what
  // make them arrays of objects.
  auto list = decoded<ZQRWealthListModel>(
      {{"productClassList",
        {{{"classType", 4},
          {"className", "定期"},
          {"totalCount", 7},
          {"productList",
           {{{"displayCode", "F1"},
             {"bearingBase", 1},
             {"nowTime", "2017/03/05 08:00:00"},
             {"riskRank", 4},
             {"minPurchaseAmount", "100000"}},
            {{"displayCode", "F2"}, {"isMoreBtn", true}, {"isTitle", 1}, {"classType", 4}}}}},
         {{"classType", 3}}}}});
  ASSERT_TRUE(list.productClassList);
  ASSERT_EQ(list.productClassList->size(), 2u);
  const auto& fixed = list.productClassList->at(0);
  EXPECT_EQ(fixed.className, "定期");
  EXPECT_EQ(fixed.totalCount, 7);
  ASSERT_TRUE(fixed.productList);
  ASSERT_EQ(fixed.productList->size(), 2u);
  const auto& row = fixed.productList->at(0);
  EXPECT_EQ(row.getBearing(), 360);
  EXPECT_EQ(row.getRiskDesc(), "高");
  EXPECT_EQ(row.minPurchaseAmount, 100000);
  EXPECT_EQ(row.nowTime, sys_days{2017y / March / 5}) << "08:00 in Beijing is midnight UTC";
  EXPECT_FALSE(row.isMoreBtn);
  EXPECT_FALSE(row.isTitle);
  // The section's class type of 4 is not passed down; this row has none of its own and stays at 0.
  EXPECT_EQ(row.classType, 0);
  const auto& more = fixed.productList->at(1);
  EXPECT_TRUE(more.isMoreBtn);
  EXPECT_TRUE(more.isTitle);
  EXPECT_EQ(more.classType, 4);
  EXPECT_EQ(more.getBearing(), 365);
  EXPECT_FALSE(list.productClassList->at(1).productList);

  // A base of 1, as number or text, selects 360. Null, 0, 2 and the missing key of the second row
  // above select 365.
  for (const auto& bearing : {json(nullptr), json(0), json(2), json("1")}) {
    auto product = decoded<ZQRSingleProductModel>({{"bearingBase", bearing}});
    EXPECT_EQ(product.getBearing(), bearing == json("1") ? 360 : 365) << bearing.dump();
  }

  auto page = decoded<ZQRMoreWealthListModel>(
      {{"totalCount", 21}, {"currentPageNo", 3}, {"lastPage", true}, {"dataList", {{{"displayCode", "M1"}}}}});
  EXPECT_EQ(page.totalCount, 21);
  EXPECT_TRUE(page.lastPage);
  ASSERT_TRUE(page.dataList);
  EXPECT_EQ(page.dataList->at(0).displayCode, "M1");
}

// One bad element refuses the whole reply, at the top level or inside a section, and even after a
// good item: the "ok" row does not save the list from the null behind it.
TEST_F(ProductModelsTest, ListItemsThatAreNotObjectsAreMappingErrors) {
  EXPECT_FALSE(mapsWithoutError<ZQRWealthListModel>({{"productClassList", {1, 2}}}));
  EXPECT_FALSE(mapsWithoutError<ZQRWealthListModel>({{"productClassList", {{{"productList", {"x"}}}}}}));
  EXPECT_FALSE(mapsWithoutError<ZQRMoreWealthListModel>({{"dataList", {{{"displayCode", "ok"}}, nullptr}}}));
  // A list of the wrong kind altogether is the same mapping error.
  EXPECT_FALSE(mapsWithoutError<ZQRMoreWealthListModel>({{"dataList", "none"}}));
}

TEST_F(ProductModelsTest, WealthListSampleDecodes) {
  auto sample = ZQRWealthListModel::modelByTest();
  ASSERT_TRUE(sample);
  ASSERT_TRUE(sample->productClassList);
  // An empty sample would let the loop below pass without checking anything.
  ASSERT_FALSE(sample->productClassList->empty());
  for (const auto& section : *sample->productClassList) {
    ASSERT_TRUE(section.productList) << section.className;
    EXPECT_FALSE(section.productList->empty()) << section.className;
  }
}

}  // namespace
}  // namespace qf::wealth
