/*
 * Runs the transfer list inside the product tab against scripted server replies and checks what it
 * shows, asks for and records. Most tests go through openList, which opens the tab, switches to
 * the zone and waits until loading has settled; from there requests are counted from a baseline,
 * so request 1 is the load that filled the list. Replies can be held and released one at a time to
 * look at the page in the middle of a load or to make two loads overlap. The time left on each
 * offer lives in the list's model and is counted down by the list's timer, so tests move the clock
 * and read the cells or the model.
 */
#include <gtest/gtest.h>

#include <functional>

#include "features/holdings/ZQRTransferDetailVC.h"
#include "features/holdings/ZQRTransferListCell.h"
#include "features/holdings/ZQRTransferListNoDataView.h"
#include "features/holdings/ZQRTransferListVC.h"
#include "features/holdings/net/ZQRTransferListModel.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TouchInjector.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/TCShortAlertView.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "tests/features/wealth/WealthPagesFixture.h"

namespace qf::holdings::test {
namespace {

using nlohmann::json;
using uikit::driver::ScreenDriver;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using wealth::test::ok;
using wealth::test::refused;

constexpr const char* kList = "/transfer/list/";
constexpr const char* kTransferDetail = "/transfer/detail/";

// Amounts are in hundredths, so transMoney 100000 is shown as 1,000 and initMoney 100050 as
// 1,000.50. A null leftMs leaves the time out of the offer altogether, which is not the same as
// sending 0.
json offer(const std::string& code, json leftMs) {
  json o = {{"transferCode", code}, {"name", "产品" + code}, {"yield", "8.5"}, {"leftDays", 30},
            {"transMoney", 100000}, {"initMoney", 100050}, {"proceeds", 1234}};
  if (!leftMs.is_null()) o["leftTransferDate"] = leftMs;
  return o;
}

// Paging in these tests turns on the page number and the page count. The total of 99 is fixed and
// does not follow the offers passed in.
json page(int64_t no, int64_t of, json offers) {
  return {{"currentPageNo", no}, {"totalPageCount", of}, {"pageSize", 10}, {"totalCount", 99}, {"dataList", offers}};
}

// The product tab with the transfer zone shown: the real list, made by name,
// and the real detail it opens.
class TransferListTest : public wealth::test::WealthPagesFixture {
 protected:
  void SetUp() override {
    WealthPagesFixture::SetUp();
    // In place of the fixture's stand-in list; the session fixture empties
    // the registry after every test.
    ZQRTransferListVC::registerPage();
    ZQRTransferDetailVC::registerPage();
    // This reply is in place before any test opens the tab, which the tests then expect to end up
    // with two pages.
    answer(kWhiteList, wealth::test::ok({{"result", true}}));
  }
  void TearDown() override {
    WealthPagesFixture::TearDown();
    platform::Device::resetCurrent();
  }

  // A phone of that screen: the window takes its size.
  void useScreen(platform::Device::ScreenSize size) {
    // The size is selected first because the window is resized to the bounds of the current
    // screen.
    platform::Device::current().selectScreen(size);
    window->setFrame(uikit::Screen::bounds());
    window->layoutIfNeeded();
  }
  // With no target view the rectangle is converted to window coordinates, so views from different
  // parent views can be compared.
  static uikit::Rect onScreen(const uikit::View& view) { return view.convertRectTo(view.bounds(), nullptr); }
  // A finger dragging the offers down past the header, or up past their end.
  static void pull(ZQRTransferListVC& list, double by) {
    const double x = uikit::Screen::width() / 2;
    // The finger starts at 300 and moves by the given amount, so 150 ends at 450 and pulls down,
    // while -150 ends at 150 and pulls up.
    ASSERT_TRUE(uikit::TouchInjector::drag(list.view(), {x, 300}, {x, 300 + by}));
  }
  static void pullDown(ZQRTransferListVC& list) { pull(list, 150); }
  static void pullUp(ZQRTransferListVC& list) { pull(list, -150); }

