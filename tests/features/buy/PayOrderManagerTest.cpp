#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRPayOrderManager.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "features/buy/models/ZQRProjectOrderModel.h"
#include "features/cards/ZQRCardRelationVc.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "tests/session/TestGatePages.h"
#include "foundation/GetIPAddress.h"
#include "network/RequestStatistics.h"
#include "network/UiComponents.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/crypto/Crypto.h"
#include "platform/partners/WalletSdk.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/session/SessionFixture.h"
#include "EventRequest.pb.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/TestCollector.h"
#include "tracker/KitUtil.h"
#include "ui/TCShortAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::buy {
namespace {

using nlohmann::json;
using platform::crypto::sha512Hex;
using platform::partners::WalletSDKHeader;
using platform::partners::WalletStandIn;
using qf::testing::RecordedRequest;
using qf::testing::Reply;

// Stands for both the detail page and the purchase page, which differ here just by their place on
// the stack.
class PurchasePage : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "PurchasePage"; }
};

const std::string kOrderAndPay = "orderAndPay:isAgainPay:fromViewController:delegate:blockObjc:";
// The order of these calls is part of what is tested, and the tests index into it: 0 is the extra
// parameter, 1 the common parameters, 2 the keyboard switch and 3 the order itself.
const std::vector<std::string> kWalletCalls = {"setExtraParam:", "setCommonParam:partnerId:appId:deviceId:memo:",
                                               "supportNewPwdKeybord:", kOrderAndPay};

