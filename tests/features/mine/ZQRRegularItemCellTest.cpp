/*
 * Checks the order cell of the fixed-term list without a page or a server: its height, status text
 * and colour, layout, rows, note, earnings line and contract button. Orders are made from JSON by
 * orderFrom(), and buildCell() gives each cell the height the class itself computes, so the two
 * must agree. The order's status decides between the ordinary shape and the transfer shapes, and
 * most of the expectations hang on that choice. Money is in hundredths, and fixed texts come from
 * the localized strings.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/mine/RegularText.h"
#include "features/mine/ZQRRegularItemCell.h"
#include "platform/ui/Layer.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::mine::test {
namespace {

using nlohmann::json;
using uikit::Color;
namespace rt = regular_text;

constexpr double kCellWidth = 375;

// A dictionary that is refused marks the test as failed, but the order is still returned and the
// test goes on with whatever was read.
ZQROrderInfo orderFrom(const json& fields) {
  ZQROrderInfo info;
  EXPECT_TRUE(info.initWithDictionary(fields));
  return info;
}

// The height is taken for the first position, {0, 0}, so these cells have no extra gap at the top
// and the layout tests can count from zero.
std::shared_ptr<ZQRRegularItemCell> buildCell(const ZQROrderInfo& info, int itemType,
                                          ZQRRegularItemCell::ContractBlock block = nullptr) {
  const double h = ZQRRegularItemCell::heightForCell(info, {0, 0});
  return ZQRRegularItemCell::initWithFrame({0, 0, kCellWidth, h}, info, itemType, std::move(block));
}

// Turns the labels into plain text pairs, so one comparison covers the number of rows, their order
// and their contents.
std::vector<std::pair<std::string, std::string>> rowTexts(const ZQRRegularItemCell& cell) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, value] : cell.rows) out.emplace_back(key->text(), value->text());
  return out;
}

class ZQRRegularItemCellTest : public qf::testing::RuntimeFixture {};

TEST_F(ZQRRegularItemCellTest, RowHeightsFollowTheShapeAndTheGapAboveLaterRows) {
  // An ordinary order is 209 high, plus 23 for each optional row: 232 with a promotion and 255
  // with raised income too. Presence is what counts, as a raiseIncome of 0 and an empty
  // promotionInfo both add their row. Status 10 has a fixed 166 and ignores both.
  struct Case {
    json fields;
    double first;
    double later;
  } cases[] = {
      {{{"orderShowStatus", 7}}, 225, 235},
      {{{"orderShowStatus", 8}}, 202, 212},
      {{{"orderShowStatus", 9}}, 202, 212},
      {{{"orderShowStatus", 10}}, 166, 176},
      {{{"orderShowStatus", 3}}, 209, 219},
      {{{"orderShowStatus", 42}, {"promotionInfo", json::object()}}, 232, 242},
      {{{"raiseIncome", 0}, {"promotionInfo", {{"promName", "券"}}}}, 255, 265},
      {{{"orderShowStatus", 10}, {"promotionInfo", json::object()}, {"raiseIncome", 5}}, 166, 176},
  };
  for (const auto& c : cases) {
    const auto info = orderFrom(c.fields);
    EXPECT_EQ(ZQRRegularItemCell::heightForCell(info, {0, 0}), c.first) << c.fields.dump();
    // Any position after the first is 10 points taller, here 225 against 235 for status 7.
    EXPECT_EQ(ZQRRegularItemCell::heightForCell(info, {0, 3}), c.later) << c.fields.dump();
  }
}

TEST_F(ZQRRegularItemCellTest, StatusNameAndColourByTabProductAndColourText) {
  const Color green = Color::rgb(11, 178, 94);
  const Color grey = Color::rgb(148, 166, 179);
  // FE is 254 and 4E is 78, so "#fe4e4e", "0XFE4E4E" and "FE4E4E" must all read as this red,
  // whatever the prefix or case.
  const Color red = Color::rgb(254, 78, 78);
  const json product = {{"projectShowStatusName", "计息中P"}, {"projectShowColor", "#fe4e4e"}};
  // For item type 0 the product's name and colour win over the order's. Under status 7 the order's
  // name is used, but still with the product's colour. Types 1 and 2 read the order's own fields.
  // Without a colour text, type 2 falls back to grey and the others to green, while the malformed
  // "FFF" gives a clear colour and not the fallback.
  struct Case {
    int itemType;
    json fields;
    std::string name;
    Color color;
  } cases[] = {
      {0, json::object(), rt::localized("regular_list_cell_status_incoming"), green},
      {0, {{"orderProjectInfo", product}, {"orderShowStatusName", "订单"}}, "计息中P", red},
      {0, {{"orderProjectInfo", {{"projectShowStatusName", "P"}}}}, "P", green},
      {0, {{"orderProjectInfo", product}, {"orderShowStatus", 7}, {"orderShowStatusName", "转让中"}}, "转让中", red},
      {0, {{"orderShowStatus", 7}, {"orderShowStatusName", "转让中"}}, "转让中", green},
      {1, {{"orderShowStatusName", "处理"}, {"orderShowColor", "0XFE4E4E"}}, "处理", red},
      {1, {{"orderShowStatusName", "处理"}}, "处理", green},
      {2, {{"orderShowStatusName", "完成"}, {"orderShowColor", "FE4E4E"}}, "完成", red},
      {2, {{"orderShowStatusName", "完成"}}, "完成", grey},
      {2, {{"orderShowStatusName", "完成"}, {"orderShowColor", "FFF"}}, "完成", Color::clear()},
  };
  for (const auto& c : cases) {
    const auto info = orderFrom(c.fields);
    const auto status = ZQRRegularItemCell::getStatusInfo(info, c.itemType);
    EXPECT_EQ(status.name, c.name) << c.itemType << " " << c.fields.dump();
    EXPECT_EQ(status.color, c.color) << c.itemType << " " << c.fields.dump();
    // The built cell must agree with the static function, so the same case is checked on the label
    // too.
    auto cell = buildCell(info, c.itemType);
    EXPECT_EQ(cell->statusLabel->text(), c.name);
    EXPECT_EQ(cell->statusLabel->textColor, c.color);
  }
}

TEST_F(ZQRRegularItemCellTest, TitleSharesTheWidthWithTheStatus) {
  auto cell = buildCell(orderFrom({{"orderShowStatusName", "处理中"}, {"orderProjectInfo", {{"projectName", "稳盈一号"}}}}), 1);
  // Measured with a practically unlimited width, so the text stays on one line and gives its
  // natural width.
  const double statusWidth = uikit::sizeWithFontSize("处理中", 12, uikit::Size{1e6, 16}).width;
  EXPECT_EQ(cell->statusLabel->frame(), (uikit::Rect{kCellWidth - statusWidth - 14, 14, statusWidth, 16}));
  // The title ends exactly where the status begins: 18 + (375 - s - 32) equals 375 - s - 14 for a
  // status of width s. A longer status therefore shortens the title and never overlaps it.
  EXPECT_EQ(cell->nameLabel->frame(), (uikit::Rect{18, 9, kCellWidth - statusWidth - 32, 22}));
  EXPECT_EQ(cell->nameLabel->text(), "稳盈一号");
  EXPECT_EQ(cell->earnLabel->frame(), (uikit::Rect{18, 35, kCellWidth - 36, 16}));
}

TEST_F(ZQRRegularItemCellTest, EachShapeShowsItsRowsInOrder) {
  const std::string null = rt::localized("money_is_null");
  // The dates carry a time of day, which the cell must cut off: only "2026-01-02" is shown.
  const json project = {{"expectYield", "6.5"}, {"dateOfValue", "2026-01-02 10:00:00"},
                        {"maturityDate", "2026-07-02 00:00:00"}};
  // transAmount and transWorth differ on purpose. Status 10 must show 2,000.00 from the first,
  // while statuses 7, 8 and 9 show 1,500.00 from the second.
  const json trans = {{"payReturnAmount", 100050}, {"transAmount", 200000}, {"transWorth", 150000},
                      {"transFee", 300},           {"transferEndDay", "2026-06-30"}};
  // The expected rows in display order, and the note under them, where no value means that the
  // cell must not have a note label at all. Missing values differ by shape: an ordinary order
  // shows an empty text or 0.00, a transfer shows the money_is_null text.
  struct Case {
    std::string name;
    json fields;
    std::vector<std::pair<std::string, std::string>> rows;
    std::optional<std::string> note;
  } cases[] = {
      {"ordinary, full",
       {{"orderProjectInfo", project},
        {"orderFeeAmount", 1000000},
        {"raiseIncome", 1234},
        {"promotionInfo", {{"prefValue", "1.5"}, {"unit", "%"}, {"promName", "加息券"}}}},
       {{rt::localized("regular_list_cell_yield"), "6.5%"},
        {rt::localized("regular_list_cell_invest_money"), "10,000.00"},
        {rt::localized("regular_list_cell_award_income"), "12.34"},
        {rt::localized("section_invest_detail_cell_promotion"), "1.5% 加息券"},
        {rt::localized("regular_list_cell_start_date"), "2026-01-02"},
        {rt::localized("regular_list_cell_end_date"), "2026-07-02"}},
       std::nullopt},
      {"ordinary, no product nor amount",
       {{"orderShowStatus", 99}},
       {{rt::localized("regular_list_cell_yield"), ""},
        {rt::localized("regular_list_cell_invest_money"), "0.00"},
        {rt::localized("regular_list_cell_start_date"), ""},
        {rt::localized("regular_list_cell_end_date"), ""}},
       std::nullopt},
      {"7, offered",
       {{"orderShowStatus", 7}, {"orderProjectInfo", project}, {"transInfo", trans}},
       {{rt::localized("regular_list_cell_trans_pay_pre"), "1,000.50"},
        {rt::localized("regular_list_cell_trans_value"), "1,500.00"},
        {rt::localized("regular_list_cell_transfer_fee"), "3.00"},
        {rt::localized("regular_list_cell_trans_end_data"), "2026-07-02"},
        {rt::localized("regular_list_cell_trans_deadline"), "2026-06-30"}},
       rt::localized("regular_list_cell_trans_ing_desc")},
      {"8, sold, the server's note",
       {{"orderShowStatus", 8},
        {"expectIncome", -550},
        {"transInfo", {{"transWorth", 150000}, {"transferDesc", "确认中"}}}},
       {{rt::localized("regular_list_cell_trans_pay"), null},
        {rt::localized("regular_list_cell_trans_value"), "1,500.00"},
        {rt::localized("regular_list_cell_trans_earn"), "-5.50"},
        {rt::localized("regular_list_cell_trans_end_data"), null}},
       "确认中"},
      {"8, the default note",
       {{"orderShowStatus", 8}},
       {{rt::localized("regular_list_cell_trans_pay"), null},
        {rt::localized("regular_list_cell_trans_value"), null},
        {rt::localized("regular_list_cell_trans_earn"), null},
        {rt::localized("regular_list_cell_trans_end_data"), null}},
       rt::localized("regular_list_cell_trans_confirm_desc")},
      {"9, paying out",
       {{"orderShowStatus", 9}, {"orderProjectInfo", project}, {"transInfo", trans}},
       {{rt::localized("regular_list_cell_trans_value"), "1,500.00"},
        {rt::localized("regular_list_cell_transfer_fee"), "3.00"},
        {rt::localized("regular_list_cell_transfer_end_money"), "1,000.50"},
        {rt::localized("regular_list_cell_trans_end_data"), "2026-07-02"}},
       rt::localized("regular_list_cell_trans_ing_desc")},
      {"10, done",
       {{"orderShowStatus", 10}, {"transInfo", trans}},
       {{rt::localized("regular_list_cell_trans_value"), "2,000.00"},
        {rt::localized("regular_list_cell_transfer_fee"), "3.00"},
        {rt::localized("regular_list_cell_transfer_end_money"), "1,000.50"}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto cell = buildCell(orderFrom(c.fields), 0);
    EXPECT_EQ(rowTexts(*cell), c.rows) << c.name;
    ASSERT_FALSE(cell->rows.empty()) << c.name;
    const bool transfer = ZQRRegularItemCell::isTransferShape(orderFrom(c.fields));
    // The first key's width is used for every key, so the values line up in one column even where
    // a later key is longer or shorter.
    const double keyWidth = uikit::sizeWithFontSize(c.rows.front().first, 12, uikit::Size{1e6, 16}).width;
    // A transfer has no earnings line, so its rows start at 42 and not at 66.
    double y = transfer ? 42 : 66;
    for (const auto& [key, value] : cell->rows) {
      EXPECT_EQ(key->frame(), (uikit::Rect{18, y, keyWidth, 16})) << c.name << " " << key->text();
      // The value starts 20 points after the key column and always ends at 339, which is 36 short
      // of the cell's right edge, whatever the key's width.
      EXPECT_EQ(value->frame(), (uikit::Rect{18 + keyWidth + 20, y, kCellWidth - (18 + keyWidth) - 56, 16})) << c.name;
      // 16 points of text and a gap of 6.
      y += 22;
    }
    EXPECT_EQ(cell->earnLabel != nullptr, !transfer) << c.name;
    if (c.note) {
      ASSERT_TRUE(cell->noteLabel) << c.name;
      EXPECT_EQ(cell->noteLabel->text(), *c.note) << c.name;
      // After the loop y is one step past the last row; taking off the gap of 6 gives that row's
      // bottom, and the note sits 10 below it. With the four rows of status 8, y is 42 + 88 = 130
      // and the note is at 134.
      EXPECT_EQ(cell->noteLabel->frame(), (uikit::Rect{18, y - 6 + 10, kCellWidth - 36, 12})) << c.name;
    } else {
      EXPECT_FALSE(cell->noteLabel) << c.name;
    }
  }
}

TEST_F(ZQRRegularItemCellTest, TheEarningsLineAddsThePromotionAndTheButtonHandsOnTheOrderCode) {
  // The promotion's proceeds are added to the order's: 12000 + 500 = 12500, shown as 125.00. It
  // brings no expected income, so that figure stays at 300.00.
  auto cell = buildCell(orderFrom({{"orderCode", "O7"},
                           {"totalProceeds", 12000},
                           {"expectIncome", 30000},
                           {"promotionInfo", {{"proceeds", 500}}}}),
                    0);
  EXPECT_EQ(cell->earnLabel->text(), rt::format("regular_list_cell_earn", {"125.00", "300.00"}));
  // Guards the order of the two figures: earned first, expected second.
  EXPECT_LT(cell->earnLabel->text().find("125.00"), cell->earnLabel->text().find("300.00"));

  // With no amounts of its own the order counts as zero, so the promotion's 250 alone gives 2.50.
  auto bare = buildCell(orderFrom({{"promotionInfo", {{"expectIncome", 250}}}}), 0);
  EXPECT_EQ(bare->earnLabel->text(), rt::format("regular_list_cell_earn", {"0.00", "2.50"}));

  std::vector<std::string> tapped;
  // The block keeps a reference to the list declared above, which must outlive the cell's last
  // tap.
  auto withBlock = buildCell(orderFrom({{"orderCode", "O9"}}), 1, [&](const std::string& code) { tapped.push_back(code); });
  const auto& button = withBlock->contractButton;
  // The cell is 209 high, so the top is 209 - 47 + 0.5 + 9 = 171.5 and the bottom is 199.5. The
  // right edge is at 375 - 104 + 90 = 361, the same 14-point margin as the status.
  EXPECT_EQ(button->frame(), (uikit::Rect{kCellWidth - 104, 209 - 47 + 0.5 + 9, 90, 28}));
  EXPECT_EQ(button->currentTitle(), rt::localized("regular_list_cell_show_contract"));
  EXPECT_EQ(button->layer()->borderColor, Color::rgb(37, 145, 255));
  button->sendActions(uikit::TouchUpInside);
  EXPECT_EQ(tapped, std::vector<std::string>{"O9"});
  cell->contractButton->sendActions(uikit::TouchUpInside);  // no block: nothing runs
}

}  // namespace
}  // namespace qf::mine::test