  // Opens the tab and switches to the list, whose first page is `first`.
  std::shared_ptr<ZQRTransferListVC> openList(const json& first) {
    // The reply has to be set before the tab opens, since the list may load as soon as it is
    // created.
    answer(kList, ok(first));
    tab = openTab();
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return tab->listClassName().size() == 2; }));
    // The tab shows the page it was left on a moment after it appears.
    advance(0.5);
    window->layoutIfNeeded();
    const auto tapped = ScreenDriver::tap("转让专区");
    EXPECT_TRUE(tapped) << tapped.error;
    advance(1);
    window->layoutIfNeeded();
    // Pages are kept under their index as text, and the zone is the second page, hence "1". A
    // missing page or one of another class gives null, which callers assert on.
    auto it = tab->storeCreadVC().find("1");
    auto list = it == tab->storeCreadVC().end() ? nullptr : std::dynamic_pointer_cast<ZQRTransferListVC>(it->second);
    EXPECT_TRUE(list);
    if (!list) return nullptr;
    EXPECT_TRUE(waitForRequests(kList, 1));
    EXPECT_TRUE(qf::testing::pumpUntil([&] {
      runUntilIdle();
      return list->transferListModel() != nullptr;
    }));
    drain();
    // The tab may tell its pages twice that the zone is current (the
    // segment and the end of the scroll); let every load of the opening land
    // and count the list's requests from its first one.
    size_t seen = 0;
    // Goes round until a further 0.1 seconds brings no new request.
    do {
      seen = received(kList).size();
      advance(0.1);
      drain();
    } while (received(kList).size() != seen);
    // The last request of the opening becomes number 1. If the opening sent two, the baseline is
    // 1, listRequests() gives 1 and listRequest(0) is the second of them.
    baseline = seen - 1;
    window->layoutIfNeeded();
    return list;
  }
  size_t listRequests() { return received(kList).size() - baseline; }
  // The index here starts at 0, while waitForList takes a count: after waitForList(3) the newest
  // request is listRequest(2).
  RecordedRequest listRequest(size_t n) { return received(kList).at(baseline + n); }
  bool waitForList(size_t n) { return waitForRequests(kList, baseline + n); }
  std::shared_ptr<ZQRTransferListCell> cell(ZQRTransferListVC& list, int row) {
    return std::dynamic_pointer_cast<ZQRTransferListCell>(list.transferListTableView()->cellForRow({0, row}));
  }
  // The page number a list request asked for.
  static std::string pageAsked(const RecordedRequest& r) { return pathFromEnd(r, 7); }

  std::shared_ptr<wealth::ZQRProductViewController> tab;
  // Stays 0 in tests that do not call openList, so their counts cover every list request received.
  size_t baseline = 0;
};

TEST_F(TransferListTest, TheFirstPageIsAskedUnderTheLoadingViewAndFillsItsCells) {
  // The reply is held before the tab opens, so the loading view can be seen while the first
  // request is still waiting.
  hold(kList);
  answer(kList, ok(page(1, 1, {offer("T01", 3661000), offer("T02", 0)})));
  tab = openTab();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return tab->listClassName().size() == 2; }));
  tab->scrollToViewIndex(1);
  window->layoutIfNeeded();
  ASSERT_TRUE(waitForRequests(kList, 1));
  EXPECT_FALSE(ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kLoadingViewTag).empty())
      << "the full-page loading view covers the first load";
  const auto request = received(kList)[0];
  // This is page 1 with 10 offers a page and none of the filters set.
  EXPECT_TRUE(request.path.ends_with("/1/10/null/null/null/null/null/0")) << request.path;
  release(kList, 0);
  drain();
  window->layoutIfNeeded();

  auto list = std::dynamic_pointer_cast<ZQRTransferListVC>(tab->storeCreadVC().at("1"));
  ASSERT_TRUE(list);
  auto& table = *list->transferListTableView();
  ASSERT_EQ(table.numberOfRows(0), 2);
  EXPECT_EQ(table.rectForRow({0, 0})->height(), 145);
  auto first = cell(*list, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->tag, 0);
  EXPECT_EQ(first->nameLab->text(), "产品T01");
  EXPECT_EQ(first->yieldValueLab->text(), "8.5%");
  auto yield = first->yieldValueLab->attributedText();
  ASSERT_TRUE(yield);
  // In "8.5%" the characters 0 to 2 are the number, so index 3 is the percent sign.
  EXPECT_EQ(yield->attributesAt(3).font, uikit::Font::system(18)) << "the percent sign is smaller";
  EXPECT_EQ(first->leftDaysLab->text(), "剩余期限30天");
  EXPECT_EQ(first->transMoneyLab->text(), "转让金额1,000元");
  EXPECT_EQ(first->originalMoneyLab->text(), "含 本金1,000.50元");
  EXPECT_EQ(first->originalMoneyLab->attributedText()->attributesAt(0).color, uikit::Color::black());
  EXPECT_EQ(first->proceedsLab->text(), "已获利息12.34元");
  // 3661000 ms is 3600 + 60 + 1 seconds, one each of hours, minutes and seconds.
  EXPECT_EQ(first->residualTimeLab->text(), "01:01:01");
  EXPECT_EQ(cell(*list, 1)->residualTimeLab->text(), "已结束");
  EXPECT_TRUE(list->timerRunning());
}

