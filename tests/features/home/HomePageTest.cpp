#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/home/ZQRHomePageActivitiesView.h"
#include "features/home/ZQRHomePageFuncEntryContainerView.h"
#include "features/home/ZQRHomePageSelfAssetsView.h"
#include "features/home/ZQRHomePageViewController.h"
#include "network/ZQRCacheDataManager.h"
#include "platform/net/Reachability.h"
#include "session/ZQRUserInfoCenter.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRConstant.h"
#include "tests/features/wealth/WealthPagesFixture.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "web/ZQRWebViewController.h"

namespace qf::home::pagetest {
namespace {

using nlohmann::json;
using qf::testing::Reply;
using wealth::test::ok;
using wealth::test::refused;
using uikit::driver::ScreenDriver;

constexpr const char* kHome = "/apiadapter/home/homePage/";
constexpr const char* kFigures = "/api/app/homeAccountInfo/";
constexpr const char* kSafety = "/apiadapter/home/saftyinfo/";

json productOf(const std::string& code, int64_t type) {
  return {{"displayCode", code}, {"venderCode", "V" + code}, {"displayName", "产品" + code}, {"projectType", type}};
}
json classOf(const std::string& name, int64_t total, const json& products) {
  return {{"className", name}, {"totalCount", total}, {"productList", products}};
}
json entries(size_t n) {
  json list = json::array();
  for (size_t i = 0; i < n; ++i)
    list.push_back({{"pic", "p"}, {"title", "入口" + std::to_string(i)}, {"nativeUrl", "native://e" + std::to_string(i)}});
  return list;
}

// The Home tab as tab 0's root with the response cache switched on.
class HomePageTest : public wealth::test::WealthPagesFixture {
 protected:
  void SetUp() override {
    WealthPagesFixture::SetUp();
    saved_ = platform::AppSettings::shared();
    auto settings = saved_;
    settings.secrets.responseCacheKeyParts = {"11111111", "22222222", "33333333"};
    platform::AppSettings::setShared(settings);
    network::ZQRCacheDataManager::clearAll();
    platform::Reachability::shared().setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    answer(kSafety, ok({{"content", ""}}));
    answer(kFigures, ok({{"assets", 100}}));
  }
  void TearDown() override {
    home.reset();
    network::ZQRCacheDataManager::clearAll();
    platform::AppSettings::setShared(saved_);
    WealthPagesFixture::TearDown();
  }
  // Shows the tab and waits for the start request's outcome.
  void openHome(size_t homeRequests = 1) {
    home = std::make_shared<ZQRHomePageViewController>();
    auto nav = shell::ZQRNav::initWithRootViewController(home);
    auto pages = tabs->viewControllers();
    pages[0] = nav;
    tabs->setViewControllers(pages);
    tabs->setSelectedIndex(0);
    window->layoutIfNeeded();
    EXPECT_TRUE(waitForRequests(kHome, homeRequests));
    drain();
    window->layoutIfNeeded();
  }
  // Leaves the tab and comes back.
  void comeBack() {
    tabs->setSelectedIndex(2);
    drain();
    tabs->setSelectedIndex(0);
    drain();
    window->layoutIfNeeded();
  }
  std::string flags() const {
    std::string out;
    for (bool f : home->sectionInfo) out += f ? "Y" : "N";
    return out;
  }
  double header(int section) { return home->heightForHeader(*home->homePageTableView, section); }
  std::optional<json> cached() {
    return network::ZQRCacheDataManager::loadData(network::ZQRCacheDataManager::kHomeModel);
  }

  std::shared_ptr<ZQRHomePageViewController> home;

