/*
 * Runs the Home page inside a real tab bar against canned backend replies and checks what it
 * shows, requests, caches, opens and reports. A test sets its replies with answer() before
 * openHome(), because building the page sends the start request; waitForRequests() then waits
 * until the request has gone out and drain() lets its outcome reach the page. Request counts add
 * up over a whole test, so later waits name a running total or a count taken just before the
 * action plus one. State is read both from the controller's own fields and, through ScreenDriver,
 * from what is on screen. Reachability, the saved home model and the login are shared state that
 * outlives a single page object, so tests that build several pages reset or recount them between
 * rounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/home/ZQRHomePageActivitiesView.h"
#include "features/home/ZQRHomePageFinancialTableViewCell.h"
#include "features/home/ZQRHomePageFuncEntryContainerView.h"
#include "features/home/ZQRHomePageSelfAssetsView.h"
#include "features/home/ZQRHomePageViewController.h"
#include "features/wealth/ZQRCurrentFinancialVC.h"
#include "network/ZQRCacheDataManager.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/Reachability.h"
#include "session/ZQRUserInfoCenter.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "shell/services/ZQRConstant.h"
#include "tests/features/home/HomeTabsFixture.h"
#include "tests/support/net/ServedPictures.h"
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

// Paths used both to set replies and to count requests. They act as prefixes: once a user is
// logged in the received path carries the token as well, for example "/tk1".
constexpr const char* kHome = "/apiadapter/home/homePage/";
constexpr const char* kFigures = "/api/app/homeAccountInfo/";
constexpr const char* kSafety = "/apiadapter/home/saftyinfo/";

// A product without an address of its own, so a tap on its row is led by projectType alone: 1
// opens the fixed-deposit detail page, 4 the current-deposit page and 7 opens nothing.
json productOf(const std::string& code, int64_t type) {
  return {{"displayCode", code}, {"venderCode", "V" + code}, {"displayName", "产品" + code}, {"projectType", type}};
}
// The total is given apart from the products, so a class can claim more than it lists. A total of
// 3 with two products is what makes the header offer the "more" link.
json classOf(const std::string& name, int64_t total, const json& products) {
  return {{"className", name}, {"totalCount", total}, {"productList", products}};
}
// Entries differ in title and link; the row tests depend just on how many there are.
json entries(size_t n) {
  json list = json::array();
  for (size_t i = 0; i < n; ++i)
    list.push_back({{"pic", "p"}, {"title", "入口" + std::to_string(i)}, {"nativeUrl", "native://e" + std::to_string(i)}});
  return list;
}

// The Home tab as tab 0's root with the response cache switched on.
class HomePageTest : public test::HomeTabsFixture {
 protected:
  // Reachability is process-wide and one test switches it off, so it is set back here. The safety
  // and figures replies get harmless defaults for tests that don't care about them; the home reply
  // is left to each test.
  void SetUp() override {
    HomeTabsFixture::SetUp();
    platform::Reachability::shared().setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    answer(kSafety, ok({{"content", ""}}));
    answer(kFigures, ok({{"assets", 100}}));
  }
  void TearDown() override {
    // The test's own reference to the page goes first, before the base fixture takes down what the
    // page runs in.
    home.reset();
    HomeTabsFixture::TearDown();
  }
  // Shows the tab and waits for the start request's outcome.
  void openHome(size_t homeRequests = 1) {
    // homeRequests is the total of home requests expected so far in the test, not the number this
    // call adds. A test that opens a second page passes the earlier count plus one, or the wait
    // would be met by the old request.
    home = std::make_shared<ZQRHomePageViewController>();
    auto nav = shell::ZQRNav::initWithRootViewController(home);
    auto pages = tabs->viewControllers();
    pages[0] = nav;
    // The list of tab roots is taken, changed at index 0 and set back as a whole, so the other
    // tabs keep their pages.
    tabs->setViewControllers(pages);
    tabs->setSelectedIndex(0);
    window->layoutIfNeeded();
    EXPECT_TRUE(waitForRequests(kHome, homeRequests));
    drain();
    // A second layout, because the reply handled by drain() can change section heights and the
    // views in them.
    window->layoutIfNeeded();
  }
  // Leaves the tab and comes back.
  void comeBack() {
    // Any other tab would do. Draining between the two switches lets the page finish disappearing
    // before it appears again, so this counts as a fresh appearance.
    tabs->setSelectedIndex(2);
    drain();
    tabs->setSelectedIndex(0);
    drain();
    window->layoutIfNeeded();
  }
  // One letter per table section, in order. "YYNY" reads as sections 0, 1 and 3 on and section 2,
  // the activities, off.
  std::string flags() const {
    std::string out;
    for (bool f : home->sectionInfo) out += f ? "Y" : "N";
    return out;
  }
  // Asks the controller in its role as table delegate, so the answer holds even when the section
  // is not on screen. The page must be open.
  double header(int section) { return home->heightForHeader(*home->homePageTableView, section); }
  // The saved home model as raw JSON, or empty when nothing has been saved.
  std::optional<json> cached() {
    return network::ZQRCacheDataManager::loadData(network::ZQRCacheDataManager::kHomeModel);
  }

  // Null until a test opens or builds the page. Calling openHome() again replaces it with a new
  // controller.
  std::shared_ptr<ZQRHomePageViewController> home;
};

// Follows the page through its three sources in turn: a good reply, then the saved copy of it when
// the next request fails, then the built-in defaults when there is no usable copy.
TEST_F(HomePageTest, ReplyIsShownAndSavedAFailureFallsBackToTheCacheOrTheDefaults) {
  answer(kHome, ok({{"loginHint", "登录看收益"},
                    {"productClassList", json::array({classOf("定期", 1, json::array({productOf("F1", 1)}))})}}));
  openHome();
  ASSERT_TRUE(home->homePageData);
  EXPECT_EQ(home->homePageData->loginHint, "登录看收益");
  EXPECT_FALSE(home->unavaliableProduct);
  EXPECT_TRUE(shows("定期"));
  EXPECT_FALSE(ScreenDriver::findByClassName("ZQRHomePageFinancialTableViewCell").empty());
  // This title is not in the reply. It comes from the page's built-in function entries, which
  // stand in because the reply carries no functions.
  EXPECT_TRUE(shows("活期理财")) << ScreenDriver::dump();
  ASSERT_TRUE(cached());
  EXPECT_EQ((*cached())["loginHint"], "登录看收益");

  // A later failure shows the saved model.
  answer(kHome, refused("忙"));
  // The request is refused this time, yet the hint stays the same because the copy saved by the
  // first reply is loaded.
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
    // Clears the copy saved above; without this the failing reload would find it and the defaults
    // would not be reached.
    network::ZQRCacheDataManager::clearAll();
    // The second case stores a string where a list of classes is expected. It loads as JSON but
    // does not map to a model, and has to end exactly like having no cache.
    if (c.cache) network::ZQRCacheDataManager::saveData(*c.cache, network::ZQRCacheDataManager::kHomeModel);
    const size_t before = received(kHome).size();
    home->reloadData();
    ASSERT_TRUE(waitForRequests(kHome, before + 1)) << c.name;
    drain();
    window->layoutIfNeeded();
    // With neither reply nor usable cache the model is null, so the checks that follow describe a
    // page drawn without any model: one row of entries and an 85-point placeholder in section 3
    // where the products would be.
    EXPECT_FALSE(home->homePageData) << c.name;
    EXPECT_EQ(flags(), "YYNY") << c.name;
    EXPECT_TRUE(home->unavaliableProduct) << c.name;
    EXPECT_EQ(header(3), 85) << c.name;
    EXPECT_EQ(home->numberOfFuncRows, 1) << c.name;
    ASSERT_TRUE(home->homePageTableView->tableFooterView()) << c.name;
    // 81 is the footer's height without safety text; with text it grows to 135, as the appearance
    // test shows.
    EXPECT_EQ(home->homePageTableView->tableFooterView()->frame().height(), 81) << c.name;
    ASSERT_TRUE(home->funcEntryView) << c.name;
    EXPECT_EQ(home->funcEntryView->numberOfRows, 1u) << c.name;
  }
  ASSERT_EQ(home->funEntrysDefaultInfo.size(), 3u);
  // The third default entry builds its address from the configured web host, so it follows the
  // environment instead of holding a fixed host.
  EXPECT_EQ(home->funEntrysDefaultInfo[2].httpUrl,
            shell::ZQRConstant::share()->h5_server_base_URL() + "/h5active/activelist.html");
}

// The same held request is watched past the two-second mark twice. Without a network the page
// gives up and shows the cache; with a network it goes on waiting and takes the reply when it
// comes.
TEST_F(HomePageTest, UnreachableAtTwoSecondsCancelsAndShowsTheCacheReachableWaits) {
  network::ZQRCacheDataManager::saveData({{"loginHint", "缓存"}}, network::ZQRCacheDataManager::kHomeModel);
  answer(kHome, ok({{"loginHint", "服务器"}}));
  // Held replies stay undelivered until release() names them by their index among the requests: 0
  // is the start request, 1 the reload below.
  hold(kHome);
  openHome();
  platform::Reachability::shared().setStatus(platform::ReachabilityStatus::NotReachable);
  // Just past the two-second check, at which the page looks at reachability.
  advance(2.1);
  drain();
  ASSERT_TRUE(home->homePageData);
  EXPECT_EQ(home->homePageData->loginHint, "缓存");
  // The first request was given up, so letting its reply go now must not replace the cached hint.
  // The check after the second wait would show it if it did.
  release(kHome, 0);

  platform::Reachability::shared().setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  home->reloadData();
  ASSERT_TRUE(waitForRequests(kHome, 2));
  advance(2.1);
  drain();
  // More than two seconds have passed again, but the network is up, so nothing was cancelled and
  // the page still shows the old model.
  EXPECT_EQ(home->homePageData->loginHint, "缓存");
  release(kHome, 1);
  // The moment at which the released reply lands is not fixed, so the page is polled until the
  // server's hint replaces the cached one.
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    runUntilIdle();
    return home->homePageData && home->homePageData->loginHint == "服务器";
  }));
}

// Entry rows are the entry count divided by perNumber, rounded up: 5 by 4 gives 2, 3 by 4 gives 1,
// 8 by 4 gives 2. A perNumber that is zero, negative or absent gives one row. Each product class
// gets its own section from 3 on, switched off when the class is empty; if no class holds a
// product, a single placeholder section takes their place.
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
  // Starts at 1 for the request openHome() has already sent, and is raised before each wait, so
  // the first case waits for the second request.
  size_t n = 1;
  for (const auto& c : cases) {
    answer(kHome, ok(c.data));
    home->reloadData();
    ASSERT_TRUE(waitForRequests(kHome, ++n));
    // The wait above ends when the request is out; the model is replaced only once its reply has
    // been handled here.
    drain();
    EXPECT_EQ(home->numberOfFuncRows, c.rows) << c.data.dump();
    EXPECT_EQ(flags(), c.flags) << c.data.dump();
    EXPECT_EQ(home->unavaliableProduct, c.unavailable) << c.data.dump();
    // The section of entries is 79 points for each row, so two rows make 158. The row count and
    // the header height have to change together.
    EXPECT_EQ(header(1), 79.0 * c.rows) << c.data.dump();
  }
}

// A class header offers "more" when its total exceeds the products sent: 3 against 2 does, 2
// against 2 does not.
TEST_F(HomePageTest, ClassHeadersShowMoreOnlyWhenTheServerHoldsMoreAndOpenTheList) {
  answer(kHome, ok({{"productClassList",
                     json::array({classOf("活期", 3, json::array({productOf("C1", 4), productOf("C2", 4)})),
                                  classOf("定期", 2, json::array({productOf("F1", 1), productOf("F2", 1)}))})}}));
  openHome();
  auto& table = *home->homePageTableView;
  // 120 is the height without the prompt strip. Section 2 has no activities here and shrinks to
  // one point for its header and one for its footer.
  EXPECT_EQ(header(0), 120);
  EXPECT_EQ(header(2), 1);
  EXPECT_EQ(home->heightForFooter(table, 2), 1);
  EXPECT_EQ(home->heightForFooter(table, 3), 10);
  EXPECT_EQ(header(3), 44);
  auto more = home->viewForHeader(table, 3);
  ASSERT_TRUE(more);
  // A header with "more" carries a tag by which it can be found on screen; one without keeps the
  // tag 0.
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

  // The headers above were asked for straight from the controller. The tap has to go to the one
  // the table itself has placed on screen, so it is looked up by tag.
  auto onScreen = ScreenDriver::findByTag(10000004);
  ASSERT_FALSE(onScreen.empty());
  ASSERT_TRUE(ScreenDriver::tapView(onScreen.front()).ok);
  advance(1);
  EXPECT_EQ(home->funEntrysDefaultInfo[0].title, "活期理财");
  // The navigation stack starts with Home alone, so more than one controller means that the list
  // was pushed.
  EXPECT_GT(home->navigationController()->viewControllers().size(), 1u);
}

// Changes one figure at a time: first none, then just the proceeds from 1 to 5, then just the
// assets from 100 to 300. A comparison that looked at the assets alone would miss the second case.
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
    // While a user is logged in each return to the tab asks for the figures, so the count is taken
    // anew for every round.
    const size_t before = received(kFigures).size();
    comeBack();
    ASSERT_TRUE(waitForRequests(kFigures, before + 1));
    drain();
    ASSERT_TRUE(home->homePageData->assets);
    EXPECT_EQ(home->homePageData->assets->proceeds, c.proceeds) << c.figures.dump();
    EXPECT_EQ(home->homePageData->assets->assets, c.figures["assets"].get<int64_t>());
  }
  // A refused request leaves the figures of the last good one, 300, in place; it neither clears
  // them nor goes back to the figures of the home reply.
  answer(kFigures, refused("x"));
  const size_t before = received(kFigures).size();
  comeBack();
  ASSERT_TRUE(waitForRequests(kFigures, before + 1));
  drain();
  EXPECT_EQ(home->homePageData->assets->assets, 300);
}

// The request goes out for U1 and its reply lands when U1 has logged out. It has to be dropped
// both from the page and from the cache, because a saved copy would be what the next failed load
// shows.
TEST_F(HomePageTest, AReplyForAUserWhoLeftChangesAndSavesNothing) {
  logIn("U1", "tk1");
  answer(kHome, ok({{"loginHint", "A的"}}));
  // Must be set before the page opens, or the reply could arrive while the user is still logged
  // in.
  hold(kHome);
  openHome();
  // The reply is let go before the logout is heard, so it lands after it.
  release(kHome, 0);
  logOutThroughKit();
  drain(0.5);
  EXPECT_FALSE(home->homePageData);
  EXPECT_FALSE(cached());
}

// A pull differs from reloadData() when it fails: the page keeps the model it is showing and does
// not read the cache.
TEST_F(HomePageTest, PullEndsTheHeaderAndAFailureKeepsTheModel) {
  answer(kHome, ok({{"loginHint", "一"}}));
  openHome();
  // Stored behind the page's back so that the two outcomes can be told apart. If the failed pull
  // fell back to the cache, the hint would read as this one.
  network::ZQRCacheDataManager::saveData({{"loginHint", "新缓存"}}, network::ZQRCacheDataManager::kHomeModel);
  answer(kHome, refused("x"));
  ASSERT_TRUE(pullDown(home->homePageTableView));
  ASSERT_TRUE(waitForRequests(kHome, 2));
  drain();
  // The header has to stop on a failure too, or it would go on spinning over the table.
  EXPECT_FALSE(home->refreshHeader->isRefreshing());
  EXPECT_EQ(home->homePageData->loginHint, "一");

  answer(kHome, ok({{"loginHint", "二"}, {"activities", json::array({{{"code", "A9"}, {"pic", "x"}}})}}));
  // Drops the records made so far, so the single exposure counted below belongs to the pull that
  // brought the one activity.
  forgetRecords();
  ASSERT_TRUE(pullDown(home->homePageTableView));
  ASSERT_TRUE(waitForRequests(kHome, 3));
  drain();
  EXPECT_EQ(home->homePageData->loginHint, "二");
  // A successful pull also overwrites the saved model, replacing the one planted above.
  EXPECT_EQ((*cached())["loginHint"], "二");
  EXPECT_EQ(records("IdHomePageActivityExpose").size(), 1u);
}

// Walks one page through four appearances: the first, a return while logged out, a return after a
// login and a return after a logout. Each compares the login with the one the page last showed.
TEST_F(HomePageTest, AppearancesAskForFiguresAndSafetyAndFollowLoginsElsewhere) {
  answer(kHome, ok({{"loginHint", "登录"}}));
  openHome();
  // The first appearance just clears this flag. The safety text is asked for from the second
  // appearance on.
  EXPECT_FALSE(home->isFirstLoad);
  EXPECT_TRUE(received(kSafety).empty());

  answer(kSafety, ok({{"mainTitle", "保障"}, {"content", "银行存管"}}));
  comeBack();
  ASSERT_TRUE(waitForRequests(kSafety, 1));
  drain();
  // Nobody is logged in, so coming back asks for the safety text but not for any figures.
  EXPECT_TRUE(received(kFigures).empty());
  EXPECT_EQ(home->homePageTableView->tableFooterView()->frame().height(), 135);
  EXPECT_TRUE(shows("银行存管"));

  // A login elsewhere: the next appearance reloads the page with the token.
  logIn("U1", "tk1");
  // Counted after the login and before the return: it is the appearance, not the login itself,
  // that sends the request being waited for.
  const size_t before = received(kHome).size();
  comeBack();
  ASSERT_TRUE(waitForRequests(kHome, before + 1));
  // The token is part of the request's path, which shows that the reload was made for the new
  // user.
  EXPECT_NE(received(kHome).back().path.find("/tk1"), std::string::npos);
  drain();

  // A logout elsewhere: the header turns logged-out without a request.
  logOutThroughKit();
  // The count must stay the same across the next appearance, since turning the header to its
  // logged-out form needs no data from the server.
  const size_t homeBefore = received(kHome).size();
  comeBack();
  drain();
  EXPECT_EQ(received(kHome).size(), homeBefore);
  ASSERT_TRUE(home->selfAssetsView);
  EXPECT_TRUE(home->selfAssetsView->loginView->hidden);
  EXPECT_FALSE(home->selfAssetsView->logoutView->hidden);
}

// Taps each kind of item and checks both the page it leads to and the click it reports.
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
  // Every tap starts from Home, so the stack is cut back to its root and laid out again before the
  // next one.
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
  // The entry gives the web page a reporting name of its own; pages opened from product rows keep
  // their class name.
  EXPECT_EQ(shell::zqr_widget_name(std::static_pointer_cast<uikit::ViewController>(web)), "IdGuessingZoneShowCount");
  backHome();

  // Activity tiles: open, then click with the id and address.
  forgetRecords();
  // There are two activities, so 5 and -1 are both out of range. They have to be ignored before
  // anything is reported.
  home->activityTapped(5);
  home->activityTapped(-1);
  EXPECT_TRUE(records("IdHomePageClickActivity").empty());
  ASSERT_TRUE(home->activitiesView && !home->activitiesView->viewArray().empty());
  std::shared_ptr<uikit::View> firstTile;
  // Entries and activity tiles both number their tags from 100, so the search by tag also returns
  // the first entry. Only a view inside the activities view will do.
  for (const auto& v : ScreenDriver::findByTag(100))
    if (v->isDescendantOf(home->activitiesView.get())) firstTile = v;
  ASSERT_TRUE(firstTile) << ScreenDriver::dump();
  ASSERT_TRUE(ScreenDriver::tapView(firstTile).ok) << ScreenDriver::dump();
  advance(1);
  ASSERT_EQ(records("IdHomePageClickActivity").size(), 1u);
  const json clicked = paramsOf(records("IdHomePageClickActivity")[0]);
  // The click carries the activity's code and its address as the server sent them.
  EXPECT_EQ(clicked.value("adid", ""), "AD1") << records("IdHomePageClickActivity")[0];
  EXPECT_EQ(clicked.value("tar_url", ""), "https://h.example/a") << records("IdHomePageClickActivity")[0];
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
    // Taken before the tap, so a row that opens nothing can be told by an unchanged depth.
    const size_t depth = nav->viewControllers().size();
    // Brings the row to the middle of the table first; lower rows could otherwise lie off screen
    // or under the tab bar, where a tap would not reach them.
    table.scrollToRow({3, r.row}, uikit::TableView::ScrollPosition::Middle, false);
    table.layoutIfNeeded();
    auto cell = table.cellForRow({3, r.row});
    ASSERT_TRUE(cell) << r.row;
    ASSERT_TRUE(ScreenDriver::tapView(cell).ok) << r.row << ScreenDriver::dump();
    advance(1);
    if (r.page.empty()) {
      EXPECT_EQ(nav->viewControllers().size(), depth) << r.row;
    } else {
      EXPECT_EQ(top()->className(), r.page) << r.row;
      EXPECT_TRUE(top()->hidesBottomBarWhenPushed) << r.row;
    }
    // The current-deposit page shows the product of the row.
    if (auto current = std::dynamic_pointer_cast<wealth::ZQRCurrentFinancialVC>(top())) {
      // Guards against the page opening with a product other than the one tapped.
      EXPECT_EQ(current->displayCode(), "C1");
    }
    backHome();
  }
  // Both address rows report the click, the unopenable one included.
  EXPECT_EQ(records("IdHomePageClickFastInvest").size(), 4u);
}

// Server entries replace the built-in ones here, and the reply also brings a prompt strip and an
// amount, so one page serves for all three checks.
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
  // Yields a marker instead of an address when the top page is not a web page, so a failed
  // comparison says so.
  auto topUrl = [&] {
    auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->viewControllers().back());
    return web ? web->url() : std::string("<none>");
  };
  // 120 for the header itself plus 44 for the prompt strip.
  EXPECT_EQ(header(0), 164);

  // A null entry takes no place: tag 102 is the third entry that is there.
  forgetRecords();
  auto entry = ScreenDriver::findByTag(102);
  ASSERT_FALSE(entry.empty());
  ASSERT_TRUE(ScreenDriver::tapView(entry.front()).ok);
  advance(1);
  // The list holds four items with a null second. Skipping it gives the tags 100, 101 and 102 to
  // the three real entries; if it kept a place, 102 would be the second of them instead.
  EXPECT_NE(topUrl().find("https://h.example/third"), std::string::npos) << topUrl();
  // This is the tag the built-in guess entry has, but the guess click belongs to that entry and
  // not to the position.
  EXPECT_TRUE(records("IdHomePageClickProductNavGuess").empty());
  nav->popToRoot(false);
  drain();

  // The prompt strip's address opens unchanged; a non-web one opens nothing.
  ASSERT_TRUE(home->selfAssetsView && !home->selfAssetsView->riskView->hidden);
  // The strip lies wholly below the page's bar: a finger on its middle works it.
  auto strip = home->selfAssetsView->riskView;
  ASSERT_TRUE(ScreenDriver::tapView(strip).ok) << ScreenDriver::dump();
  advance(1);
  // The token mark stays as it is in the strip's address, even with a user logged in. Product
  // addresses treat the same mark differently.
  EXPECT_EQ(topUrl(), "https://h.example/strip?u={{token}}");
  nav->popToRoot(false);
  drain();
  const size_t depth = nav->viewControllers().size();
  // Called directly, since the reply above has a web address; a file address must leave the stack
  // as it was.
  home->topInfoTapped("file:///etc/passwd", "x", "");
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), depth);

  // The amount-hiding flag set elsewhere redraws the figures.
  session::ZQRUserInfoCenter::share()->setEyeClose(true);
  drain();
  EXPECT_EQ(home->selfAssetsView->allAssetsLabel->text(), "****");
  session::ZQRUserInfoCenter::share()->setEyeClose(false);
  drain();
  // Amounts arrive in hundredths, so 100 is drawn as 1.00.
  EXPECT_EQ(home->selfAssetsView->allAssetsLabel->text(), "1.00");
}

// Pins the drawn positions in points. They are worked out for one screen width, which is checked
// before anything else.
TEST_F(HomePageTest, TheBarTheLogoTheTableAndTheClassHeadersSitWhereDrawn) {
  answer(kHome, ok({{"productClassList",
                     json::array({classOf("活期", 3, json::array({productOf("C1", 4), productOf("C2", 4)})),
                                  classOf("定期", 1, json::array({productOf("F1", 1)}))})}}));
  openHome();
  const double w = uikit::Screen::width();
  ASSERT_EQ(w, 375);
  ASSERT_TRUE(home->navBarView);
  EXPECT_EQ(home->navBarView->frame(), (uikit::Rect{0, 0, w, 64}));
  EXPECT_EQ(home->navBarView->backgroundColor, uikit::Color::rgb(17, 123, 206));
  // The logo (100 x 24 points) centred in the 44 points below the status bar.
  auto logos = ScreenDriver::findByClassName("ImageView");
  std::shared_ptr<uikit::View> logo;
  // The screen holds other image views as well; the logo is the one lying directly in the bar.
  for (const auto& v : logos)
    if (v->superview() == home->navBarView) logo = v;
  ASSERT_TRUE(logo) << ScreenDriver::dump();
  // Centred across: (375 - 100) / 2 = 137.5. Down: 20 points of status bar plus (44 - 24) / 2 =
  // 30.
  EXPECT_EQ(logo->frame(), (uikit::Rect{137.5, 30, 100, 24}));
  // The table starts at 44 while the bar reaches down to 64, so they overlap by 20 points. That is
  // why the bar has to be the last subview.
  EXPECT_EQ(home->homePageTableView->frame(), (uikit::Rect{0, 44, w, uikit::Screen::height() - 44}));
  // The bar is drawn over the table's top.
  EXPECT_EQ(home->view()->subviews().back(), home->navBarView);

  struct Case {
    int64_t tag;  // of the header on screen; 0: the header of section 4
    bool more;
  } cases[] = {{10000004, true}, {0, false}};
  for (const auto& c : cases) {
    std::shared_ptr<uikit::View> header;
    if (c.tag) {
      auto found = ScreenDriver::findByTag(c.tag);
      ASSERT_FALSE(found.empty()) << ScreenDriver::dump();
      header = found.front();
    } else {
      // A header without "more" has no tag to search for, so it is reached as the parent of its
      // title label.
      auto title = ScreenDriver::findByText("定期");
      ASSERT_FALSE(title.empty()) << ScreenDriver::dump();
      header = title.front()->superview();
    }
    SCOPED_TRACE(c.tag);
    // Both kinds of header have the same five subviews in the same order, with the "more" label at
    // 3 and the arrow at 4. They are hidden and not left out, so the indexes hold for either case.
    ASSERT_EQ(header->subviews().size(), 5u);
    EXPECT_EQ(header->frame().size, (uikit::Size{w, 44}));
    auto title = std::dynamic_pointer_cast<uikit::Label>(header->subviews()[0]);
    auto more = std::dynamic_pointer_cast<uikit::Label>(header->subviews()[3]);
    auto arrow = std::dynamic_pointer_cast<uikit::ImageView>(header->subviews()[4]);
    ASSERT_TRUE(title && more && arrow);
    EXPECT_EQ(title->frame(), (uikit::Rect{13, 14, 362, 16}));
    EXPECT_EQ(more->frame(), (uikit::Rect{318, 0, 28, 44}));
    EXPECT_EQ(more->text(), "更多");
    // The arrow is centred in the 44 points: (44 - 13) / 2 = 15.5. It starts 6 points after the
    // label, which ends at 318 + 28 = 346.
    EXPECT_EQ(arrow->frame(), (uikit::Rect{352, 15.5, 8, 13}));
    EXPECT_EQ(!more->hidden, c.more);
    EXPECT_EQ(!arrow->hidden, c.more);
  }
}

// Home's table runs on under the tab bar, which hides what lies there:
// nothing wholly under the bar is listed, and the safety footer shows once
// the table is pushed up to it.
TEST_F(HomePageTest, NothingUnderTheTabBarIsListed) {
  // Three products put the footer's title just under the bar.
  answer(kHome, ok({{"productClassList",
                     json::array({classOf("活期", 3, json::array({productOf("C1", 4), productOf("C2", 4),
                                                                  productOf("C3", 4)}))})}}));
  openHome();
  // The footer comes with the next appearance.
  answer(kSafety, ok({{"mainTitle", "安全保障"}, {"content", "银行存管"}}));
  comeBack();
  ASSERT_TRUE(waitForRequests(kSafety, 1));
  drain();
  window->layoutIfNeeded();
  const auto& bar = tabs->tabBar();
  // Converting to no particular view gives coordinates in the window, which puts the bar and every
  // listed view on one scale.
  const uikit::Point barAt = bar->convertPointTo({0, 0}, nullptr);
  const uikit::Rect barOnScreen{barAt.x, barAt.y, bar->bounds().width(), bar->bounds().height()};
  const std::string shown = ScreenDriver::dump();
  for (const auto& v : ScreenDriver::visibleViews()) {
    // The bar and its own parts lie within its frame by nature and are not what is being looked
    // for.
    if (v == bar || v->isDescendantOf(bar.get())) continue;
    const uikit::Point at = v->convertPointTo({v->bounds().x(), v->bounds().y()}, nullptr);
    const uikit::Rect onScreen{at.x, at.y, v->bounds().width(), v->bounds().height()};
    // All four edges have to be inside the bar. A view that is merely cut by it can still be seen
    // in part and may be listed.
    const bool underTheBar = onScreen.minX() >= barOnScreen.minX() && onScreen.maxX() <= barOnScreen.maxX() &&
                             onScreen.minY() >= barOnScreen.minY() && onScreen.maxY() <= barOnScreen.maxY();
    EXPECT_FALSE(underTheBar) << v->className() << "\n" << shown;
  }
  EXPECT_EQ(shown.find("安全保障"), std::string::npos) << shown;
  // What is not listed must not be tappable by its text either.
  EXPECT_FALSE(ScreenDriver::tap("安全保障"));

  // A finger moving 100 points upwards pushes the table up by enough to lift the footer's title
  // clear of the bar.
  ASSERT_TRUE(ScreenDriver::drag(home->view(), {187, 400}, {187, 300})) << shown;
  EXPECT_EQ(ScreenDriver::findByText("安全保障").size(), 1u) << ScreenDriver::dump();
}

// Taps the login button twice: once the login screen is closed without a login, once the user logs
// in and passes the gesture page. Only the second may lead to a request for the figures.
TEST_F(HomePageTest, TheLoginButtonRunsTheGateAndOnlyAPassAsksForTheFigures) {
  answer(kUserInfo, ok({{"userProperties", "0000000000000000"}}));
  answer(kHome, ok({{"loginHint", "登录"}}));
  openHome();
  ASSERT_TRUE(home->selfAssetsView && !home->selfAssetsView->logoutView->hidden);

  // Given up without a login: nothing more.
  forgetRecords();
  ASSERT_TRUE(ScreenDriver::tapView(home->selfAssetsView->loginBtn).ok) << ScreenDriver::dump();
  drain();
  const auto clicks = records("IdHomePageClickSelfLogin");
  ASSERT_EQ(clicks.size(), 1u);
  // The click names the page it leads to, here the login screen, by its statistic id.
  EXPECT_EQ(paramsOf(clicks[0]).value("tar_page", "<none>"), widgetId("IdLoginVcShow"));
  ASSERT_EQ(login->presented, 1);
  // The fixture holds the screen weakly, so it is locked for the call; closing it without logIn()
  // is how a user gives up.
  login->last.lock()->close();
  advance(1);
  drain();
  EXPECT_TRUE(received(kFigures).empty());

  // Logged in and the gesture set: the gate passes and the figures are asked for.
  ASSERT_TRUE(ScreenDriver::tapView(home->selfAssetsView->loginBtn).ok) << ScreenDriver::dump();
  drain();
  ASSERT_EQ(login->presented, 2);
  // The login comes before the screen closes, so that the gate finds a user when the screen has
  // gone and moves on to the gesture page.
  logIn("U1", "tk1");
  login->last.lock()->close();
  advance(0.6);
  auto gesture = gesturePage();
  ASSERT_TRUE(gesture) << presentedClassName();
  // A gesture is stored before the page reports its pass, so the gate counts it as set.
  session::ZQRGuestureCache::cachePath("1478");
  const size_t before = received(kFigures).size();
  gesture->pass();
  advance(1);
  // One request comes with the page showing again once the gesture page
  // leaves; the pass asks for one more.
  ASSERT_TRUE(waitForRequests(kFigures, before + 2));
  drain();
  // The wait is met by two requests or more; the exact count also rules out a third.
  EXPECT_EQ(received(kFigures).size(), before + 2);
  EXPECT_NE(received(kFigures).back().path.find("/tk1"), std::string::npos) << received(kFigures).back().path;
}

// Runs each in-app link from the strip through the gate and its outcome. Links that run a gate
// report a click and reload the page even when the user gives up; a link to another page does none
// of this here.
TEST_F(HomePageTest, ThePromptStripRunsTheGateForItsInAppLinks) {
  const std::string incomplete = "0000000000000000";
  const std::string ready = "0000000001100011";  // set up and risk-tested
  struct Case {
    const char* name;
    std::string link;
    std::string flags;
    // How the gate ends: "certify 0" (the certification given up), "pass"
    // (at once), "risk passed", "risk failed", "" (no gate run).
    std::string play;
    // Null for a link that reports no click. It also selects which set of checks applies at the
    // end of the round.
    const char* click;
    bool wealthTab;
  } cases[] = {
      {"certification given up", "native://userAuth", incomplete, "certify 0", "IdHomePageClickAuth", false},
      {"certification, nothing missing", "native://userAuth", ready, "pass", "IdHomePageClickAuth", false},
      {"risk test passed", "native://riskTest", ready, "risk passed", "IdHomePageClickRiskTest", true},
      {"risk test failed", "native://riskTest", ready, "risk failed", "IdHomePageClickRiskTest", false},
      {"another page", "native://minePage", ready, "", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round gets a new page and a new login, since the flags the gate decides on belong to
    // the user.
    home.reset();
    tabs->setSelectedIndex(0);
    // A fatal failure inside a helper only leaves that helper; this wrapper stops the test as
    // well, so it does not go on without a user.
    ASSERT_NO_FATAL_FAILURE(unlock(c.flags));
    answer(kHome, ok({{"topInfo", {{"leftHint", "完善"}, {"nativeUrl", c.link},
                                    {"httpUrl", "https://h.example/never"}}}}));
    openHome(received(kHome).size() + 1);
    std::vector<std::string> posted;
    // Records tab switches into the list, which lives for this round alone. The token keeps the
    // recording going and is given up before the round's logout.
    auto token = recordTabSwitches(posted);
    forgetRecords();
    const size_t homeBefore = received(kHome).size();
    auto strip = home->selfAssetsView->riskView;
    ASSERT_FALSE(strip->hidden);
    ASSERT_TRUE(tapAt(strip, {strip->bounds().midX(), strip->bounds().height() - 3}));
    // The gate asks for the user's figures before it shows anything: their
    // reply is waited for, however late a loaded machine brings it.
    ASSERT_TRUE(qf::testing::pumpUntil([] { return platform::HttpTransport::shared().inFlight() == 0; }));
    drain();
    advance(1);
    if (c.play == "certify 0") {
      auto box = checkBox();
      ASSERT_TRUE(box) << presentedClassName();
      std::shared_ptr<uikit::Button> go;
      // The box may hold a button without a title; the one that goes on to the certification is
      // found by having one.
      for (const auto& v : box->subviews())
        if (auto button = std::dynamic_pointer_cast<uikit::Button>(v); button && !button->currentTitle().empty())
          go = button;
      ASSERT_TRUE(go);
      ASSERT_TRUE(ScreenDriver::tapView(go).ok);
      advance(1);
      drain();
      auto certify = presentedPage<session::test::TestCertifyPage>();
      ASSERT_TRUE(certify) << presentedClassName();
      certify->finish(0, json::object());
    } else if (c.play == "risk passed" || c.play == "risk failed") {
      auto risk = presentedPage<session::test::TestRiskPage>();
      ASSERT_TRUE(risk) << presentedClassName();
      risk->finish(c.play == "risk passed");
    }
    advance(1);
    // The page's reload, once the gate has ended.
    ASSERT_TRUE(qf::testing::pumpUntil([] { return platform::HttpTransport::shared().inFlight() == 0; }));
    drain();
    if (c.click) {
      ASSERT_EQ(records(c.click).size(), 1u);
      // Exactly one more request than before the tap: the gate's own requests go to other paths
      // and do not count here.
      EXPECT_EQ(received(kHome).size(), homeBefore + 1) << "the page reloads whatever the outcome";
    } else {
      EXPECT_TRUE(records("IdHomePageClickAuth").empty());
      EXPECT_TRUE(records("IdHomePageClickRiskTest").empty());
      EXPECT_EQ(received(kHome).size(), homeBefore);
      EXPECT_EQ(presentedClassName(), "");
    }
    // Just the passed risk test posts a switch, and once: to tab 1, the wealth list. All other
    // outcomes leave the user on Home.
    EXPECT_EQ(posted, c.wealthTab ? std::vector<std::string>{"1"} : std::vector<std::string>{});
    // The web address beside an in-app link is never followed.
    EXPECT_EQ(home->navigationController()->viewControllers().size(), 1u);
    token.reset();
    logOutThroughKit();
    advance(1);
    // The logout can leave a login screen up. It is closed if it still exists, so that it does not
    // cover the next round's page.
    if (auto screen = login->last.lock()) screen->close();
    drain();
  }
}

// The page's bar lies over the top of the table. On each screen the prompt
// strip sits wholly below the bar, where a finger works it by its text, and
// every part of the header (logged in or not) stays inside its section,
// with the strip and without.
TEST_F(HomePageTest, ThePromptStripLiesBelowTheBarAndTheHeaderFitsItsSection) {
  logIn("U1", "tk1");
  for (auto size : {platform::Device::ScreenSize::Medium375x667, platform::Device::ScreenSize::Small320x568}) {
    platform::Device::current().selectScreen(size);
    // The window keeps its old frame when the screen changes, so it is resized before the page is
    // built and laid out in it.
    window->setFrame(uikit::Screen::bounds());
    for (bool withStrip : {true, false}) {
      SCOPED_TRACE(std::to_string(uikit::Screen::width()) + (withStrip ? " with the strip" : " without"));
      json reply = {{"assets", {{"assets", 100}}}};
      if (withStrip) {
        // Gives no in-app link, so a tap on the strip follows the web address.
        reply["topInfo"] = {{"leftHint", "您尚未完成风险测评"}, {"rightHint", "去测评"},
                            {"httpUrl", "https://h.example/risk"}};
      }
      answer(kHome, ok(reply));
      openHome(received(kHome).size() + 1);
      auto header = home->selfAssetsView;
      ASSERT_TRUE(header);
      const uikit::Rect bar = home->navBarView->convertRectTo(home->navBarView->bounds(), nullptr);
      const uikit::Rect section = header->convertRectTo(header->bounds(), nullptr);
      EXPECT_EQ(section.height(), withStrip ? 164 : 120);
      std::vector<std::shared_ptr<uikit::View>> parts(header->subviews());
      // The list grows while it is walked, which makes this a visit of the whole view tree. It has
      // to go by index and copy each part, because inserting can move the elements. Buttons are
      // checked themselves but not entered.
      for (size_t i = 0; i < parts.size(); ++i) {
        const auto part = parts[i];
        if (!std::dynamic_pointer_cast<uikit::Button>(part))
          parts.insert(parts.end(), part->subviews().begin(), part->subviews().end());
        const uikit::Rect r = part->convertRectTo(part->bounds(), nullptr);
        // Both limits are in window coordinates: no part may start above the bar's lower edge or
        // end below the section.
        EXPECT_GE(r.y(), bar.maxY()) << part->className() << " " << ScreenDriver::dump();
        EXPECT_LE(r.maxY(), section.maxY()) << part->className() << " " << ScreenDriver::dump();
      }
      if (!withStrip) {
        EXPECT_FALSE(shows("去测评"));
        continue;
      }
      // Found by its text and tapped where it lies, so the tap would miss if the bar covered the
      // strip.
      auto tapped = ScreenDriver::tap("去测评");
      ASSERT_TRUE(tapped.ok) << tapped.error;
      advance(1);
      auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(home->navigationController()->viewControllers().back());
      ASSERT_TRUE(web);
      EXPECT_EQ(web->url(), "https://h.example/risk");
      home->navigationController()->popToRoot(false);
      drain();
    }
  }
}

// Without a link the figures area leads to the Mine tab, number 3; with an in-app link it leads to
// that page's tab, and the web address beside the link is ignored.
TEST_F(HomePageTest, TheFiguresAreaReportsWhereItLeadsAndOpensIt) {
  ASSERT_NO_FATAL_FAILURE(unlock("0000000001100011"));
  struct Case {
    json assetsInfo;  // the figures area's link; null for none
    std::string target;
    size_t tab;
  } cases[] = {
      {nullptr, "ZQRMineViewController", 3},
      {{{"nativeUrl", "native://wealthPage"}, {"httpUrl", "https://h.example/ignored"}}, "ZQRWealthListViewController", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    json data = {{"assets", {{"assets", 100}}}};
    // For the first case the key is left out of the reply altogether.
    if (!c.assetsInfo.is_null()) data["assetsInfo"] = c.assetsInfo;
    answer(kHome, ok(data));
    home.reset();
    openHome(received(kHome).size() + 1);
    forgetRecords();
    ASSERT_TRUE(ScreenDriver::tapView(home->selfAssetsView->assetsAreaView).ok) << ScreenDriver::dump();
    advance(1);
    drain();
    const auto clicks = records("IdHomePageClickSelfAssets");
    ASSERT_EQ(clicks.size(), 1u);
    // The click names the page it ends on, so the target has to be worked out before the tab is
    // switched.
    EXPECT_EQ(paramsOf(clicks[0]).value("tar_page", "<none>"), widgetId(c.target));
    EXPECT_EQ(tabs->selectedIndex(), c.tab);
    // The destination is reached by selecting its tab; nothing is pushed on Home's own stack.
    EXPECT_EQ(home->navigationController()->viewControllers().size(), 1u);
    tabs->setSelectedIndex(0);
    drain();
  }
}

// Shows three ways a product address is treated. A special name opens the page bundled with the
// app. On the configured web host the token mark is replaced by the user's token, giving t=tk1. On
// any other host the whole parameter is removed, leaving just a=1, so the token does not reach it.
TEST_F(HomePageTest, ProductAddressesOpenTheBundledPageOrFillTheTokenOnlyOnTheWebHost) {
  logIn("U1", "tk1");
  const std::string webHost = shell::ZQRConstant::share()->h5_server_base_URL();
  const std::string bundled =
      "file://" + (platform::Bundle::main().root() / "Attachments" / "index.html").string();
  struct Row {
    std::string httpUrl;
    std::string opened;
  } rows[] = {
      {"html5_test", bundled},
      {webHost + "/p?t={{token}}&a=1", webHost + "/p?t=tk1&a=1"},
      {"https://elsewhere.example/p?t={{token}}&a=1", "https://elsewhere.example/p?a=1"},
  };
  json products = json::array();
  for (size_t i = 0; i < std::size(rows); ++i)
    products.push_back({{"displayName", "网页" + std::to_string(i)}, {"projectType", 1}, {"httpUrl", rows[i].httpUrl}});
  answer(kHome, ok({{"productClassList", json::array({classOf("定期", 3, products)})}}));
  openHome();
  auto nav = home->navigationController();
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].httpUrl);
    forgetRecords();
    auto cell = home->homePageTableView->cellForRow({3, static_cast<int>(i)});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ScreenDriver::tapView(cell).ok) << ScreenDriver::dump();
    advance(1);
    auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url(), rows[i].opened);
    EXPECT_EQ(web->webTitle(), "网页" + std::to_string(i));
    // Product pages get no reporting name of their own, unlike the page of the built-in guess
    // entry.
    EXPECT_EQ(shell::zqr_widget_name(std::static_pointer_cast<uikit::ViewController>(web)), "ZQRWebViewController");
    const auto clicks = records("IdHomePageClickFastInvest");
    ASSERT_EQ(clicks.size(), 1u);
    // The click reports the address as the server sent it, mark included, and not the one opened
    // with the token in it.
    EXPECT_EQ(paramsOf(clicks[0]).value("tar_url", "<none>"), rows[i].httpUrl);
    nav->popToRoot(false);
    drain();
    window->layoutIfNeeded();
  }
}

TEST_F(HomePageTest, ExposuresFollowTheScreenInOrderAfterEachAppearance) {
  logIn("U1", "tk1");
  // Three activities, of which the null one is dropped and the last has no code. Two exposures are
  // expected, the second with an empty id.
  answer(kHome, ok({{"activities", json::array({{{"code", "A1"}, {"pic", "a"}}, nullptr, {{"pic", "b"}}})},
                    {"saftyInfo", {{"content", "存管"}}},
                    {"topInfo", {{"nativeUrl", "native://riskTest"}}}}));
  openHome();
  // Opening the page makes records too; clearing them leaves those of the return alone.
  forgetRecords();
  comeBack();
  drain();
  const std::vector<std::string> loggedIn = {"IdHomePageProductNav",     "IdHomePageSelfAssets",
                                             "IdHomePageActivityExpose", "IdHomePageActivityExpose",
                                             "IdHomePageSaftyExpose",    "IdHomePageShowRiskTest"};
  // The sequence matters as well as the set: the entries come first and the prompt strip last,
  // though it is drawn in the header.
  EXPECT_EQ(namesInOrder("IdHomePage"), loggedIn);
  const auto activities = records("IdHomePageActivityExpose");
  ASSERT_EQ(activities.size(), 2u);
  EXPECT_EQ(paramsOf(activities[0]).value("adid", "<none>"), "A1");
  EXPECT_EQ(paramsOf(activities[1]).value("adid", "<none>"), "");

  logOutThroughKit();
  forgetRecords();
  comeBack();
  drain();
  auto loggedOut = loggedIn;
  // After the logout only the second record changes, from the assets to the login prompt. The rest
  // stay, since the page still holds the model it had.
  loggedOut[1] = "IdHomePageSelfLogin";
  EXPECT_EQ(namesInOrder("IdHomePage"), loggedOut);
}

TEST_F(HomePageTest, OnlyAReplyBeforeTheFirstAppearanceReportsTheExposures) {
  answer(kHome, ok({{"activities", json::array({{{"code", "A1"}, {"pic", "a"}}})}}));
  // Loaded but not shown yet: the reply reports what it brought.
  forgetRecords();
  home = std::make_shared<ZQRHomePageViewController>();
  // Asking for the view loads the page, which sends the start request without the page ever being
  // put in a tab.
  ASSERT_TRUE(home->view());
  ASSERT_TRUE(waitForRequests(kHome, 1));
  drain();
  ASSERT_TRUE(home->homePageData);
  EXPECT_EQ(records("IdHomePageActivityExpose").size(), 1u);

  // Shown first: the reply that follows the appearance reports nothing.
  forgetRecords();
  // Opens a second page, so the total is two: one request from the page above and one from this.
  openHome(2);
  ASSERT_TRUE(home->homePageData);
  EXPECT_TRUE(records("IdHomePageActivityExpose").empty());
}

TEST_F(HomePageTest, TheActivitySectionIsAsHighAsItsTilesNeed) {
  auto activities = [](int n) {
    json list = json::array();
    for (int i = 0; i < n; ++i) {
      const std::string id = std::to_string(i);
      list.push_back({{"code", "A" + id}, {"pic", "p"}, {"httpUrl", "https://h.example/" + id}});
    }
    return list;
  };
  answer(kHome, ok({{"activities", activities(1)}}));
  openHome();
  // A tile is 80 points high at a width of 375 and scales with the screen.
  const double tile = uikit::Screen::width() * 80 / 375;
  struct Case {
    int tiles;
    double height;
  } cases[] = {{1, tile}, {2, tile}, {3, 2 * tile + 1}, {4, 3 * tile + 2}};
  size_t asked = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tiles);
    answer(kHome, ok({{"activities", activities(c.tiles)}}));
    home->reloadData();
    // The running total starts at 1 for the opening request, so the first case waits for the
    // second.
    ASSERT_TRUE(waitForRequests(kHome, ++asked));
    drain();
    window->layoutIfNeeded();
    auto& table = *home->homePageTableView;
    table.layoutIfNeeded();
    auto shown = table.headerView(2);
    ASSERT_TRUE(shown) << ScreenDriver::dump();
    // The tiles are the header view of section 2 and not a cell in it, so the section's header
    // height has to match what they need.
    EXPECT_EQ(shown, home->activitiesView);
    EXPECT_DOUBLE_EQ(shown->frame().height(), c.height);
    // The rows below start where the tiles end.
    ASSERT_TRUE(table.headerView(3));
    EXPECT_GE(table.headerView(3)->frame().y(), shown->frame().maxY());
  }
}

// The entries' icons and the activity tiles show what the server sends, with
// the app's own loader: every picture arrives in the view that asked for it.
TEST_F(HomePageTest, TheEntriesAndTheTilesShowThePicturesTheServerSends) {
  // Put in place before the page opens, so the first picture request already goes through it.
  qf::testing::RealImageLoader real;
  const std::string base = backend().baseUrl();
  // One path answers for both entries and the other for both tiles, as each is the common start of
  // two addresses. The two kinds differ in size, so a mix-up would show.
  answer("/pics/entry", qf::testing::pictureReply(106, 106));
  answer("/pics/tile", qf::testing::pictureReply(375, 160));
  logIn("U1", "tk1");
  answer(kHome, ok({{"functions", {{"perNumber", 4},
                                   {"funcList", json::array({{{"title", "甲"}, {"pic", base + "/pics/entry1.png"}},
                                                             {{"title", "乙"}, {"pic", base + "/pics/entry2.png"}}})}}},
                    {"activities", json::array({{{"pic", base + "/pics/tile1.png"}, {"httpUrl", "https://h.example/a"}},
                                                {{"pic", base + "/pics/tile2.png"}, {"httpUrl", "https://h.example/b"}}})},
                    {"assets", {{"assets", 100}}}}));
  openHome();
  const std::vector<std::string> shown = {
      qf::testing::shownPicture(106, 106, base + "/pics/entry1.png"),
      qf::testing::shownPicture(106, 106, base + "/pics/entry2.png"),
      qf::testing::shownPicture(375, 160, base + "/pics/tile1.png"),
      qf::testing::shownPicture(375, 160, base + "/pics/tile2.png"),
  };
  // Pictures load in the background after the reply is handled, so the screen is read again on
  // each turn until all four addresses appear with their sizes.
  EXPECT_TRUE(qf::testing::pumpUntil([&] {
    return qf::testing::showsAll(ScreenDriver::dump(), shown);
  })) << ScreenDriver::dump();
}

}  // namespace
}  // namespace qf::home::pagetest
