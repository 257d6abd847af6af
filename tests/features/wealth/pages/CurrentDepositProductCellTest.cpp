/*
 * Feeds one cell a series of holdings and checks that its two labels show the formatted name and
 * amount, or the default texts, and that the cell holds no model afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/wealth/ZQRCurrentDepositProductCell.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::wealth {
namespace {

class CurrentDepositProductCellTest : public qf::testing::RuntimeFixture {};

TEST_F(CurrentDepositProductCellTest, ShowsTheHoldingWithItsDefaultsAndKeepsNoModel) {
  struct Case {
    const char* name;
    nlohmann::json holding;  // null: no model at all
    std::string shownName;
    std::string shownAmount;
  };
  // Amounts are in fen: 123456789 shows as 1,234,567.89, and text in place of the number counts as
  // no amount.
  const Case cases[] = {
      {"no product", nullptr, "珂珂高", "0.00"},
      {"one fen", {{"productName", "珂垣活期"}, {"currentAmount", 1}}, "珂垣活期", "0.01"},
      {"grouped", {{"productName", "珂垣活期"}, {"currentAmount", 123456789}}, "珂垣活期", "1,234,567.89"},
      {"no name, no amount", {{"displayCode", "C1"}}, "珂珂高", "0.00"},
      {"amount of the wrong type", {{"productName", "X"}, {"currentAmount", "lots"}}, "X", "0.00"},
  };
  auto cell = ZQRCurrentDepositProductCell::loadFromLayout();
  ASSERT_TRUE(cell);
  // Stops here if the layout lacks a label, since the loop dereferences both.
  ASSERT_TRUE(cell->productNameLabel && cell->productMoneyLabel);
  for (const auto& c : cases) {
    std::shared_ptr<ZQRCurrentDepositProductVoModel> model;
    if (!c.holding.is_null()) {
      model = std::make_shared<ZQRCurrentDepositProductVoModel>();
      model->initWithDictionary(c.holding);
    }
    // The same cell shows each in turn, as a reused row would.
    cell->setCurrentDepositVoModel(model);
    EXPECT_EQ(cell->productNameLabel->text(), c.shownName) << c.name;
    EXPECT_EQ(cell->productMoneyLabel->text(), c.shownAmount) << c.name;
    // The getter is already null right after the setter, so the labels have to be filled while the
    // setter runs.
    EXPECT_FALSE(cell->currentDepositVoModel()) << c.name;
  }
}

}  // namespace
}  // namespace qf::wealth
