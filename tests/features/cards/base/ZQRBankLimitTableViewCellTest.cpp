/*
 * Checks a bank's limits on their way from server JSON to a table row. The model reads the fields
 * as text, the cell turns fen into ten-thousands of yuan, and the column count given to
 * refreshCellWithData picks the layout. One cell is refreshed several times, so state left from an
 * earlier refresh would fail a later check.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/cards/base/ZQRBankLimitModel.h"
#include "features/cards/base/ZQRBankLimitTableViewCell.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::cards {
namespace {

using nlohmann::json;
using BankLimitCellTest = qf::testing::RuntimeFixture;

// Ten thousand yuan are 1,000,000 fen, so the point moves six places left and trailing zeros go:
// "500000" gives "0.5". Empty text counts as 0 and leading zeros are dropped, while a sign, space,
// point or letter gives "--".
TEST_F(BankLimitCellTest, FenBecomeTenThousandsOfYuan) {
  struct Case {
    std::string fen, wan;
  } cases[] = {
      {"5000000", "5"},     {"50000000", "50"}, {"12345678", "12.345678"}, {"1234567", "1.234567"},
      {"500000", "0.5"},    {"50000", "0.05"},  {"1", "0.000001"},         {"0", "0"},
      {"", "0"},            {"0005000000", "5"}, {"12a", "--"},            {"-500000", "--"},
      {"5.5", "--"},        {" 500000", "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(ZQRBankLimitTableViewCell::changeToWan(c.fen), c.wan);
  }
}

// Uses EXPECT because a fatal ASSERT returns without a value, which a function returning a model
// can't do.
ZQRSingleBankLimitModel bank(const json& dictionary) {
  ZQRSingleBankLimitModel model;
  EXPECT_TRUE(model.initWithDictionary(dictionary));
  return model;
}

TEST_F(BankLimitCellTest, TwoColumnsHideTheDailyLimitAndThreeShareTheWidth) {
  auto owned = std::make_shared<ZQRBankLimitTableViewCell>(uikit::TableViewCell::Style::Subtitle,
                                                          "ZQRBankLimitTableViewCell");
  auto& cell = *owned;
  cell.setFrame({0, 0, 375, 50});
  const auto row = bank({{"bankName", "招商银行"}, {"singleLimit", 5000000}, {"dayLimit", "50000000"}});
  EXPECT_EQ(row.singleLimit, "5000000") << "a number from the server is read as its text";

  // Two columns halve the width inside the 16 point margins: (375 - 32) / 2 = 171.5, so the second
  // starts at 16 + 171.5 = 187.5.
  cell.refreshCellWithData(row, 2);
  EXPECT_EQ(cell.nameLabel->text(), "招商银行");
  EXPECT_EQ(cell.singleLabel->text(), "5万元");
  EXPECT_TRUE(cell.dayLabel->hidden) << "hidden even though the bank has a daily limit";
  EXPECT_EQ(cell.nameLabel->frame(), (uikit::Rect{16, 0, 171.5, 50}));
  EXPECT_EQ(cell.nameLabel->textAlignment, uikit::TextAlignment::Left);
  EXPECT_EQ(cell.singleLabel->frame(), (uikit::Rect{187.5, 0, 171.5, 50}));
  EXPECT_EQ(cell.singleLabel->textAlignment, uikit::TextAlignment::Right);
  EXPECT_EQ(cell.line->frame(), (uikit::Rect{16, 49.5, 359, 0.5}));
  EXPECT_EQ(cell.nameLabel->font, uikit::Font::system(16));
  EXPECT_EQ(cell.nameLabel->textColor, uikit::Color::rgb(102, 102, 102));

  // The reused cell must show the daily label again and centre its text. Three columns ignore the
  // margins and take 375 / 3 = 125 each.
  cell.refreshCellWithData(bank({{"bankName", "工商银行"}, {"singleLimit", "500000"}}), 3);
  EXPECT_FALSE(cell.dayLabel->hidden);
  EXPECT_EQ(cell.singleLabel->text(), "0.5万元");
  EXPECT_EQ(cell.dayLabel->text(), "0万元") << "an empty limit counts as 0";
  EXPECT_EQ(cell.nameLabel->frame(), (uikit::Rect{0, 0, 125, 50}));
  EXPECT_EQ(cell.singleLabel->frame(), (uikit::Rect{125, 0, 125, 50}));
  EXPECT_EQ(cell.dayLabel->frame(), (uikit::Rect{250, 0, 125, 50}));
  for (const auto& label : {cell.nameLabel, cell.singleLabel, cell.dayLabel}) {
    EXPECT_EQ(label->textAlignment, uikit::TextAlignment::Center);
  }

  cell.refreshCellWithData(bank({{"bankName", "B"}, {"singleLimit", "5万"}, {"dayLimit", "1234567"}}), 3);
  EXPECT_EQ(cell.singleLabel->text(), "--万元") << "a limit that is no digit string";
  EXPECT_EQ(cell.dayLabel->text(), "1.234567万元");

  // No new data is given, so the three columns of the last refresh still apply and the third
  // starts at about 213.3.
  cell.setFrame({0, 0, 320, 50});
  cell.layoutSubviews();
  EXPECT_EQ(cell.dayLabel->frame().x(), 320.0 * 2 / 3) << "the columns follow the row's width";
}

TEST_F(BankLimitCellTest, AListThatIsNotOfObjectsIsAMappingError) {
  ZQRBankLimitModel good;
  ASSERT_TRUE(good.initWithDictionary({{"result", json::array({{{"bankName", "A"}}, {{"bankName", "B"}}})}}));
  // The list is optional, so it must be present before the checks below dereference it.
  ASSERT_TRUE(good.result);
  EXPECT_EQ(good.result->size(), 2u);
  EXPECT_EQ((*good.result)[1].bankName, "B");

  ZQRBankLimitModel bad;
  EXPECT_FALSE(bad.initWithDictionary({{"result", json::array({"A"})}}));
}

}  // namespace
}  // namespace qf::cards
