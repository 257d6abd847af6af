/*
 * Checks how home page JSON becomes records, how those records filter, format and measure
 * themselves, and how they are written back to JSON. Most page tests start from fullPage(), parsed
 * by pageFrom(), and share its null list entries: parsing keeps them as empty slots, the two
 * filter methods drop them, and writing out puts them back as null. The banner item tests cover
 * the record used in those lists on its own. The height test needs a chosen screen and so has its
 * own fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "features/home/client/ZQRHomePageAssetsModel.h"
#include "features/home/client/ZQRHomePageModel.h"
#include "foundation/ZQRObjectUtil.h"
#include "platform/runtime/Device.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::home {
namespace {

using nlohmann::json;

// A parse failure is reported with the model's error text, and the page is returned anyway, so
// later checks in the caller may fail as well.
ZQRHomePageModel pageFrom(const json& data) {
  ZQRHomePageModel page;
  std::string error;
  EXPECT_TRUE(page.initWithDictionary(data, &error)) << error;
  return page;
}

// The lists of functions, activities, classes and products each hold one null entry, at positions
// the tests depend on. The total count is 2^53 + 1, the first whole number a double cannot hold,
// so passing through a double would turn it into 9007199254740992. The last class has an empty
// product list, which is different from having none.
json fullPage() {
  return {
      {"functions",
       {{"perNumber", 4},
        {"funcList", {{{"pic", "https://x/a.png"}, {"title", "活期"}, {"nativeUrl", "native://currentDeposit"}},
                      nullptr,
                      {{"pic", "home_current"}, {"title", "定期"}, {"code", "F2"}}}}}},
      {"assets", {{"assets", 1234567}, {"proceeds", 1200}, {"totalProceeds", 345678}}},
      {"activities", {nullptr, {{"pic", "https://x/1.png"}, {"code", "A1"}, {"require", "login"}}}},
      {"allEmptyHint", {{"className", "暂无"}, {"hint", "敬请期待"}}},
      {"productClassList",
       {{{"classType", 1},
         {"className", "定期精选"},
         {"hint", "h"},
         {"totalCount", 9007199254740993LL},
         {"productList",
          {{{"projectType", 1}, {"userAnnualRate", "6.5"}, {"startTime", "2017-03-05 08:00:00"}, {"riskRank", 3}},
           nullptr}}},
        nullptr,
        {{"className", "空"}, {"productList", json::array()}}}},
      {"saftyInfo", {{"mainTitle", "安全保障"}, {"subTitle", "银行存管"}, {"content", "c"}}},
      {"loginHint", "登录看收益"},
      {"topInfo", {{"leftHint", "去测评"}, {"rightHint", ">"}, {"nativeUrl", "native://riskTest"}}},
      {"assetsInfo", {{"leftHint", "攒钱"}, {"httpUrl", "https://h"}, {"title", "资产"}}},
  };
}

TEST(HomeModelsTest, AFullReplyMapsIntoEveryMemberRecord) {
  const auto page = pageFrom(fullPage());
  // Both levels are optional and must be present before the lines below dereference them.
  ASSERT_TRUE(page.functions && page.functions->funcList);
  EXPECT_EQ(page.functions->perNumber, 4);
  EXPECT_EQ(page.functions->funcList->size(), 3u);
  // A null entry keeps its place as an empty optional, so F2 stays at index 2.
  EXPECT_FALSE(page.functions->funcList->at(1).has_value());
  EXPECT_EQ(page.functions->funcList->at(2)->code, "F2");
  ASSERT_TRUE(page.assets);
  EXPECT_EQ(page.assets->totalProceeds, 345678);
  ASSERT_TRUE(page.activities);
  EXPECT_EQ(page.activities->size(), 2u);
  EXPECT_EQ(page.activities->at(1)->require, "login");
  EXPECT_EQ(page.allEmptyHint->hint, "敬请期待");
  ASSERT_TRUE(page.productClassList);
  ASSERT_EQ(page.productClassList->size(), 3u);
  const auto& fixed = *page.productClassList->at(0);
  EXPECT_EQ(fixed.className, "定期精选");
  // Fails if the count was ever read as a double.
  EXPECT_EQ(fixed.totalCount, 9007199254740993LL);
  EXPECT_EQ(fixed.productList->at(0)->getRiskDesc(), "中");
  EXPECT_TRUE(fixed.productList->at(0)->startTime);
  EXPECT_FALSE(fixed.productList->at(1).has_value());
  EXPECT_FALSE(page.productClassList->at(1).has_value());
  EXPECT_EQ(page.saftyInfo->subTitle, "银行存管");
  EXPECT_EQ(page.loginHint, "登录看收益");
  EXPECT_EQ(page.topInfo->nativeUrl, "native://riskTest");
  EXPECT_EQ(page.assetsInfo->httpUrl, "https://h");
}

TEST(HomeModelsTest, FiltersDropNullEntriesAndGiveNoneWhenNothingRemains) {
  const auto page = pageFrom(fullPage());
  auto activities = page.activitiesArray();
  ASSERT_TRUE(activities);
  // The source list was null followed by A1, so A1 moves from index 1 to index 0.
  ASSERT_EQ(activities->size(), 1u);
  EXPECT_EQ(activities->at(0).code, "A1");
  auto functions = page.functionsArray();
  ASSERT_TRUE(functions);
  ASSERT_EQ(functions->size(), 2u);
  // With the null in the middle gone, the third source entry is now second. Positions in the
  // filtered list therefore do not match those in funcList.
  EXPECT_EQ(functions->at(1).title, "定期");

  // A missing list, an empty one and one of nulls alone all give no value, so callers need not
  // test for an empty vector. An entry that is an object counts even when its fields are blank or
  // absent, as the last case shows.
  struct Row {
    json data;
    bool activities, functions;
  } rows[] = {
      {json::object(), false, false},
      {{{"activities", {nullptr, nullptr}}, {"functions", {{"funcList", {nullptr}}}}}, false, false},
      {{{"activities", json::array()}, {"functions", {{"perNumber", 3}}}}, false, false},
      {{{"activities", {{{"pic", ""}}}}, {"functions", {{"funcList", {json::object()}}}}}, true, true},
  };
  for (const auto& row : rows) {
    const auto p = pageFrom(row.data);
    EXPECT_EQ(p.activitiesArray().has_value(), row.activities) << row.data;
    EXPECT_EQ(p.functionsArray().has_value(), row.functions) << row.data;
  }
  // A section whose product list is empty is still a record, never empty.
  EXPECT_FALSE(foundation::ZQRObjectUtil::isEmptyObject(page.productClassList->at(2)->dictionaryFromModel()));
}

// Has a name of its own because googletest does not allow TEST and TEST_F in the same suite.
class HomeHeightsTest : public qf::testing::RuntimeFixture {};

TEST_F(HomeHeightsTest, TheActivityAreaGrowsInTilesOfTheScreenWidth) {
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
  // No list at all takes no room, the same as a list of zero items in the table below.
  EXPECT_EQ(ZQRHomePageModel::activitiesViewHeightWithActivitiesArray(std::nullopt), 0);
  // The first step is 80 and each further one adds 81: 80, 161, 242. The steps do not come at even
  // counts: two items fit in the first, the third and the fourth each add one, and seven are no
  // taller than four.
  const std::pair<size_t, double> rows[] = {{0, 0}, {1, 80}, {2, 80}, {3, 161}, {4, 242}, {7, 242}};
  for (const auto& [count, height] : rows) {
    std::vector<ZQRBannerItemModel> list(count);
    EXPECT_DOUBLE_EQ(ZQRHomePageModel::activitiesViewHeightWithActivitiesArray(list), height) << count;
  }
}

// Amounts are whole hundredths, so 1234567 becomes 12,345.67 with a thousands separator. An absent
// amount or a text that is no number reads as 0.00. In these cases the user holds something
// exactly when the assets figure is not zero.
TEST(HomeModelsTest, MoneyTextsAndWhetherTheUserHoldsAnything) {
  struct Row {
    json data;
    std::string all, proceeds, total;
    bool holds;
  } rows[] = {
      {json::object(), "0.00", "0.00", "0.00", false},
      {{{"assets", 1234567}, {"proceeds", 1200}, {"totalProceeds", 345678}}, "12,345.67", "12.00", "3,456.78", true},
      {{{"assets", 0}}, "0.00", "0.00", "0.00", false},
      // Not an integer: cut to one, as every integer field takes it.
      {{{"assets", 1234.9}, {"proceeds", "abc"}}, "12.34", "0.00", "0.00", true},
  };
  for (const auto& row : rows) {
    ZQRHomePageAssetsModel assets;
    ASSERT_TRUE(assets.initWithDictionary(row.data)) << row.data;
    EXPECT_EQ(assets.getAllAssetsString(), row.all) << row.data;
    EXPECT_EQ(assets.getProceedsString(), row.proceeds) << row.data;
    EXPECT_EQ(assets.getTotalProceedsString(), row.total) << row.data;
    EXPECT_EQ(assets.userHasAssets(), row.holds) << row.data;
  }
}

TEST(HomeModelsTest, APageWrittenOutAndReadBackKeepsEveryFieldAndEveryNullEntry) {
  const auto page = pageFrom(fullPage());
  json written = page.dictionaryFromModel();
  // An unknown key is added before reading back. It must neither fail the parse nor appear in the
  // second written form.
  written["somethingNew"] = {{"x", 1}};
  const auto back = pageFrom(written);
  // Comparing the two written forms covers the fields that are not checked one by one below.
  EXPECT_EQ(back.dictionaryFromModel(), page.dictionaryFromModel());
  ASSERT_TRUE(back.productClassList);
  EXPECT_EQ(back.productClassList->size(), 3u);
  EXPECT_FALSE(back.productClassList->at(1).has_value());
  EXPECT_EQ(back.productClassList->at(0)->totalCount, 9007199254740993LL);
  // The time is compared as parsed, so writing it out and reading it again must not shift it.
  EXPECT_EQ(back.productClassList->at(0)->productList->at(0)->startTime,
            page.productClassList->at(0)->productList->at(0)->startTime);
  // The nulls are checked in the JSON itself, at the same positions as in fullPage(), since
  // dropping them would shift the entries that follow.
  EXPECT_TRUE(written["activities"][0].is_null());
  EXPECT_TRUE(written["functions"]["funcList"][1].is_null());
  EXPECT_TRUE(written["productClassList"][0]["productList"][1].is_null());
  // Banner items come back with "" for every text the server left out.
  EXPECT_EQ(written["activities"][1]["httpUrl"], "");
  EXPECT_EQ(back.activitiesArray()->at(0).code, "A1");
  EXPECT_EQ(back.functionsArray()->size(), 2u);
}

// Only two fields are set here, and the whole object is compared, so a missing key fails the test
// as much as an extra one.
TEST(BannerItemModelTest, WrittenOutItCarriesAllSevenKeysWithEmptyTextsForAbsentOnes) {
  ZQRBannerItemModel item;
  item.httpUrl = "https://x";
  item.title = "T";
  const json written = item.dictionaryFromModel();
  EXPECT_EQ(written, json({{"pic", ""}, {"nativeUrl", ""}, {"httpUrl", "https://x"}, {"title", "T"},
                           {"subtitle", ""}, {"require", ""}, {"code", ""}}));

  auto read = ZQRBannerItemModel::convertModelWithDict({{"pic", "p"}, {"title", "t"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->code, "");
  EXPECT_EQ(read->dictionaryFromModel()["code"], "");
  EXPECT_EQ(read->valueForKey("pic"), json("p"));
  // A known key without a text gives an empty JSON string, while an unknown key gives a result
  // that tests false. Callers can tell the two apart.
  EXPECT_EQ(read->valueForKey("code"), json(""));
  EXPECT_EQ(read->valueForKey("nativeUrl"), json(""));
  EXPECT_FALSE(read->valueForKey("nothing"));
}

TEST(BannerItemModelTest, ConvertingTakesOnlyDictionariesAndConvertsOtherKindsOfValue) {
  // The array holds a dictionary that would convert by itself, but the list around it is still
  // refused.
  for (const json& notADictionary : {json(nullptr), json("x"), json::array({{{"pic", "p"}}}), json(3)}) {
    EXPECT_FALSE(ZQRBannerItemModel::convertModelWithDict(notADictionary)) << notADictionary;
  }
  // One value of each kind: the number 12 becomes the text "12", while a boolean, an object and a
  // null become empty texts. An unknown key is ignored, and none of these makes the conversion
  // fail.
  auto item = ZQRBannerItemModel::convertModelWithDict(
      {{"pic", 12}, {"title", true}, {"code", {{"a", 1}}}, {"httpUrl", nullptr}, {"other", 1}});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->pic, "12");
  EXPECT_EQ(item->title, "");
  EXPECT_EQ(item->code, "");
  EXPECT_EQ(item->httpUrl, "");
}

TEST(BannerItemModelTest, TheSixTextFormGivesAWebItemWhenNoNativeLinkIsGiven) {
  // The second argument is the native link and the third the web link. The code is not among the
  // six, so it stays empty.
  auto item = ZQRBannerItemModel::modelWithPic("p.png", "", "https://h/a", "标题", "副", "login");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->nativeUrl, "");
  EXPECT_EQ(item->httpUrl, "https://h/a");
  EXPECT_EQ(item->title, "标题");
  EXPECT_EQ(item->require, "login");
  EXPECT_EQ(item->code, "");
}

}  // namespace
}  // namespace qf::home
