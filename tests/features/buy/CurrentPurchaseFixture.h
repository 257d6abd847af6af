#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRPayResultBaseViewController.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "network/UiComponents.h"
#include "platform/partners/WalletSdk.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/session/SessionFixture.h"
#include "ui/ZQRUiComponents.h"

namespace qf::buy::test {

// A page that stands for the current-deposit product page in a stack.
class ProductPageDouble : public shell::ZQRBaseViewController {
 public:
  // Code that looks up a page by its class name takes the double for the real product page; the
  // rest is the base page's behaviour.
  std::string className() const override { return "ZQRCurrentFinancialVC"; }
};

// The Wealth tab selected, "tk123" logged in, the wallet stand-in, pay basic
// parameters held, and a backend that answers orders and pay parameters (and
// whatever a test routes besides). Statistics are recorded.
class CurrentPurchaseFixture : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    recordStatistics();
    makeTabs();
    tabs->setSelectedIndex(1);
    wallet = std::make_shared<platform::partners::WalletStandIn>();
    platform::partners::WalletSDKHeader::install(wallet);
    auto params = std::make_shared<ZQRBasicParamsModel>();
    ASSERT_TRUE(params->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "PID"}, {"appId", "AID"}}));
    ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(params);
    // The lambda calls the virtual answer(), so the routes of a derived fixture take effect too.
    backend().setDefault([this](const qf::testing::RecordedRequest& r) { return answer(r); });
    logIn("u1", "tk123");
    nav = navs[1];
    // The pay manager is shared, so entries of an earlier test are dropped here as well as in
    // TearDown.
    clearReturns();
    for (const char* name : {"NoticeFication_selectIndex", "ZQRTransactionRecordsNoticeFication"}) {
      tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this, name](const platform::Notification& n) {
            // The pointer form of any_cast gives null for another type instead of throwing; such a
            // notification is recorded with a question mark in place of its value.
            const auto* number = std::any_cast<nlohmann::json>(&n.object);
            posted.push_back(std::string(name) + " " + (number ? number->dump() : "?"));
          }));
    }
  }
  void TearDown() override {
    // Goes first: the observers capture this fixture, and closing pages below may still post
    // notifications.
    tokens.clear();
    // A result page left open holds its window and the window holds it.
    while (auto shown = resultPage<ZQRPayResultBaseViewController>()) shown->dissMissShowView();
    platform::partners::WalletSDKHeader::install(nullptr);
    ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<ZQRBasicParamsModel>());
    clearReturns();
    nav.reset();
    wallet.reset();
    network::setUiComponents(nullptr);
    SessionFixture::TearDown();
  }
  static void clearReturns() {
    for (int64_t type = 1; type <= 3; ++type) {
      ZQRPayTrantsManager::sharePayTrantsManager().removeAllObjectsWithActionType(type);
    }
  }

  // An override can handle its own paths and pass the others on to this one; a path known to
  // neither ends in the 404 reply.
  virtual qf::testing::Reply answer(const qf::testing::RecordedRequest& r) {
    using qf::testing::Reply;
    if (r.path.rfind("/api/user/userInfo/", 0) == 0) {
      return Reply::json({{"result", 1}, {"code", 0}, {"data", {{"userProperties", "0000000000000000"}}}});
    }
    if (r.path == "/api/order/orderBuy") return orderReply;
    if (r.path == "/api/order/getPayParams/") return payParamsReply;
    if (r.path.rfind("/api/app/payBasicParams/", 0) == 0) return basicReply;
    return Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  }

  static std::shared_ptr<wealth::ZQRProjecCurrentModel> product(const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json dictionary{{"projectCode", "P1"},
                              {"venderCode", "V1"},
                              {"displayCode", "C01"},
                              {"projectName", "珂珂高"},
                              {"minAnnualRate", "3.5"},
                              {"maxAnnualRate", "6.0"},
                              {"minLast7AnnualRate", "3.5"},
                              {"minPurchaseAmount", 10000},
                              {"stepAmount", 10000},
                              {"maxPurchaseAmount", 5000000},
                              {"usableStock", 100000000},
                              {"projectContracts",
                               {{{"contractName", "产品风险揭示书"}, {"contractUrl", "https://h5.example/a"}},
                                {{"contractName", "风险揭示书"}, {"contractUrl", "https://h5.example/b"}}}}};
    // update replaces whole top-level entries and does not merge deeper, so an extra
    // projectContracts drops both contracts above.
    dictionary.update(extra);
    auto model = std::make_shared<wealth::ZQRProjecCurrentModel>();
    EXPECT_TRUE(model->initWithDictionary(dictionary));
    return model;
  }

  // The bodies of the orders sent so far.
  std::vector<std::map<std::string, std::string>> orders() const {
    // Bodies keep the order of the recorded requests, and their values are strings, so an amount
    // is compared as "15050".
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : backend_const().requests()) {
      if (r.path == "/api/order/orderBuy") out.push_back(r.paramMap());
    }
    return out;
  }
  // The page on top of the result window, while it shows.
  template <class Page>
  std::shared_ptr<Page> resultPage() const {
    for (const auto& window : uikit::Application::shared().windows()) {
      // The result window is recognised by its accessibility value, and a hidden one is passed
      // over.
      if (window->accessibilityValue != "ZQRPayResultBaseViewController" || !window->isVisible()) continue;
      auto root = std::dynamic_pointer_cast<uikit::NavigationController>(window->rootViewController());
      // A top page of another type gives null as well, so null does not prove that no result
      // window shows.
      if (root) return std::dynamic_pointer_cast<Page>(root->topViewController());
    }
    return nullptr;
  }
  // Lets requests finish and animated transitions end.
  void finish() {
    // The first settle brings in replies; the step of the clock runs timers and transitions, and
    // the second settle handles requests these started.
    settle();
    advance(1);
    settle();
  }
  // The last statistics line of the widget, or "".
  std::string statisticsLine(const std::string& widgetName) const {
    std::string last;
    for (const auto& line : loggerLines) {
      // The closing bracket is part of the prefix, so a longer name that merely begins with the
      // widget's does not match.
      if (line.rfind("统计---[" + widgetName + "]", 0) == 0) last = line;
    }
    return last;
  }

  std::shared_ptr<platform::partners::WalletStandIn> wallet;
  std::shared_ptr<uikit::NavigationController> nav;
  // data.result is the order code: the page's OrderModel holds O1 after buying.
  qf::testing::Reply orderReply = qf::testing::Reply::json(
      {{"result", 1},
       {"code", 0},
       {"data", {{"result", "O1"}, {"confirmTime", "2026-12-15 00:00:00"}, {"effectTime", "2026-12-16 00:00:00"}}}});
  qf::testing::Reply payParamsReply = qf::testing::Reply::json(
      {{"result", 1},
       {"code", 0},
       {"data", {{"tradeList", "TL"}, {"requestNo", "R1"}, {"totalAmout", "150.00"}, {"sign", "S"}}}});
  qf::testing::Reply basicReply = qf::testing::Reply::json(
      {{"result", 1}, {"code", 0}, {"data", {{"serverURL", "https://pay2.example"}, {"partnerId", "P2"}, {"appId", "A2"}}}});
  // One entry per notification, the name followed by its object as JSON text.
  std::vector<std::string> posted;
  std::vector<std::shared_ptr<platform::ObserverToken>> tokens;

 private:
  const qf::testing::LoopbackServer& backend_const() const {
    // backend() is not const, and the cast lets the const helper orders() read the requests;
    // nothing is changed through it.
    return const_cast<CurrentPurchaseFixture*>(this)->backend();
  }
};

}  // namespace qf::buy::test