TEST_F(TransferListTest, TimeLeftAndMissingFiguresAsACellShowsThem) {
  struct Case {
    std::optional<int64_t> ms;
    // Only 0, a negative or a missing time reads as finished. 999 ms is cut down to zero seconds
    // but is still running, and 360000000 ms is 100 hours, which is neither rolled over into days
    // nor cut to two digits.
    const char* shown;
  } cases[] = {{3661000, "01:01:01"}, {0, "已结束"}, {999, "00:00:00"}, {360000000, "100:00:00"},
               {-500, "已结束"},      {std::nullopt, "已结束"}};
  for (const auto& c : cases) EXPECT_EQ(ZQRTransferListCell::residualTimeText(c.ms), c.shown);

  // This offer has only a code and a yield, so every other figure has to fall back to a dash or,
  // for the time, to the finished text.
  auto list = openList(page(1, 1, json::array({{{"transferCode", "T09"}, {"yield", "7"}}})));
  ASSERT_TRUE(list);
  auto bare = cell(*list, 0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->leftDaysLab->text(), "剩余期限-天");
  EXPECT_EQ(bare->transMoneyLab->text(), "转让金额-元");
  EXPECT_EQ(bare->originalMoneyLab->text(), "含 本金-元");
  EXPECT_EQ(bare->proceedsLab->text(), "已获利息-元");
  advance(1);
  EXPECT_FALSE(list->timerRunning()) << "an offer without a time left counts as finished";
  EXPECT_EQ(bare->residualTimeLab->text(), "已结束");
}

TEST_F(TransferListTest, TheCountdownTicksVisibleCellsAndStopsWhenEveryOfferHasFinished) {
  auto list = openList(page(1, 1, {offer("T01", 3661000), offer("T02", 1000), offer("T03", 500)}));
  ASSERT_TRUE(list);
  // Count from a fresh start, whatever time the opening took.
  list->endTimer();
  // This is a reference into the list's own model, so values written here are the ones the timer
  // counts down. It holds only while no reload replaces the model.
  auto& offers = *list->transferListModel()->dataList;
  offers[0].leftTransferDate = 3661000;
  offers[1].leftTransferDate = 1000;
  offers[2].leftTransferDate = 500;
  list->startTimer();
  // One tick takes 1000 ms off each running offer: 3661000 becomes 3660000, 1000 becomes 0 and 500
  // becomes -500.
  advance(1);
  EXPECT_EQ(cell(*list, 0)->residualTimeLab->text(), "01:01:00");
  EXPECT_EQ(cell(*list, 1)->residualTimeLab->text(), "已结束");
  EXPECT_EQ(cell(*list, 2)->residualTimeLab->text(), "已结束") << "500 ms left has ended after one tick";

  // The models count down, so a cell filled again shows the current time.
  list->transferListTableView()->reloadData();
  EXPECT_EQ(cell(*list, 0)->residualTimeLab->text(), "01:01:00");

  // Ticks go on while the user drags the table.
  list->transferListTableView()->setContentOffset({0, 20});
  advance(1);
  EXPECT_EQ(cell(*list, 0)->residualTimeLab->text(), "01:00:59");
  EXPECT_TRUE(list->timerRunning());

  // Stopping takes two ticks. The first brings this offer from 1000 to 0, and the second finds
  // nothing left to count and ends the timer.
  offers[0].leftTransferDate = 1000;
  advance(1);
  EXPECT_TRUE(list->timerRunning()) << "the first offer reached 0 on this tick";
  advance(1);
  EXPECT_FALSE(list->timerRunning()) << "every offer at 0 or below stops the timer";
  // Four ticks have passed, yet the value is still the one left by the first: an offer at 0 or
  // below is not counted down any further.
  EXPECT_EQ(offers[2].leftTransferDate, -500);
}

