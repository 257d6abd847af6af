#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRCurrentBuySureVC.h"
#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "platform/ui/Image.h"
#include "web/ZQRWebViewController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/buy/CurrentPurchaseFixture.h"

namespace qf::buy {
namespace {

using nlohmann::json;
using uikit::driver::ScreenDriver;

// The confirmation page opened on the Wealth tab over a product page.
class CurrentBuySureVCTest : public test::CurrentPurchaseFixture {
 protected:
  void SetUp() override {
    CurrentPurchaseFixture::SetUp();
    ZQRCurrentBuySureVC::registerPage();
    productPage = std::make_shared<test::ProductPageDouble>();
    nav->push(productPage, false);
    open();
  }
  void TearDown() override {
    page.reset();
    productPage.reset();
    CurrentPurchaseFixture::TearDown();
  }
  void open(const std::string& amount = "150.5") {
    page = std::make_shared<ZQRCurrentBuySureVC>();
    // Model and amount go in before the push, so that the page already has them when it is shown.
    page->model = product();
    page->strNumber = amount;
    nav->push(page, false);
    finish();
  }
  // Buys and lets the wallet report.
  void buyAndReport(int64_t status, const json& result) {
    ASSERT_TRUE(ScreenDriver::tapView(page->btnBuy));
    finish();
    // By now the order and the pay parameters must have been answered; without an open order the
    // wallet would have nothing to report on.
    ASSERT_TRUE(wallet->hasOpenOrder());
    wallet->reportResult(result, status);
    finish();
  }