 private:
  platform::AppSettings saved_;
};

TEST_F(HomePageTest, ReplyIsShownAndSavedAFailureFallsBackToTheCacheOrTheDefaults) {
  answer(kHome, ok({{"loginHint", "登录看收益"},
                    {"productClassList", json::array({classOf("定期", 1, json::array({productOf("F1", 1)}))})}}));
  openHome();
  ASSERT_TRUE(home->homePageData);
  EXPECT_EQ(home->homePageData->loginHint, "登录看收益");
  EXPECT_FALSE(home->unavaliableProduct);
  EXPECT_TRUE(shows("定期"));
  EXPECT_FALSE(ScreenDriver::findByClassName("ZQRHomePageFinancialTableViewCell").empty());
  EXPECT_TRUE(shows("活期理财")) << ScreenDriver::dump();
  ASSERT_TRUE(cached());
  EXPECT_EQ((*cached())["loginHint"], "登录看收益");

  // A later failure shows the saved model.
  answer(kHome, refused("忙"));
  home->reloadData();
  ASSERT_TRUE(waitForRequests(kHome, 2));
  drain();
  ASSERT_TRUE(home->homePageData);
  EXPECT_EQ(home->homePageData->loginHint, "登录看收益");

  struct Case {
    const char* name;
    std::optional<json> cache;
  } cases[] = {{"no cache", std::nullopt},
               {"unmappable cache", json{{"productClassList", "x"}}}};
  for (const auto& c : cases) {
    network::ZQRCacheDataManager::clearAll();
    if (c.cache) network::ZQRCacheDataManager::saveData(*c.cache, network::ZQRCacheDataManager::kHomeModel);
    const size_t before = received(kHome).size();
    home->reloadData();
    ASSERT_TRUE(waitForRequests(kHome, before + 1)) << c.name;
    drain();
    window->layoutIfNeeded();
    EXPECT_FALSE(home->homePageData) << c.name;
    EXPECT_EQ(flags(), "YYNY") << c.name;
    EXPECT_TRUE(home->unavaliableProduct) << c.name;
    EXPECT_EQ(header(3), 85) << c.name;
    EXPECT_EQ(home->numberOfFuncRows, 1) << c.name;
    ASSERT_TRUE(home->homePageTableView->tableFooterView()) << c.name;
    EXPECT_EQ(home->homePageTableView->tableFooterView()->frame().height(), 81) << c.name;
    ASSERT_TRUE(home->funcEntryView) << c.name;
    EXPECT_EQ(home->funcEntryView->numberOfRows, 1u) << c.name;
  }
  ASSERT_EQ(home->funEntrysDefaultInfo.size(), 3u);
  EXPECT_EQ(home->funEntrysDefaultInfo[2].httpUrl,
            shell::ZQRConstant::share()->h5_server_base_URL() + "/h5active/activelist.html");
}

TEST_F(HomePageTest, UnreachableAtTwoSecondsCancelsAndShowsTheCacheReachableWaits) {
  network::ZQRCacheDataManager::saveData({{"loginHint", "缓存"}}, network::ZQRCacheDataManager::kHomeModel);
  answer(kHome, ok({{"loginHint", "服务器"}}));
  hold(kHome);
  openHome();
  platform::Reachability::shared().setStatus(platform::ReachabilityStatus::NotReachable);
  advance(2.1);
  drain();
  ASSERT_TRUE(home->homePageData);
  EXPECT_EQ(home->homePageData->loginHint, "缓存");
  release(kHome, 0);

  platform::Reachability::shared().setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  home->reloadData();
  ASSERT_TRUE(waitForRequests(kHome, 2));
  advance(2.1);
  drain();
  EXPECT_EQ(home->homePageData->loginHint, "缓存");
  release(kHome, 1);
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    runUntilIdle();
    return home->homePageData && home->homePageData->loginHint == "服务器";
  }));
}

TEST_F(HomePageTest, FunctionRowsAndSectionFlagsFollowTheModel) {
  openHome();
  struct Case {
    json data;
    int64_t rows;
    std::string flags;
    bool unavailable;
  } cases[] = {
      {{{"functions", {{"perNumber", 4}, {"funcList", entries(5)}}}}, 2, "YYNY", true},
      {{{"functions", {{"perNumber", 4}, {"funcList", entries(3)}}}}, 1, "YYNY", true},
      {{{"functions", {{"perNumber", 4}, {"funcList", entries(8)}}}}, 2, "YYNY", true},
      {{{"functions", {{"perNumber", 0}, {"funcList", entries(5)}}}}, 1, "YYNY", true},
      {{{"functions", {{"funcList", entries(5)}}}}, 1, "YYNY", true},
      {{{"functions", {{"perNumber", -1}, {"funcList", entries(5)}}}}, 1, "YYNY", true},
      {{{"productClassList", json::array({classOf("a", 0, json::array()), classOf("b", 1, json::array({productOf("B", 1)})),
                                          classOf("c", 1, json::array({productOf("C", 4)}))})}},
       1, "YYNNYY", false},
      {{{"productClassList", json::array({classOf("a", 0, json::array()), classOf("b", 0, json::array())})}}, 1, "YYNY",
       true},
      {{{"productClassList", json::array()}}, 1, "YYNY", true},
  };
  size_t n = 1;
  for (const auto& c : cases) {
    answer(kHome, ok(c.data));
    home->reloadData();
    ASSERT_TRUE(waitForRequests(kHome, ++n));
    drain();
    EXPECT_EQ(home->numberOfFuncRows, c.rows) << c.data.dump();
    EXPECT_EQ(flags(), c.flags) << c.data.dump();
    EXPECT_EQ(home->unavaliableProduct, c.unavailable) << c.data.dump();
    EXPECT_EQ(header(1), 79.0 * c.rows) << c.data.dump();
  }
}