TEST_F(TransferListTest, AReleasedPageGetsNoTick) {
  auto page = std::dynamic_pointer_cast<ZQRTransferListVC>(
      platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRTransferListVC::kClassName));
  ASSERT_TRUE(page);
  // The local variable hides the helper of the same name, so the helper is called by its full
  // name.
  answer(kList, ok(::qf::holdings::test::page(1, 1, {offer("T01", 3661000)})));
  // Asking for the view loads the page and sends its first request, with no tab involved.
  page->view();
  ASSERT_TRUE(waitForList(1));
  drain();
  ASSERT_TRUE(page->timerRunning());
  std::weak_ptr<ZQRTransferListVC> weak = page;
  // This was the test's only pointer to the page, so a timer or request that still held it would
  // make the weak pointer below succeed.
  page.reset();
  EXPECT_FALSE(weak.lock()) << "the timer does not keep the page";
  advance(3);  // a tick reaching a released page would be a use after free
}

TEST_F(TransferListTest, AnEmptyReplyShowsTheEmptyViewAndAReloadToNothingStopsTheTimer) {
  auto list = openList(page(1, 1, json::array()));
  ASSERT_TRUE(list);
  auto empty = list->noRecordView();
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->hidden);
  // The last subview is drawn on top of the others.
  EXPECT_EQ(list->transferListTableView()->subviews().back(), empty) << "in front of the rows";
  EXPECT_EQ(list->transferListTableView()->numberOfRows(0), 0);
  EXPECT_FALSE(list->timerRunning());

  answer(kList, ok(page(1, 1, {offer("T01", 5000)})));
  pullDown(*list);
  ASSERT_TRUE(waitForList(2));
  drain();
  EXPECT_TRUE(empty->hidden);
  EXPECT_EQ(list->transferListTableView()->numberOfRows(0), 1);
  ASSERT_TRUE(list->timerRunning());

  answer(kList, ok(page(1, 1, json::array())));
  pullDown(*list);
  ASSERT_TRUE(waitForList(3));
  drain();
  // The reload that empties the list does not stop the timer itself. The next tick finds no offer
  // still running and ends it.
  EXPECT_TRUE(list->timerRunning()) << "a reload keeps the running timer";
  advance(1);
  EXPECT_FALSE(list->timerRunning());
  EXPECT_FALSE(empty->hidden);
}

