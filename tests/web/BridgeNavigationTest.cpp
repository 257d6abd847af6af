#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRBridgePayments.h"
#include "features/buy/ZQRLinesOfBusinessPayManger.h"
#include "features/cards/ZQRBankCardChangeHandle.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/Label.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/SafeHandle.h"
#include "session/ZQRGuestureCache.h"
#include "shell/pages/ZQRNav.h"
#include "shell/routing/PageInputs.h"
#include "shell/startup/ZQRMainViewController.h"
#include "tests/session/TestGatePages.h"
#include "tests/web/BridgeFixture.h"
#include "web/BridgeCardFlows.h"
#include "web/ZQRWebViewInterface.h"

namespace qf::web::test {
namespace {

using json = nlohmann::json;
using uikit::driver::ScreenDriver;

// The current-deposit page as it takes its product's code.
class DepositPageDouble : public uikit::ViewController, public shell::ZQRDisplayCodeInput {
 public:
  std::string className() const override { return ZQRWebViewInterface::kCurrentDepositPage; }
  void setDisplayCode(const std::string& code) override { code_ = code; }
  std::string displayCode() const override { return code_; }

 private:
  std::string code_;
};

// The fixed-term product page the business line opens.
class FixedTermPageDouble : public uikit::ViewController, public shell::ZQRProjectDetailInput {
 public:
  std::string className() const override { return buy::ZQRLinesOfBusinessPayManger::kDetailPageClassName; }
  void setProjectDetailMoel(std::shared_ptr<wealth::ZQRProjectDetailModel> model) override { model_ = std::move(model); }
  std::shared_ptr<wealth::ZQRProjectDetailModel> projectDetailMoel() const override { return model_; }

 private:
  std::shared_ptr<wealth::ZQRProjectDetailModel> model_;
};

// The fixed-term holdings page of the Mine tab.
class RegularPageDouble : public uikit::ViewController {
 public:
  std::string className() const override { return ZQRWebViewInterface::kRegularPage; }
};

class BridgeNavigationTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    registered_ = platform::ClassRegistry::shared().snapshot();
    auto& registry = platform::ClassRegistry::shared();
    registry.registerType<DepositPageDouble, uikit::ViewController>(ZQRWebViewInterface::kCurrentDepositPage, "");
    registry.registerType<FixedTermPageDouble, uikit::ViewController>(
        buy::ZQRLinesOfBusinessPayManger::kDetailPageClassName, "");
    registry.registerType<RegularPageDouble, uikit::ViewController>(ZQRWebViewInterface::kRegularPage, "");
    buy::ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault().reset();
  }
  void TearDown() override {
    buy::ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault().reset();
    BridgeFixture::TearDown();
    platform::ClassRegistry::shared().restore(registered_);
  }
  std::vector<std::shared_ptr<uikit::ViewController>> stack(size_t tab = 0) const {
    return navs[tab]->viewControllers();
  }

 private:
  platform::ClassRegistry::State registered_;
};

TEST_P(BridgeNavigationTest, RoutesToTabsPagesAndBack) {
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  struct Tab {
    const char* url;
    int index;
    const char* className;
  };
  const Tab tabs[] = {
      {"homePage", 0, "ZQRHomePageViewController"},
      {"wealthPage", 1, "ZQRProductViewController"},
      {"finderPage", 2, "ZQRFinderViewController"},
      {"minePage", 3, "ZQRMineViewController"},
  };
  for (const auto& tab : tabs) {
    SCOPED_TRACE(tab.url);
    send({{"actionType", "route"}, {"params", {{"url", tab.url}}}});
    ASSERT_FALSE(tabSwitches.empty());
    EXPECT_EQ(tabSwitches.back(), json({{"selectindex", tab.index}, {"className", tab.className}}));
  }
  const size_t switches = tabSwitches.size();

  struct Refused {
    json params;
    std::string alert;
  };
  const Refused refused[] = {
      {{{"url", "x"}}, "原生没有指定的跳转路径x"},
      {{{"url", "HomePage"}}, "原生没有指定的跳转路径HomePage"},
      {json::object(), "url参数不存在"},
      {{{"url", ""}}, "url参数不存在"},
      {{{"url", 1}}, "url参数不存在"},
      {{{"url", "currentDepositPage"}}, "displaycode为空"},
      {{{"url", "currentDepositPage"}, {"displayCode", ""}}, "displaycode为空"},
      {{{"url", "currentDepositPage"}, {"displayCode", 12}}, "displaycode为空"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.params.dump());
    send({{"actionType", "route"}, {"params", row.params}});
    advance(1);
    EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{row.alert});
    EXPECT_EQ(stack().back(), page) << "nothing opened";
  }
  EXPECT_EQ(tabSwitches.size(), switches);

  send({{"actionType", "route"}, {"params", {{"url", "currentDepositPage"}, {"displayCode", "D1"}}}});
  advance(1);
  auto deposit = std::dynamic_pointer_cast<DepositPageDouble>(stack().back());
  ASSERT_TRUE(deposit);
  EXPECT_EQ(deposit->displayCode(), "D1");
  navs[0]->pop(false);

  // Back: a pushed page is popped.
  send({{"actionType", "route"}, {"params", {{"url", "prevPage"}}}});
  advance(1);
  const auto remaining = stack();
  EXPECT_EQ(std::find(remaining.begin(), remaining.end(), page), remaining.end());
}

