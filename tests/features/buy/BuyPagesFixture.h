/*
 * Prepares the surroundings in which the buy page tests run and offers helpers to drive that page.
 * SetUp builds the tabs, scripts the backend and logs in; a test may then change the reply members
 * and call open(), which pushes the page and lets its requests finish. Requests reach answer(),
 * which picks a reply by path. The wallet, the pay parameters, the UI components and the pay
 * manager are shared beyond one test, so TearDown resets them.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRInvestmentViewController.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/partners/WalletSdk.h"
#include "features/cards/ZQRSelectBankViewController.h"
#include "network/UiComponents.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/session/SessionFixture.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::buy::test {

using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::RecordedRequest;
using qf::testing::Reply;

// The middle part hashes code, token and version joined together, here D1 + tk123 + v2, and the
// plain token and code follow it. A page with another code or login asks for a different path and
// gets the 404 reply from answer().
inline const std::string kStepOne = "/api/app/buyPageStep1/v2/" + sha512Hex("D1tk123v2") + "/tk123/D1";
inline const std::string kCard = "/api/user/myCertCard/v3/" + sha512Hex("2tk123v3") + "/tk123/2";

inline Reply ok(const json& data) { return Reply::json({{"result", 1}, {"code", 0}, {"data", data}}); }
// The failure sits in the body: unlike the fallback in answer(), no HTTP error status is passed.
inline Reply failure(const std::string& message) { return Reply::json({{"result", 0}, {"code", 500}, {"message", message}}); }

inline json product() {
  return {{"displayCode", "D1"},          {"venderCode", "V9"},           {"projectCode", "P1"},
          {"displayName", "稳盈90天"},    {"userAnnualRate", "8.5"},      {"period", 90},
          {"minPurchaseAmount", 100000},  {"stepAmount", 100000},         {"maxCanInvestAmount", 10000000}};
}

// The Wealth tab's stack with the buy page for D1/V9 pushed, "tk123" logged
// in, and a backend that answers buy step one, the certified card, buy step
// two and the coupon list as the test scripts them.
class BuyPagesFixture : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    recordStatistics();
    makeTabs();
    // Set before logIn so that requests following the login already find a scripted answer. The
    // reply members are read per request, so a reassigned reply counts from the next request on.
    backend().setDefault([this](const RecordedRequest& r) { return answer(r); });
    logIn("u1", "tk123");
    nav = navs[1];
    tabs->setSelectedIndex(1);
    settle();
    wallet = std::make_shared<platform::partners::WalletStandIn>();
    platform::partners::WalletSDKHeader::install(wallet);
    auto params = std::make_shared<ZQRBasicParamsModel>();
    params->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "PID"}, {"appId", "AID"}});
    ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(params);
  }
  void TearDown() override {
    // The registry is shared, and a test may have put a double under this class name; registering
    // the real page again keeps the double out of later tests.
    platform::ClassRegistry::shared().registerType<cards::ZQRSelectBankViewController, uikit::ViewController>(
        cards::ZQRSelectBankViewController::kClassName, "ZQRBaseViewController");
    page.reset();
    nav.reset();
    platform::partners::WalletSDKHeader::install(nullptr);
    wallet.reset();
    ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<ZQRBasicParamsModel>());
    for (int64_t type = 1; type <= 3; ++type) {
      ZQRPayTrantsManager::sharePayTrantsManager().removeAllObjectsWithActionType(type);
    }
    network::setUiComponents(nullptr);
    ui::UIApplicationMCAlertView::resetAlertWindow();
    SessionFixture::TearDown();
  }

  Reply answer(const RecordedRequest& r) {
    // rfind with start 0 can match at the very beginning alone, so this is a prefix test; it suits
    // paths whose tail varies.
    if (r.path.rfind("/api/user/userInfo/", 0) == 0) {
      return Reply::json({{"result", 1}, {"code", 0}, {"data", {{"userProperties", "0000000000000000"}}}});
    }
    if (r.path == kStepOne) return stepOne;
    if (r.path == kCard) return card;
    if (r.path.rfind("/api/app/buyPageStep2/", 0) == 0) return stepTwo;
    if (r.path.rfind("/promotion/coupon/benefitlist/", 0) == 0) return coupons;
    if (r.path == "/api/order/orderBuy") return orderReply;
    if (r.path == "/api/order/getPayParams/") return payParamsReply;
    if (r.path.rfind("/api/app/payBasicParams/", 0) == 0) return basicReply;
    return Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  }
  size_t requestsTo(const std::string& prefix) {
    size_t n = 0;
    for (const auto& r : backend().requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }

  void open() {
    page = std::make_shared<ZQRInvestmentViewController>();
    auto model = std::make_shared<wealth::ZQRProjectDetailModel>();
    model->displayCode = "D1";
    model->venderCode = "V9";
    page->setProjectDetailMoel(model);
    page->setPrivateMark(true);
    nav->push(page, false);
    settle();
    // Moving the clock lets timers and transitions run, and the second settle takes up requests
    // they may have started.
    advance(1);
    settle();
    // The page's coupon rules are here for what they answer; their real time
    // limits are put far out of reach of a loaded machine.
    if (const auto& rules = page->investmentVCModel()) {
      rules->ruleTimeLimit = std::chrono::minutes(10);
      rules->ruleCountBudget = std::chrono::minutes(20);
    }
  }
  // Replaces the field's text as one typed change (the filter sees it).
  bool setAmount(const std::string& text) {
    auto field = page->plceHolderTextView;
    // Selecting the whole text makes insertText replace it, so going from 50 to 1000 is one
    // change. Clearing uses deleteBackward, and a field that was already empty counts as accepted.
    field->setSelectedRange({0, field->text().size()});
    const bool accepted = text.empty() ? field->deleteBackward() || field->text().empty() : field->insertText(text);
    advance(1);
    return accepted;
  }
  bool typeChar(const std::string& c) { return page->plceHolderTextView->insertText(c); }
  // A hidden label reads as no warning, even if it still holds an old text.
  std::string warning() const { return page->waringAmountLable->hidden ? "" : page->waringAmountLable->text(); }
  std::string income() const { return page->incomeText(); }

  std::shared_ptr<uikit::NavigationController> nav;
  std::shared_ptr<ZQRInvestmentViewController> page;
  json productJson = product();
  Reply stepOne = ok(product());
  Reply card = ok({{"bankCardNoMask", "6222********1234"}, {"bankName", "工商银行"}, {"bankCode", "ICBC"}, {"singleLimit", "5000000"},
                   {"payCardId", "C1"}});
  // The extra braces around the contract make a JSON array with one object; without them the value
  // would be the object itself.
  Reply stepTwo = ok({{"projectVo", product()}, {"projectContracts", {{{"contractName", "A"}, {"contractUrl", "u"}}}}});
  Reply coupons = ok({{"dataList", json::array()}});
  Reply orderReply = ok({{"result", "O1"}});
  Reply payParamsReply = ok({{"tradeList", "TL"}, {"tradeType", "TT"}, {"requestNo", "R1"}, {"totalAmout", "1000.00"},
                             {"outerTradeNoList", "OT"}, {"sign", "S"}, {"signType", "RSA"}});
  Reply basicReply = ok({{"serverURL", "https://pay2.example"}, {"partnerId", "P2"}, {"appId", "A2"}});
  std::shared_ptr<platform::partners::WalletStandIn> wallet;
};

}  // namespace qf::buy::test