TEST_F(TransferListTest, TheFooterLoadsLaterPagesInOneBatchAndKnowsTheLastOne) {
  auto list = openList(page(1, 1, {offer("T01", 5000)}));
  ASSERT_TRUE(list);
  auto footer = list->refreshFooter();
  // The only page is page 1 of 1, so the footer is closed from the start and pulling up sends
  // nothing.
  EXPECT_EQ(footer->state(), uikit::RefreshState::NoMoreData);
  pullUp(*list);
  drain();
  EXPECT_EQ(listRequests(), 1u) << "no page after the last";

  // The same page now reports two pages in all, which opens the footer again.
  answer(kList, ok(page(1, 2, {offer("T01", 5000), offer("T02", 5000)})));
  list->reloadList(true);
  ASSERT_TRUE(waitForList(2));
  drain();
  EXPECT_EQ(footer->state(), uikit::RefreshState::Idle);
  answer(kList, [](const RecordedRequest&) {
    // The reply raises the page count from 2 to 3. The model takes the newer figure, so after page
    // 2 there is still one to load and the footer stays open.
    return ok(page(2, 3, {offer("T03", 5000)}));
  });
  pullUp(*list);
  ASSERT_TRUE(waitForList(3));
  drain();
  EXPECT_EQ(pageAsked(listRequest(2)), "2");
  auto& table = *list->transferListTableView();
  ASSERT_EQ(table.rowInsertions().size(), 1u);
  // Two rows were shown, so the new offer goes in at index 2, as one insertion and without
  // reloading the rows above it.
  EXPECT_EQ(table.rowInsertions()[0].rows, (std::vector<uikit::IndexPath>{{0, 2}}));
  EXPECT_EQ(table.numberOfRows(0), 3);
  const auto& model = *list->transferListModel();
  EXPECT_EQ(model.currentPageNo, 2);
  EXPECT_EQ(model.totalPageCount, 3);
  EXPECT_EQ(footer->state(), uikit::RefreshState::Idle);
}

TEST_F(TransferListTest, MoreOffersAfterAnEmptyFirstPageReloadTheTableAndCountDown) {
  // An empty first page of two leaves the footer able to load more, although no row is shown and
  // the timer has not started.
  auto list = openList(page(1, 2, json::array()));
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->timerRunning());
  answer(kList, ok(page(2, 2, {offer("T05", 3000), offer("T06", 0)})));
  pullUp(*list);
  ASSERT_TRUE(waitForList(2));
  drain();
  auto& table = *list->transferListTableView();
  EXPECT_TRUE(table.rowInsertions().empty()) << "no rows were shown to insert after";
  EXPECT_EQ(table.numberOfRows(0), 2);
  EXPECT_TRUE(list->noRecordView()->hidden);
  ASSERT_TRUE(list->timerRunning()) << "the new offers count down";
  advance(1);
  // One tick takes the 3000 ms to 2000, which shows that the timer was started by the load-more.
  EXPECT_EQ(cell(*list, 0)->residualTimeLab->text(), "00:00:02");
}

TEST_F(TransferListTest, ANewRequestCancelsTheRunningOne) {
  auto list = openList(page(1, 2, {offer("T01", 5000)}));
  ASSERT_TRUE(list);
  hold(kList);
  // The reply is chosen by the page asked for, so each request gets its own page in whatever order
  // the two are released.
  answer(kList, [](const RecordedRequest& r) {
    return pathFromEnd(r, 7) == "2" ? ok(page(2, 2, {offer("LATE", 5000)})) : ok(page(1, 2, {offer("NEW", 5000)}));
  });
  // Pulling down during a load-more.
  list->loadMoreList();
  ASSERT_TRUE(waitForList(2));
  // The reload is sent while page 2 is still held, and from then on the answer to page 2 must not
  // reach the list.
  list->reloadList(false);
  ASSERT_TRUE(waitForList(3));
  // Held requests count from 0 once held: the load-more, then the reload.
  release(kList, 0);
  release(kList, 1);
  auto first = [&] {
    const auto& model = list->transferListModel();
    return model && model->dataList && !model->dataList->empty() ? model->dataList->at(0).transferCode : "";
  };
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    runUntilIdle();
    return first() == "NEW";
  }));
  // Lets a late page 2 arrive, if it still could, before the single offer is checked.
  drain();
  ASSERT_EQ(list->transferListModel()->dataList->size(), 1u);
  EXPECT_EQ(list->transferListModel()->dataList->at(0).transferCode, "NEW");
  EXPECT_TRUE(list->transferListTableView()->rowInsertions().empty()) << "the cancelled page changed nothing";

  // Pulling up during a reload loads the next page of what is shown.
  list->reloadList(false);
  ASSERT_TRUE(waitForList(4));
  list->loadMoreList();
  ASSERT_TRUE(waitForList(5));
  // The reload had not answered, so the model still stands at page 1 and the next page is 2.
  EXPECT_EQ(pageAsked(listRequest(4)), "2");
  release(kList, 2);
  release(kList, 3);
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    runUntilIdle();
    // The cancelled reload would have left one offer. Two offers mean that page 2 was added to
    // those already shown.
    return list->transferListModel()->dataList->size() == 2;
  }));
  drain();
  const auto& offers = *list->transferListModel()->dataList;
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[1].transferCode, "LATE");
}

