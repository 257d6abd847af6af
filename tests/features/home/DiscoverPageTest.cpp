/*
 * Drives the Discover tab from its request paths up to taps, refreshes and paging, against a test
 * backend whose replies are set with answer. A page test sets the replies first, calls openFinder
 * to put the page in tab 2, and then acts through ScreenDriver or finger gestures. After an action
 * that sends a request it waits for the request count and drains before it reads state. Counts add
 * up over a test, so a wait names the total so far, and hold with release lets a test choose the
 * order in which replies arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "features/home/ZQRFinderBannerCell.h"
#include "features/home/ZQRFinderNewsHeaderCellCategory.h"
#include "features/home/ZQRFinderNewsHeaderView.h"
#include "features/home/ZQRFinderNewsListCell.h"
#include "features/home/ZQRFinderTopViewCell.h"
#include "features/home/ZQRFinderTopViewCellItem.h"
#include "features/home/ZQRFinderViewController.h"
#include "features/home/ZQRNewsDetailViewController.h"
#include "features/home/client/ZQRFinderNetworkClient.h"
#include "features/home/client/ZQRFinderPageModel.h"
#include "features/home/client/ZQRMessageNewsNetworkClient.h"
#include "network/ZQRCacheDataManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/runtime/NotificationCenter.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRConstant.h"
#include "tests/features/home/HomeTabsFixture.h"
#include "tests/support/net/ServedPictures.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/ZQRWebViewController.h"

namespace qf::home::discovertest {
namespace {

using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;
using wealth::test::ok;
using wealth::test::refused;

constexpr const char* kFinder = "/api/app/finderPage/";
constexpr const char* kNewsPage = "/api/app/messageNewsListPage/";
constexpr const char* kNewsItem = "/api/app/messageNews/";
constexpr const char* kRiskResult = "/api/user/saveRiskRateApp/";

// Ids run on from first, and title and link carry the same number, so newsItems(100, 5) gives 100
// to 104 and a row on screen can be matched to its reply.
json newsItems(int first, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i)
    list.push_back({{"id", first + i}, {"title", "新闻" + std::to_string(first + i)}, {"url", "https://n.example/" + std::to_string(first + i)}});
  return list;
}
// pageSize stays 5 whatever count is, so a count below 5 makes a short page, which the Discover
// page takes as the last one.
json newsPage(int first, int count) { return {{"pageSize", 5}, {"dataList", newsItems(first, count)}}; }
// Column 7 and default category 1 turn up later in request paths such as /7/1/2/5. News ids start
// at 100, apart from the 200s to 600s used for separate news replies, so an id tells where a row
// came from. Passing meta replaces the whole column record, categories included.
json finderPage(int newsCount, const json& meta = {{"columnId", 7},
                                                   {"columnName", "栏目"},
                                                   {"defaultCategoryId", 1},
                                                   {"messageNewsCategories",
                                                    json::array({{{"categoryId", 1}, {"categoryName", "甲"}},
                                                                 {{"categoryId", 2}, {"categoryName", "乙"}},
                                                                 {{"categoryId", 3}, {"categoryName", "丙"}}})}}) {
  return {{"topItems", json::array({{{"type", 1}, {"title", "新手专区"}}, {{"type", 2}, {"title", "风险测评"}},
                                    {{"type", 3}, {"title", "邀请好友"}}})},
          {"banners", json::array({{{"pic", "https://p.example/b.png"}, {"nativeUrl", "native://minePage"}}})},
          {"messageNewsColumnMeta", meta},
          {"messageNewsPage", newsPage(100, newsCount)}};
}

// The Discover tab as tab 2's root, the response cache on.
class DiscoverPageTest : public test::HomeTabsFixture {
 protected:
  // The test's own hold on the page is dropped before the base fixture takes down what the page
  // runs on.
  void TearDown() override {
    finder.reset();
    HomeTabsFixture::TearDown();
  }
  // The reply for kFinder must be set before this call, because opening the tab sends the first
  // request and the helper waits for it. Layout runs again after the drain so that the cells match
  // the data that has just arrived.
  void openFinder() {
    finder = std::make_shared<ZQRFinderViewController>();
    auto nav = shell::ZQRNav::initWithRootViewController(finder);
    auto pages = tabs->viewControllers();
    pages[2] = nav;
    tabs->setViewControllers(pages);
    tabs->setSelectedIndex(2);
    window->layoutIfNeeded();
    EXPECT_TRUE(waitForRequests(kFinder, 1));
    drain();
    window->layoutIfNeeded();
  }
  int newsSection() const { return finder->findTypeSection(ZQRFinderViewController::kNews); }
  // An item without an id appears as -1, so the result keeps the list's length and order.
  std::vector<int64_t> newsIds() const {
    std::vector<int64_t> ids;
    for (const auto& n : finder->newsArray) ids.push_back(n.identifier.value_or(-1));
    return ids;
  }
  // A category tap as a person makes it, on the header the table shows.
  void tapCategory(int index) {
    // A failed ASSERT in this helper ends only the helper, not the test that called it.
    auto table = finder->tableView.lock();
    auto header = std::dynamic_pointer_cast<ZQRFinderNewsHeaderView>(table->headerView(newsSection()));
    ASSERT_TRUE(header);
    // Scrolled to the middle of the list first, as a person brings it into view.
    const double y = header->frame().midY() - table->bounds().height() / 2;
    // The clamp keeps the offset within the table's scroll range. With a header centre at 200 and
    // a list 600 high, y is -100, which a minimum of 0 would lift to 0. The layouts that follow
    // put the header and its category cells in place before the cell is looked up and tapped.
    table->setContentOffset({0, std::clamp(y, table->minimumOffset().y, table->maximumOffset().y)});
    window->layoutIfNeeded();
    header->categoryView->layoutIfNeeded();
    auto cell = header->categoryView->cellForItem({0, index});
    ASSERT_TRUE(cell) << ScreenDriver::dump();
    const auto tapped = ScreenDriver::tapView(cell);
    ASSERT_TRUE(tapped) << tapped.error;
  }
  // A finger pushes the news list up and lets go; the reply lands.
  void pullUpForMore(size_t newsRequests) {
    // newsRequests is the total expected since the test began, not what this pull adds: after two
    // category taps the first pull waits for 3.
    ASSERT_TRUE(pullUp(finder->tableView.lock()));
    ASSERT_TRUE(waitForRequests(kNewsPage, newsRequests));
    drain();
  }
  // A finger pulls the page down and lets go.
  void pullToRefresh() { ASSERT_TRUE(pullDown(finder->tableView.lock())); }

  std::shared_ptr<ZQRFinderViewController> finder;
};

TEST_F(DiscoverPageTest, EachRequestAsTheServerSeesIt) {
  answer(kFinder, ok(finderPage(1)));
  answer(kNewsPage, ok(newsPage(1, 1)));
  answer(kNewsItem, ok(newsItems(23, 1)[0]));
  answer("/api/app/riskRate/", ok(json::object()));
  auto ignore = [](bool, std::shared_ptr<model::ZQRNetworkModel>) {};
  ZQRFinderNetworkClient::fetchFinderPageWithStatePresenter(nullptr, ignore);
  ZQRMessageNewsNetworkClient::fetchMessageNewsWithColumnId(7, 0, 1, 5, nullptr, ignore);
  ZQRMessageNewsNetworkClient::fetchMessageNewsWithId(json(23), nullptr, ignore);
  ZQRFinderNetworkClient::fetchRiskQuestions(nullptr, ignore);
  ZQRFinderNetworkClient::postRiskResult("tk123", 3, 1, nullptr, ignore);
  // Four of the five calls go under /api/app/. The risk result is posted under /api/user/ and so
  // needs a wait of its own.
  ASSERT_TRUE(waitForRequests("/api/app/", 4));
  ASSERT_TRUE(waitForRequests(kRiskResult, 1));
  drain();
  const auto post = received(kRiskResult).front();
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, kRiskResult);
  // The hashed text joins the values in the order of their parameter names: flag 1, riskResult 3,
  // token tk123 and version v1 make 13tk123v1. The appKey itself is not part of it.
  EXPECT_EQ(post.paramMap(), (std::map<std::string, std::string>{{"version", "v1"},
                                                                 {"token", "tk123"},
                                                                 {"riskResult", "3"},
                                                                 {"flag", "1"},
                                                                 {"appKey", sha512Hex("13tk123v1")}}));
  // Path and hash order the same values differently. The news list path ends in column, category,
  // page and size, /7/0/1/5, while the hash puts the category before the column and the version
  // last, 0715v3. A request without further values hashes its version alone.
  struct Row {
    const char* prefix;
    std::string path;
  } rows[] = {{kFinder, std::string(kFinder) + "v3/" + sha512Hex("v3")},
              {kNewsPage, std::string(kNewsPage) + "v3/" + sha512Hex("0715v3") + "/7/0/1/5"},
              {kNewsItem, std::string(kNewsItem) + "v3/" + sha512Hex("23v3") + "/23"},
              {"/api/app/riskRate/", "/api/app/riskRate/v1/" + sha512Hex("v1")}};
  for (const auto& r : rows) {
    auto got = received(r.prefix);
    ASSERT_EQ(got.size(), 1u) << r.prefix;
    EXPECT_EQ(got[0].path, r.path);
  }
}

TEST_F(DiscoverPageTest, RecordsMapAndWriteBack) {
  auto d = ZQRFinderPageModel::modelWithDefaultData();
  // The four parts are checked together because the lines below dereference them.
  ASSERT_TRUE(d->topItems && d->banners && d->messageNewsColumnMeta && d->messageNewsPage);
  EXPECT_EQ(d->topItems->size(), 3u);
  EXPECT_EQ((*d->topItems)[2].title, "邀请好友");
  EXPECT_EQ(d->banners->size(), 1u);
  EXPECT_EQ(d->messageNewsColumnMeta->columnName, "珂垣金融说");
  ASSERT_EQ(d->messageNewsColumnMeta->messageNewsCategories->size(), 1u);
  EXPECT_EQ((*d->messageNewsColumnMeta->messageNewsCategories)[0].categoryName, "全部");
  ASSERT_EQ(d->messageNewsPage->dataList()->size(), 1u);

  ZQRMessageNewsRecommendModel item;
  ASSERT_TRUE(item.initWithDictionary({{"id", 23}, {"createTime", "2016-03-28 10:20:30"}}));
  EXPECT_EQ(item.identifier, 23);
  // A round trip through the dictionary must lose nothing, as the page cache stores what
  // dictionaryFromModel writes. The key id maps to the member identifier in both directions.
  const json written = item.dictionaryFromModel();
  EXPECT_EQ(written["id"], 23);
  EXPECT_EQ(written["createTime"], "2016-03-28 10:20:30");
  ZQRMessageNewsRecommendModel again;
  ASSERT_TRUE(again.initWithDictionary(written));
  EXPECT_EQ(again.identifier, 23);
  EXPECT_EQ(again.createTime, item.createTime);

  ZQRFinderTopItemModel top;
  top.initWithDictionary({{"title", "x"}});
  // A record without a type parses to 0, which is drawn in the same colour as type 1.
  EXPECT_EQ(top.parseType(), 0);
}

TEST_F(DiscoverPageTest, StartsFromTheBuiltInPageThenTheServerAndTheCache) {
  // The first request is refused and nothing has been saved yet, so the single news item comes
  // from the built-in page. One item is less than a full page, hence noMoreRecords.
  answer(kFinder, refused("服务忙"));
  openFinder();
  ASSERT_TRUE(finder->data);
  EXPECT_EQ(finder->sections, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(finder->newsArray.size(), 1u);
  EXPECT_TRUE(finder->noMoreRecords);
  EXPECT_TRUE(shows("服务忙")) << ScreenDriver::dump();
  EXPECT_EQ(statistics("IdFinderTopViewShowCount"), 1u);
  EXPECT_EQ(statistics("IdFinderNewsListShowCount"), 1u);

  auto& table = *finder->tableView.lock();
  const double w = uikit::Screen::width();
  // Both row heights follow the screen width. At 375 the first is 108 + 10 = 118, and the second
  // is 340 × 191.5 / 340 + 108.5 = 300: only the 191.5 part scales, the remaining 108.5 is fixed.
  EXPECT_DOUBLE_EQ(finder->heightForRow(table, {1, 0}), w * 108 / 375 + 10);
  EXPECT_DOUBLE_EQ(finder->heightForRow(table, {2, 0}), (w - 35) * 191.5 / 340 + 300 - 191.5);
  EXPECT_EQ(finder->heightForHeader(table, 2), 88);

  // A successful refresh shows and saves the page; the next page starts from it.
  answer(kFinder, ok(finderPage(5)));
  pullToRefresh();
  ASSERT_TRUE(waitForRequests(kFinder, 2));
  drain();
  EXPECT_EQ(finder->newsArray.size(), 5u);
  EXPECT_FALSE(finder->noMoreRecords);
  // The finder reply already brought the first page of news, so the next news request asks for
  // page 2.
  EXPECT_EQ(finder->nextFetchPageNo, 2);
  auto cached = network::ZQRCacheDataManager::loadData(network::ZQRCacheDataManager::kFinderPageModel);
  ASSERT_TRUE(cached);
  EXPECT_EQ((*cached)["messageNewsColumnMeta"]["columnId"], 7);

  // This controller is never put in a tab, so column 7 can only come from the page saved above.
  auto second = std::make_shared<ZQRFinderViewController>();
  EXPECT_EQ(second->loadDefaultFinderPageData()->messageNewsColumnMeta->columnId, 7);
}

TEST_F(DiscoverPageTest, PagingNeverDuplicatesOrMixesNews) {
  answer(kFinder, ok(finderPage(5)));
  openFinder();
  // Pull-only: in view is not enough; a plain footer still loads on sight.
  EXPECT_FALSE(finder->loadMoreFooter->isAutomaticallyRefresh());
  EXPECT_TRUE(ui::PlDIYAutoFooter::footerWithRefreshingBlock([] {})->isAutomaticallyRefresh());

  // Category B then C before B answers: only C's list shows.
  hold(kNewsPage);
  // Category 3 gets ids from 300 and the other category ids from 200, so the first id on screen
  // tells whose reply won.
  answer(kNewsPage, [](const RecordedRequest& r) {
    const bool c = r.path.find("/7/3/1/5") != std::string::npos;
    return ok(newsPage(c ? 300 : 200, 5));
  });
  // Tap indexes count from 0 and category ids from 1, so these taps ask for categories 2 and 3.
  // Both replies are held; releasing index 1 first answers category 3, and the late reply for
  // category 2 must then change nothing.
  tapCategory(1);
  tapCategory(2);
  ASSERT_TRUE(waitForRequests(kNewsPage, 2));
  release(kNewsPage, 1);
  drain();
  release(kNewsPage, 0);
  drain();
  ASSERT_EQ(newsIds().front(), 300);
  EXPECT_EQ(finder->categoryId, 3);
  EXPECT_EQ(finder->nextFetchPageNo, 2);

  // Load more: three more rows, the first scrolled to the bottom, no more pages.
  answer(kNewsPage, ok(newsPage(400, 3)));
  release(kNewsPage, 2);
  // News replies are still held for the rest of the test, so each further request needs a release
  // with its own index. Index 2, the third request, was let through in advance.
  pullUpForMore(3);
  advance(1);
  EXPECT_NE(received(kNewsPage).back().path.find("/7/3/2/5"), std::string::npos);
  // Five rows and three new ones make 8, and three is below the page size of 5, so paging ends
  // here.
  EXPECT_EQ(finder->newsArray.size(), 8u);
  EXPECT_TRUE(finder->noMoreRecords);
  auto table = finder->tableView.lock();
  const auto& inserted = table->rowInsertions();
  ASSERT_FALSE(inserted.empty());
  EXPECT_EQ(inserted.back().rows.size(), 3u);
  // The first new row stands at the bottom edge of the list.
  const auto firstNew = table->rectForRow({newsSection(), 5});
  ASSERT_TRUE(firstNew);
  // The old rows are 0 to 4, so row 5 is the first new one. Its lower edge less the visible height
  // is the offset that sets it on the bottom edge, which leaves row 6, id 401, out of sight.
  EXPECT_DOUBLE_EQ(table->contentOffset().y, firstNew->maxY() - table->bounds().height());
  EXPECT_TRUE(ScreenDriver::findByText("新闻401").empty()) << "the rows after it are still below";
  EXPECT_FALSE(ScreenDriver::findByText("新闻400").empty()) << ScreenDriver::dump();

  // A tap on the category already shown asks nothing.
  const size_t asked = received(kNewsPage).size();
  tapCategory(2);
  drain();
  EXPECT_EQ(received(kNewsPage).size(), asked);
  EXPECT_EQ(finder->newsArray.size(), 8u);

  // An empty category keeps the list and the selection.
  answer(kNewsPage, ok(newsPage(0, 0)));
  release(kNewsPage, 3);
  tapCategory(0);
  ASSERT_TRUE(waitForRequests(kNewsPage, 4));
  drain();
  EXPECT_EQ(finder->newsArray.size(), 8u);
  EXPECT_EQ(finder->categoryId, 3);

  // A load-more in flight across a successful refresh is dropped.
  answer(kFinder, ok(finderPage(5)));
  // The short page had ended paging. This refresh brings a full page of five, so the pull further
  // down can send a request again.
  pullToRefresh();
  ASSERT_TRUE(waitForRequests(kFinder, 2));
  drain();
  answer(kNewsPage, ok(newsPage(500, 5)));
  ASSERT_TRUE(pullUp(finder->tableView.lock()));
  ASSERT_TRUE(waitForRequests(kNewsPage, 5));
  // The load-more reply is still held while this refresh completes. Releasing it afterwards must
  // not append ids from 500, and the footer must stop refreshing although its reply was dropped.
  pullToRefresh();
  ASSERT_TRUE(waitForRequests(kFinder, 3));
  release(kNewsPage, 4);
  drain();
  EXPECT_EQ(newsIds(), (std::vector<int64_t>{100, 101, 102, 103, 104}));
  EXPECT_FALSE(finder->loadMoreFooter->isRefreshing());
}

TEST_F(DiscoverPageTest, NoIdsSendNoNewsRequest) {
  // The column record has a name but no column or category id to ask with. Five items would be a
  // full page, yet the pull sends nothing and the footer ends in NoMoreData.
  answer(kFinder, ok(finderPage(5, {{"columnName", "无编号"}})));
  openFinder();
  ASSERT_TRUE(pullUp(finder->tableView.lock()));
  drain();
  EXPECT_TRUE(received(kNewsPage).empty());
  EXPECT_EQ(finder->loadMoreFooter->state(), uikit::RefreshState::NoMoreData);
}

TEST_F(DiscoverPageTest, TapsReportAndOpen) {
  answer(kFinder, ok(finderPage(5)));
  openFinder();
  auto nav = finder->navigationController();
  // Opening the page has already recorded its show counts; clearing them leaves only what the taps
  // below report.
  forgetRecords();
  auto banner = finder->tableView.lock()->cellForRow({finder->findTypeSection(ZQRFinderViewController::kBanners), 0});
  ASSERT_TRUE(banner);
  ASSERT_TRUE(ScreenDriver::tapView(banner).ok) << ScreenDriver::dump();
  advance(1);
  ASSERT_EQ(records("IdFinderBannarClickCount").size(), 1u);
  EXPECT_NE(records("IdFinderBannarClickCount")[0].find("native://minePage"), std::string::npos);
  // The banner's native link can lead to another tab, so Discover is selected again before the
  // next tap.
  tabs->setSelectedIndex(2);
  drain();

  // The invite tile opens the invitation page named for statistics.
  auto strip = std::dynamic_pointer_cast<ZQRFinderTopViewCell>(finder->tableView.lock()->cellForRow({0, 0}));
  ASSERT_TRUE(strip);
  ASSERT_TRUE(ScreenDriver::tap("邀请好友")) << ScreenDriver::dump();
  advance(1);
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->viewControllers().back());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), shell::ZQRConstant::share()->h5_server_base_URL() + "/h5active/yaoqing.html");
  EXPECT_EQ(shell::zqr_widget_name(std::static_pointer_cast<uikit::ViewController>(web)), "IdInviteFriendsShowCount");
  nav->popToRoot(false);
  drain();

  // A news row opens the detail page with the item, sending no item request.
  auto row = finder->tableView.lock()->cellForRow({newsSection(), 0});
  ASSERT_TRUE(row);
  ASSERT_TRUE(ScreenDriver::tapView(row).ok) << ScreenDriver::dump();
  advance(1);
  auto detail = std::dynamic_pointer_cast<ZQRNewsDetailViewController>(nav->viewControllers().back());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->dataUrl, "https://n.example/100");
  EXPECT_TRUE(received(kNewsItem).empty());
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed);
}

TEST_F(DiscoverPageTest, CellsSizeColourAndSelect) {
  EXPECT_EQ(ZQRFinderTopViewCell::itemSize(3, 375).width, 115);
  EXPECT_EQ(ZQRFinderTopViewCell::itemSize(4, 320).width, 105);
  // Only types 2 and 3 have a colour of their own here; 0, 1 and 7 share one, so a type outside
  // the known tiles is still drawn.
  for (auto [type, colour] : {std::pair{0, uikit::Color::rgb(15, 208, 189)}, {1, uikit::Color::rgb(15, 208, 189)},
                              {2, uikit::Color::rgb(250, 120, 133)}, {3, uikit::Color::rgb(251, 157, 112)},
                              {7, uikit::Color::rgb(15, 208, 189)}})
    EXPECT_EQ(ZQRFinderTopViewCellItem::colorOfType(type), colour) << type;

  ZQRMessageNewsColumnMetaModel meta;
  meta.initWithDictionary(finderPage(0)["messageNewsColumnMeta"]);
  // Ids 1, 2 and 3 stand at positions 0, 1 and 2, so id 2 selects position 1. No id at all, or 99,
  // which is not in the list, selects position 0.
  struct Case {
    std::optional<int64_t> given;
    int64_t selected;
  } cases[] = {{std::nullopt, 0}, {2, 1}, {99, 0}};
  for (const auto& c : cases) {
    auto header = ZQRFinderNewsHeaderView::loadFromLayout();
    header->initWithData(meta, c.given);
    EXPECT_EQ(header->categorySelectedIndex, c.selected);
  }
  auto category = ZQRFinderNewsHeaderCellCategory::loadFromLayout();
  // The selected flag is set before initWithData, which applies it to the colour and the sign. The
  // later change is applied by updateDisplay.
  category->selected = true;
  category->initWithData((*meta.messageNewsCategories)[0], {0, 0});
  EXPECT_EQ(category->categoryTitle->textColor, uikit::Color::rgb(37, 145, 255));
  EXPECT_FALSE(category->selectedSign->hidden);
  category->selected = false;
  category->updateDisplay();
  EXPECT_EQ(category->categoryTitle->textColor, uikit::Color::rgb(102, 102, 102));
  EXPECT_TRUE(category->selectedSign->hidden);

  auto row = ZQRFinderNewsListCell::loadFromLayout();
  // Even an item with no fields asks the loader for a picture, and the placeholder is what the row
  // has to show.
  row->initWithData(ZQRMessageNewsRecommendModel{}, {0, 0});
  ASSERT_FALSE(images->requests().empty());
  EXPECT_EQ(images->requests().back().placeholderName, "public_default_pic");
}

TEST_F(DiscoverPageTest, AfterAFailedRefreshTheCachedPageLoadsPageTwo) {
  // The page is saved before the tab opens and the server refuses, so the five rows come from the
  // cache. They count as a full first page: the pull asks for page 2 of default category 1, which
  // gives 5 + 5 = 10 rows and makes page 3 the next.
  ZQRFinderPageModel cached;
  ASSERT_TRUE(cached.initWithDictionary(finderPage(5)));
  network::ZQRCacheDataManager::saveData(cached.dictionaryFromModel(), network::ZQRCacheDataManager::kFinderPageModel);
  answer(kFinder, wealth::test::refused("忙"));
  openFinder();
  EXPECT_EQ(finder->newsArray.size(), 5u);
  EXPECT_FALSE(finder->noMoreRecords);
  answer(kNewsPage, ok(newsPage(600, 5)));
  pullUpForMore(1);
  EXPECT_NE(received(kNewsPage).back().path.find("/7/1/2/5"), std::string::npos) << received(kNewsPage).back().path;
  EXPECT_EQ(finder->newsArray.size(), 10u);
  EXPECT_EQ(finder->nextFetchPageNo, 3);

  // A news item without a link opens nothing.
  finder->newsArray[0].url.clear();
  auto nav = finder->navigationController();
  const size_t depth = nav->viewControllers().size();
  auto table = finder->tableView.lock();
  // The pull left the list scrolled down, so row 0 is brought back and laid out before its cell is
  // asked for.
  table->scrollToRow({newsSection(), 0}, uikit::TableView::ScrollPosition::Middle, false);
  table->layoutIfNeeded();
  auto row = table->cellForRow({newsSection(), 0});
  ASSERT_TRUE(row);
  ASSERT_TRUE(ScreenDriver::tapView(row).ok) << ScreenDriver::dump();
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), depth);
}

TEST_F(DiscoverPageTest, TheFooterLoadsOnlyWhenADragEndsWithItInView) {
  // Five items are a full page, so the footer idles and a drag loads page 2. Four are a short
  // page, so the same drag sends nothing. Each round begins with a refresh, which replaces the
  // list and sets the next page back to 2, so the ten rows of the first round do not reach the
  // second.
  struct Case {
    int firstPage;       // news items of the refreshed page
    bool loadsPageTwo;   // a drag to the bottom asks for page 2
  } cases[] = {{5, true}, {4, false}};
  answer(kFinder, ok(finderPage(5)));
  openFinder();
  auto table = finder->tableView.lock();
  auto footer = finder->loadMoreFooter;
  const auto pane = finder->view();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstPage);
    answer(kFinder, ok(finderPage(c.firstPage)));
    // Requests add up over both rounds, so the count is read first and the wait is for one more.
    const size_t pages = received(kFinder).size();
    pullToRefresh();
    ASSERT_TRUE(waitForRequests(kFinder, pages + 1));
    drain();
    window->layoutIfNeeded();
    ASSERT_EQ(finder->newsArray.size(), static_cast<size_t>(c.firstPage));
    EXPECT_EQ(finder->noMoreRecords, !c.loadsPageTwo);
    EXPECT_EQ(footer->state(), c.loadsPageTwo ? uikit::RefreshState::Idle : uikit::RefreshState::NoMoreData);
    EXPECT_EQ(finder->nextFetchPageNo, 2);

    // Scrolled to the end without a finger: in view, but nothing loads.
    answer(kNewsPage, ok(newsPage(200, 5)));
    const size_t news = received(kNewsPage).size();
    table->setContentOffset(table->maximumOffset());
    drain();
    EXPECT_EQ(received(kNewsPage).size(), news);
    EXPECT_FALSE(footer->isRefreshing());

    // A drag that brings it into view loads only when the finger lifts.
    table->setContentOffset({0, table->maximumOffset().y - 150});
    // The list stands 150 short of its end and the finger travels 5 × 50 = 250 upwards, from y 450
    // to 200, so the end is reached with 100 to spare. The footer must stay idle until the touch
    // ends.
    ASSERT_TRUE(uikit::TouchInjector::began(pane, uikit::Point{187, 450}));
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(uikit::TouchInjector::moved(pane, uikit::Point{187, 450 - 50.0 * i}));
    EXPECT_GE(table->contentOffset().y, table->maximumOffset().y);
    EXPECT_FALSE(footer->isRefreshing());
    ASSERT_TRUE(uikit::TouchInjector::ended(pane, uikit::Point{187, 200}));
    drain();
    if (c.loadsPageTwo) {
      ASSERT_TRUE(waitForRequests(kNewsPage, news + 1));
      drain();
      EXPECT_NE(received(kNewsPage).back().path.find("/7/1/2/5"), std::string::npos) << received(kNewsPage).back().path;
      EXPECT_EQ(finder->newsArray.size(), 10u);
      EXPECT_EQ(finder->nextFetchPageNo, 3);
    } else {
      EXPECT_EQ(received(kNewsPage).size(), news);
      EXPECT_EQ(footer->state(), uikit::RefreshState::NoMoreData);
    }
    // Back to the top, where the next round's pull-to-refresh has to start.
    table->setContentOffset({0, 0});
  }
}

TEST_F(DiscoverPageTest, BannerRowsReportTheirRowAndLink) {
  // Row 0 has both a web link and a native one, row 1 only a native one. The reported tar_url is
  // the web link where there is one and the native link otherwise, and adid is the row number as
  // text.
  json page = finderPage(5);
  page["banners"] = json::array({{{"pic", "https://p.example/0.png"}, {"httpUrl", "https://b.example/0"},
                                  {"nativeUrl", "native://none"}},
                                 {{"pic", "https://p.example/1.png"}, {"nativeUrl", "native://none"}}});
  answer(kFinder, ok(page));
  openFinder();
  struct Row {
    int row;
    std::string tarUrl;
  } rows[] = {{1, "native://none"}, {0, "https://b.example/0"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    forgetRecords();
    auto cell = finder->tableView.lock()->cellForRow({finder->findTypeSection(ZQRFinderViewController::kBanners), r.row});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ScreenDriver::tapView(cell).ok) << ScreenDriver::dump();
    advance(1);
    const auto clicks = records("IdFinderBannarClickCount");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(paramsOf(clicks[0]).value("adid", "<none>"), std::to_string(r.row));
    EXPECT_EQ(paramsOf(clicks[0]).value("tar_url", "<none>"), r.tarUrl);
    // Returns to the Discover page in case the tap pushed another one, so the next row can be
    // tapped.
    finder->navigationController()->popToRoot(false);
    drain();
  }
}

TEST_F(DiscoverPageTest, TheGuideAndRiskTilesOpenTheGuideAndTheQuestionnaire) {
  answer(kFinder, ok(finderPage(5)));
  openFinder();
  auto nav = finder->navigationController();

  forgetRecords();
  ASSERT_TRUE(ScreenDriver::tap("新手专区").ok) << ScreenDriver::dump();
  advance(1);
  EXPECT_EQ(records("IdFinderNoviceGuideClickCount").size(), 1u);
  auto guide = std::dynamic_pointer_cast<shell::ZQRBaseViewController>(nav->topViewController());
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->className(), "ZQRNewbieGuideController");
  EXPECT_TRUE(guide->hidesBottomBarWhenPushed);
  // The label pointer can be null; reading it as an empty title makes the comparison fail instead
  // of crashing the test.
  EXPECT_EQ(guide->titleLabel() ? guide->titleLabel()->text() : "", "新手专区");
  nav->popToRoot(false);
  drain();

  // A fatal failure inside unlock would end only that helper, so the macro passes it on and stops
  // the test. Discover is then selected again for the taps below.
  ASSERT_NO_FATAL_FAILURE(unlock("0000000001100011"));
  tabs->setSelectedIndex(2);
  drain();
  // A passed questionnaire posts one switch, to tab "1", and one that was not passed posts none.
  // It closes either way, which the empty presented class name shows.
  struct Case {
    bool passed;
    std::vector<std::string> posted;
  } cases[] = {{true, {"1"}}, {false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passed);
    std::vector<std::string> posted;
    // The recording writes into posted, which lives for one round only, so its token is let go
    // before the round ends.
    auto token = recordTabSwitches(posted);
    forgetRecords();
    ASSERT_TRUE(ScreenDriver::tap("风险测评").ok) << ScreenDriver::dump();
    advance(1);
    drain();
    EXPECT_EQ(records("IdFinderRiskEvaluationClickCount").size(), 1u);
    auto risk = presentedPage<session::test::TestRiskPage>();
    ASSERT_TRUE(risk) << "the questionnaire even for a tested user: " << presentedClassName();
    risk->finish(c.passed);
    advance(1);
    drain();
    EXPECT_EQ(posted, c.posted);
    EXPECT_EQ(presentedClassName(), "");
    token.reset();
  }
}

// The banner and the news rows show what the server sends, with the app's
// own loader, in place of the placeholder they start with.
TEST_F(DiscoverPageTest, TheBannerAndTheNewsRowsShowThePicturesTheServerSends) {
  qf::testing::RealImageLoader real;
  const std::string base = backend().baseUrl();
  // Replies are matched by the start of the path, so /pics/news also answers for news0.png. The
  // sizes differ, so the banner and the news picture cannot be mistaken for each other.
  answer("/pics/banner", qf::testing::pictureReply(750, 300));
  answer("/pics/news", qf::testing::pictureReply(160, 120));
  json page = finderPage(1);
  page["banners"] = json::array({{{"pic", base + "/pics/banner.png"}, {"httpUrl", "https://b.example/0"}}});
  for (size_t i = 0; i < page["messageNewsPage"]["dataList"].size(); ++i)
    page["messageNewsPage"]["dataList"][i]["titlePic"] = base + "/pics/news" + std::to_string(i) + ".png";
  answer(kFinder, ok(page));
  openFinder();
  const std::vector<std::string> shown = {
      qf::testing::shownPicture(750, 300, base + "/pics/banner.png"),
      qf::testing::shownPicture(160, 120, base + "/pics/news0.png"),
  };
  // Pictures arrive after the page's own reply, so the dump is checked repeatedly until both are
  // shown.
  EXPECT_TRUE(qf::testing::pumpUntil([&] {
    return qf::testing::showsAll(ScreenDriver::dump(), shown);
  })) << ScreenDriver::dump();
}

}  // namespace
}  // namespace qf::home::discovertest
