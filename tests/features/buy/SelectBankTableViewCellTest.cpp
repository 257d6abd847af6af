/*
 * Loads the bank rows from their shared layout, fills the card row from card models and checks the
 * texts, icon and tick. The layout is registered in SetUp because every test loads it by name. Its
 * first object is the card row and its second the add row, an order the later test relies on when
 * it takes first(). The card helper turns JSON into the model that initWithData receives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRSelectBankTableViewCell.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::buy {
namespace {

using nlohmann::json;

// The rows as the card chooser makes them: objects of the shared layout.
class SelectBankTableViewCellTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    ZQRSelectBankTableViewCell::registerLayout();
  }
  void TearDown() override {
    // Registered images outlive a single test, so they are dropped here to keep one test's icons
    // out of the next.
    uikit::Image::clearRegistered();
    RuntimeFixture::TearDown();
  }
  static cards::ZQRBankCardModel card(const json& dictionary) {
    cards::ZQRBankCardModel model;
    // A failed parse is reported but does not stop the test; the model is returned as it stands.
    EXPECT_TRUE(model.initWithDictionary(dictionary));
    return model;
  }
};

TEST_F(SelectBankTableViewCellTest, TheLayoutGivesTheCardRowThenTheAddRow) {
  auto load = uikit::LayoutResources::load(ZQRSelectBankTableViewCell::kLayoutName);
  ASSERT_EQ(load.topLevelObjects.size(), 2u);
  // The casts give null if the layout made an object of another class, which the assertions below
  // catch before any member is used.
  auto cardRow = std::dynamic_pointer_cast<ZQRSelectBankTableViewCell>(load.topLevelObjects[0]);
  auto addRow = std::dynamic_pointer_cast<ZQRAddBankTableViewCell>(load.topLevelObjects[1]);
  ASSERT_TRUE(cardRow);
  ASSERT_TRUE(addRow);
  EXPECT_EQ(cardRow->reuseIdentifier(), "ZQRSelectBankTableViewCell");
  EXPECT_EQ(addRow->reuseIdentifier(), "ZQRAddBankTableViewCell");
  EXPECT_EQ(cardRow->selectionStyle, uikit::TableViewCell::SelectionStyle::None);
  // The outlets have different classes, so they are cast to the common View base to fit in one
  // list.
  for (const auto& view : {std::static_pointer_cast<uikit::View>(cardRow->payMethodLabel),
                           std::static_pointer_cast<uikit::View>(cardRow->amountLimitLabel),
                           std::static_pointer_cast<uikit::View>(cardRow->payMethodIconImageView)}) {
    ASSERT_TRUE(view);
    EXPECT_EQ(view->alpha, 1);
  }
  EXPECT_EQ(addRow->titleLabel->text(), "添加银行卡");
  EXPECT_EQ(load.outlet<uikit::Label>("payMethodLabel"), cardRow->payMethodLabel);

  auto again = uikit::LayoutResources::load(ZQRSelectBankTableViewCell::kLayoutName);
  EXPECT_NE(again.topLevelObjects[0], load.topLevelObjects[0]) << "every load makes new rows";
}

TEST_F(SelectBankTableViewCellTest, ARowShowsItsCardAndItsTick) {
  // The limit is in hundredths of a yuan and is shown in units of ten thousand yuan, so it is
  // divided by 1000000: "500000" becomes 0.5 and "1234567" keeps all its digits as 1.234567.
  // Empty, non-numeric and missing limits give an empty label.
  struct Case {
    json limit;
    std::string text;
  } cases[] = {{"5000000", "单笔限额5万元"},
               {"500000", "单笔限额0.5万元"},
               {"1234567", "单笔限额1.234567万元"},
               {"", ""},
               {"abc", ""},
               {nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.dump());
    // A new row for each case, so an empty label cannot be confused with text left by the case
    // before.
    auto row = std::dynamic_pointer_cast<ZQRSelectBankTableViewCell>(
        uikit::LayoutResources::load(ZQRSelectBankTableViewCell::kLayoutName).first());
    ASSERT_TRUE(row);
    json dictionary{{"bankName", "招商银行"}, {"bankCardNoMask", "6225********1234"}, {"bankCode", "CMB"}, {"payCardId", "P1"}};
    // A null limit stands for a card without the key, not for a key holding null.
    if (!c.limit.is_null()) dictionary["singleLimit"] = c.limit;
    row->initWithData(card(dictionary), {0, 0});
    // The label joins the bank name and the last four characters of the masked number:
    // "6225********1234" gives 1234.
    EXPECT_EQ(row->payMethodLabel->text(), "招商银行(尾号1234)");
    EXPECT_EQ(row->amountLimitLabel->text(), c.text);
    ASSERT_TRUE(row->payMethodIconImageView->image());
    // The icon name is built from bankCode, here "CMB". The card further down has no bankCode and
    // so gets no image.
    EXPECT_EQ(row->payMethodIconImageView->image()->name(), "Wallet.bundle/CMB");
  }

  auto row = std::dynamic_pointer_cast<ZQRSelectBankTableViewCell>(
      uikit::LayoutResources::load(ZQRSelectBankTableViewCell::kLayoutName).first());
  // The loop above passed the model by value; this passes a shared pointer, and the row has to
  // accept both.
  row->initWithData(std::make_shared<cards::ZQRBankCardModel>(card({{"bankName", "工商银行"}, {"bankCardNoMask", "6222********0009"}})),
                    {0, 1});
  EXPECT_EQ(row->payMethodLabel->text(), "工商银行(尾号0009)") << "a shared card shows too";
  EXPECT_FALSE(row->payMethodIconImageView->image()) << "no icon without an icon name";
  row->setSelectBankTableViewCellSelected(true);
  EXPECT_FALSE(row->selectStatusImageView->hidden);
  row->setSelectBankTableViewCellSelected(false);
  EXPECT_TRUE(row->selectStatusImageView->hidden);

  // Depends on the row still showing the card set above: data of another type must neither clear
  // the label nor change it.
  row->initWithData(std::string("not a card"), {0, 2});
  EXPECT_EQ(row->payMethodLabel->text(), "工商银行(尾号0009)") << "something else leaves the row as it was";
}

}  // namespace
}  // namespace qf::buy