// The Wealth tab's stack: root → detail → purchase page, the wallet stand-in,
// "tk123" logged in, pay basic parameters held, and a backend that answers
// orders, pay parameters and user information as the test scripts them.
class PayOrderManagerTest : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    recordStatistics();
    tracker::setLogSink([this](const std::string& line) {
      std::lock_guard lock(trackerMutex);
      // rfind with position 0 can match only at the start of the line, so this is a prefix test.
      // The count and the lines are changed under the mutex that events_reported() takes as well.
      if (line.rfind("reportEvt:", 0) == 0) ++trackerEvents;
      trackerLines.push_back(line);
    });
    makeTabs();
    wallet = std::make_shared<WalletStandIn>();
    WalletSDKHeader::install(wallet);
    auto params = std::make_shared<ZQRBasicParamsModel>();
    ASSERT_TRUE(params->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "PID"}, {"appId", "AID"}}));
    // With server and partner id held, an order needs no extra request for basic parameters; the
    // tests that want the fetch replace this model.
    ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(params);
    backend().setDefault([this](const RecordedRequest& r) { return answer(r); });
    exposeToken = platform::NotificationCenter::defaultCenter().addObserver(
        WalletStandIn::kExposeNotification, nullptr, [this](const platform::Notification&) { ++walletExposures; });
    logIn("u1", "tk123");
    nav = navs[1];
    detail = std::make_shared<PurchasePage>();
    page = std::make_shared<PurchasePage>();
    nav->push(detail, false);
    nav->push(page, false);
    settle();
    // The registry of pages to return to is shared. An entry left under one of these action types
    // could send a cancelled payment to another page than the test expects.
    for (int64_t type = 1; type <= 3; ++type) ZQRPayTrantsManager::sharePayTrantsManager().removeAllObjectsWithActionType(type);
  }
  void TearDown() override {
    // The observer and the log sink both capture this fixture, so they are taken away before its
    // members go.
    exposeToken.reset();
    tracker::setLogSink(nullptr);
    WalletSDKHeader::install(nullptr);
    // Puts an empty model back into the shared handle, so the test's server and ids don't reach
    // the next test.
    ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<ZQRBasicParamsModel>());
    for (int64_t type = 1; type <= 3; ++type) ZQRPayTrantsManager::sharePayTrantsManager().removeAllObjectsWithActionType(type);
    page.reset();
    detail.reset();
    nav.reset();
    wallet.reset();
    SessionFixture::TearDown();
  }

  // Reads the reply members when a request arrives, so a test changes an answer by assigning to
  // orderReply, payParams or basicReply. A path it doesn't know gets a 404, which makes an
  // unexpected request fail instead of passing unnoticed.
  Reply answer(const RecordedRequest& r) {
    if (r.path.rfind("/api/user/userInfo/", 0) == 0) {
      return Reply::json({{"result", 1}, {"code", 0}, {"data", {{"userProperties", "0000000000000000"}}}});
    }
    if (r.path == "/api/order/orderBuy") return orderReply;
    if (r.path == "/api/order/getPayParams/") return Reply::json({{"result", 1}, {"code", 0}, {"data", payParams}});
    if (r.path.rfind("/api/app/payBasicParams/", 0) == 0) return basicReply;
    return Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& r : backend().requests()) {
      // User information is loaded at login and after wallet results, so those requests are left
      // out and the list shows just the payment's own steps.
      if (r.path.rfind("/api/user/", 0) != 0) out.push_back(r.path);
    }
    return out;
  }
  size_t userInfoLoads() {
    size_t n = 0;
    for (const auto& r : backend().requests()) n += r.path.rfind("/api/user/userInfo/", 0) == 0;
    return n;
  }

  // Starts a new order of 100000 fen for P1/V1 and records every block.
  void order(const std::string& vendor = "V1", const std::string& feature = "",
             std::optional<std::string> amount = "100000") {
    auto manager = ZQRPayOrderManager::make();
    // The one strong reference here ends with this function. From then on the manager has to be
    // kept by the request or the wallet, and weakManager shows when that ends.
    weakManager = manager;
    manager->OrdAndPayProjectCode(
        "P1", vendor, 1, amount, feature, page,
        [this](bool ok, std::shared_ptr<model::ZQRNetworkModel> m) {
          events.push_back(ok ? "order YES" : "order NO");
          // On success this is the order's model and on failure the error model, so the failure
          // tests cast it to read code and message.
          orderObject = m;
        },
        [this](bool ok, std::shared_ptr<model::ZQRNetworkModel>) {
          // Writing down the number of wallet calls fixes the moment: "after 4 wallet calls" means
          // that the block ran once the wallet had been opened, not before.
          events.push_back(std::string(ok ? "params YES" : "params NO") + " after " +
                           std::to_string(wallet->calls().size()) + " wallet calls");
        },
        [this](bool paid, std::shared_ptr<model::ZQRNetworkModel> o) {
          events.push_back(std::string("coupons ") + (paid ? "YES" : "NO") + (o ? " object" : " none"));
        },
        [this](const json& result, int64_t status) {
          events.push_back("result " + std::to_string(status));
          lastResult = result;
        });
    settle();
  }

  std::shared_ptr<WalletStandIn> wallet;
  std::shared_ptr<uikit::NavigationController> nav;
  std::shared_ptr<PurchasePage> detail, page;
  // The members below are the default replies for a payment that succeeds; a test overwrites the
  // one it is about.
  Reply orderReply = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", "O1"}}}});
  // The key totalAmout is spelled as the backend's reply has it, and the zero-amount test writes
  // to the same spelling.
  json payParams = {{"tradeList", "TL"},   {"tradeType", "TT"}, {"requestNo", "R1"},
                    {"totalAmout", "1000.00"}, {"outerTradeNoList", "OT"}, {"sign", "S"},
                    {"signType", "RSA"}, {"allowedBankCards", "ICBC,CCB"}};
  // These values differ from the ones held in SetUp, so the wallet's arguments tell whether the
  // parameters were fetched.
  Reply basicReply = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"serverURL", "https://pay2.example"}, {"partnerId", "P2"}, {"appId", "A2"}}}});
  std::vector<std::string> events;
  std::shared_ptr<model::ZQRNetworkModel> orderObject;
  json lastResult;
  std::weak_ptr<ZQRPayOrderManager> weakManager;
  // The message a failure shows on the purchase page, if any.
  std::string toastOnPage() {
    // Looks at direct subviews and returns the first toast found, so an older message has to be
    // gone before a newer one is checked.
    for (const auto& v : page->view()->subviews()) {
      if (auto toast = std::dynamic_pointer_cast<ui::TCShortAlertView>(v)) return toast->messageLabel->text();
    }
    return "";
  }
  // Lets requests finish and animated transitions end.
  void finish() {
    settle();
    advance(1);
    settle();
  }
  // Holding the token keeps the observer registered, and resetting it in TearDown ends the
  // registration.
  std::shared_ptr<platform::ObserverToken> exposeToken;
  int walletExposures = 0;
  std::mutex trackerMutex;
  size_t trackerEvents = 0;
  std::vector<std::string> trackerLines;
  // Events the statistics facade handed to the tracker.
  size_t events_reported() {
    std::lock_guard lock(trackerMutex);
    return trackerEvents;
  }
};

