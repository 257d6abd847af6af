#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRBridgePayments.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/partners/WalletSdk.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/web/WebContentView.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/web/BridgeFixture.h"
#include "web/BridgePayments.h"
#include "web/ScriptLiteral.h"

namespace qf::web::test {
namespace {

using json = nlohmann::json;
using platform::partners::WalletSDKHeader;
using platform::partners::WalletStandIn;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;

// A platform page on the modern kind whose panels are the page's own (the
// client's alerts on screen), logged in, with buying over the wallet
// stand-in. The page notes what its callback heard and what its panels
// answered in `heard`; every misuse of a panel is collected, and none may
// happen.
class PagePanelTest : public BridgeFixture {
 protected:
  static constexpr const char* kPage =
      "var heard = [];"
      "function cb(code) { heard.push('cb ' + code); alert('结果 ' + code); heard.push('after the alert'); }";

  void SetUp() override {
    BridgeFixture::SetUp();
    uikit::WebContentView::setMisuseHandler([this](const std::string& message) { misuse.push_back(message); });
    wallet = std::make_shared<WalletStandIn>();
    WalletSDKHeader::install(wallet);
    auto params = std::make_shared<buy::ZQRBasicParamsModel>();
    ASSERT_TRUE(params->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "P"}, {"appId", "A"}}));
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(params);
    setBridgePayments(std::make_shared<buy::ZQRBridgePayments>());
    ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk123", "0000000000000000"));
    backend().setDefault([](const RecordedRequest& r) {
      if (r.path.rfind("/api/user/userInfo/", 0) == 0) {
        return Reply::json({{"result", 1}, {"code", 0}, {"data", {{"userProperties", "0000000000000000"}}}});
      }
      if (r.path == "/api/order/getPayParams/") {
        return Reply::json({{"result", 1}, {"code", 0}, {"data", {{"tradeList", "TL"}, {"sign", "SG"}}}});
      }
      return Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
    });
    ASSERT_NO_FATAL_FAILURE(openPage());
    uikit::WebContentView::attachPageScript(webPage(), kPage);
    page->webView()->loadHTMLString("<html><body>page</body></html>", webPage());
    pump();
    ASSERT_EQ(page->webView()->webView()->documentURL(), webPage());
    platform::Runtime::clearReports();
  }
  void TearDown() override {
    WalletSDKHeader::install(nullptr);
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<buy::ZQRBasicParamsModel>());
    BridgeFixture::TearDown();
    uikit::WebContentView::setMisuseHandler(nullptr);
    EXPECT_TRUE(misuse.empty()) << misuse.front();
  }

  // The page's own script, as it runs it: it ends, or it waits for a panel
  // when `waits` (then the row's taps must let it end: see the rows' check).
  void play(const std::string& script, bool waits) {
    auto result = driver().runScript(script);
    EXPECT_EQ(result.status, waits ? platform::script::PageRunStatus::kWaiting : platform::script::PageRunStatus::kOk)
        << result.error;
  }
  // What the person sees, tapping 确定 on each of the page's alerts as it
  // comes (none when `tap` is off), until none is up.
  std::vector<std::string> alertsTapped(bool tap) {
    std::vector<std::string> seen;
    for (int i = 0; i < 10; ++i) {
      // Past the last alert's way out.
      pump();
      advance(1);
      settle();
      auto alert = ScreenDriver::frontAlert();
      if (!alert || alert->title() != "珂财神提示") break;
      seen.push_back(alert->message);
      if (!tap) break;
      EXPECT_TRUE(ScreenDriver::tapAlertButton("确定"));
    }
    return seen;
  }
  json heard() {
    auto result = driver().runScript("JSON.stringify(heard)");
    if (!result.ok()) return "the page still waits";
    return json::parse(result.text);
  }
  size_t panelWarnings() const {
    size_t count = 0;
    for (const auto& report : platform::Runtime::reports()) {
      if (report.severity == platform::Runtime::Severity::Warning && report.message.find("panel") != std::string::npos) {
        ++count;
      }
    }
    return count;
  }
  // The page asks for an order's pay parameters; nothing has run yet.
  void askPayParams() {
    const json request = {{"actionType", "getPayParams"}, {"params", {{"orderCode", "OC1"}}}, {"callback", "cb"}};
    EXPECT_TRUE(driver().runScript("native.webBroswerToApp(" + jsStringLiteral(request.dump()) + ")").ok());
  }
  void payThenWalletPays() {
    send({{"actionType", "pay"},
          {"params", {{"payParams", {{"sign", "S"}}}, {"repay", 0}, {"busiType", 1}, {"selectedCard", {{"id", 5}}}}},
          {"callback", "cb"}});
    pump();
    ASSERT_TRUE(wallet->hasOpenOrder());
    wallet->reportResult({{"card_no", "6222"}}, 0);
  }

  std::shared_ptr<WalletStandIn> wallet;
  std::vector<std::string> misuse;
};

