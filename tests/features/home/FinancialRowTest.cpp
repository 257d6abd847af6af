/*
 * Checks what a financial product row shows for a given product and screen size. The tests build a
 * model from JSON with product(), take a cell already placed on the page from row(), load the
 * model into it and read back labels, image and constraints. A cell keeps its state between loads,
 * so tests that load one cell twice check what is reset and what stays, while the table test takes
 * a fresh cell per case. Some texts are also looked up through ScreenDriver, which looks at the
 * screen and not at one label.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/home/ZQRHomePageFinancialTableViewCell.h"
#include "features/wealth/models/ZQRProjectModel.h"
#include "platform/runtime/Device.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/home/HomeBlocksFixture.h"

namespace qf::home::test {
namespace {

using nlohmann::json;
using uikit::driver::ScreenDriver;

// A failed parse is reported with the JSON that caused it, but the model is still returned,
// because ASSERT macros cannot be used in a function that returns a value.
std::shared_ptr<wealth::ZQRProjectModel> product(const json& fields) {
  auto model = std::make_shared<wealth::ZQRProjectModel>();
  EXPECT_TRUE(model->initWithDictionary(fields)) << fields.dump();
  return model;
}

class FinancialRowTest : public HomeBlocksFixture {
 protected:
  // The cell is put on the page before it is loaded with a product. It can be null when the layout
  // fails to load, so callers that loop assert on it before use.
  std::shared_ptr<ZQRHomePageFinancialTableViewCell> row() {
    auto cell = ZQRHomePageFinancialTableViewCell::loadFromLayout();
    EXPECT_TRUE(cell);
    if (cell) show(cell);
    return cell;
  }
  // The text after the yield's plain part, and its font size.
  static std::pair<std::string, double> unitRun(const uikit::Label& label) {
    // A label without styled text gives an empty unit, which is how the table below tells a plain
    // yield from a restyled one.
    if (!label.attributedText()) return {"", 0};
    auto runs = label.attributedText()->runs();
    if (runs.empty()) return {"", 0};
    // The range is passed to the UTF-16 helper because it does not count bytes: "%起" is 2 units
    // but 4 bytes in UTF-8, so std::string::substr would cut in the wrong place.
    const auto& last = runs.back();
    return {uikit::utf16::substring(label.attributedText()->string(), last.range.location, last.range.length),
            last.attributes.font ? last.attributes.font->size : 0};
  }
};

TEST_F(FinancialRowTest, TypeFlagAndFieldsGiveTheTextsColoursMarkAndUnit) {
  struct Row {
    std::string name;
    json fields;
    std::string caption, yield, term, info;
    double alpha;
    bool mark;
    std::string unit;  // the small run, "" when the yield is not restyled
  };
  // The amount is in hundredths: 100000 is expected on screen as 1,000元.
  const json fixed{{"projectType", 1}, {"period", 90}, {"minPurchaseAmount", 100000}, {"riskRank", 1}};
  // The base is taken by value, so each case adds its own keys to a copy and the shared JSON stays
  // as it is.
  auto with = [](json base, const json& more) {
    base.update(more);
    return base;
  };
  // The start time is in the base of each type 4 case, yet only flag 2 is expected to show it, in
  // place of the risk and minimum amount.
  const json current{{"projectType", 4}, {"minPurchaseAmount", 100000}, {"riskRank", 3},
                     {"startTime", "2017-03-05 08:00:00"}};
  const std::vector<Row> rows{
      {"fixed 6.5", with(fixed, {{"userAnnualRate", "6.5"}, {"buyFlag", 1}}), "预期年化", "6.5%", "理财期限 90天",
       "风险低 1,000元起投", 1, false, "%"},
      {"fixed 6.5%", with(fixed, {{"userAnnualRate", "6.5%"}, {"buyFlag", 1}}), "预期年化", "6.5%",
       "理财期限 90天", "风险低 1,000元起投", 1, false, "%"},
      {"fixed no rate", with(fixed, {{"buyFlag", 1}}), "预期年化", "", "理财期限 90天", "风险低 1,000元起投", 1,
       false, ""},
      {"fixed flag 2", with(fixed, {{"userAnnualRate", "7"}, {"buyFlag", 2}}), "预期年化", "7%", "理财期限 90天",
       "风险低 1,000元起投", 0.25, true, "%"},
      {"current 4.2", with(current, {{"minLast7AnnualRate", "4.2"}, {"buyFlag", 1}}), "昨日年化", "4.2%起", "灵活存取",
       "风险中 1,000元起投", 1, false, "%起"},
      {"current no rate", with(current, {{"buyFlag", 1}, {"productDesc", "随存随取"}}), "昨日年化", "起", "随存随取",
       "风险中 1,000元起投", 1, false, "起"},
      {"current flag 2", with(current, {{"minLast7AnnualRate", "4.2"}, {"buyFlag", 2}}), "昨日年化", "4.2%起",
       "灵活存取", "2017-03-05 08:00:00开售", 0.25, false, "%起"},
      {"current flag 3", with(current, {{"minLast7AnnualRate", "4.2"}, {"buyFlag", 3}}), "昨日年化", "4.2%起",
       "灵活存取", "风险中 1,000元起投", 0.25, true, "%起"},
  };
  for (const auto& r : rows) {
    auto cell = row();
    ASSERT_TRUE(cell);
    cell->loadHomePageFinancialTableViewCell(product(r.fields));
    EXPECT_EQ(cell->yieldTitleLabel->text(), r.caption) << r.name;
    EXPECT_EQ(cell->yieldLabel->text(), r.yield) << r.name;
    EXPECT_EQ(cell->productNameLabel->text(), r.term) << r.name;
    EXPECT_EQ(cell->basicInfoLabel->text(), r.info) << r.name;
    EXPECT_FALSE(ScreenDriver::findByText(r.info).empty()) << r.name;
    for (const auto* label : {cell->yieldLabel.get(), cell->productNameLabel.get(), cell->yieldTitleLabel.get(),
                              cell->basicInfoLabel.get()}) {
      EXPECT_DOUBLE_EQ(label->textColor.alpha, r.alpha) << r.name;
    }
    EXPECT_EQ(cell->basicInfoLabel->textColor, cell->yieldTitleLabel->textColor) << r.name;
    // The mark belongs to flag 2 on type 1 but to flag 3 on type 4. Type 4 with flag 2 is dimmed
    // to 0.25 without it.
    EXPECT_EQ(!cell->soldOutImageView->hidden, r.mark) << r.name;
    auto [unit, size] = unitRun(*cell->yieldLabel);
    EXPECT_EQ(unit, r.unit) << r.name;
    if (!r.unit.empty()) {
      // The unit is 18 points smaller than the yield's own size, which is 36 here.
      EXPECT_EQ(size, 36 - 18) << r.name;
    }
    // Several cases share the same info text, so a cell left on the page could satisfy the next
    // case's findByText.
    cell->removeFromSuperview();
  }
}

TEST_F(FinancialRowTest, OtherTypesEmptyTheTextsAndKeepTheCaption) {
  auto cell = row();
  cell->loadHomePageFinancialTableViewCell(
      product({{"projectType", 4}, {"minLast7AnnualRate", "4.2"}, {"buyFlag", 1}}));
  // The second load is of a type with no texts of its own. The caption expected below is therefore
  // the one left by the first load, while the other three texts must be emptied.
  cell->loadHomePageFinancialTableViewCell(product({{"projectType", 2}, {"userAnnualRate", "9"}, {"buyFlag", 1}}));
  EXPECT_EQ(cell->yieldTitleLabel->text(), "昨日年化");
  EXPECT_EQ(cell->yieldLabel->text(), "");
  EXPECT_EQ(cell->productNameLabel->text(), "");
  EXPECT_EQ(cell->basicInfoLabel->text(), "");
  EXPECT_FALSE(cell->yieldLabel->attributedText());
}

TEST_F(FinancialRowTest, TheBadgePadsTheNameAndAnEmptyNameHidesIt) {
  auto cell = row();
  cell->loadHomePageFinancialTableViewCell(product({{"projectType", 1}, {"activityName", "加息"}}));
  // The name is padded with four spaces on each side, and the lookup uses the padded text.
  EXPECT_FALSE(ScreenDriver::findByText("    加息    ").empty());
  cell->loadHomePageFinancialTableViewCell(product({{"projectType", 1}, {"activityName", ""}}));
  EXPECT_TRUE(ScreenDriver::findByText("    加息    ").empty());
  EXPECT_TRUE(cell->activityLabel->hidden);
}

TEST_F(FinancialRowTest, NoProductLeavesTheRowAndAReusedRowStartsFromTheBuyableLook) {
  auto cell = row();
  cell->loadHomePageFinancialTableViewCell(product({{"projectType", 1}, {"userAnnualRate", "6"}, {"buyFlag", 2}}));
  // The whole screen is compared before and after, so a change to any dumped part of the row by
  // the null load would show up.
  const auto before = ScreenDriver::dump();
  cell->loadHomePageFinancialTableViewCell(nullptr);
  EXPECT_EQ(ScreenDriver::dump(), before);
  // Flag 3 on a fixed-term product sets nothing itself.
  cell->loadHomePageFinancialTableViewCell(product({{"projectType", 1}, {"userAnnualRate", "6"}, {"buyFlag", 3}}));
  // The earlier flag 2 load dimmed the texts to 0.25 and showed the mark. Since flag 3 sets
  // neither for this type, an alpha of 1 can only come from a reset at the start of the load.
  EXPECT_DOUBLE_EQ(cell->yieldLabel->textColor.alpha, 1);
  EXPECT_DOUBLE_EQ(cell->basicInfoLabel->textColor.alpha, 1);
  EXPECT_TRUE(cell->soldOutImageView->hidden);
  EXPECT_EQ(ScreenDriver::dump().find("financing_sold_out"), std::string::npos);
}

TEST_F(FinancialRowTest, SmallScreensNarrowTheYieldColumn) {
  struct Row {
    platform::Device::ScreenSize screen;
    double middle, leading, top, font;
  } rows[] = {{platform::Device::ScreenSize::Small320x568, 110, 3, 1, 30},
              {platform::Device::ScreenSize::Medium375x667, 125, 15, 6, 36}};
  for (const auto& r : rows) {
    // The screen is chosen before the cell is created, because the constraints and font are read
    // before a product is loaded.
    platform::Device::current().selectScreen(r.screen);
    auto cell = row();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->middleLineViewConstraint->constant(), r.middle);
    EXPECT_EQ(cell->yieldLabelLeadingConstraint->constant(), r.leading);
    EXPECT_EQ(cell->yieldLabelConstraint->constant(), r.top);
    EXPECT_EQ(cell->yieldLabel->font.size, r.font);
    cell->loadHomePageFinancialTableViewCell(product({{"projectType", 1}, {"userAnnualRate", "6.5"}}));
    // The unit follows the narrower font: 30 - 18 = 12 on the small screen and 36 - 18 = 18 on the
    // medium one.
    EXPECT_EQ(unitRun(*cell->yieldLabel).second, r.font - 18);
    cell->removeFromSuperview();
  }
}

}  // namespace
}  // namespace qf::home::test