TEST_F(PayOrderManagerTest, ANewOrderRunsThroughTheWalletForEveryStatus) {
  std::map<int64_t, size_t> reported;  // events the tracker got per road
  // The four answers share one road up to the wallet. They must all return the result and leave
  // the page, and only status 0 may report a purchase.
  for (int64_t status : {0, 1, 3, 2}) {
    SCOPED_TRACE(status);
    events.clear();
    wallet->clearCalls();
    // The result of the round before popped the purchase page, so the three-page stack is rebuilt
    // for the next one.
    nav->setViewControllers({nav->viewControllers()[0], detail, page}, false);
    settle();
    // Counts all events, not just purchases; the rounds are compared with each other after the
    // loop.
    const auto purchasesBefore = events_reported();
    const auto loadsBefore = userInfoLoads();
    const int exposuresBefore = walletExposures;
    order();
    EXPECT_EQ(events, (std::vector<std::string>{"order YES", "params YES after 4 wallet calls"}));
    EXPECT_EQ(wallet->callNames(), kWalletCalls);
    ASSERT_TRUE(wallet->hasOpenOrder());
    auto payPage = wallet->payPage();
    ASSERT_TRUE(payPage);
    EXPECT_TRUE(page->presentedViewController()) << "the pay page shows over the purchase page";
    EXPECT_EQ(walletExposures, exposuresBefore + 1) << "the wallet announces its pay page";

    const auto& pay = wallet->calls()[3].arguments;
    // The reply's keys are renamed for the wallet, for example tradeList to trade_list, and the
    // login token, the channel and the calling class are added. The allowed cards aren't in this
    // dictionary: they travel as the last of the common parameters.
    EXPECT_EQ(pay["payParams"], (json{{"trade_list", "TL"},
                                      {"trade_type", "TT"},
                                      {"request_no", "R1"},
                                      {"token", "tk123"},
                                      {"amount", "1000.00"},
                                      {"channel", "SDK"},
                                      {"outer_trade_no_list", "OT"},
                                      {"sign", "S"},
                                      {"sign_type", "RSA"},
                                      {"fromViewController", "ZQRPayOrderManager"}}));
    EXPECT_EQ(pay["isAgainPay"], false);
    EXPECT_EQ(wallet->calls()[1].arguments, (json{"https://pay.example", "PID", "AID", "1", "ICBC,CCB"}));
    EXPECT_EQ(wallet->calls()[2].arguments, false);
    const auto extraText = wallet->calls()[0].arguments.get<std::string>();
    const auto extra = json::parse(extraText);
    EXPECT_EQ(extra, (json{{"riskCtrlToken", ""}, {"ip", foundation::GetIPAddress::getIPAddress(true)}}));
    EXPECT_EQ(extraText, extra.dump()) << "compact JSON";
    // The password answer is complete in its keys but carries no password.
    EXPECT_EQ(wallet->collectPassword(),
              (json{{"random_num", ""}, {"access_channel", "SDK"}, {"security_type", "SECURITY"}, {"pay_pwd", ""}}));

    // Held weakly, so that the check after the result shows whether anything else still owns the
    // delegate.
    std::weak_ptr<platform::partners::WalletSDKPayDelegate> bridge = wallet->delegate();
    ASSERT_TRUE(bridge.lock());
    wallet->reportResult({{"error_message", "m"}}, status);
    settle();
    EXPECT_FALSE(bridge.lock()) << "nothing keeps the bridge once the wallet has reported";
    EXPECT_EQ(events.back(), "result " + std::to_string(status));
    EXPECT_EQ(lastResult, (json{{"error_message", "m"}}));
    reported[status] = events_reported() - purchasesBefore;
    EXPECT_GT(userInfoLoads(), loadsBefore) << "every result reloads the user information";
    EXPECT_FALSE(page->presentedViewController()) << "the pay page is dismissed";
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "one page popped";
    EXPECT_FALSE(weakManager.lock()) << "nothing keeps the manager once the wallet has reported";
    // The order is closed by now, so a second result and a cancel must add nothing to the three
    // events for order, parameters and result.
    wallet->reportResult({}, 0);
    wallet->reportCancel();
    finish();
    EXPECT_EQ(events.size(), 3u) << "later answers do nothing";
  }
  // The rounds cause the same events up to the wallet's answer, so the one extra event for status
  // 0 is the purchase.
  EXPECT_EQ(reported[0], reported[1] + 1) << "only a paid order adds the purchase event";
  EXPECT_EQ(reported[1], reported[3]);
  EXPECT_EQ(reported[1], reported[2]);
  auto requests = backend().requests();
  for (const auto& r : requests) {
    if (r.path != "/api/order/orderBuy") continue;
    auto body = r.paramMap();
    EXPECT_EQ(body["version"], "v2");
    EXPECT_EQ(body["token"], "tk123");
    EXPECT_EQ(body["projectCode"], "P1");
    EXPECT_EQ(body["venderCode"], "V1");
    EXPECT_EQ(body["projectFeeAmount"], "100000");
    EXPECT_EQ(body["orderType"], "1");
    EXPECT_EQ(body["orderOrigin"], "1");
    EXPECT_EQ(body["platform"], "1");
    EXPECT_EQ(body["blackBox"], "");
    // An empty feature is left out of the body altogether, not sent as an empty value.
    EXPECT_EQ(body.count("feature"), 0u);
    // The digest's text joins the values in the alphabetical order of their keys: orderOrigin 1,
    // orderType 1, platform 1, projectCode P1, projectFeeAmount 100000, then token, venderCode and
    // version.
    EXPECT_EQ(body["appKey"], sha512Hex("110U6542621xz447C5j0"));
    EXPECT_EQ(sha512Hex("110U6542621xz447C5j0").substr(0, 16), "be2d8f817277cc83");
  }
}