TEST_P(BridgeNavigationTest, BackDismissesAPresentedPage) {
  page = std::make_shared<ZQRWebViewController>();
  auto nav = shell::ZQRNav::initWithRootViewController(page);
  tabs->present(nav, false);
  advance(0.1);
  ASSERT_TRUE(page->presentingViewController());
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  send({{"actionType", "toPrevPage"}});
  advance(1);
  EXPECT_FALSE(page->presentingViewController());
  EXPECT_FALSE(tabs->presentedViewController());
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "dismissed, not popped";
}

TEST_P(BridgeNavigationTest, SetsTheNavigationBar) {
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  page->configNavTitle("起始");
  struct Row {
    json params;
    bool hidden;
    const char* title;
  };
  const Row rows[] = {
      {{{"visible", false}}, true, "起始"},
      {{{"visible", true}}, false, "起始"},
      {{{"visible", 0}}, true, "起始"},
      {{{"visible", "1"}}, true, "起始"},
      {{{"title", ""}}, true, "起始"},
      {{{"title", 5}}, true, "起始"},
      {{{"title", "T"}, {"visible", 1}}, false, "T"},
  };
  for (const char* action : {"setNavigationBarStatus", "setNavigationBarTitle"}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(action) + " " + row.params.dump());
      send({{"actionType", action}, {"params", row.params}});
      advance(1);
      EXPECT_EQ(navs[0]->isNavigationBarHidden(), row.hidden);
      auto title = std::dynamic_pointer_cast<uikit::Label>(page->navigationItem().titleView);
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text(), row.title);
      EXPECT_EQ(calls(), json::array());
    }
    page->configNavTitle("起始");
  }
}

// Certification through the real gate: box kind 1, so the uncertified user
// goes straight to the certification page, which gets the activity.
TEST_P(BridgeNavigationTest, CertifiesThroughTheGateAndRepliesItsOutcome) {
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk123", "0000000000000000"));
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  const json activity = {{"activityId", "A1"}, {"name", "春"}};
  struct Row {
    const char* name;
    int result;
    json resultDic;
    json reply;
  };
  const Row rows[] = {
      {"passed with a result", 1, {{"status", "ok"}}, json::parse(R"([["cb", 1, {"status": "ok"}]])")},
      {"refused without one", 0, nullptr, json::parse(R"([["cb", 2]])")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    send({{"actionType", "toAuthPage"}, {"activityInfo", activity}, {"callback", "cb"}});
    advance(1);
    auto certify = presentedPage<session::test::TestCertifyPage>();
    ASSERT_TRUE(certify) << presentedClassName();
    ASSERT_TRUE(certify->mParam.is_string()) << certify->mParam.dump();
    EXPECT_EQ(json::parse(certify->mParam.get<std::string>()), activity);
    EXPECT_NE(certify->mParam.get<std::string>().find('\n'), std::string::npos) << "pretty-printed";
    certify->finish(row.result, row.resultDic);
    advance(1);
    pump();
    EXPECT_EQ(calls(), row.reply);
  }
  // Any other outcome (the gesture set-up left with 2) gives 0.
  session::ZQRGuestureCache::removePath();
  send({{"actionType", "toAuthPage"}, {"activityInfo", "text"}, {"callback", "cb"}});
  advance(1);
  auto gesture = gesturePage();
  ASSERT_TRUE(gesture) << presentedClassName();
  gesture->leave(2);
  advance(1);
  pump();
  EXPECT_EQ(calls(), json::parse(R"([["cb", 0]])"));
}

TEST_P(BridgeNavigationTest, OpensTheBrowserForATopLevelUrlOnly) {
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  const auto& opened = uikit::Application::shared().openedURLs();
  for (const char* url : {"https://x", "tel:10086"}) {
    send({{"actionType", "toBrowser"}, {"url", url}});
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), url);
  }
  const size_t count = opened.size();
  const json refused[] = {
      {{"actionType", "toBrowser"}, {"params", {{"url", "https://x"}}}},
      {{"actionType", "toBrowser"}, {"url", ""}},
      {{"actionType", "toBrowser"}, {"url", 7}},
  };
  for (const auto& request : refused) {
    SCOPED_TRACE(request.dump());
    send(request);
    EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{"toBrowser url参数无效"});
  }
  EXPECT_EQ(opened.size(), count);
}