  std::shared_ptr<test::ProductPageDouble> productPage;
  std::shared_ptr<ZQRCurrentBuySureVC> page;
};

TEST_F(CurrentBuySureVCTest, ShowsTheAmountTheProductAndItsAgreements) {
  EXPECT_EQ(page->labelNumber->text(), "150.5");
  EXPECT_EQ(page->labenName->text(), "珂珂高");
  EXPECT_EQ(page->labelEring->text(), "3.5%起");
  EXPECT_EQ(page->agreementLabel->attributedString.string(),
            "本人已阅读《产品风险揭示书》《风险揭示书》且已理解上述内容，并承担相关风险。");
  EXPECT_EQ(page->agreementLabel->lineSpace, 7);
  EXPECT_EQ(page->agreementLabel->links().size(), 2u);
  // The page opens ticked, which is why the first tap in the next test unticks it.
  EXPECT_TRUE(page->isSelect);
  ASSERT_TRUE(page->btnAgree->currentImage());
  EXPECT_EQ(page->btnAgree->currentImage()->name(), "agreement_focus");
}

TEST_F(CurrentBuySureVCTest, TheTickBoxColoursAndLocksTheBuyButton) {
  // The rows build on one another, since a tap flips the state the last one left. The final row
  // leaves the box unticked, as the check on the locked buy button after the loop requires.
  struct Case {
    bool ticked;
    std::string image;
    uikit::Color colour;
  } cases[] = {{false, "agreement_normal", uikit::Color::rgb(181, 195, 206)},
               {true, "agreement_focus", uikit::Color::rgb(37, 145, 255)},
               {false, "agreement_normal", uikit::Color::rgb(181, 195, 206)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    ASSERT_TRUE(ScreenDriver::tapView(page->btnAgree));
    finish();
    EXPECT_EQ(page->isSelect, c.ticked);
    EXPECT_EQ(page->btnAgree->currentImage()->name(), c.image);
    EXPECT_EQ(page->btnBuy->backgroundColor, c.colour);
    EXPECT_EQ(page->btnBuy->userInteractionEnabled, c.ticked);
  }
  // The tap's result is ignored, as the button is locked; what counts is that no order went out.
  ScreenDriver::tapView(page->btnBuy);
  finish();
  EXPECT_TRUE(orders().empty());
}

TEST_F(CurrentBuySureVCTest, BuyingOrdersTypeFourWithoutAFeature) {
  ASSERT_TRUE(ScreenDriver::tapView(page->btnBuy));
  finish();
  EXPECT_EQ(statistics("ZQRCurrentBuySureVC_buyNow"), 1u);
  EXPECT_EQ(statisticsLine("ZQRCurrentBuySureVC_buyNow").find("tar_page"), std::string::npos) << "no target page";
  auto sent = orders();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["orderType"], "4");
  // The amount is sent in hundredths: 150.5 becomes 15050.
  EXPECT_EQ(sent[0]["projectFeeAmount"], "15050");
  EXPECT_EQ(sent[0]["projectCode"], "P1");
  EXPECT_EQ(sent[0]["venderCode"], "V1");
  EXPECT_EQ(sent[0].count("feature"), 0u);
  ASSERT_TRUE(page->OrderModel);
  EXPECT_EQ(page->OrderModel->orderCode, "O1");
  // Closes the order still open in the wallet before the fixture is taken down.
  wallet->reportCancel();
  finish();
}

TEST_F(CurrentBuySureVCTest, EveryResultButtonReturnsToTheProductPageOrTheRoot) {
  // Status 0 leads to the success page; 1, 2 and 3 lead to the other result page, which keeps the
  // status as its resultCode. The two rows without the product page check the way to the root.
  struct Case {
    int64_t status;
    bool paid;
    bool productInStack;
  } cases[] = {{0, true, true}, {1, false, true}, {3, false, true}, {0, true, false}, {2, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.productInStack ? " over the product" : " alone"));
    nav->popToRoot(false);
    if (c.productInStack) nav->push(productPage, false);
    finish();
    open();
    // The counts grow over the whole loop, so a round compares with the values it started from.
    const size_t exposures = statistics("ZQRWalletPayResultExpose");
    const size_t clicks = statistics("ZQRWalletPayResultClick");
    buyAndReport(c.status, {{"error_message", "余额不足"}, {"processTime", "2026-12-14 10:00:00"}});
    EXPECT_EQ(statistics("ZQRWalletPayResultExpose"), exposures + 1);
    if (c.paid) {
      auto success = resultPage<ZQRSuccessPayResultViewController>();
      ASSERT_TRUE(success);
      EXPECT_EQ(success->table->numberOfRows(0), 0) << "only the dictionary, no steps";
      { auto r = ScreenDriver::tapView(success->leftButton); ASSERT_TRUE(r) << r.error; }
    } else {
      auto other = resultPage<ZQRNomoalPayResultsViewController>();
      ASSERT_TRUE(other);
      EXPECT_EQ(other->ordertype, 4);
      EXPECT_EQ(other->resultCode, c.status);
      EXPECT_EQ(other->message, "余额不足");
      ASSERT_TRUE(ScreenDriver::tapView(other->mainButton));
    }
    finish();
    if (c.productInStack) {
      EXPECT_EQ(nav->topViewController(), productPage);
      EXPECT_EQ(statistics("ZQRWalletPayResultClick"), clicks + 1);
      EXPECT_NE(statisticsLine("ZQRWalletPayResultClick").find("\"tar_page\":\"2.1\""), std::string::npos)
          << "the product page's widget as target";
    } else {
      EXPECT_EQ(nav->viewControllers().size(), 1u) << "to the root";
      // Without the product page to return to, no click is recorded, so the count stays.
      EXPECT_EQ(statistics("ZQRWalletPayResultClick"), clicks);
    }
  }
}

TEST_F(CurrentBuySureVCTest, AnEmptyContractListStillShowsTheConsentLineWithoutLinks) {
  nav->popToRoot(false);
  page = std::make_shared<ZQRCurrentBuySureVC>();
  // The extra entry replaces the whole contract list of product(), so neither of its two contracts
  // remains.
  page->model = product({{"projectContracts", json::array()}});
  page->strNumber = "100";
  nav->push(page, false);
  finish();
  const std::string dump = ScreenDriver::dump();
  const auto at = dump.find("text=\"本人已阅读且已理解上述内容，并承担相关风险。\"");
  ASSERT_NE(at, std::string::npos) << dump;
  // Cuts the rest of the label's line out of the dump, so links of other views do not count. On a
  // last line without a line break, find gives npos and substr stops at the end of the text.
  const std::string line = dump.substr(at, dump.find('\n', at) - at);
  EXPECT_EQ(line.find("links="), std::string::npos) << line;
  EXPECT_EQ(page->agreementLabel->lineSpace, 7);
}

TEST_F(CurrentBuySureVCTest, AWalletMessageThatIsNoTextLeavesTheFailureWording) {
  struct Case {
    std::string name;
    json message;
    std::string shown;
  } cases[] = {
      {"text", "余额不足", "余额不足"},
      {"number", 1001, ""},
      {"null", nullptr, ""},
      {"object", {{"text", "余额不足"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nav->popToRoot(false);
    nav->push(productPage, false);
    finish();
    open();
    // A JSON string is shown as the message, while a number, null or an object leaves the label
    // empty without keeping the failure page from opening.
    buyAndReport(2, {{"error_message", c.message}});
    auto other = resultPage<ZQRNomoalPayResultsViewController>();
    ASSERT_TRUE(other) << "the failure page shows";
    EXPECT_FALSE(ScreenDriver::findByText("支付失败").empty());
    EXPECT_EQ(other->messageLabel->text(), c.shown);
    ASSERT_TRUE(ScreenDriver::tapView(other->mainButton));
    finish();
    EXPECT_EQ(nav->topViewController(), productPage);
  }
}

TEST_F(CurrentBuySureVCTest, ALinkOpensItsOwnContract) {
  ASSERT_EQ(page->agreementLabel->links().size(), 2u);
  // The opening bracket makes the tapped text unique: 《产品风险揭示书》 contains the name 风险揭示书 but not
  // 《风险揭示书》.
  const auto tapped = ScreenDriver::tap("《风险揭示书》");
  ASSERT_TRUE(tapped) << tapped.error;
  finish();
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web) << "the contract's web page is pushed";
  EXPECT_EQ(web->webTitle(), "风险揭示书") << "its own contract, though its name is inside the first one's";
  EXPECT_EQ(web->url(), "https://h5.example/b");
  EXPECT_EQ(web->scalesPageToFit(), !web->isUIWebView());
}

}  // namespace
}  // namespace qf::buy
