/*
 * Decodes JSON literals, shaped like server replies, into the product, list, detail, investment
 * and yield models and checks what each field holds afterwards. Most tests go through decoded,
 * which hands back the filled model, while mapsWithoutError only tells whether the mapping
 * succeeded. Together they draw the line between input that is converted, input that leaves a
 * field unset, and input that counts as an error. The last test runs the sample data built into
 * the models through similar checks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "features/wealth/models/ZQRCurrentCompareYieldInfo.h"
#include "features/wealth/models/ZQRCurrentDepositProductModel.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRProjectDetailPageModel.h"
#include "features/wealth/models/ZQRProjectInvestmentPageModel.h"
#include "features/wealth/models/ZQRProjectPageModel.h"
#include "platform/runtime/Bundle.h"
#include "tests/support/model/ModelDecoding.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::wealth {
namespace {

using nlohmann::json;
using namespace std::chrono;

// Midnight UTC is 08:00 in Beijing, the zone of the server's dates.
const foundation::Date kMarch5At8 = sys_days{2017y / March / 5};

using qf::testing::decoded;
using qf::testing::mapsWithoutError;

// The string table is not replaced in SetUp: a test that wants fixed texts calls useTestStrings
// itself, before it asks a model for a text. Tests that don't call it work with whatever table the
// main bundle already has.
class DetailModelsTest : public qf::testing::RuntimeFixture {
 protected:
  // A string table of the test's own in place of the app's.
  void useTestStrings() {
    auto root = sandboxRoot() / "bundle";
    // Creates the bundle root as well, so both files below can be opened for writing.
    std::filesystem::create_directories(root / "zh-Hans.lproj");
    // The region named here matches the zh-Hans.lproj folder that holds the table. Each stream is
    // a temporary that closes at the end of its statement, so both files are complete on disk
    // before setRoot points the bundle at them.
    std::ofstream(root / "Info.json") << R"({"CFBundleDevelopmentRegion": "zh-Hans"})";
    std::ofstream(root / "zh-Hans.lproj" / "Localizable.json") << json{
        {"section_invest_detail_cell_repay_mode_benxi", "T-benxi"},
        {"section_invest_detail_cell_repay_mode_benjin", "T-benjin"},
        {"section_invest_detail_cell_repay_mode_permonth", "T-permonth"},
        {"section_invest_detail_cell_repay_mode_yici", "T-yici"}}.dump();
    platform::Bundle::main().setRoot(root);
  }
};

// The T- texts exist only in the test's own table, so a match proves that the mode picked the
// right key and that the text came from the table. Mode 2 works as a number or as the text "2",
// while 0, 5, -1, null and "two" give an empty text rather than an error.
TEST_F(DetailModelsTest, RepaymentModeTextsAndInterestYear) {
  useTestStrings();
  struct Case {
    json repayWay;
    std::string text;
  } cases[] = {{1, "T-benxi"}, {2, "T-benjin"}, {"2", "T-benjin"}, {3, "T-permonth"}, {4, "T-yici"},
               {0, ""},        {5, ""},         {nullptr, ""},      {"two", ""},       {-1, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(decoded<ZQRProjectDetailModel>({{"repayWay", c.repayWay}}).repayWayDescribe(), c.text)
        << c.repayWay.dump();
  }
  // Only a bearing base of 1 gives a 360-day year; null, 0 and 2 give 365.
  for (const auto& [bearing, days] : std::vector<std::pair<json, double>>{{nullptr, 365}, {0, 365}, {2, 365}, {1, 360}}) {
    EXPECT_EQ(decoded<ZQRProjectDetailModel>({{"bearingBase", bearing}}).getBearing(), days) << bearing.dump();
  }
}

// Runs without useTestStrings, so a key renamed in the model but not in the app's table shows up
// here. The modes 1 to 4 are the ones that have a text.
TEST_F(DetailModelsTest, RepaymentModesHaveTextsInTheAppTable) {
  for (int way = 1; way <= 4; ++way) {
    ZQRProjectDetailModel product;
    product.repayWay = way;
    auto text = product.repayWayDescribe();
    EXPECT_FALSE(text.empty());
    // Looks for the start of the key in the text, since a lookup that finds no entry can hand back
    // the key itself, which would pass the check for an empty text.
    EXPECT_EQ(text.find("section_invest"), std::string::npos) << "key " << way << " is missing from the table";
  }
}

TEST_F(DetailModelsTest, ProductMadeByAPageHoldsOnlyWhatItSet) {
  ZQRProjectDetailModel opened;
  opened.displayCode = "D1";
  opened.venderCode = "V1";
  opened.displayName = "稳盈";
  json fields = opened.dictionaryFromModel();
  for (const auto& [key, value] : fields.items()) {
    // A JSON 0 or "" is neither null nor equal to false, so a default of that kind turning up in
    // the dictionary fails here. The three values set above are checked on the object instead.
    EXPECT_TRUE(value.is_null() || value == false) << key << " = " << value.dump();
  }
  EXPECT_EQ(opened.displayCode, "D1");
  EXPECT_EQ(opened.venderCode, "V1");
  EXPECT_EQ(opened.displayName, "稳盈");
  EXPECT_FALSE(opened.riskRank);
  EXPECT_FALSE(opened.promotions);
  // A plain string that was not set reads as empty, unlike riskRank and promotions, which have an
  // unset state of their own.
  EXPECT_EQ(opened.projectCode, "");
}

// Follows a fixed-term product through its three replies: the list page, the detail page with its
// repayment plan, and the page of investments.
TEST_F(DetailModelsTest, FixedTermListDetailAndInvestments) {
  // The list is filled from dataList, so a reply without that key leaves it unset rather than
  // empty.
  auto emptyPage = decoded<ZQRProjectPageModel>({{"totalCount", 0}});
  EXPECT_FALSE(emptyPage.proModelList);

  auto page = decoded<ZQRProjectPageModel>(
      {{"lastPage", false},
       {"dataList",
        {{{"displayCode", "D1"},
          {"dateOfValue", "2017-03-05 08:00:00"},
          {"fishtLoad", true},
          {"promotions", {{{"promotionId", "A"}, {"js", "function check(){return 1}"}}, {{"promotionId", "B"}}}}}}}});
  // The ASSERT lines stop the test here, because the lines after them dereference the list and
  // take its first element.
  ASSERT_TRUE(page.proModelList);
  ASSERT_EQ(page.proModelList->size(), 1u);
  const auto& product = page.proModelList->front();
  // 08:00 in the reply is Beijing time, eight hours ahead of UTC, so it must equal midnight UTC of
  // the same day.
  EXPECT_EQ(product.dateOfValue, kMarch5At8);
  EXPECT_TRUE(product.fishtLoad);
  ASSERT_TRUE(product.promotions);
  ASSERT_EQ(product.promotions->size(), 2u);
  EXPECT_EQ(product.promotions->at(1).promotionId, "B");
  // Promotion B was sent without a script, so its js stays unset and does not pick up the one from
  // promotion A.
  EXPECT_FALSE(product.promotions->at(1).js);

  // The plan's date uses slashes where the list used dashes, and both must give the same moment.
  // The planItems list and the nested object must not disturb the fields around them.
  auto detail = decoded<ZQRProjectDetailPageModel>(
      {{"projectVo", {{"displayCode", "D1"}, {"venderCode", "V1"}, {"riskRank", 2}}},
       {"projectRepaymentPlan",
        {{"financedAmount", 100000}, {"income", 1234}, {"dateOfExpiry", "2017/03/05 08:00:00"}, {"planItems", {1, 2}},
         {"other", {{"nested", true}}}}}});
  ASSERT_TRUE(detail.projectVo);
  // Rank 2 is described as low.
  EXPECT_EQ(detail.projectVo->riskRankDescribe(), "低");
  ASSERT_TRUE(detail.projectRepaymentPlan);
  EXPECT_EQ(detail.projectRepaymentPlan->income, 1234);
  EXPECT_EQ(detail.projectRepaymentPlan->dateOfExpiry, kMarch5At8);

  EXPECT_FALSE(decoded<ZQRProjectInvestmentPageModel>(json::object()).investmentList);
  auto investments = decoded<ZQRProjectInvestmentPageModel>(
      {{"currentPageNo", 2},
       {"dataList",
        {{{"quorUserId", 7}, {"realUserName", "王*"}, {"createTime", "2017-03-05 08:00:00"}, {"investmentAmount", 123456}},
         {{"createTime", "yesterday"}}}}});
  ASSERT_TRUE(investments.investmentList);
  ASSERT_EQ(investments.investmentList->size(), 2u);
  const auto& first = investments.investmentList->front();
  EXPECT_EQ(first.quorUserId, 7);
  EXPECT_EQ(first.realUserName, "王*");
  EXPECT_EQ(first.createTime, kMarch5At8);
  EXPECT_EQ(first.investmentAmount, 123456);
  // "yesterday" is no date in the expected form: the record stays in the list and only its
  // createTime is left unset.
  EXPECT_FALSE(investments.investmentList->back().createTime);
}

// Each case puts a value of another kind where an object or a list of objects belongs, such as a
// number in dataList. One bad item is enough: in "promotion item" the first entry is valid and the
// 3 after it still makes the mapping fail. The mappings run while the array is being built, and
// the loop only reports the results by name.
TEST_F(DetailModelsTest, NestedValuesOfTheWrongKindAreMappingErrors) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"vo as text", mapsWithoutError<ZQRProjectDetailPageModel>({{"projectVo", "D1"}})},
      {"plan as list", mapsWithoutError<ZQRProjectDetailPageModel>({{"projectRepaymentPlan", {1}}})},
      {"list item", mapsWithoutError<ZQRProjectPageModel>({{"dataList", {1}}})},
      {"investment item", mapsWithoutError<ZQRProjectInvestmentPageModel>({{"dataList", {"x"}}})},
      {"promotion item", mapsWithoutError<ZQRProjectDetailModel>({{"promotions", {{{"promotionId", "A"}}, 3}}})},
      {"rate item", mapsWithoutError<ZQRProjecCurrentModel>({{"annualRates", {"4.5"}}})},
      {"yield item", mapsWithoutError<ZQRCurrentCompareYieldInfo>({{"yieldList", {{1, 2}}}})},
      {"compare yield", mapsWithoutError<ZQRProjecCurrentModel>({{"compareYield", "none"}})},
      {"current promotions", mapsWithoutError<ZQRProjecCurrentModel>({{"promotions", {true}}})},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.ok) << c.name;
}

// Rates are kept as text whichever way the server sends them: the number 4.5 becomes "4.5" and the
// number 5 becomes "5".
TEST_F(DetailModelsTest, CurrentDepositProductWithItsCharts) {
  auto bare = decoded<ZQRProjecCurrentModel>(
      {{"annualRates", nullptr}, {"baseAnnualRates", nullptr}, {"displayCode", "C1"}, {"minAnnualRate", 4.5}});
  EXPECT_FALSE(bare.annualRates) << "null leaves the field empty, not an empty list";
  EXPECT_FALSE(bare.baseAnnualRates);
  EXPECT_FALSE(bare.compareYield);
  EXPECT_EQ(bare.minAnnualRate, "4.5");
  EXPECT_EQ(bare.displayCode, "C1");

  auto product = decoded<ZQRProjecCurrentModel>(
      {{"startTime", "2017-03-05 08:00:00"},
       {"annualRates", {{{"daysStart", 1}, {"daysEnd", 30}, {"annualRate", "4.5"}}, {{"daysStart", 31}, {"annualRate", 5}}}},
       {"baseAnnualRates", json::array({{{"date", "2017/03/05 08:00:00"}, {"baseAnnualRate", "3.9"}}})},
       {"minYBaseAnnualRates", "3.5"},
       {"maxYBaseAnnualRates", "4.5"},
       {"projectContracts", {{{"contractName", "协议"}, {"contractUrl", "https://h/c"}}}},
       {"promotions", {{{"promotionId", "P"}, {"isSelected", 1}}}},
       {"compareYield", {{"title", "对比"}, {"yieldList", {{{"name", "活期"}, {"list", {1, "2.5"}}}}}}}});
  EXPECT_EQ(product.startTime, kMarch5At8);
  ASSERT_TRUE(product.annualRates);
  ASSERT_EQ(product.annualRates->size(), 2u);
  EXPECT_EQ(product.annualRates->at(0).daysEnd, 30);
  EXPECT_EQ(product.annualRates->at(1).daysStart, 31);
  // Sent as the number 5, while the first entry's rate was already text.
  EXPECT_EQ(product.annualRates->at(1).annualRate, "5");
  ASSERT_TRUE(product.baseAnnualRates);
  EXPECT_EQ(product.baseAnnualRates->at(0).date, kMarch5At8);
  EXPECT_EQ(product.baseAnnualRates->at(0).baseAnnualRate, "3.9");
  EXPECT_EQ(product.minYBaseAnnualRates, "3.5");
  EXPECT_EQ(product.maxYBaseAnnualRates, "4.5");
  ASSERT_TRUE(product.projectContracts);
  EXPECT_EQ(product.projectContracts->at(0).contractUrl, "https://h/c");
  ASSERT_TRUE(product.promotions);
  // isSelected arrives as the number 1 and counts as selected.
  EXPECT_TRUE(product.promotions->at(0).preselected());
  ASSERT_TRUE(product.compareYield);
  EXPECT_EQ(product.compareYield->title, "对比");
  ASSERT_TRUE(product.compareYield->yieldList);
  // The points keep their JSON types, so 1 stays a number and "2.5" stays text.
  EXPECT_EQ(product.compareYield->yieldList->at(0).list, json({1, "2.5"}));
}

// An empty object in the list still makes an entry, so the size is 2 and the second holding merely
// has no amount.
TEST_F(DetailModelsTest, HoldingsList) {
  auto holdings = decoded<ZQRCurrentDepositProductModel>(
      {{"currentDepositProduct",
        {{{"productName", "珂垣活期"}, {"currentAmount", 123456789}, {"displayCode", "C1"}}, json::object()}}});
  ASSERT_TRUE(holdings.currentDepositProduct);
  ASSERT_EQ(holdings.currentDepositProduct->size(), 2u);
  const auto& held = holdings.currentDepositProduct->front();
  EXPECT_EQ(held.productName, "珂垣活期");
  EXPECT_EQ(held.currentAmount, 123456789);
  EXPECT_EQ(held.displayCode, "C1");
  EXPECT_FALSE(holdings.currentDepositProduct->back().currentAmount);
}

// Axis bounds and labels are turned into text, so 0 becomes "0" and the label 3 becomes "3", while
// the points of a series are left exactly as sent.
TEST_F(DetailModelsTest, YieldComparisonKeepsRawValuesAndLabels) {
  auto info = decoded<ZQRCurrentCompareYieldInfo>(
      {{"title", "收益对比"},
       {"minY", 0},
       {"maxY", "8"},
       {"labelList", {"1月", "2月", 3}},
       {"yieldList",
        {{{"color", "#2591FF"}, {"name", "珂垣活期"}, {"list", {4, "4.5", 5.25}}},
         {{"color", "2591FF"}, {"name", "银行"}, {"list", "not a list"}}}}});
  EXPECT_EQ(info.minY, "0");
  EXPECT_EQ(info.maxY, "8");
  EXPECT_EQ(info.labelList, (std::vector<std::string>{"1月", "2月", "3"}));
  ASSERT_TRUE(info.yieldList);
  ASSERT_EQ(info.yieldList->size(), 2u);
  const auto& series = info.yieldList->at(0);
  EXPECT_EQ(series.color, "#2591FF");
  EXPECT_EQ(series.name, "珂垣活期");
  EXPECT_EQ(series.list, json({4, "4.5", 5.25}));
  // Only the list inside the series falls back; the series itself stays, so yieldList still has
  // two entries. An item of yieldList that is no object is a mapping error instead.
  EXPECT_EQ(info.yieldList->at(1).list, json::array()) << "a list of the wrong kind keeps the default";

  // Text in place of the labels gives no labels, not a single label "x".
  EXPECT_TRUE(decoded<ZQRCurrentCompareYieldInfo>({{"labelList", "x"}}).labelList.empty());
}

// The samples are decoded like replies, so renaming a key in a model without changing its sample
// leaves fields unset and fails here.
TEST_F(DetailModelsTest, SamplesDecode) {
  auto yield = ZQRCurrentCompareYieldInfo::test();
  ASSERT_TRUE(yield);
  ASSERT_TRUE(yield->yieldList);
  EXPECT_FALSE(yield->yieldList->empty());
  // Each series needs one point per label.
  for (const auto& series : *yield->yieldList) EXPECT_EQ(series.list.size(), yield->labelList.size()) << series.name;

  auto list = ZQRProjectPageModel::modelByTest();
  // The pointer is tested before the list inside it, so a sample that fails to decode ends the
  // test instead of being dereferenced.
  ASSERT_TRUE(list && list->proModelList);
  EXPECT_FALSE(list->proModelList->empty());
  EXPECT_NE(list->proModelList->front().displayCode, "");

  auto detail = ZQRProjectDetailPageModel::modelByTest();
  ASSERT_TRUE(detail && detail->projectVo && detail->projectRepaymentPlan);
  // Both dates being set shows that the sample's date texts could be parsed.
  EXPECT_TRUE(detail->projectVo->nowTime);
  EXPECT_TRUE(detail->projectRepaymentPlan->dateOfExpiry);

  // The developer-only test request forms reach the samples through the model class.
  EXPECT_TRUE(std::dynamic_pointer_cast<ZQRProjectPageModel>(model::ZQRModelClass::of<ZQRProjectPageModel>().byTest()));
  // byTest hands back a base pointer, so the cast also checks that the sample is of the class it
  // was asked for.
  EXPECT_TRUE(std::dynamic_pointer_cast<ZQRProjectDetailModel>(model::ZQRModelClass::of<ZQRProjectDetailModel>().byTest()));

  auto investments = ZQRProjectInvestmentPageModel::modelByTest();
  ASSERT_TRUE(investments && investments->investmentList);
  // A record whose date cannot be parsed would still be in the list, so each one is checked, with
  // the investor's name printed on failure.
  for (const auto& record : *investments->investmentList) EXPECT_TRUE(record.createTime) << record.realUserName;
}

}  // namespace
}  // namespace qf::wealth