// Only text that reads as zero ends without the wallet: "0" and "0.00" do, while "0.01" is an
// amount. "0x", an empty text and a missing key aren't taken for zero, so the wallet opens for
// them.
TEST_F(PayOrderManagerTest, AnAmountOfZeroEndsWithTheCouponsAndAnAbsentOneOpensTheWallet) {
  struct Case {
    std::optional<std::string> amount;
    bool walletOpens;
  } cases[] = {{"0.00", false}, {"0", false}, {std::nullopt, true}, {"0.01", true}, {"0x", true}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount.value_or("absent"));
    events.clear();
    wallet->clearCalls();
    if (c.amount) {
      payParams["totalAmout"] = *c.amount;
    } else {
      // Erases the key instead of storing a null, since the case is about a reply that doesn't
      // have it.
      payParams.erase("totalAmout");
    }
    const auto eventsBefore = events_reported();
    order();
    if (c.walletOpens) {
      EXPECT_EQ(wallet->callNames(), kWalletCalls);
      EXPECT_EQ(wallet->calls()[3].arguments["payParams"].contains("amount"), c.amount && !c.amount->empty())
          << "an absent value leaves its key out";
      EXPECT_EQ(events, (std::vector<std::string>{"order YES", "params YES after 4 wallet calls"}));
      // Closes the open order, so the next case starts with a wallet that has none.
      wallet->reportCancel();
      finish();
    } else {
      EXPECT_TRUE(wallet->calls().empty());
      // When nothing is left to pay, the coupons block reports success before the parameters
      // block, with no object and no call to the wallet.
      EXPECT_EQ(events, (std::vector<std::string>{"order YES", "coupons YES none", "params YES after 0 wallet calls"}));
      EXPECT_EQ(nav->viewControllers().size(), 3u);
      EXPECT_EQ(events_reported(), eventsBefore) << "no purchase event";
    }
    nav->setViewControllers({nav->viewControllers()[0], detail, page}, false);
    settle();
  }

}

TEST_F(PayOrderManagerTest, FailuresStopTheRoadWhereTheyHappen) {
  // Without these components no message would appear on the page, so they are installed for this
  // test and removed at its end.
  network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
  orderReply = Reply::json({{"result", 0}, {"code", 500}, {"message", "下单失败"}}, 500);
  order();
  EXPECT_EQ(events, std::vector<std::string>{"order NO"});
  EXPECT_EQ(paths(), std::vector<std::string>{"/api/order/orderBuy"}) << "no pay parameters after a failed order";
  // A refused order hands the block an error model in place of the order, and the toast must show
  // that model's message.
  auto refused = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(orderObject);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->message().empty());
  EXPECT_EQ(toastOnPage(), refused->message()) << "the message shows on the page";
  // Lets the toast run out, because toastOnPage() returns the first one it finds and would
  // otherwise give this message to a later failure.
  advance(3);

  // Three replies that report success but hold no usable order code: the key is missing, it is an
  // object, or it is an empty text. They must end like a failed order, with code 2 and no request
  // for pay parameters.
  for (const json& data : {json{{"other", 1}}, json{{"result", json::object()}}, json{{"result", ""}}}) {
    SCOPED_TRACE(data.dump());
    events.clear();
    orderReply = Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
    const auto sent = paths().size();
    order();
    EXPECT_EQ(events, std::vector<std::string>{"order NO"}) << "an order without a text code";
    auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(orderObject);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(paths().size(), sent + 1) << "nothing more than the order";
  }

  events.clear();
  orderReply = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", "O1"}}}});
  payParams = nullptr;
  // A route of its own takes the place of the fixture's default answer for this path, so payParams
  // no longer matters here.
  backend().route("/api/order/getPayParams/", Reply::json({{"result", 0}, {"code", 3001}, {"message", "订单已关闭"}}));
  order();
  EXPECT_EQ(events, (std::vector<std::string>{"order YES", "params NO after 0 wallet calls"}));
  EXPECT_TRUE(wallet->calls().empty());
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  // A failure before the wallet opens must let go of the manager as well, since no wallet answer
  // will come to do it.
  EXPECT_FALSE(weakManager.lock());

  // A pay-parameter success without its data is a reply-format failure.
  events.clear();
  backend().route("/api/order/getPayParams/", Reply::json({{"result", 1}, {"code", 0}}));
  order();
  EXPECT_EQ(events, (std::vector<std::string>{"order YES", "params NO after 0 wallet calls"}));
  EXPECT_TRUE(wallet->calls().empty());
  advance(3);

  // An empty vendor or an absent amount is refused before anything is sent. The caller sees what a
  // bad reply gives: the order block with NO, code 2 and a toast.
  for (const auto& [vendor, amount] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"", "100000"}, {"V1", std::nullopt}}) {
    events.clear();
    const auto sent = backend().requests().size();
    order(vendor, "", amount);
    EXPECT_EQ(backend().requests().size(), sent) << "nothing is sent";
    EXPECT_EQ(events, std::vector<std::string>{"order NO"});
    auto missing = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(orderObject);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code(), 2);
    EXPECT_EQ(missing->message(), "服务异常，请一会再试");
    EXPECT_EQ(toastOnPage(), "服务异常，请一会再试") << "shown as the order's failures are";
    advance(3);
  }
  network::setUiComponents(nullptr);
}

