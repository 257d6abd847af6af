/*
 * Checks how the two list cells of the Mine tab turn server JSON into visible texts, colours and
 * button states. JSON is decoded into a model by record(), then recordCell() or orderCell() loads
 * a cell from its layout and fills it, and the tests read the cell's public views. Most checks
 * need no page at all; the tap test alone puts its cell on the current page. Several tests call
 * initWithData again on a filled cell, because a reused row must drop the look of its previous
 * model.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/mine/ZQRMyOrderCell.h"
#include "features/mine/ZQRTradingRecordCell.h"
#include "features/mine/models/ZQRMyOrdersModel.h"
#include "features/mine/models/ZQRTradingRecordModel.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::mine::test {
namespace {

using uikit::Color;

// Decoding errors are reported with EXPECT, not ASSERT, because a function that returns a value
// cannot use ASSERT. The model is therefore returned even after a failed decode, and the calling
// test goes on with it.
template <typename M>
std::shared_ptr<M> record(const json& data) {
  auto model = std::make_shared<M>();
  std::string error;
  EXPECT_TRUE(model->initWithDictionary(data, &error)) << error;
  return model;
}

// Returns null if the layout cannot be loaded, so callers assert on the result before they touch a
// label.
std::shared_ptr<ZQRTradingRecordCell> recordCell(const json& data) {
  auto cell = ZQRTradingRecordCell::loadFromLayout();
  EXPECT_TRUE(cell);
  if (cell) cell->initWithData(record<ZQRTradingRecordModel>(data), {0, 0});
  return cell;
}

// The sale window stays fixed at 10:00 to 12:30 and the caller moves only the server's clock. The
// amount counts hundredths: 500000 is displayed as 5,000.
json order(const std::string& now) {
  return {{"teamName", "启航"},
          {"amount", 500000},
          {"startTime", "2026-05-01 10:00:00"},
          {"endTime", "2026-05-01 12:30:00"},
          {"nowTime", now}};
}

// Like recordCell(), this may return null after a recorded failure.
std::shared_ptr<ZQRMyOrderCell> orderCell(const json& data) {
  auto cell = ZQRMyOrderCell::loadFromLayout();
  EXPECT_TRUE(cell);
  if (cell) cell->initWithData(record<ZQRMyOrdersModel>(data), {0, 0});
  return cell;
}

using RecordCellsTest = MinePageFixture;

TEST_F(RecordCellsTest, ARecordRowShowsAmountDateAndTheServersState) {
  const json paid = {{"projectName", "稳盈 12 月"},     {"orderFeeAmount", 1234567},
                     {"orderTime", "2026/03/02 23:30:00"}, {"orderShowStatus", 1},
                     {"orderShowStatusName", "已支付"},    {"orderShowColor", "#FE4E4E"}};
  // The amount 1234567 is divided by 100 and grouped, giving 12,345.67. The slashed order time
  // comes out with dashes and without its time of day; at 23:30 a small time zone shift between
  // reading and writing would already show the next day.
  auto cell = recordCell(paid);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->labelName->text(), "稳盈 12 月");
  EXPECT_EQ(cell->labelSumNumber->text(), "12,345.67");
  EXPECT_EQ(cell->labelDate->text(), "2026-03-02");
  EXPECT_FALSE(cell->labelStatue->hidden);
  EXPECT_TRUE(cell->labelWaitPay->hidden);
  EXPECT_EQ(cell->labelStatue->text(), "已支付");
  EXPECT_EQ(cell->labelStatue->textColor, Color::rgb(0xFE, 0x4E, 0x4E));
  // Corner and border are checked while the badge is hidden, so they must be in place whatever the
  // record's status is.
  EXPECT_EQ(uikit::layerCornerRadius(*cell->labelWaitPay), 3);
  EXPECT_EQ(uikit::layerBorderWidth(*cell->labelWaitPay), 1);

  json pending = paid;
  // Status 11 moves the text from the plain label to the bordered badge. The colour now comes
  // without its leading #, and must still give the same red for both text and border.
  pending["orderShowStatus"] = 11;
  pending["orderShowStatusName"] = "待支付";
  pending["orderShowColor"] = "FE4E4E";
  cell->initWithData(record<ZQRTradingRecordModel>(pending), {0, 1});
  EXPECT_TRUE(cell->labelStatue->hidden);
  EXPECT_FALSE(cell->labelWaitPay->hidden);
  EXPECT_EQ(cell->labelWaitPay->text(), "待支付");
  EXPECT_EQ(cell->labelWaitPay->textColor, Color::rgb(0xFE, 0x4E, 0x4E));
  EXPECT_EQ(uikit::layerBorderColor(*cell->labelWaitPay), Color::rgb(0xFE, 0x4E, 0x4E));

  // The same cell reused for a settled record drops the badge again.
  cell->initWithData(record<ZQRTradingRecordModel>(paid), {0, 2});
  EXPECT_TRUE(cell->labelWaitPay->hidden);
  EXPECT_FALSE(cell->labelStatue->hidden);
}

TEST_F(RecordCellsTest, ARecordWithoutAmountOrDateShowsEmptyTexts) {
  // A colour that cannot be parsed ends up as clear instead of failing the decode, and absent
  // amount and date give empty texts, not a zero or a default day.
  auto cell = recordCell({{"projectName", "X"}, {"orderShowColor", "nonsense"}});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->labelSumNumber->text(), "");
  EXPECT_EQ(cell->labelDate->text(), "");
  EXPECT_EQ(cell->labelStatue->textColor, Color::clear());
}

TEST_F(RecordCellsTest, AReservationShowsItsPackageAmountAndWindow) {
  auto cell = orderCell(order("2026-05-01 10:00:00"));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->labelTitle->text(), "启航星途计划");
  EXPECT_EQ(cell->labelCountNumber->text(), "预约金额 ：5,000元");
  EXPECT_EQ(cell->labelBeginTime->text(), "发售日期 ：2026-05-01");
  EXPECT_EQ(cell->labelEndTime->text(), "抢购时间 ：10:00-12:30");
  EXPECT_EQ(uikit::layerCornerRadius(*cell->labelState), 12);
  // The expected radius is derived from the button's actual width, so the check still holds if the
  // layout changes that width.
  EXPECT_EQ(uikit::layerCornerRadius(*cell->btnPay), cell->btnPay->frame().width() / 2);

  json anonymous = order("2026-05-01 10:00:00");
  // The title is the team name followed by a fixed suffix; without a team name the suffix stands
  // alone.
  anonymous.erase("teamName");
  auto anonymousCell = orderCell(anonymous);
  ASSERT_TRUE(anonymousCell);
  EXPECT_EQ(anonymousCell->labelTitle->text(), "星途计划");
}

// The server's own times decide; both bounds of the window are in progress.
TEST_F(RecordCellsTest, TheBadgeAndPayButtonFollowTheServersClock) {
  const Color orange = Color::rgb(245, 166, 35);
  const Color grey = Color::rgb(204, 204, 204);
  // The rows sit on the edges of the window: one second before it, its first second, its last
  // second and one second after. The third also uses the slashed date form, so the comparison has
  // to work on parsed times and not on text.
  struct Case {
    const char* now;
    const char* badge;
    Color color;
    bool shown;
    bool enabled;
    Color background;
  } cases[] = {
      {"2026-05-01 09:59:59", "未开始", orange, true, false, grey},
      {"2026-05-01 10:00:00", "进行中", Color::rgb(126, 211, 33), true, true, Color::rgb(244, 93, 74)},
      {"2026/05/01 12:30:00", "进行中", Color::rgb(126, 211, 33), true, true, Color::rgb(244, 93, 74)},
      {"2026-05-01 12:30:01", "已过期", Color::rgb(102, 102, 102), false, false, grey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    auto cell = orderCell(order(c.now));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelState->text(), c.badge);
    EXPECT_EQ(cell->labelState->textColor, c.color);
    EXPECT_EQ(uikit::layerBorderColor(*cell->labelState), c.color);
    EXPECT_EQ(!cell->btnPay->hidden, c.shown);
    EXPECT_EQ(cell->btnPay->enabled(), c.enabled);
    // The expired row hides its button, so its grey background is listed in the table but not
    // compared.
    if (c.shown) {
      EXPECT_EQ(cell->btnPay->backgroundColor, c.background);
    }
  }
  json timeless = order("2026-05-01 10:00:00");
  // Without a server time no state can be chosen: the badge is empty, and the button stays visible
  // but grey and disabled. The device's own clock must not fill the gap.
  timeless.erase("nowTime");
  auto cell = orderCell(timeless);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->labelState->text(), "");
  EXPECT_FALSE(cell->btnPay->hidden);
  EXPECT_FALSE(cell->btnPay->enabled());
  EXPECT_EQ(cell->btnPay->backgroundColor, grey);
}

TEST_F(RecordCellsTest, ThePayButtonHandsTheOrderToTheCallback) {
  auto cell = orderCell(order("2026-05-01 11:00:00"));
  ASSERT_TRUE(cell);
  // The cell gets a frame and a place on the current page so that a tap has something on screen to
  // hit.
  cell->setFrame({0, 100, 375, 120});
  nav->topViewController()->view()->addSubview(cell);
  settle();
  // Without a callback the tap does nothing.
  ASSERT_TRUE(ScreenDriver::tapView(cell->btnPay));
  std::vector<std::shared_ptr<ZQRMyOrdersModel>> paid;
  cell->btnClick([&paid](const std::shared_ptr<ZQRMyOrdersModel>& o) { paid.push_back(o); });
  ASSERT_TRUE(ScreenDriver::tapView(cell->btnPay));
  settle();
  ASSERT_EQ(paid.size(), 1u);
  ASSERT_TRUE(paid.front());
  // Compares pointers: the callback receives the very model the cell holds, not a copy.
  EXPECT_EQ(paid.front(), cell->model);
  EXPECT_EQ(paid.front()->teamName, "启航");

  // A disabled button (not started yet) cannot be pressed.
  cell->initWithData(record<ZQRMyOrdersModel>(order("2026-05-01 09:00:00")), {0, 0});
  // The result of this tap is ignored on purpose; the proof is that the callback list still has
  // one entry.
  ScreenDriver::tapView(cell->btnPay);
  settle();
  EXPECT_EQ(paid.size(), 1u);
}

}  // namespace
}  // namespace qf::mine::test