TEST_F(TransferListTest, AFailedReloadKeepsTheOffersAndTheTimer) {
  auto list = openList(page(1, 1, {offer("T01", 5000)}));
  ASSERT_TRUE(list);
  answer(kList, refused("系统繁忙"));
  // Both ways of reloading are tried, first with the message and then with the full-page
  // presenter. The full one comes last so that its error view is still there to be found after the
  // loop.
  for (bool full : {false, true}) {
    list->reloadList(full);
    drain(0.5);
    EXPECT_EQ(list->transferListTableView()->numberOfRows(0), 1);
    EXPECT_TRUE(list->timerRunning());
  }
  bool errorShown = false;
  for (const auto& v : list->view()->subviews())
    errorShown = errorShown || (v->tag == network::ZQRNetworkStatePresenter::kErrorViewTag && !v->hidden);
  EXPECT_TRUE(errorShown) << "the full-page presenter shows its error view";
  answer(kList, ok(page(1, 1, {offer("T01", 5000), offer("T02", 5000)})));
  // The page's own way to ask again: it works from the error view and replaces the one kept offer
  // with two.
  list->afreshNetWorkRequest(nullptr);
  drain(0.5);
  EXPECT_EQ(list->transferListTableView()->numberOfRows(0), 2);
}

TEST_F(TransferListTest, PullDownAndSessionChangesReloadUnderTheMessagePresenter) {
  auto list = openList(page(1, 1, {offer("T01", 3661000)}));
  ASSERT_TRUE(list);
  struct Case {
    // Three different triggers must lead to the same quiet reload: the user's pull, a login and a
    // logout.
    const char* name;
    std::function<void()> reload;
  } cases[] = {
      {"pull-down", [&] { pullDown(*list); }},
      {"login", [&] { logIn("u2", "tk-2"); }},
      {"logout", [&] { logOutThroughKit(); }},
  };
  // The zone's page sits beside the shown one, so its messages are looked for on the page itself.
  auto messageShown = [&](const std::string& message) {
    for (const auto& v : list->view()->subviews()) {
      auto toast = std::dynamic_pointer_cast<ui::TCShortAlertView>(v);
      if (toast && toast->messageLabel && toast->messageLabel->text() == message) return true;
    }
    return false;
  };
  // The full-page presenter keeps its views on the page and shows them by their alpha.
  auto covering = [&](int64_t tag) {
    for (const auto& v : list->view()->subviews())
      if (v->tag == tag && !v->hidden && v->alpha > 0) return true;
    return false;
  };
  hold(kList);
  for (const auto& c : cases) {
    // Each case has its own text, so a message left over from the case before cannot pass for this
    // one.
    const std::string message = std::string("系统繁忙-") + c.name;
    answer(kList, refused(message));
    // Taken before the trigger, so the wait below is met only by a request that this case has
    // sent.
    const size_t before = listRequests();
    c.reload();
    advance(0.5);
    ASSERT_TRUE(waitForList(before + 1)) << c.name;
    runUntilIdle();
    // Checked while the reply is still held, which is when a loading view would be covering the
    // offers.
    EXPECT_FALSE(covering(network::ZQRNetworkStatePresenter::kLoadingViewTag))
        << c.name << ": no full-page loading view covers the offers";
    // Held requests are numbered from the hold; letting more go than arrived is harmless.
    for (size_t n = 0; n < listRequests(); ++n) release(kList, n);
    drain();
    EXPECT_TRUE(messageShown(message)) << c.name << ": the failure comes as a message";
    EXPECT_FALSE(covering(network::ZQRNetworkStatePresenter::kErrorViewTag))
        << c.name << ": not as the full-page error view";
    EXPECT_EQ(list->transferListTableView()->numberOfRows(0), 1) << c.name;
    EXPECT_TRUE(list->timerRunning()) << c.name;
  }
}