TEST_F(PayOrderManagerTest, TheFeatureJoinsTheOrderAndItsDigest) {
  order("V1", "promotion:C9");
  auto body = backend().requests().back().paramMap();
  // Other requests may follow the order, so the order's body is looked up by its path; the line
  // above just gives body its type and a first value.
  for (const auto& r : backend().requests()) {
    if (r.path == "/api/order/orderBuy") body = r.paramMap();
  }
  EXPECT_EQ(body["feature"], "promotion:C9");
  // By the alphabetical order of the keys "feature" comes before "orderOrigin", so its value leads
  // the digest's text.
  EXPECT_EQ(body["appKey"], sha512Hex("promotion:C9110U6542621xz447C5j0"));
  wallet->reportCancel();
  finish();
}

// Three ways out of a cancelled new order: to the page registered for rebuying, to the root if
// none is registered, or to the caller's own block, which then replaces the popping.
TEST_F(PayOrderManagerTest, CancellingANewOrderReturnsToTheRebuyPageOrTheRoot) {
  // The detail page is one below the purchase page, so landing on it can't be confused with
  // landing on the root.
  ZQRPayTrantsManager::sharePayTrantsManager().registPopVC(detail, ZQRPayTrantsManager::kRebuy);
  order();
  wallet->reportCancel();
  finish();
  EXPECT_EQ(nav->topViewController(), detail);
  EXPECT_FALSE(page->presentedViewController());

  // The same cancel without the registration must go past the detail page and leave the root alone
  // on the stack.
  ZQRPayTrantsManager::sharePayTrantsManager().removeAllObjectsWithActionType(ZQRPayTrantsManager::kRebuy);
  nav->setViewControllers({nav->viewControllers()[0], detail, page}, false);
  settle();
  order();
  wallet->reportCancel();
  finish();
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // With a cancel block only the block runs.
  nav->setViewControllers({nav->viewControllers()[0], detail, page}, false);
  settle();
  int cancels = 0;
  auto manager = ZQRPayOrderManager::make();
  manager->setCancleSDK([&cancels] { ++cancels; });
  manager->OrdAndPayProjectCode("P1", "V1", 1, "100000", "", page, [](bool, auto) {}, [](const json&, int64_t) {});
  // Gives up the test's own reference before the wallet opens, so the cancel block also shows that
  // the manager and its block stay alive without help.
  manager.reset();
  settle();
  wallet->reportCancel();
  finish();
  EXPECT_EQ(cancels, 1);
  // The pages stay as they were: with a cancel block, going back is left to the caller.
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(PayOrderManagerTest, PayingAgainSkipsTheOrderAndTheZeroCheck) {
  // In a new order this amount would end with the coupons. Paying again doesn't make that check,
  // so the wallet must open all the same.
  payParams["totalAmout"] = "0.00";
  std::vector<int64_t> statuses;
  ZQRPayOrderManager::make()->payAgianOrderCode("O1", "P1", "V1", page,
                                                [&statuses](const json&, int64_t s) { statuses.push_back(s); });
  settle();
  EXPECT_EQ(paths(), std::vector<std::string>{"/api/order/getPayParams/"});
  auto query = backend().requests().back().paramMap();
  // Looks the request up by path, since a user-information request may have come after it.
  for (const auto& r : backend().requests()) {
    if (r.path == "/api/order/getPayParams/") query = r.paramMap();
  }
  EXPECT_EQ(query["version"], "v1");
  EXPECT_EQ(query["token"], "tk123");
  EXPECT_EQ(query["orderCode"], "O1");
  // Here too the values follow their keys alphabetically: orderCode, token, version.
  EXPECT_EQ(query["appKey"], sha512Hex("O1tk123v1"));
  EXPECT_EQ(wallet->callNames(), kWalletCalls) << "a zero amount still opens";
  EXPECT_EQ(wallet->calls()[3].arguments["isAgainPay"], true);
  wallet->reportCancel();
  finish();
  // Unlike a cancelled new order, which leaves the purchase page, a cancelled repeat payment stays
  // on the page it was started from.
  EXPECT_EQ(nav->topViewController(), page) << "cancel pops back to the page";
  EXPECT_TRUE(statuses.empty());
}

// The page's parameters are passed on, with two exceptions: channel and fromViewController are
// overwritten with the manager's own values. An amount of "0" doesn't stop the wallet from
// opening.
TEST_F(PayOrderManagerTest, AWebPagePaymentOpensTheWalletWithItsOwnParameters) {
  int cancels = 0;
  ZQRPayOrderManager::make()->htm5PayParams(
      {{"amount", "0"}, {"fromViewController", "WebPage"}, {"channel", "H5"}, {"allowedBankCards", "BOC"}}, false,
      page, [](const json&, int64_t) {}, [&cancels] { ++cancels; });
  settle();
  EXPECT_TRUE(paths().empty()) << "no order and no pay parameters";
  ASSERT_EQ(wallet->callNames(), kWalletCalls);
  EXPECT_EQ(wallet->calls()[3].arguments["payParams"],
            (json{{"amount", "0"}, {"fromViewController", "ZQRPayOrderManager"}, {"channel", "SDK"}, {"allowedBankCards", "BOC"}}));
  // The allowed cards are read from the page's parameters for the common parameters, and here they
  // also stay in the pay dictionary.
  EXPECT_EQ(wallet->calls()[1].arguments[4], "BOC");
  wallet->reportCancel();
  finish();
  EXPECT_EQ(cancels, 1);
}

// The parameters are fetched when the server address is missing or empty, or when the partner id
// is missing. A partner id that is present but empty counts as held, so the last case goes to the
// wallet without a fetch.
TEST_F(PayOrderManagerTest, MissingPayParametersAreFetchedFirst) {
  struct Case {
    std::string name;
    json held;
    bool fetches;
  } cases[] = {
      {"nothing held", json::object(), true},
      {"partner id without server", {{"partnerId", "PID"}, {"serverURL", ""}}, true},
      {"server without partner id", {{"serverURL", "https://pay.example"}}, true},
      {"empty partner id with server", {{"serverURL", "https://pay.example"}, {"partnerId", ""}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = std::make_shared<ZQRBasicParamsModel>();
    ASSERT_TRUE(held->initWithDictionary(c.held));
    ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(held);
    wallet->clearCalls();
    // Earlier requests stay in the backend's record, so the loop below starts from this index and
    // sees those of the current case alone.
    const auto before = backend().requests().size();
    ZQRPayOrderManager::make()->htm5PayParams({{"amount", "1.00"}}, false, page, [](const json&, int64_t) {}, [] {});
    settle();
    bool fetched = false;
    const auto requests = backend().requests();
    for (size_t i = before; i < requests.size(); ++i) {
      const auto& r = requests[i];
      if (r.path.rfind("/api/app/payBasicParams/", 0) == 0) {
        fetched = true;
        EXPECT_EQ(r.path, "/api/app/payBasicParams/v1/" + sha512Hex("v1"));
      }
    }
    EXPECT_EQ(fetched, c.fetches);
    ASSERT_EQ(wallet->callNames(), kWalletCalls);
    if (c.fetches) {
      // The fetched values must reach the wallet in this same payment, not just the next one. The
      // last argument is empty because the page passed no allowed cards.
      EXPECT_EQ(wallet->calls()[1].arguments, (json{"https://pay2.example", "P2", "A2", "1", ""}));
    }
    wallet->reportCancel();
    finish();
  }
  EXPECT_EQ(sha512Hex("v1").substr(0, 8), "d7f9aa60");
}

TEST_F(PayOrderManagerTest, AFailedBasicParameterFetchEndsAsAFailedPayment) {
  ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<ZQRBasicParamsModel>());
  basicReply = Reply::json({{"result", 0}, {"code", 4002}, {"message", "支付参数错误"}});
  order();
  EXPECT_TRUE(wallet->calls().empty());
  // The parameters block has already reported YES when the later fetch fails, so the failure
  // arrives as a payment result: status 1 with the server's message, shaped like an answer from
  // the wallet.
  EXPECT_EQ(events, (std::vector<std::string>{"order YES", "params YES after 0 wallet calls", "result 1"}));
  EXPECT_EQ(lastResult, (json{{"error_message", "支付参数错误"}}));
  EXPECT_FALSE(weakManager.lock());
}

TEST_F(PayOrderManagerTest, TheSelectedCardFollowsTheOrderCall) {
  cards::ZQRBankCardModel card;
  ASSERT_TRUE(card.initWithDictionary({{"id", 77}, {"bankCardNoMask", "6222 **** 1234"}}));
  // The card is kept on the shared user model, so the last line of the test takes it off again.
  session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(card);
  order();
  auto names = kWalletCalls;
  // The card is sent as a fifth call, after the order has been opened, and not as part of the
  // order's arguments.
  names.push_back("setSelectBankCardInfo:");
  EXPECT_EQ(wallet->callNames(), names);
  const auto& sent = wallet->calls().back().arguments;
  EXPECT_EQ(sent, card.dictionaryFromModel());
  EXPECT_EQ(sent.value("id", json()), 77) << "the card's record id under its JSON key";
  EXPECT_EQ(sent.value("bankCardNoMask", json()), "6222 **** 1234");
  wallet->reportCancel();
  finish();
  session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(std::nullopt);
}

TEST_F(PayOrderManagerTest, AForgottenPasswordAndANewCardOpenTheirPages) {
  order();
  auto payPage = wallet->payPage();
  ASSERT_TRUE(payPage);
  // The pay page has a navigation stack of its own. The password page goes on that stack, while
  // the card page goes on the stack of the purchase page.
  auto payNav = payPage->navigationController();
  ASSERT_TRUE(payNav);

  wallet->reportForgetPassword();
  finish();
  ASSERT_EQ(payNav->viewControllers().size(), 2u);
  auto certify = std::dynamic_pointer_cast<session::test::TestCertifyPage>(payNav->topViewController());
  ASSERT_TRUE(certify);
  EXPECT_EQ(certify->kind, 1);
  // The mark tells the password flow which page to come back to, and finishing that flow must
  // bring the pay page to the top again.
  EXPECT_EQ(certify->markVc.lock(), payPage);
  certify->finish(1, json::object());
  finish();
  EXPECT_EQ(payNav->topViewController(), payPage) << "the reset comes back to the pay page";

  wallet->reportAddBankCard();
  finish();
  auto cardPage = std::dynamic_pointer_cast<cards::ZQRCardRelationVc>(nav->topViewController());
  ASSERT_TRUE(cardPage) << "pushed on the purchase page's stack";
  // For the card page the mark is the purchase page, since that is where it was pushed.
  EXPECT_EQ(cardPage->markVc(), page);
  ASSERT_TRUE(cardPage->bindSuccess());
  // Both detours leave the payment running, so the same order can still be paid or cancelled
  // afterwards.
  EXPECT_TRUE(wallet->hasOpenOrder()) << "neither page ends the order";
  wallet->reportCancel();
  finish();
}

TEST_F(PayOrderManagerTest, APaidOrderReportsThePurchaseWithItsOrderAndProduct) {
  // The statistics go to a collector of the test's own.
  tracker::testing::TestCollector collector;
  // This is a copy, so the changes below take effect only when setShared stores it, and that has
  // to happen before setArea makes the tracker read its collector.
  auto settings = platform::AppSettings::shared();
  settings.collector = collector.address();
  settings.collectorHosts = {collector.address(), collector.address(), collector.address(), collector.address(),
                             collector.address()};
  platform::AppSettings::setShared(settings);
  tracker::setArea(0);  // the tracker takes its collector from the settings
  order();
  wallet->reportResult({}, 0);
  finish();

  const auto purchaseWidget = shell::ZQRStatistic::getWidgetIDByWidgetName("ZQRWalletPaySucess");
  ASSERT_TRUE(purchaseWidget);
  std::vector<msg::EventRequest> purchases;
  // Stays outside the loop over the seconds, so a frame looked at in one round isn't parsed again
  // in the next and the purchase can't be counted twice.
  size_t seen = 0;
  // The tracker sends in its own time, so the clock is moved on a second at a time, up to 300, and
  // the wait ends with the first purchase found.
  for (int second = 0; second < 300 && purchases.empty(); ++second) {
    advance(1);
    settle();
    const auto frames = collector.connections();
    for (; seen < frames.size(); ++seen) {
      // Skips frames that are too short or begin with another byte than 5; what is left is parsed
      // and kept if its event id is "purchase".
      if (frames[seen].size() < 7 || static_cast<unsigned char>(frames[seen][0]) != 5) continue;
      msg::EventRequest event;
      if (!event.ParseFromString(tracker::testing::frameBody(frames[seen]))) continue;
      if (event.event_id() == "purchase") purchases.push_back(event);
    }
  }
  ASSERT_EQ(purchases.size(), 1u);
  EXPECT_EQ(purchases[0].widget_id(), *purchaseWidget);
  std::map<std::string, std::string> props;
  for (const auto& p : purchases[0].props()) props[p.key()] = p.value();
  EXPECT_EQ(props["orderId"], "O1");
  EXPECT_EQ(props["projectcode"], "P1");
}

// Request durations as the network layer hands them over, passed on to the
// statistics facade as the launcher wires it.
struct RecordingDurations : network::RequestStatistics {
  std::mutex mutex;
  std::vector<std::string> urls;
  void zqr_requestDurationWithUrl(const std::string& url, double seconds) override {
    {
      // The lock covers just the list and is released before the call is passed on, so the
      // statistics facade doesn't run while it is held.
      std::lock_guard lock(mutex);
      urls.push_back(url);
    }
    shell::ZQRStatistic::share()->zqr_requestDurationWithUrl(url, seconds);
  }
};

// Runs the main roads once with recognisable values and then searches what was logged: a paid
// order with both detours, a cancelled repeat payment, a failed web page payment and a refused
// order.
TEST_F(PayOrderManagerTest, NoRoadLogsThePayDictionaryTokenCardOrPassword) {
  auto durations = std::make_shared<RecordingDurations>();
  network::setRequestStatistics(durations);
  // The sensitive values share the ending Q9Z, so one search word finds any of them in a log line,
  // even if only part of a value was written.
  payParams = {{"tradeList", "TRADELIST-Q9Z"}, {"tradeType", "TT"},         {"requestNo", "REQNO-Q9Z"},
               {"totalAmout", "1000.00"},      {"outerTradeNoList", "OUTER-Q9Z"}, {"sign", "SIGNATURE-Q9Z"},
               {"signType", "RSA"},            {"allowedBankCards", "ICBC,CCB"}};
  cards::ZQRBankCardModel card;
  ASSERT_TRUE(card.initWithDictionary(
      {{"id", 77}, {"bankCardNoMask", "6217 **** 2222"}, {"mobile", "13900007777"}}));
  session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(card);

  // A paid order with the password typed, forgotten and a card added on the way.
  order();
  ASSERT_TRUE(wallet->hasOpenOrder());
  // The digits go into the wallet's own field. The answer must still have an empty password, and
  // the digits are searched for in the logs as well.
  wallet->passwordField()->insertText("975310");
  auto answer = wallet->collectPassword();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value("pay_pwd", "?"), "") << "typed digits never leave as the password";
  wallet->reportForgetPassword();
  finish();
  wallet->reportAddBankCard();
  finish();
  // The result itself carries a card number, so a log of the wallet's whole answer would be found
  // out below.
  wallet->reportResult({{"bank_code", "ICBC"}, {"card_no", "6217000011112222"}, {"pay_amount", "1000.00"}}, 0);
  finish();
  // Paying again, cancelled.
  nav->setViewControllers({nav->viewControllers()[0], detail, page}, false);
  settle();
  ZQRPayOrderManager::make()->payAgianOrderCode("O1", "P1", "V1", page, [](const json&, int64_t) {});
  settle();
  wallet->reportCancel();
  finish();
  // A web page's payment after the basic parameters are fetched, failed.
  ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<ZQRBasicParamsModel>());
  ZQRPayOrderManager::make()->htm5PayParams(
      {{"amount", "1.00"}, {"sign", "SIGNATURE-Q9Z"}, {"token", "tk123"}, {"request_no", "REQNO-Q9Z"}}, false, page,
      [](const json&, int64_t) {}, [] {});
  settle();
  wallet->reportResult({{"error_message", "余额不足"}, {"card_no", "6217000011112222"}}, 1);
  finish();
  // An order the server refuses.
  orderReply = Reply::json({{"result", 0}, {"code", 500}, {"message", "下单失败"}}, 500);
  order();
  session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(std::nullopt);
  network::setRequestStatistics(nullptr);

  // Gathers four sources into one list: the logger's lines, the tracker's lines, the runtime's
  // reports and the addresses of the timed requests.
  std::vector<std::string> lines = loggerLines;
  {
    std::lock_guard lock(trackerMutex);
    lines.insert(lines.end(), trackerLines.begin(), trackerLines.end());
  }
  for (const auto& report : platform::Runtime::reports()) lines.push_back(report.message);
  {
    std::lock_guard lock(durations->mutex);
    // Guards against an empty search: if no durations had been recorded, the checks below would
    // pass without having looked at an address.
    ASSERT_GE(durations->urls.size(), 4u) << "orders, pay parameters and basic parameters were timed";
    lines.insert(lines.end(), durations->urls.begin(), durations->urls.end());
  }
  ASSERT_GT(statistics("response"), 0u) << "the durations reached the statistics log";
  for (const auto& line : lines) {
    // Besides the values, some key names are searched for, which would betray a logged dictionary
    // or query even if its values had been masked.
    for (const char* secret : {"tk123", "Q9Z", "\"sign\"", "sign=", "6217 **** 2222", "6217000011112222",
                               "13900007777", "975310", "pay_pwd", "random_num"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
    }
  }
}

}  // namespace
}  // namespace qf::buy