TEST_P(PagePanelTest, EveryWayAPanelCanGoUnansweredEndsWithThePagesAnswerAndNoAbort) {
  const std::string malformed = "webBroswerToApp参数不是Dictionary：(null)";
  struct Row {
    const char* name;
    std::function<void()> play;
    // The person taps 确定 on each alert; otherwise leaves them up.
    bool tap;
    std::vector<std::string> alerts;
    json heard;
    size_t warnings;
  } rows[] = {
      {"two malformed bridge requests in one page script: the second alert waits for the first",
       [&] { play("native.webBroswerToApp('x'); native.webBroswerToApp('y'); heard.push('sent')", false); }, true,
       {malformed, malformed}, json::array({"sent"}), 0},
      {"alert A1, alert A2: A2 shows once A1 is answered",
       [&] { play("alert('A1'); heard.push('A1 answered'); alert('A2'); heard.push('A2 answered')", true); }, true,
       {"A1", "A2"}, json::array({"A1 answered", "A2 answered"}), 0},
      {"something else shown over the page: the confirm reads NO",
       [&] {
         page->present(std::make_shared<uikit::ViewController>(), false);
         play("heard.push(confirm('继续？'))", false);
       },
       true, {}, json::array({false}), 1},
      {"a slow pay-parameter reply lands after the page was popped: its alert reads as done",
       [&] {
         askPayParams();
         navs[0]->pop(false);
       },
       true, {}, json::array({"cb 1", "after the alert"}), 1},
      {"the reply lands while the page is being popped: a page on its way out shows no alert",
       [&] {
         askPayParams();
         navs[0]->pop(true);
       },
       true, {}, json::array({"cb 1", "after the alert"}), 1},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    platform::Runtime::clearReports();
    row.play();
    EXPECT_EQ(alertsTapped(row.tap), row.alerts) << ScreenDriver::dump();
    // A run that waited has ended once its panels were answered: what it
    // did after them shows in `heard`, and nothing waits any more.
    if (row.tap) {
      EXPECT_FALSE(page->webView()->webView()->waitingForPanel());
    }
    EXPECT_EQ(heard(), row.heard);
    EXPECT_EQ(panelWarnings(), row.warnings);
    EXPECT_TRUE(misuse.empty()) << misuse.front();
    // The next row starts on a fresh page on top of Home.
    if (auto alert = ScreenDriver::frontAlert()) ScreenDriver::tapAlertButton(alert->actions().front()->title);
    if (page->presentedViewController()) page->dismiss(false);
    pump();
    page.reset();
    navs[0]->popToRoot(false);
    pump();
    ASSERT_NO_FATAL_FAILURE(openPage());
    page->webView()->loadHTMLString("<html><body>page</body></html>", webPage());
    pump();
  }
}

// A panel never outlives its page: whatever took the page off the screen,
// nothing of the panel is left over the next one, its answer reached the
// page, and a person's tap on the tab bar goes through.
TEST_P(PagePanelTest, APagesPanelsGoWithThePageAndLeaveNothingOverTheNextScreen) {
  // The Mine tab as the app titles it, for a person's tap.
  navs[3]->tabBarItem().title = "我的";
  tabs->setViewControllers({navs[0], navs[1], navs[2], navs[3]});
  struct Row {
    const char* name;
    std::function<void()> play;
    json heard;
  } rows[] = {
      {"the wallet pays and the pay flow takes the page away under the callback's alert",
       [&] { payThenWalletPays(); }, json::array({"cb 0", "after the alert"})},
      {"the wallet fails and the pay flow takes the page away under the callback's alert",
       [&] {
         send({{"actionType", "pay"},
               {"params", {{"payParams", {{"sign", "S"}}}, {"repay", 0}, {"busiType", 1}, {"selectedCard", {{"id", 5}}}}},
               {"callback", "cb"}});
         pump();
         ASSERT_TRUE(wallet->hasOpenOrder());
         wallet->reportResult({{"error_message", "余额不足"}}, 1);
       },
       json::array({"cb 1", "after the alert"})},
      {"the page is popped with its first of two alerts up: the second is not shown",
       [&] {
         play("alert('1'); heard.push('1 answered'); alert('2'); heard.push('2 answered')", true);
         pump();
         ASSERT_EQ(ScreenDriver::frontAlert() ? ScreenDriver::frontAlert()->message : "", "1");
         navs[0]->pop(true);
       },
       json::array({"1 answered", "2 answered"})},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    platform::Runtime::clearReports();
    auto shown = page;
    row.play();
    for (int i = 0; i < 4; ++i) {
      pump();
      advance(1);
    }
    settle();
    EXPECT_EQ(ScreenDriver::frontAlert(), nullptr) << ScreenDriver::dump();
    EXPECT_TRUE(ScreenDriver::findByClassName("AlertControllerView").empty()) << ScreenDriver::dump();
    EXPECT_EQ(shown->webView()->shownPanels(), 0u);
    auto result = uikit::WebPageDriver(shown->webView()->webView()).runScript("JSON.stringify(heard)");
    ASSERT_TRUE(result.ok()) << "the page still waits: " << result.error;
    EXPECT_EQ(json::parse(result.text), row.heard);
    EXPECT_TRUE(ScreenDriver::tap("我的")) << ScreenDriver::tap("我的").error << "\n" << ScreenDriver::dump();
    EXPECT_TRUE(misuse.empty()) << misuse.front();
    // The next row starts on a fresh page on top of Home.
    settle();
    shown.reset();
    page.reset();
    tabs->setSelectedIndex(0);
    navs[0]->popToRoot(false);
    pump();
    ASSERT_NO_FATAL_FAILURE(openPage());
    page->webView()->loadHTMLString("<html><body>page</body></html>", webPage());
    pump();
  }
}

// A page that keeps asking for panels after it left is told about it once,
// not once a panel: each reads as dismissed, and the log stays readable.
TEST_P(PagePanelTest, APageAlertingInALoopAfterItLeftGetsOneWarning) {
  navs[0]->pop(false);
  pump();
  platform::Runtime::clearReports();
  play("for (var i = 0; i < 2000; ++i) alert('又一个 ' + i); heard.push(confirm('还在吗？'))", false);
  pump();
  EXPECT_EQ(panelWarnings(), 1u);
  EXPECT_EQ(heard(), json::array({false}));
  EXPECT_EQ(ScreenDriver::frontAlert(), nullptr) << ScreenDriver::dump();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PagePanelTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Modern"); });

}  // namespace
}  // namespace qf::web::test