TEST_F(HomePageTest, ClassHeadersShowMoreOnlyWhenTheServerHoldsMoreAndOpenTheList) {
  answer(kHome, ok({{"productClassList",
                     json::array({classOf("活期", 3, json::array({productOf("C1", 4), productOf("C2", 4)})),
                                  classOf("定期", 2, json::array({productOf("F1", 1), productOf("F2", 1)}))})}}));
  openHome();
  auto& table = *home->homePageTableView;
  EXPECT_EQ(header(0), 120);
  EXPECT_EQ(header(2), 1);
  EXPECT_EQ(home->heightForFooter(table, 2), 1);
  EXPECT_EQ(home->heightForFooter(table, 3), 10);
  EXPECT_EQ(header(3), 44);
  auto more = home->viewForHeader(table, 3);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->tag, 10000004);
  auto plain = home->viewForHeader(table, 4);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->tag, 0);
  // The last row of a section has no separator.
  auto first = std::dynamic_pointer_cast<ZQRHomePageFinancialTableViewCell>(home->cellForRow(table, {3, 0}));
  auto last = std::dynamic_pointer_cast<ZQRHomePageFinancialTableViewCell>(home->cellForRow(table, {3, 1}));
  ASSERT_TRUE(first && last);
  EXPECT_FALSE(first->sepLineView->hidden);
  EXPECT_TRUE(last->sepLineView->hidden);

  auto onScreen = ScreenDriver::findByTag(10000004);
  ASSERT_FALSE(onScreen.empty());
  ASSERT_TRUE(ScreenDriver::tapView(onScreen.front()).ok);
  advance(1);
  EXPECT_EQ(home->funEntrysDefaultInfo[0].title, "活期理财");
  EXPECT_GT(home->navigationController()->viewControllers().size(), 1u);
}

TEST_F(HomePageTest, FiguresRedrawOnAnyChangedFigureOnly) {
  logIn("U1", "tk1");
  answer(kHome, ok({{"assets", {{"assets", 100}, {"proceeds", 1}, {"totalProceeds", 2}}}}));
  openHome();
  comeBack();  // the first appearance only clears the flag
  struct Case {
    json figures;
    int64_t proceeds;
  } cases[] = {
      {{{"assets", 100}, {"proceeds", 1}, {"totalProceeds", 2}}, 1},
      {{{"assets", 100}, {"proceeds", 5}, {"totalProceeds", 2}}, 5},
      {{{"assets", 300}, {"proceeds", 5}, {"totalProceeds", 2}}, 5},
  };
  for (const auto& c : cases) {
    answer(kFigures, ok(c.figures));
    const size_t before = received(kFigures).size();
    comeBack();
    ASSERT_TRUE(waitForRequests(kFigures, before + 1));
    drain();
    ASSERT_TRUE(home->homePageData->assets);
    EXPECT_EQ(home->homePageData->assets->proceeds, c.proceeds) << c.figures.dump();
    EXPECT_EQ(home->homePageData->assets->assets, c.figures["assets"].get<int64_t>());
  }
  answer(kFigures, refused("x"));
  const size_t before = received(kFigures).size();
  comeBack();
  ASSERT_TRUE(waitForRequests(kFigures, before + 1));
  drain();
  EXPECT_EQ(home->homePageData->assets->assets, 300);
}

