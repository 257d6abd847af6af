/*
 * Checks that the purchase pages can be made by class name through the registry, that a layout
 * exists under the same name, and that pages made this way keep what is handed to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/buy/ZQRCouponSelectViewController.h"
#include "features/buy/ZQRInvestmentStepTwoViewController.h"
#include "features/buy/ZQRInvestmentViewController.h"
#include "features/cards/ZQRSelectBankViewController.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/LayoutResources.h"
#include "shell/routing/PageInputs.h"

namespace qf::buy {
namespace {

TEST(PagesByNameTest, ThePurchasePagesAndTheirLayoutsAreMadeByName) {
  // The same string serves as registry key, as the page's own className and as layout name, so
  // renaming one without the others fails here.
  for (const std::string name : {ZQRInvestmentViewController::kClassName, ZQRCouponSelectViewController::kClassName,
                                 ZQRInvestmentStepTwoViewController::kClassName}) {
    SCOPED_TRACE(name);
    auto page = platform::ClassRegistry::shared().create<uikit::ViewController>(name);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), name);
    EXPECT_TRUE(uikit::LayoutResources::hasLayout(name));
  }
  // The detail page hands the product over through its input.
  auto buy = platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRInvestmentViewController::kClassName);
  // Goes through the input interface, as a caller does that knows the page by name alone, and
  // expects the same product object back, not an equal copy.
  auto input = std::dynamic_pointer_cast<shell::ZQRProjectDetailInput>(buy);
  ASSERT_TRUE(input);
  auto product = std::make_shared<wealth::ZQRProjectDetailModel>();
  input->setProjectDetailMoel(product);
  EXPECT_EQ(input->projectDetailMoel(), product);
}

TEST(PagesByNameTest, TheCardChooserPlaceholderKeepsWhatItIsGiven) {
  auto page = std::dynamic_pointer_cast<cards::ZQRSelectBankViewController>(
      platform::ClassRegistry::shared().create<uikit::ViewController>(cards::ZQRSelectBankViewController::kClassName));
  ASSERT_TRUE(page);
  cards::ZQRBankCardModel card;
  card.payCardId = "C1";
  int calls = 0;
  page->setSelectBank(card, "2", [&calls](const cards::ZQRBankCardModel&) { ++calls; });
  // selectBank() can be empty, so it is asserted before the card id is read through it.
  ASSERT_TRUE(page->selectBank());
  EXPECT_EQ(page->selectBank()->payCardId, "C1");
  EXPECT_EQ(page->busiType(), "2");
  EXPECT_TRUE(page->selectBankBlock());
  EXPECT_EQ(calls, 0) << "the placeholder picks nothing by itself";
}

}  // namespace
}  // namespace qf::buy