TEST_P(BridgeNavigationTest, TestPurchaseGoesThroughTheBusinessLine) {
  setBridgePayments(std::make_shared<buy::ZQRBridgePayments>());
  auto& manager = buy::ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault();
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  auto buy = [&] {
    send({{"actionType", "toBuyPage"}});
    advance(1);
  };
  buy();
  auto detail = std::dynamic_pointer_cast<FixedTermPageDouble>(stack().back());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(detail->projectDetailMoel());
  EXPECT_EQ(detail->projectDetailMoel()->displayCode, "847127243698");
  EXPECT_EQ(detail->projectDetailMoel()->venderCode, "374652925139");
  EXPECT_TRUE(manager.isActivation());
  // The purchase's result resets the manager.
  ASSERT_TRUE(manager.paySdkFinished());
  manager.paySdkFinished()(json::object(), 0);
  EXPECT_FALSE(manager.isActivation());
  navs[0]->pop(false);

  // Leaving the pay screen: back to the web page, manager reset.
  buy();
  ASSERT_NE(stack().back(), page);
  ASSERT_TRUE(manager.cancleSDK());
  manager.cancleSDK()();
  advance(1);
  EXPECT_EQ(stack().back(), page);
  EXPECT_FALSE(manager.isActivation());

  // Without the buying subsystem nothing opens.
  setBridgePayments(nullptr);
  buy();
  EXPECT_EQ(stack().back(), page);
}

TEST_P(BridgeNavigationTest, CardFlowsStartFromTheReloadedAccount) {
  setBridgeCardFlows(cards::ZQRBankCardChangeHandle::bridgeCardFlows());
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk123", "0000000000000000"));
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  send({{"actionType", "toChangeCard"}});
  settle();
  advance(1);
  EXPECT_FALSE(ScreenDriver::findByText(cards::ZQRBankCardChangeHandle::kNoTradePasswordText).empty())
      << ScreenDriver::dump();
}

// The real tab controller handles the tab switches of a page in the Mine tab.
TEST_P(BridgeNavigationTest, SwitchesTabsThroughTheTabController) {
  auto main = shell::ZQRMainViewController::make();
  std::vector<std::shared_ptr<uikit::ViewController>> children;
  navs.clear();
  for (const char* name :
       {"ZQRHomePageViewController", "ZQRProductViewController", "ZQRFinderViewController", "ZQRMineViewController"}) {
    auto nav = shell::ZQRNav::initWithRootViewController(std::make_shared<session::test::TabRootPage>(name));
    navs.push_back(nav);
    children.push_back(nav);
  }
  main->setViewControllers(children);
  window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
  window->setRootViewController(main);
  window->makeKeyAndVisible();
  tabs = main;
  main->setSelectedIndex(3);
  advance(0.1);
  ASSERT_NO_FATAL_FAILURE(openPage(3));
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  send({{"actionType", "toHomePage"}});
  advance(1);
  EXPECT_EQ(main->selectedIndex(), 0u);
  EXPECT_EQ(stack(3).size(), 1u) << "the Mine tab went back to its root";

  // The holdings page opens in the Mine tab.
  main->setSelectedIndex(3);
  ASSERT_NO_FATAL_FAILURE(openPage(3));
  ASSERT_NO_FATAL_FAILURE(show(webPage("/again")));
  send({{"actionType", "toMyRegularView"}});
  advance(1);
  EXPECT_EQ(main->selectedIndex(), 3u);
  ASSERT_EQ(stack(3).size(), 2u);
  EXPECT_EQ(stack(3).back()->className(), ZQRWebViewInterface::kRegularPage);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BridgeNavigationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Modern" : "Legacy"; });

}  // namespace
}  // namespace qf::web::test