TEST_F(HomePageTest, AReplyForAUserWhoLeftChangesAndSavesNothing) {
  logIn("U1", "tk1");
  answer(kHome, ok({{"loginHint", "A的"}}));
  hold(kHome);
  openHome();
  // The reply is let go before the logout is heard, so it lands after it.
  release(kHome, 0);
  logOutThroughKit();
  drain(0.5);
  EXPECT_FALSE(home->homePageData);
  EXPECT_FALSE(cached());
}

TEST_F(HomePageTest, PullEndsTheHeaderAndAFailureKeepsTheModel) {
  answer(kHome, ok({{"loginHint", "一"}}));
  openHome();
  network::ZQRCacheDataManager::saveData({{"loginHint", "新缓存"}}, network::ZQRCacheDataManager::kHomeModel);
  answer(kHome, refused("x"));
  home->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitForRequests(kHome, 2));
  drain();
  EXPECT_FALSE(home->refreshHeader->isRefreshing());
  EXPECT_EQ(home->homePageData->loginHint, "一");

  answer(kHome, ok({{"loginHint", "二"}, {"activities", json::array({{{"code", "A9"}, {"pic", "x"}}})}}));
  forgetRecords();
  home->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitForRequests(kHome, 3));
  drain();
  EXPECT_EQ(home->homePageData->loginHint, "二");
  EXPECT_EQ((*cached())["loginHint"], "二");
  EXPECT_EQ(records("IdHomePageActivityExpose").size(), 1u);
}

TEST_F(HomePageTest, AppearancesAskForFiguresAndSafetyAndFollowLoginsElsewhere) {
  answer(kHome, ok({{"loginHint", "登录"}}));
  openHome();
  EXPECT_FALSE(home->isFirstLoad);
  EXPECT_TRUE(received(kSafety).empty());

  answer(kSafety, ok({{"mainTitle", "保障"}, {"content", "银行存管"}}));
  comeBack();
  ASSERT_TRUE(waitForRequests(kSafety, 1));
  drain();
  EXPECT_TRUE(received(kFigures).empty());
  EXPECT_EQ(home->homePageTableView->tableFooterView()->frame().height(), 135);
  EXPECT_TRUE(shows("银行存管"));

  // A login elsewhere: the next appearance reloads the page with the token.
  logIn("U1", "tk1");
  const size_t before = received(kHome).size();
  comeBack();
  ASSERT_TRUE(waitForRequests(kHome, before + 1));
  EXPECT_NE(received(kHome).back().path.find("/tk1"), std::string::npos);
  drain();

  // A logout elsewhere: the header turns logged-out without a request.
  logOutThroughKit();
  const size_t homeBefore = received(kHome).size();
  comeBack();
  drain();
  EXPECT_EQ(received(kHome).size(), homeBefore);
  ASSERT_TRUE(home->selfAssetsView);
  EXPECT_TRUE(home->selfAssetsView->loginView->hidden);
  EXPECT_FALSE(home->selfAssetsView->logoutView->hidden);
}