TEST_F(TransferListTest, TheFirstSwitchToTheZoneSendsNoExposure) {
  // The page reports its own appearances; only what a switch adds counts here.
  tab = openTab();
  // The page is made directly and tied to the tab by hand, since openList would already have used
  // up the first switch that this test is about.
  auto list = std::dynamic_pointer_cast<ZQRTransferListVC>(
      platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRTransferListVC::kClassName));
  ASSERT_TRUE(list);
  list->fatherViewController = tab;
  answer(kList, ok(page(1, 1, {offer("T01", 3661000)})));
  list->view();
  ASSERT_TRUE(waitForList(1));
  drain();
  // Read after loading has settled, so the records of the page's own appearance are left out of
  // the comparison.
  const size_t exposed = records("ZQRTransferListVC").size();
  list->scrollTOCurrentViewController(1);
  drain();
  EXPECT_EQ(records("ZQRTransferListVC").size(), exposed) << "the list was just loaded: the switch only shows it";
  EXPECT_EQ(listRequests(), 1u);
  EXPECT_EQ(tab->navationBarBankgroudColor, uikit::Color::rgb(17, 123, 206));
  // The same call again is now a later switch: it sends a second request and adds one exposure
  // record.
  list->scrollTOCurrentViewController(1);
  ASSERT_TRUE(waitForList(2));
  EXPECT_EQ(records("ZQRTransferListVC").size(), exposed + 1) << "a later switch is exposed";
}

TEST_F(TransferListTest, SwitchesAppearancesAndSessionChangesReload) {
  auto list = openList(page(1, 1, {offer("T01", 5000)}));
  ASSERT_TRUE(list);
  const size_t sent = listRequests();
  EXPECT_EQ(sent, 1u) << "the first switch after loading sends no request";
  const size_t exposed = records("ZQRTransferListVC").size();
  EXPECT_EQ(tab->navationBarBankgroudColor, uikit::Color::rgb(17, 123, 206));

  // A switch to the other page reaches the list too, but must not make it load.
  list->scrollTOCurrentViewController(0);
  drain();
  EXPECT_EQ(listRequests(), 1u);
  list->scrollTOCurrentViewController(1);
  ASSERT_TRUE(waitForList(2));
  EXPECT_EQ(records("ZQRTransferListVC").size(), exposed + 1);

  // Outside the product tab a switch does nothing.
  list->fatherViewController.reset();
  list->scrollTOCurrentViewController(1);
  drain();
  EXPECT_EQ(listRequests(), 2u);

  logIn("u2", "tk-2");
  ASSERT_TRUE(waitForList(3));
  logOutThroughKit();
  ASSERT_TRUE(waitForList(4));
  drain();
  // Appearances after the first reload the list.
  list->viewWillAppear(false);
  // Whatever the first appearance does is allowed to finish, and the count is taken after it, so
  // only the second appearance is measured.
  drain();
  const size_t before = listRequests();
  list->viewWillAppear(false);
  ASSERT_TRUE(waitForList(before + 1));
  drain();
}

