/*
 * Feeds hand-written product JSON to the wealth cells and their progress bar, then reads back
 * texts, colours, constraints and layers. Fields go through product or issue into a model, show
 * hands the model to a cell, and a screen dump draws it before results are read. The sale state
 * tests call the threshold functions directly, without a window. Several card tests reuse one cell
 * for many products, so later cases also prove that earlier ones left nothing behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/wealth/SaleState.h"
#include "features/wealth/WealthCellLayouts.h"
#include "features/wealth/ZQRFiedListTableViewCell.h"
#include "features/wealth/ZQRSliderdView.h"
#include "features/wealth/ZQRWealthCurrentProductTableViewCell.h"
#include "features/wealth/ZQRWealthFixedProductTableViewCell.h"
#include "features/wealth/ZQRWealthProductTableViewCell.h"
#include "features/wealth/ZQRWealthTopProductTableViewCell.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRSingleProductModel.h"
#include "ui/categories/NSStringMeasure.h"
#include "platform/runtime/Device.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Screen.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/ScopedTimeZone.h"
#include "tests/support/ui/KeyWindowFixture.h"

namespace qf::wealth {
namespace {

using nlohmann::json;
using uikit::Color;
using uikit::driver::ScreenDriver;

const Color kBlue = Color::rgb(37, 145, 255);
const Color kSoldOutGrey = Color::rgb(203, 203, 203);
const Color kRed = Color::rgb(254, 78, 78);
const Color kOffGrey = Color::rgb(163, 176, 186);

std::shared_ptr<ZQRSingleProductModel> product(const json& fields) {
  auto model = std::make_shared<ZQRSingleProductModel>();
  EXPECT_TRUE(model->initWithDictionary(fields)) << fields.dump();
  return model;
}

std::shared_ptr<ZQRProjectDetailModel> issue(const json& fields) {
  auto model = std::make_shared<ZQRProjectDetailModel>();
  EXPECT_TRUE(model->initWithDictionary(fields)) << fields.dump();
  return model;
}

// The cells in a key window, drawn by looking at the screen, with a
// recording image loader.
class WealthCellsTest : public qf::testing::KeyWindowFixture {
 protected:
  // Puts the cell on the page so that it takes part in layout and drawing. A wrong class records a
  // failure and yields null rather than ending the test.
  template <class Cell>
  std::shared_ptr<Cell> cellAt(size_t index) {
    auto cell = std::dynamic_pointer_cast<Cell>(loadWealthProductCell(index, nullptr));
    EXPECT_TRUE(cell) << index;
    if (cell) page->view()->addSubview(cell);
    return cell;
  }
  // Fills the cell as a row of section 0, then dumps the screen so that layout and drawing are
  // done before the caller reads constants or animations.
  template <class Cell, class Data>
  static void show(Cell& cell, const Data& data, int row = 1) {
    cell.initWithData(data, {0, row});
    ScreenDriver::dump();
  }
};

// The sold fraction is one minus usable over total. With 700,000 of 1,000,000 left it is about
// 0.3, with 200,000 left about 0.8: in both rows the list cell has already moved on to its next
// text while the card has not. Merging the two threshold sets would break them.
TEST(SaleStateTest, EachCellKeepsItsOwnComparisonInSinglePrecision) {
  struct Row {
    int64_t usable;
    const char* card;
    const char* listCell;
  } rows[] = {
      {1000000, "火热开抢", "火热开抢"}, {700000, "火热开抢", "热卖中"},  {250000, "热卖中", "热卖中"},
      {200000, "热卖中", "最后抢购"},    {10000, "最后抢购", "最后抢购"}, {0, "抢光了", "抢光了"},
  };
  for (const auto& r : rows) {
    const float sold = soldFraction(r.usable, 1000000);
    EXPECT_EQ(wealthCardSaleText(sold), r.card) << r.usable;
    EXPECT_EQ(fixedListSaleText(sold), r.listCell) << r.usable;
  }
}

// A zero or missing total, or a missing usable count, reads as fully sold. By the formula, 200 of
// 100 gives -1 and 50 of -100 gives 1.5; such values must still land on the first and last text.
TEST(SaleStateTest, OddStocksGiveATextByTheThresholdsAndNeverDivideByZero) {
  EXPECT_EQ(soldFraction(5, 0), 1.0f);
  EXPECT_EQ(soldFraction(5, std::nullopt), 1.0f);
  EXPECT_EQ(soldFraction(std::nullopt, 100), 1.0f);
  EXPECT_EQ(wealthCardSaleText(soldFraction(200, 100)), "火热开抢");  // usable above total: below 0
  EXPECT_EQ(wealthCardSaleText(soldFraction(50, -100)), "抢光了");   // negative total: above 1
  EXPECT_EQ(fixedListSaleText(soldFraction(200, 100)), "火热开抢");
}

TEST_F(WealthCellsTest, TheSliderdViewDrawsTheSharedBarGeometry) {
  // The bar is 200 wide and the knob 10, so the head can travel 190: a full bar ends there and
  // half gives 95. An empty bar still has its head at 2, and a fraction of 3 is held at 190.
  struct Row {
    double fraction;
    double lineEnd;
    double knobX;
  } rows[] = {{1, 190, 190}, {0, 2, 2}, {0.5, 95, 95}, {3, 190, 190}};
  for (const auto& r : rows) {
    auto bar = std::make_shared<ZQRSliderdView>(uikit::Rect{0, 100, 200, 10});
    page->view()->addSubview(bar);
    bar->showProgressPercen(r.fraction, Color::rgb(210, 210, 210), kBlue);
    ScreenDriver::dump();
    ASSERT_TRUE(bar->sliderLayer()) << r.fraction;
    EXPECT_NEAR(bar->sliderLayer()->path.currentPoint().x, r.lineEnd, 1e-9) << r.fraction;
    const auto knob = bar->cicleLayer()->path.elements().at(0).rect;
    EXPECT_NEAR(knob.x(), r.knobX, 1e-9) << r.fraction;
    EXPECT_NEAR(knob.maxX(), r.knobX + 10, 1e-9) << r.fraction;
    // Only the drawing is clamped; the view keeps the fraction it was given, so 3 stays 3.
    EXPECT_EQ(bar->percen(), r.fraction);
    const auto* slide = bar->cicleLayer()->animationForKey("transform.translation.x");
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->duration, 1.5);
    // The offset is relative to the knob's final place, so minus knobX makes it start at the bar's
    // left edge.
    EXPECT_NEAR(std::get<double>(slide->from), -r.knobX, 1e-9);
    bar->removeFromSuperview();
  }
}

// Cells are picked by bare index, so this order is a contract: cellAt with index 2 relies on the
// fixed-term card being third.
TEST_F(WealthCellsTest, TheSharedLayoutHoldsTheSixCellsInOrder) {
  const char* names[] = {"ZQRWealthTopProductTableViewCell",    "ZQRWealthProductTableViewCell",
                         "ZQRWealthFixedProductTableViewCell",  "ZQRWealthCurrentProductTableViewCell",
                         "ZQRMoreTableViewCell",                "ZQRTitleTableViewCell"};
  for (size_t i = 0; i < 6; ++i) {
    auto cell = loadWealthProductCell(i, nullptr);
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->className(), names[i]);
    EXPECT_EQ(cell->reuseIdentifier(), names[i]);
  }
  EXPECT_FALSE(loadWealthProductCell(6, nullptr));
}

// buyFlag decides whether the card is active: 0, 1 and an absent flag count as on sale, 2 does
// not. Off sale overrides the stock: 900,000 of 1,000,000 left would be 0.1 sold, yet the bar is
// full, the stamp shows and the texts fade. An empty stock with buyFlag 1 also fills the bar, but
// without stamp or fading.
TEST_F(WealthCellsTest, FixedTermCardDrawsItsSaleState) {
  struct Case {
    const char* name;
    json fields;
    bool active;
    bool stamped;
    float sold;
    const char* state;
    Color stateColour;
  } cases[] = {
      {"buyFlag 1", {{"buyFlag", 1}, {"totalStock", 1000000}, {"usableStock", 250000}}, true, false, 0.75f, "热卖中", kBlue},
      {"buyFlag 0", {{"buyFlag", 0}, {"totalStock", 1000000}, {"usableStock", 10000}}, true, false, 0.99f, "最后抢购",
       kBlue},
      {"buyFlag absent", {{"totalStock", 1000000}, {"usableStock", 1000000}}, true, false, 0.0f, "火热开抢", kBlue},
      {"buyFlag 2", {{"buyFlag", 2}, {"totalStock", 1000000}, {"usableStock", 900000}}, false, true, 1.0f, "抢光了",
       kSoldOutGrey.withAlpha(0.25)},
      {"no stock", {{"buyFlag", 1}, {"totalStock", 0}, {"usableStock", 0}}, true, false, 1.0f, "抢光了", kSoldOutGrey},
  };
  // One cell serves all cases in turn. The last case follows the off-sale one, so it also checks
  // that the stamp and the fading are undone.
  auto cell = cellAt<ZQRWealthFixedProductTableViewCell>(2);
  ASSERT_TRUE(cell);
  for (const auto& c : cases) {
    json fields = c.fields;
    fields["displayName"] = "稳盈";
    fields["userAnnualRate"] = "6.5";
    fields["period"] = 90;
    // Amounts are in hundredths of a yuan, so 100,000 is shown as 1,000元.
    fields["minPurchaseAmount"] = 100000;
    show(*cell, product(fields));
    EXPECT_EQ(cell->buyFlag, c.active) << c.name;
    EXPECT_EQ(cell->sallOutIamgeView->hidden, !c.stamped) << c.name;
    EXPECT_FLOAT_EQ(cell->sold(), c.sold) << c.name;
    EXPECT_NEAR(cell->sliderView->percen(), c.sold, 1e-6) << c.name;
    EXPECT_EQ(cell->stateLabel->text(), c.state) << c.name;
    EXPECT_EQ(cell->stateLabel->textColor, c.stateColour) << c.name;
    EXPECT_EQ(cell->nameLabel->textColor.alpha, c.active ? 1.0 : 0.25) << c.name;
    EXPECT_EQ(cell->yeildLabel->text(), "理财期限 90天") << c.name;
    EXPECT_EQ(cell->descLabel->text(), "风险低  1,000元起投") << c.name;
  }
}

TEST_F(WealthCellsTest, StateLabelSlidesToTheProgressHead) {
  auto cell = cellAt<ZQRWealthFixedProductTableViewCell>(2);
  ASSERT_TRUE(cell);
  show(*cell, product({{"buyFlag", 1}, {"totalStock", 1000}, {"usableStock", 500}}));
  const double width = uikit::stringWidthWithFont(cell->stateLabel->text(), cell->stateLabel->font, 15);
  // The label's right edge should meet the progress head: half of the bar length, which is the
  // screen width less 48, minus the text's own width. On a screen 375 wide that is 163.5 minus the
  // text.
  const double constant = 0.5 * (uikit::Screen::width() - 48) - width;
  ASSERT_GT(constant, 0);
  EXPECT_NEAR(cell->showLableConstraints->constant(), constant, 1e-9);
  const auto* slide = cell->stateLabel->layer()->animationForKey("transform.translation.x");
  ASSERT_TRUE(slide);
  // The label is already laid out at its end position, so the slide runs from minus the constant
  // to 0, as long as the knob's own slide.
  EXPECT_NEAR(std::get<double>(slide->from), -constant, 1e-9);
  EXPECT_EQ(std::get<double>(slide->to), 0.0);
  EXPECT_EQ(slide->duration, 1.5);

  // At the very start the text never stands left of the bar.
  show(*cell, product({{"buyFlag", 1}, {"totalStock", 1000}, {"usableStock", 1000}}));
  // With nothing sold the formula gives 0 minus the text width, a negative constant that must be
  // held at 0.
  EXPECT_EQ(cell->showLableConstraints->constant(), 0);
}

TEST_F(WealthCellsTest, RiskLineKeepsCentsAndAbsentFieldsGiveEmptyTexts) {
  auto cell = cellAt<ZQRWealthFixedProductTableViewCell>(2);
  ASSERT_TRUE(cell);
  show(*cell, product({{"minPurchaseAmount", 100050}, {"riskRank", 4}}));
  EXPECT_EQ(cell->descLabel->text(), "风险高  1,000.50元起投");
  EXPECT_EQ(cell->rateLabel->attributedText()->string(), "%");
  EXPECT_EQ(cell->yeildLabel->text(), "理财期限 天");
  EXPECT_TRUE(cell->flagBackGoundView->hidden);

  show(*cell, product({{"activityName", "加息"}}));
  EXPECT_FALSE(cell->flagBackGoundView->hidden);
  EXPECT_EQ(cell->flagLabel->text(), "加息");
  show(*cell, product(json::object()));
  EXPECT_TRUE(cell->flagBackGoundView->hidden) << "a reused card keeps no flag";
}

// Fading and stamping are separate: 3 does both, 0 only fades, 1 and 2 do neither. With 2 the
// start time replaces the risk line, although the minimum amount is there.
TEST_F(WealthCellsTest, CurrentDepositCardFollowsItsBuyFlag) {
  struct Case {
    int64_t buyFlag;
    bool faded;
    bool stamped;
    std::string desc;
  } cases[] = {
      {1, false, false, "风险低  1元起投"},
      {2, false, false, "2026-12-14 08:00:00开售"},
      {3, true, true, "风险低  1元起投"},
      {0, true, false, "风险低  1元起投"},
  };
  auto cell = cellAt<ZQRWealthCurrentProductTableViewCell>(3);
  ASSERT_TRUE(cell);
  for (const auto& c : cases) {
    show(*cell, product({{"buyFlag", c.buyFlag},
                         {"displayName", "随心存"},
                         {"minLast7AnnualRate", "3.5"},
                         {"minPurchaseAmount", 100},
                         {"productDesc", "随存随取"},
                         {"startTime", "2026-12-14 08:00:00"}}));
    EXPECT_EQ(cell->sallOutIamgeView->hidden, !c.stamped) << c.buyFlag;
    EXPECT_EQ(cell->nameLabel->textColor.alpha, c.faded ? 0.25 : 1.0) << c.buyFlag;
    EXPECT_EQ(cell->descLabel->text(), c.desc) << c.buyFlag;
    EXPECT_EQ(cell->rateLabel->attributedText()->string(), "3.5%起") << c.buyFlag;
    EXPECT_EQ(cell->hintLabel->text(), "随存随取");
  }
  // The start time reads as the server wrote it, whatever the phone's zone.
  for (const char* zone : {"UTC", "America/Los_Angeles"}) {
    // Filling and drawing both happen inside the changed zone, so a conversion to local time could
    // not give the same text in both rounds.
    qf::testing::ScopedTimeZone scoped(zone);
    show(*cell, product({{"buyFlag", 2}, {"startTime", "2026-12-14 08:00:00"}}));
    EXPECT_FALSE(ScreenDriver::findByText("2026-12-14 08:00:00开售").empty()) << zone;
  }
}

// projectType picks the wording: 4 adds 起 to the rate, calls it yesterday's and shows productDesc
// where type 1 has the period.
TEST_F(WealthCellsTest, TopCardTellsFixedTermFromCurrentDeposit) {
  auto cell = cellAt<ZQRWealthTopProductTableViewCell>(0);
  ASSERT_TRUE(cell);
  show(*cell, product({{"projectType", 1}, {"period", 90}, {"userAnnualRate", "6.8"}, {"displayName", "稳盈"},
                       {"minPurchaseAmount", 100000}, {"backgroundUrl", "https://img/top.png"}}),
       0);
  EXPECT_EQ(cell->rateLabel->attributedText()->string(), "6.8%");
  EXPECT_EQ(cell->rateDescLabel->text(), "预期年化");
  EXPECT_EQ(cell->incomeLabel->text(), "理财期限 90天");
  EXPECT_EQ(cell->descLabel->text(), "风险低  1,000元起投");
  EXPECT_EQ(cell->topbackImageViewContraint->constant(), 0);
  ASSERT_FALSE(images->requests().empty());
  EXPECT_EQ(images->requests().back().url, "https://img/top.png");
  EXPECT_EQ(images->requests().back().placeholderName, "financing_top_bg_1080");

  show(*cell, product({{"projectType", 4}, {"userAnnualRate", "3.2"}, {"productDesc", "随存随取"}}), 1);
  EXPECT_EQ(cell->rateLabel->attributedText()->string(), "3.2%起");
  EXPECT_EQ(cell->rateDescLabel->text(), "昨日年化");
  EXPECT_EQ(cell->incomeLabel->text(), "随存随取");
  EXPECT_EQ(cell->topbackImageViewContraint->constant(), 10);

  // With isEmpty the container is hidden and the labels are not rewritten, so they still hold the
  // previous product's texts and say nothing about this one.
  show(*cell, product({{"isEmpty", true}, {"displayName", "图片"}}));
  EXPECT_TRUE(cell->continerView->hidden);
  EXPECT_EQ(cell->incomeLabel->text(), "随存随取") << "a picture-only card leaves the hidden texts";
}

TEST_F(WealthCellsTest, PictureCardWithoutAMinimumHasAnEmptyLine) {
  auto cell = cellAt<ZQRWealthProductTableViewCell>(1);
  ASSERT_TRUE(cell);
  show(*cell, product({{"displayName", "活动"}, {"period", 30}, {"minPurchaseAmount", 100000}, {"userAnnualRate", "8"}}));
  EXPECT_EQ(cell->descLabel->text(), "30天期限  1,000元起投");
  // The whole line depends on the minimum amount: the period of 30 is present, yet the line is
  // empty rather than half filled.
  show(*cell, product({{"displayName", "活动"}, {"period", 30}}));
  EXPECT_EQ(cell->descLabel->text(), "");
  EXPECT_FALSE(cell->continerView->hidden);
  EXPECT_EQ(images->requests().back().placeholderName, "financing_activity_default");
}

TEST_F(WealthCellsTest, SmallScreensGetTighterCards) {
  // The screen must be selected before the cells are loaded. No show call follows, so the sizes
  // read here were set during loading.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Small320x568);
  auto fixed = cellAt<ZQRWealthFixedProductTableViewCell>(2);
  auto top = cellAt<ZQRWealthTopProductTableViewCell>(0);
  ASSERT_TRUE(fixed && top);
  EXPECT_EQ(fixed->yeildLeadingConstraint->constant(), 10);
  EXPECT_EQ(fixed->rateLabel->font.size, 35);
  EXPECT_EQ(top->lineLeadingContraint->constant(), -13);
  EXPECT_EQ(top->rateLabel->font.size, 40);

  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
  auto roomy = cellAt<ZQRWealthFixedProductTableViewCell>(2);
  EXPECT_EQ(roomy->yeildLeadingConstraint->constant(), 6);
  EXPECT_EQ(roomy->rateLabel->font.size, 40);
}

TEST_F(WealthCellsTest, FixedListCellDrawsDescriptionStateAndTags) {
  registerWealthCellLayouts();
  auto cell = std::dynamic_pointer_cast<ZQRFiedListTableViewCell>(
      uikit::LayoutResources::load(kFiedListCellLayout).first());
  ASSERT_TRUE(cell);
  page->view()->addSubview(cell);
  EXPECT_EQ(ZQRFiedListTableViewCell::heightForCell(), 219);

  show(*cell, issue({{"displayName", "月月盈"},
                     {"period", 30},
                     {"riskRank", 3},
                     {"minPurchaseAmount", 100000},
                     {"userAnnualRate", "5.6"},
                     {"buyFlag", 1},
                     {"totalStock", 1000000},
                     {"usableStock", 700000},
                     {"productProperties", "0000100001"}}));
  const auto& description = *cell->desLabel->attributedText();
  EXPECT_EQ(description.string(), "30天期限   ●   风险中   ●   1,000元起投");
  // Attribute positions count UTF-16 units: five characters and three spaces put the dot at 8. The
  // UTF-8 byte length, 14, would point into the risk text instead.
  const size_t dot = uikit::utf16::length("30天期限   ");
  EXPECT_EQ(description.attributesAt(dot).font->size, 9);
  EXPECT_EQ(description.attributesAt(0).color, Color::rgb(148, 166, 179));
  EXPECT_EQ(cell->statleShowLabel->text(), "热卖中");
  EXPECT_EQ(cell->statleShowLabel->textColor, kBlue);
  const double width = uikit::stringWidthWithFont("热卖中", cell->statleShowLabel->font, 15);
  // With 0.3 sold the head is at about 72 of 240, and the text width comes off that. The cell's
  // own float is used because a double 0.3 would differ by more than the 1e-9 allowed.
  EXPECT_NEAR(cell->showLableConstraints->constant(), std::max(double(cell->sold()) * 240 - width, 0.0), 1e-9);
  EXPECT_TRUE(cell->showImage->hidden);
  EXPECT_EQ(cell->titleLabel->textColor, Color::rgb(51, 51, 51));

  const auto& tags = cell->continerView->subviews();
  std::vector<std::string> tagTexts;
  for (const auto& tag : tags) tagTexts.push_back(std::dynamic_pointer_cast<uikit::Label>(tag)->text());
  EXPECT_EQ(tagTexts, (std::vector<std::string>{"可转让", "新手"}));
  // widthSum holds the end of the previous tag. The first tag starts at 0, the next 5 after that
  // end, and the container stops at the last tag without a trailing gap.
  double widthSum = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(tags[i]->frame().height(), 16);
    EXPECT_EQ(tags[i]->frame().x(), widthSum + (i ? 5 : 0));
    widthSum = tags[i]->frame().maxX();
  }
  EXPECT_EQ(cell->continerView->frame().width(), widthSum);

  // Off sale, reused: grey texts, the mark, "抢光了" in red, no tags left.
  show(*cell, issue({{"buyFlag", 2}, {"totalStock", 1000000}, {"usableStock", 1000000}}));
  EXPECT_FALSE(cell->showImage->hidden);
  EXPECT_EQ(cell->statleShowLabel->text(), "抢光了");
  EXPECT_EQ(cell->statleShowLabel->textColor, kRed);
  EXPECT_EQ(cell->titleLabel->textColor, kOffGrey);
  // The stock is untouched here, which alone would mean 0 sold; buyFlag 2 fills the bar
  // regardless.
  EXPECT_EQ(cell->sliderView->percen(), 1.0);
  EXPECT_TRUE(cell->continerView->subviews().empty());
  EXPECT_EQ(cell->continerView->frame().width(), 0);

  // On sale without stock: a full bar and "抢光了".
  show(*cell, issue({{"buyFlag", 1}, {"totalStock", 0}}));
  EXPECT_EQ(cell->statleShowLabel->text(), "抢光了");
  EXPECT_EQ(cell->sliderView->percen(), 1.0);
}

}  // namespace
}  // namespace qf::wealth
