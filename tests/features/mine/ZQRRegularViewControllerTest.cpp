/*
 * Opens the regular-orders page in a test window, scripts the backend's replies by path prefix,
 * and checks the requests sent, the rows and totals drawn, and the refresh, error and teardown
 * states. A test sets its reply first, opens the page, then taps or drags and waits for the
 * running request count before it looks at the screen. That count includes the first load, so the
 * request caused by the first tap is number two, found at index 1. Steps that hold the backend use
 * the raw tap and drag calls, because the helpers that settle would wait for a reply that cannot
 * come.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/mine/RegularText.h"
#include "features/mine/ZQRRegularItemCell.h"
#include "features/mine/ZQRRegularViewController.h"
#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::mine::test {
namespace {

namespace rt = regular_text;
// A prefix, not a full path: the token, order type, page number and page size follow it. One
// scripted reply and one request count therefore cover the three tabs together.
constexpr const char* kRegularList = "/api/app/myProjectPage/";

// The code goes into orderCode, which shownCodes reads back, so a short label such as A1
// identifies a row.
json orderJson(const std::string& code) {
  return {{"orderCode", code}, {"orderShowStatus", 1}, {"orderFeeAmount", 100000},
          {"orderProjectInfo", {{"projectName", "产品" + code}}}};
}

// Amounts travel in hundredths: the default assets of 1234567 are drawn as 12,345.67, proceeds of
// 550 as 5.50 and totalIncome of 12000 as 120.00. A test that has to tell two tabs' totals apart
// passes its own assets.
json regularPage(int64_t pageNo, bool last, std::vector<std::string> codes, int64_t assets = 1234567) {
  json orders = json::array();
  for (const auto& code : codes) orders.push_back(orderJson(code));
  return {{"subAccountInfoVo", {{"assets", assets}, {"proceeds", 550}, {"totalIncome", 12000}}},
          {"page", {{"currentPageNo", pageNo}, {"lastPage", last}, {"dataList", orders}}}};
}

// The list request's orderType and pageNo, as sent.
std::pair<std::string, std::string> typeAndPage(const qf::testing::RecordedRequest& r) {
  // Cuts the path at its slashes, starting behind the leading one, and counts from the end because
  // the page size comes last. A path ending in /2/1/10 gives {"2", "1"}: type 2, page 1. at()
  // throws on a path with fewer than three segments instead of reading outside the vector.
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= r.path.size()) {
    const size_t end = r.path.find('/', start);
    parts.push_back(r.path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {parts.at(parts.size() - 3), parts.at(parts.size() - 2)};
}

class ZQRRegularViewControllerTest : public MinePageFixture {
 protected:
  // Builds the page by its registered class name, so the registry entry is tested too. The first
  // list request has been awaited when this returns, which is why its reply must be set
  // beforehand. A failed EXPECT does not stop the test, so callers assert on the returned pointer.
  std::shared_ptr<ZQRRegularViewController> open() {
    auto page = std::dynamic_pointer_cast<ZQRRegularViewController>(
        platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRRegularViewController"));
    EXPECT_TRUE(page);
    if (!page) return nullptr;
    show(page);
    awaitRequests(kRegularList, 1);
    window->layoutIfNeeded();
    return page;
  }
  // Reads the order codes from the cells, not from the model, so it proves what is drawn. A table
  // may hold cells just for visible rows, hence the scroll and layout before a row is read. A row
  // with no cell or no content yields "?", which keeps the positions of the other codes intact.
  std::vector<std::string> shownCodes(ZQRRegularViewController& page) {
    std::vector<std::string> out;
    auto& table = *page.mainTableView;
    for (int row = 0; row < table.numberOfRows(0); ++row) {
      table.scrollToRow({0, row}, uikit::TableView::ScrollPosition::None, false);
      window->layoutIfNeeded();
      auto cell = table.cellForRow({0, row});
      if (!cell || cell->contentView()->subviews().empty()) {
        out.push_back("?");
        continue;
      }
      out.push_back(std::dynamic_pointer_cast<ZQRRegularItemCell>(cell->contentView()->subviews().front())->orderCode);
    }
    // Back to the top, so that a later downward drag pulls the refresh header and does not merely
    // scroll the list.
    table.setContentOffset({0, 0});
    window->layoutIfNeeded();
    return out;
  }
  void tapTab(const char* key) { tapText(rt::localized(key)); }
  // A negative distance moves the finger up and pulls for the next page; a positive one pulls down
  // to refresh. The ASSERT leaves this helper alone, not the calling test.
  void drag(ZQRRegularViewController& page, double by) {
    const double x = uikit::Screen::width() / 2;
    ASSERT_TRUE(uikit::TouchInjector::drag(page.view(), {x, 400}, {x, 400 + by}));
    settle();
  }
  // Finds the view by tag among the page's direct subviews and skips one that is hidden or fully
  // faded, so a view that lingers after a reload counts as gone.
  static std::shared_ptr<uikit::View> errorView(ZQRRegularViewController& page) {
    for (const auto& v : page.view()->subviews())
      if (v->tag == network::ZQRNetworkStatePresenter::kErrorViewTag && !v->hidden && v->alpha > 0) return v;
    return nullptr;
  }
};

TEST_F(ZQRRegularViewControllerTest, OpeningAsksForHeldOrdersOnceAndTabsLoadOnlyTheFirstTime) {
  reply(kRegularList, regularPage(1, false, {"A1", "A2"}));
  auto page = open();
  ASSERT_TRUE(page);
  auto sent = requestsTo(kRegularList);
  ASSERT_EQ(sent.size(), 1u);
  // Behind the token tk123 the last three segments are type 1, page 1 and page size 10.
  EXPECT_TRUE(sent[0].path.ends_with("/tk123/1/1/1/10")) << sent[0].path;
  EXPECT_EQ(page->totalInvestLabel->text(), "12,345.67");
  EXPECT_EQ(page->yestodayGetLabel->text(), rt::format("regular_list_earn_result", {"5.50"}));
  EXPECT_EQ(page->totalEarnLabel->text(), rt::format("regular_list_earn_result", {"120.00"}));
  EXPECT_EQ(shownCodes(*page), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_TRUE(shows(rt::localized("regular_list_navigation_title")));

  // Assets of 99 hundredths make the total 0.99, so the label shows which tab's reply was drawn
  // last.
  reply(kRegularList, regularPage(1, true, {"P1"}, 99));
  tapTab("regular_list_invest_status_process");
  awaitRequests(kRegularList, 2);
  EXPECT_EQ(typeAndPage(requestsTo(kRegularList)[1]), (std::pair<std::string, std::string>{"2", "1"}));
  EXPECT_EQ(shownCodes(*page), std::vector<std::string>{"P1"});
  EXPECT_EQ(page->totalInvestLabel->text(), "0.99");

  // Rows and totals must both return from the stored first reply: A1 and A2 with 12,345.67, while
  // the request count stays at two.
  tapTab("regular_list_invest_status_had");
  EXPECT_EQ(requestsTo(kRegularList).size(), 2u) << "a stored tab redraws without a request";
  EXPECT_EQ(shownCodes(*page), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(page->totalInvestLabel->text(), "12,345.67");
  // The return to this tab above was its one counted click. Opening the page with the tab already
  // selected adds none, and neither does this repeated tap.
  tapTab("regular_list_invest_status_had");
  EXPECT_EQ(tracked("IdRegularHadClick").size(), 1u) << "a tap on the selected tab does nothing";
  EXPECT_EQ(tracked("IdRegularProcessingClick").size(), 1u);
}

TEST_F(ZQRRegularViewControllerTest, AnEmptyFirstPageShowsNoRecordBelowTheTabBarUnderTheTotals) {
  reply(kRegularList, regularPage(1, true, {}));
  auto page = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->noRecordView);
  const auto table = page->mainTableView->bounds();
  // The placeholder starts 269 points down and takes the rest of the table's height, so the totals
  // and the tab bar stay visible above it.
  EXPECT_EQ(page->noRecordView->frame(), (uikit::Rect{0, 269, table.width(), table.height() - 269}));
  EXPECT_EQ(page->noRecordView->superview(), page->mainTableView);
  EXPECT_FALSE(page->noRecordView->isNetWotk());
  EXPECT_EQ(page->totalInvestLabel->text(), "12,345.67");
  EXPECT_EQ(page->mainTableView->numberOfRows(0), 0);
  // The reply carries lastPage true, so even an empty list puts the footer in its final state.
  EXPECT_EQ(page->refreshFooter()->state(), uikit::RefreshState::NoMoreData);

  reply(kRegularList, regularPage(1, true, {"P1"}));
  tapTab("regular_list_invest_status_process");
  awaitRequests(kRegularList, 2);
  EXPECT_FALSE(page->noRecordView) << "rows take the placeholder away";
}

TEST_F(ZQRRegularViewControllerTest, ANewFirstLoadCancelsTheHeldOneAndOnlyTheSelectedTabsReplyIsApplied) {
  reply(kRegularList, regularPage(1, false, {"A1"}));
  auto page = open();
  ASSERT_TRUE(page);
  // While replies are held nothing may wait for the transport to go idle.
  backend().hold();
  ASSERT_TRUE(ScreenDriver::tap(rt::localized("regular_list_invest_status_process")));
  ASSERT_TRUE(backend().waitForHeldRequest());
  // C1 is scripted before the completed tab is tapped. Had the processing reply been applied as
  // well, its model would be set, and that is what the null check below rules out.
  reply(kRegularList, regularPage(1, true, {"C1"}));
  ASSERT_TRUE(ScreenDriver::tap(rt::localized("regular_list_invest_status_completed")));
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kRegularList).size() >= 3; }));
  EXPECT_EQ(typeAndPage(requestsTo(kRegularList)[2]).first, "3");
  backend().release();
  awaitRequests(kRegularList, 3);
  EXPECT_FALSE(page->processRegularModel) << "the cancelled processing reply is never applied";
  EXPECT_EQ(shownCodes(*page), std::vector<std::string>{"C1"});

  // A pull-down while a tab's first load runs cancels it and ends at once.
  backend().hold();
  // The processing tab has no stored model, because its first request was cancelled, so selecting
  // it again sends request four. The drag then sends request five for the same type.
  ASSERT_TRUE(ScreenDriver::tap(rt::localized("regular_list_invest_status_process")));
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kRegularList).size() >= 4; }));
  const double x = uikit::Screen::width() / 2;
  ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {x, 400}, {x, 600}));
  runUntilIdle();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kRegularList).size() >= 5; }));
  // The backend still holds the reply here, so the header must have ended by itself and not
  // through a finished load.
  EXPECT_NE(page->refreshHeader()->state(), uikit::RefreshState::Refreshing);
  EXPECT_EQ(typeAndPage(requestsTo(kRegularList)[4]).first, "2");
  // Scripted while request five is held, and still the reply that the page shows after the
  // release.
  reply(kRegularList, regularPage(1, true, {"P2"}));
  backend().release();
  awaitRequests(kRegularList, 5);
  EXPECT_EQ(shownCodes(*page), std::vector<std::string>{"P2"});
  EXPECT_EQ(page->refreshHeader()->state(), uikit::RefreshState::Idle);
}

TEST_F(ZQRRegularViewControllerTest, LaterPagesAppendInOneUpdateUntilTheLastOne) {
  std::vector<std::string> first;
  // Ten rows fill a page of the requested size, and together with lastPage false they leave a
  // second page to ask for.
  for (int i = 0; i < 10; ++i) first.push_back("A" + std::to_string(i));
  reply(kRegularList, regularPage(1, false, first));
  auto page = open();
  ASSERT_TRUE(page);
  fail(kRegularList, "稍后再试");
  // Far longer than the list, so the pull passes its end and triggers the footer.
  drag(*page, -3000);
  awaitRequests(kRegularList, 2);
  EXPECT_EQ(typeAndPage(requestsTo(kRegularList)[1]), (std::pair<std::string, std::string>{"1", "2"}));
  EXPECT_EQ(page->mainTableView->numberOfRows(0), 10) << "a failed page leaves the list";
  EXPECT_NE(page->refreshFooter()->state(), uikit::RefreshState::Refreshing);
  EXPECT_TRUE(shows("稍后再试"));
  advance(3);

  reply(kRegularList, regularPage(2, true, {"B0", "B1"}));
  drag(*page, -3000);
  awaitRequests(kRegularList, 3);
  const auto& table = *page->mainTableView;
  // A single insertion batch means the table was extended, not reloaded. Rows 0 to 9 exist
  // already, so the two new orders land at 10 and 11.
  ASSERT_EQ(table.rowInsertions().size(), 1u);
  EXPECT_EQ(table.rowInsertions()[0].rows, (std::vector<uikit::IndexPath>{{0, 10}, {0, 11}}));
  EXPECT_EQ(table.rowInsertions()[0].animation, uikit::TableView::RowAnimation::None);
  EXPECT_EQ(page->showModel->page->currentPageNo, 2);
  EXPECT_EQ(page->refreshFooter()->state(), uikit::RefreshState::NoMoreData);
  // Page 2 was marked as the last, so two more pulls must leave the count at three.
  drag(*page, -3000);
  drag(*page, -3000);
  EXPECT_EQ(requestsTo(kRegularList).size(), 3u) << "nothing after the last page";
  EXPECT_EQ(shownCodes(*page).back(), "B1");
}

TEST_F(ZQRRegularViewControllerTest, FailedLoadsShowTheNoNetworkViewOrTheMessage) {
  fail(kRegularList, "服务繁忙");
  auto page = open();
  ASSERT_TRUE(page);
  auto error = errorView(*page);
  ASSERT_TRUE(error) << "a failed first load shows the no-network view";
  reply(kRegularList, regularPage(1, false, {"A1"}));
  ASSERT_TRUE(ScreenDriver::tapView(error));
  awaitRequests(kRegularList, 2);
  // The tap on the error view repeats the first load: held orders, page 1.
  EXPECT_EQ(typeAndPage(requestsTo(kRegularList)[1]), (std::pair<std::string, std::string>{"1", "1"}));
  EXPECT_EQ(shownCodes(*page), std::vector<std::string>{"A1"});
  EXPECT_FALSE(errorView(*page));

  // With rows on screen a failure shows its message and keeps the list, unlike the failed first
  // load above. The header must return to Idle all the same, or it would stay open.
  fail(kRegularList, "下拉失败");
  drag(*page, 200);
  awaitRequests(kRegularList, 3);
  EXPECT_TRUE(shows("下拉失败"));
  EXPECT_EQ(shownCodes(*page), std::vector<std::string>{"A1"}) << "the list stays";
  EXPECT_EQ(page->refreshHeader()->state(), uikit::RefreshState::Idle);
}

TEST_F(ZQRRegularViewControllerTest, HintLineBarColourAndLeaving) {
  reply(kRegularList, regularPage(1, false, {"A1"}));
  auto page = open();
  ASSERT_TRUE(page);
  // Drops the animations recorded while the page opened, so that front() below is the one started
  // by the tap.
  uikit::ViewAnimation::clearRecords();
  ASSERT_TRUE(ScreenDriver::tap(rt::localized("regular_list_invest_status_completed")));
  auto records = uikit::ViewAnimation::records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().duration, 0.25);
  EXPECT_EQ(records.front().delay, 0.1);
  settle();
  // The hint line's animation needs 0.1 s of delay plus 0.25 s of movement, so half a second is
  // enough to finish it.
  advance(0.5);
  const double w = page->mainTableView->bounds().width();
  // Three tabs share the width and the completed one has index 2; at a width of 375 the line
  // stands at 250.
  EXPECT_DOUBLE_EQ(page->hintLine->frame().x(), 2 * w / 3);
  EXPECT_EQ(tracked("IdRegularCompletedClick").size(), 1u);
  awaitRequests(kRegularList, 2);

  page->mainTableView->setContentOffset({0, 32});
  ASSERT_TRUE(page->navigationBar->backgroundColor);
  // A scroll of 32 points gives a half-opaque bar. The offset is set directly, so no drag is
  // needed for the colour to follow.
  EXPECT_NEAR(page->navigationBar->backgroundColor->alpha, 0.5, 0.01);

  backend().hold();
  ASSERT_TRUE(ScreenDriver::tap(rt::localized("regular_list_invest_status_process")));
  ASSERT_TRUE(backend().waitForHeldRequest());
  // Kept apart from the page, so that the task can still be asked for its state once the page is
  // destroyed.
  auto task = page->requestTask;
  ASSERT_TRUE(task);
  EXPECT_FALSE(task->finished());
  nav->pop(false);
  runUntilIdle();
  std::weak_ptr<ZQRRegularViewController> gone = page;
  // Drops the test's own reference after the pop. If a callback, timer or animation still owned
  // the page, the weak pointer would lock.
  page.reset();
  EXPECT_FALSE(gone.lock());
  // The backend is still holding, so the task can finish here through cancellation alone. The
  // release and the extra second afterwards give late work a chance to run against the destroyed
  // page.
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return task->finished(); }))
      << "a page that goes away cancels its request before any reply";
  backend().release();
  settle();
  advance(1);
}

}  // namespace
}  // namespace qf::mine::test