TEST_F(TransferListTest, ATapRecordsTheClickAndOpensTheDetail) {
  // The detail loads as soon as it is opened, so its reply is set before the tap.
  answer(kTransferDetail, ok({{"transferCode", "T07"}, {"name", "产品T07"}, {"yield", "9.9"}, {"transMoney", 100000}}));
  auto list = openList(page(1, 1, {offer("T07", 5000)}));
  ASSERT_TRUE(list);
  auto& table = *list->transferListTableView();
  const auto tapped = ScreenDriver::tap("产品T07");
  ASSERT_TRUE(tapped) << tapped.error;
  ASSERT_TRUE(waitForRequests(kTransferDetail, 1));
  drain();
  advance(1);
  const auto clicks = records("IdTransferListItemClick");
  ASSERT_EQ(clicks.size(), 1u);
  // The click record names the page that the tap leads to by its widget id, next to the code of
  // the offer.
  EXPECT_NE(clicks[0].find("\"tar_page\":\"" + widgetId("ZQRTransferDetailVC") + "\""), std::string::npos) << clicks[0];
  EXPECT_NE(clicks[0].find("\"transferCode\":\"T07\""), std::string::npos) << clicks[0];
  auto detail = std::dynamic_pointer_cast<ZQRTransferDetailVC>(tabNav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->transferCode, "T07");
  EXPECT_EQ(detail->projectName, "产品T07");
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed);
  // The row is deselected again, so it is not still marked when the user comes back.
  EXPECT_FALSE(table.indexPathForSelectedRow());
  EXPECT_TRUE(received(kTransferDetail)[0].path.ends_with("/T07")) << received(kTransferDetail)[0].path;
  EXPECT_TRUE(shows("9.9%")) << "the detail shows the offer tapped";
}

TEST_F(TransferListTest, TheFirstOfferIsLaidOutBelowTheTabsBar) {
  auto list = openList(page(1, 1, {offer("T01", 3661000)}));
  ASSERT_TRUE(list);
  ASSERT_TRUE(shows("产品T01"));
  // Both the bar and the labels are measured in window coordinates. An offer laid out from the top
  // of the page would be hidden behind the bar.
  const double barBottom = onScreen(*tab->navigationBar).maxY();
  EXPECT_EQ(barBottom, 64);
  auto first = cell(*list, 0);
  ASSERT_TRUE(first);
  for (const auto& label : {first->nameLab, first->residualTimeLab}) {
    EXPECT_GE(onScreen(*label).y(), barBottom) << label->text();
  }
}

TEST_F(TransferListTest, SmallScreensMoveTheCellAndTheEmptyViewsButton) {
  struct Case {
    // On the 568-point screen the cell's line moves left from 140 to 125 and the yield from 16 to
    // 5, and the button sits 50 instead of 80 above the bottom.
    platform::Device::ScreenSize size;
    double line, yield, buttonAboveBottom;
  } cases[] = {{platform::Device::ScreenSize::Small320x568, 125, 5, 50},
               {platform::Device::ScreenSize::Medium375x667, 140, 16, 80}};
  for (const auto& c : cases) {
    useScreen(c.size);
    SCOPED_TRACE(uikit::Screen::height());
    // The list is opened anew for each screen and takes a new baseline, so waitForList(2) below
    // still means the first request after this opening.
    auto list = openList(page(1, 1, {offer("T01", 3661000)}));
    ASSERT_TRUE(list);
    ASSERT_TRUE(shows("产品T01"));
    auto first = cell(*list, 0);
    ASSERT_TRUE(first);
    // The line is reached through its leading constraint, whose first item is the line itself.
    auto line = first->lineLeadingCons->firstItem();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->frame().x(), c.line);
    EXPECT_EQ(first->yieldValueLab->frame(), (uikit::Rect{c.yield, 46, 110, 36}));

    answer(kList, ok(page(1, 1, json::array())));
    pullDown(*list);
    ASSERT_TRUE(waitForList(2));
    drain();
    ASSERT_TRUE(shows("返回首页"));
    auto empty = list->noRecordView();
    ASSERT_TRUE(empty);
    const auto button = empty->popBtn->frame();
    EXPECT_EQ(button.maxY(), empty->bounds().height() - c.buttonAboveBottom);
    EXPECT_EQ(button.size, (uikit::Size{200, 44}));
    EXPECT_EQ(button.midX(), empty->bounds().width() / 2);
    EXPECT_EQ(empty->popBtn->layer()->cornerRadius, 6);
    EXPECT_LE(onScreen(*empty->popBtn).maxY(), onScreen(*tabs->tabBar()).y()) << "above the tab bar";
  }
}

}  // namespace
}  // namespace qf::holdings::test