TEST_F(HomePageTest, TapsOpenTheirPagesAndReportTheirClicks) {
  answer(kHome, ok({{"activities", json::array({{{"code", "AD1"}, {"pic", "a"}, {"httpUrl", "https://h.example/a"}},
                                                {{"pic", "b"}, {"nativeUrl", "native://none"}}})},
                    {"productClassList",
                     json::array({classOf("定期", 5,
                                          json::array({productOf("F1", 1), productOf("C1", 4), productOf("X1", 7),
                                                       json{{"displayName", "网页"}, {"projectType", 1},
                                                            {"httpUrl", "https://h.example/p"}},
                                                       json{{"displayName", "文件"}, {"httpUrl", "file:///etc/x"}}}))})}}));
  openHome();
  auto nav = home->navigationController();
  auto top = [&] { return nav->viewControllers().back(); };
  auto backHome = [&] {
    nav->popToRoot(false);
    drain();
    window->layoutIfNeeded();
  };

  // The built-in guess entry names the web page it opens.
  auto guess = ScreenDriver::findByTag(102);
  ASSERT_FALSE(guess.empty());
  forgetRecords();
  ASSERT_TRUE(ScreenDriver::tapView(guess.front()).ok);
  advance(1);
  EXPECT_EQ(records("IdHomePageClickProductNavGuess").size(), 1u);
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(top());
  ASSERT_TRUE(web);
  EXPECT_EQ(shell::zqr_widget_name(std::static_pointer_cast<uikit::ViewController>(web)), "IdGuessingZoneShowCount");
  backHome();

  // Activity tiles: open, then click with the id and address.
  forgetRecords();
  home->activityTapped(5);
  home->activityTapped(-1);
  EXPECT_TRUE(records("IdHomePageClickActivity").empty());
  ASSERT_TRUE(home->activitiesView && !home->activitiesView->viewArray().empty());
  auto tiles = ScreenDriver::findByClassName("ImageView");
  home->activityTapped(0);
  advance(1);
  ASSERT_EQ(records("IdHomePageClickActivity").size(), 1u);
  EXPECT_NE(records("IdHomePageClickActivity")[0].find("AD1"), std::string::npos);
  backHome();

  // Product rows, through the table as a person taps them.
  struct Row {
    int row;
    std::string page;
  } rows[] = {{0, "ZQRFixedFinacialDetailViewController"},
              {1, "ZQRCurrentFinancialVC"},
              {2, ""},
              {3, "ZQRWebViewController"},
              {4, ""}};
  auto& table = *home->homePageTableView;
  for (const auto& r : rows) {
    const size_t depth = nav->viewControllers().size();
    home->didSelectRow(table, {3, r.row});
    advance(1);
    if (r.page.empty()) {
      EXPECT_EQ(nav->viewControllers().size(), depth) << r.row;
    } else {
      EXPECT_EQ(top()->className(), r.page) << r.row;
      EXPECT_TRUE(top()->hidesBottomBarWhenPushed) << r.row;
    }
    backHome();
  }
  // Both address rows report the click, the unopenable one included.
  EXPECT_EQ(records("IdHomePageClickFastInvest").size(), 4u);
}

TEST_F(HomePageTest, ServerEntriesThePromptStripAndTheEye) {
  logIn("U1", "tk1");
  answer(kHome, ok({{"functions", {{"perNumber", 4},
                                   {"funcList", json::array({{{"title", "甲"}, {"httpUrl", "https://h.example/first"}},
                                                             nullptr,
                                                             {{"title", "乙"}, {"httpUrl", "https://h.example/second"}},
                                                             {{"title", "丙"}, {"httpUrl", "https://h.example/third"}}})}}},
                    {"topInfo", {{"title", "提示"}, {"httpUrl", "https://h.example/strip?u={{token}}"}}},
                    {"assets", {{"assets", 100}}}}));
  openHome();
  auto nav = home->navigationController();
  auto topUrl = [&] {
    auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->viewControllers().back());
    return web ? web->url() : std::string("<none>");
  };
  EXPECT_EQ(header(0), 164);

  // A null entry takes no place: tag 102 is the third entry that is there.
  forgetRecords();
  auto entry = ScreenDriver::findByTag(102);
  ASSERT_FALSE(entry.empty());
  ASSERT_TRUE(ScreenDriver::tapView(entry.front()).ok);
  advance(1);
  EXPECT_NE(topUrl().find("https://h.example/third"), std::string::npos) << topUrl();
  EXPECT_TRUE(records("IdHomePageClickProductNavGuess").empty());
  nav->popToRoot(false);
  drain();

  // The prompt strip's address opens unchanged; a non-web one opens nothing.
  ASSERT_TRUE(home->selfAssetsView && !home->selfAssetsView->riskView->hidden);
  // The bar covers the strip's middle, so its own tap handler stands in.
  home->selfAssetsView->topClick();
  advance(1);
  EXPECT_EQ(topUrl(), "https://h.example/strip?u={{token}}");
  nav->popToRoot(false);
  drain();
  const size_t depth = nav->viewControllers().size();
  home->topInfoTapped("file:///etc/passwd", "x", "");
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), depth);

  // The amount-hiding flag set elsewhere redraws the figures.
  session::ZQRUserInfoCenter::share()->setEyeClose(true);
  drain();
  EXPECT_EQ(home->selfAssetsView->allAssetsLabel->text(), "****");
  session::ZQRUserInfoCenter::share()->setEyeClose(false);
  drain();
  EXPECT_EQ(home->selfAssetsView->allAssetsLabel->text(), "1.00");
}

}  // namespace
}  // namespace qf::home::pagetest
