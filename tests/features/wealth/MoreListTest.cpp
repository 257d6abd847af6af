/*
 * Runs the paged product list against scripted replies and reads back its items, page number,
 * refresh controls, cells and recorded statistics. `page` builds a reply, `open` pushes a
 * controller with its kind and title already set, and the page then sends its list request by
 * itself. The last three parts of that request's path are the product type, the page number and
 * the page size, which is how the tests tell requests apart. Replies arrive asynchronously, so a
 * test waits for a list size or a request count before it asserts, and drains the queue before it
 * claims that nothing happened.
 */
#include <gtest/gtest.h>

#include "features/wealth/ZQRMoreFinancialViewController.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/refresh/RefreshComponent.h"
#include "shell/routing/UIViewControllerZQRBus.h"
#include "tests/features/wealth/WealthPagesFixture.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::wealth::test {
namespace {

using uikit::RefreshState;

// A page of `count` fixed-term products named from `first`.
Reply page(int first, int count, bool lastPage) {
  // An explicit array keeps `dataList` a list even for a count of 0, where a default json value
  // would be null. The codes rise from `first`, so page(11, 3, true) holds P11, P12 and P13.
  json items = json::array();
  for (int i = 0; i < count; ++i) {
    const std::string code = "P" + std::to_string(first + i);
    items.push_back({{"displayCode", code}, {"venderCode", "V"}, {"displayName", code}, {"projectType", 1}});
  }
  // `lastPage` drives the footer: false leaves it idle for another load, true puts it into
  // NoMoreData.
  return ok({{"dataList", items}, {"lastPage", lastPage}});
}

class MoreListTest : public WealthPagesFixture {
 protected:
  // Kind and title go in before the push because the first request follows from the push and
  // already carries the kind. The list may still be empty on return, so callers wait for it.
  std::shared_ptr<ZQRMoreFinancialViewController> open(long long wealthType, const std::string& title = "定期理财") {
    auto more = std::make_shared<ZQRMoreFinancialViewController>();
    more->setWealthType(wealthType);
    more->setTitleStr(title);
    navs[0]->push(more, false);
    runUntilIdle();
    return more;
  }
  static std::vector<std::string> codes(const ZQRMoreFinancialViewController& more) {
    std::vector<std::string> out;
    for (const auto& item : more.list()) out.push_back(item->displayCode);
    return out;
  }
  // The page number a list request asked for.
  static std::string pageNo(const RecordedRequest& request) { return pathFromEnd(request, 1); }
};

// The two route parameters count only as a pair. A kind without a title is dropped and stays 0,
// while a pair with the kind "abc" keeps its title and turns the kind into 0. The kind may come as
// text or as a number: "3" gives 3 and 1 gives 1.
TEST_F(MoreListTest, RouteParametersAreTakenOnlyTogether) {
  struct Case {
    const char* name;
    shell::RouteParams params;
    long long wealthType;
    std::string title;
    std::string productType;
  } cases[] = {
      {"both", {{"title", std::string("活期理财")}, {"wealthType", std::string("3")}}, 3, "活期理财", "3"},
      {"kind only", {{"wealthType", std::string("2")}}, 0, "", "0"},
      {"kind not a number", {{"title", std::string("理财")}, {"wealthType", std::string("abc")}}, 0, "理财", "0"},
      {"kind as a number", {{"title", std::string("活动")}, {"wealthType", 1}}, 1, "活动", "1"},
  };
  answer(kMoreList, page(1, 1, true));
  // Requests add up over the cases, so each case waits for one more than the last; a fixed count
  // would be met by an earlier case's request.
  size_t sent = 0;
  for (const auto& c : cases) {
    auto more = std::make_shared<ZQRMoreFinancialViewController>();
    shell::setRouteParams(more, c.params);
    navs[0]->push(more, false);
    runUntilIdle();
    EXPECT_EQ(more->wealthType(), c.wealthType) << c.name;
    EXPECT_EQ(more->titleStr(), c.title) << c.name;
    ASSERT_TRUE(waitForRequests(kMoreList, ++sent)) << c.name;
    EXPECT_EQ(pathFromEnd(received(kMoreList).back(), 2), c.productType) << c.name;
    navs[0]->popToRoot(false);
  }
}

// Each product is a section of its own, so {1, 0} addresses the second product and selecting {0,
// 0} reports P1. Kind 0 falls back to the base cell at 44 pt and has no statistics names, but a
// tap still opens the detail page.
TEST_F(MoreListTest, EachKindHasItsCellsHeightsAndStatistics) {
  struct Case {
    long long wealthType;
    const char* expose;
    const char* click;
    const char* cell;
    double height;
  } cases[] = {
      {1, "MoreActiveFinancialListExpose", "MorePageActiveFinancialListClick", "ZQRWealthProductTableViewCell", 160},
      {2, "MoreFixedFinancialListExpose", "MorePageFixedFinancialListClick", "ZQRWealthFixedProductTableViewCell", 155},
      {3, "MoreCurrentFinancialListExpose", "MorePageCurrentFinancialListClick", "ZQRWealthCurrentProductTableViewCell",
       123},
      {0, "", "", "ZRQBaseTableViewCell", 44},
  };
  answer(kMoreList, page(1, 2, true));
  for (const auto& c : cases) {
    // Clears what the previous kind recorded, so the counts below belong to this kind alone.
    forgetRecords();
    auto more = open(c.wealthType);
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return more->list().size() == 2; })) << c.wealthType;
    auto& table = *more->solidFinancialTableView();
    EXPECT_EQ(more->cellForRow(table, {1, 0})->className(), c.cell) << c.wealthType;
    EXPECT_EQ(more->heightForRow(table, {1, 0}), c.height) << c.wealthType;
    // The first header is nearly flat, while the 10 pt of the next one separate two products.
    EXPECT_EQ(more->heightForHeader(table, 0), 0.01);
    EXPECT_EQ(more->heightForHeader(table, 1), 10);
    EXPECT_EQ(more->clickName(), c.click);
    if (*c.expose) {
      EXPECT_EQ(records(c.expose).size(), 2u) << "on appearance and with the first list";
    }
    more->didSelectRow(table, {0, 0});
    advance(1);
    if (*c.click) {
      ASSERT_EQ(records(c.click).size(), 1u) << c.wealthType;
      EXPECT_NE(records(c.click)[0].find("\"displaycode\":\"P1\""), std::string::npos);
    }
    EXPECT_EQ(navs[0]->topViewController()->className(), "ZQRFixedFinacialDetailViewController") << c.wealthType;
    navs[0]->popToRoot(false);
    advance(1);
  }
  // The page's own exposure is not a widget of the table.
  EXPECT_TRUE(records("ZQRMoreFinancialViewController").empty());
}

// `currentPage` holds the page to ask for next, not the one shown. Page 1 brings 10 items and sets
// it to 2; loading more asks for page 2, appends 3 to make 13 and sets it to 3. A pull asks for
// page 1 again, replaces the 13 with 10 and goes back to 2.
TEST_F(MoreListTest, PagesFollowEachOtherAndAPullStartsAgain) {
  // The reply depends on the page number asked for, so a request for the wrong page shows up in
  // the list size.
  answer(kMoreList, [](const RecordedRequest& request) {
    const std::string n = pathFromEnd(request, 1);
    return n == "1" ? page(1, 10, false) : page(11, 3, true);
  });
  auto more = open(2);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return more->list().size() == 10; }));
  EXPECT_EQ(more->currentPage(), 2);
  EXPECT_EQ(more->refreshFooter()->state(), RefreshState::Idle);

  more->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return more->list().size() == 13; }));
  EXPECT_EQ(pageNo(received(kMoreList).back()), "2");
  EXPECT_EQ(pathFromEnd(received(kMoreList).back(), 0), "10") << "ten to a page";
  EXPECT_EQ(more->refreshFooter()->state(), RefreshState::NoMoreData);
  EXPECT_EQ(more->currentPage(), 3);

  // The footer stands at NoMoreData here; the pull has to bring it back to Idle, or the second
  // page could not be loaded again.
  more->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return more->list().size() == 10; }));
  EXPECT_EQ(pageNo(received(kMoreList).back()), "1");
  EXPECT_EQ(more->refreshFooter()->state(), RefreshState::Idle);
  EXPECT_EQ(more->currentPage(), 2);
  EXPECT_EQ(received(kMoreList).back().params.count("projectProperties"), 1u);
}

// A load-more and then a pull are both under way, and the load-more is answered first. Its page
// belongs to the list as it was before the pull, so it must be neither appended nor counted,
// though its footer still has to stop spinning.
TEST_F(MoreListTest, AReplySentBeforeTheLatestRefreshChangesNothing) {
  // Neither page is the last one, so the footer stays usable, and a stale page that was appended
  // by mistake would show as 20 items.
  answer(kMoreList, [](const RecordedRequest& request) {
    return pathFromEnd(request, 1) == "1" ? page(1, 10, false) : page(11, 10, false);
  });
  auto more = open(2);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return more->list().size() == 10; }));

  // Holding starts only after the first page has arrived. The waits for 2 and 3 requests then fix
  // the order in which the two held ones were sent, which the indexes given to `release` rely on.
  hold(kMoreList);
  more->refreshFooter()->beginRefreshing();  // page 2, held (request 1)
  ASSERT_TRUE(waitForRequests(kMoreList, 2));
  more->refreshHeader()->beginRefreshing();  // page 1, held (request 2)
  ASSERT_TRUE(waitForRequests(kMoreList, 3));

  // While the refresh runs a load-more ends at once and sends nothing.
  release(kMoreList, 0);  // the stale load-more answers first
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !more->refreshFooter()->isRefreshing(); }));
  // Handles whatever is still queued, since an unchanged list proves nothing while work is
  // waiting.
  drain();
  EXPECT_EQ(more->list().size(), 10u) << "the stale page is not appended";
  EXPECT_EQ(more->currentPage(), 2);
  // The pull is still unanswered, so this attempt must end by itself and leave the total at 3
  // requests.
  more->refreshFooter()->beginRefreshing();
  drain();
  EXPECT_EQ(received(kMoreList).size(), 3u);
  EXPECT_FALSE(more->refreshFooter()->isRefreshing());

  // Index 1 is the pull, the second held request. Its page replaces the list, so P1 comes first
  // and the size stays 10.
  release(kMoreList, 1);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !more->refreshHeader()->isRefreshing(); }));
  drain();
  EXPECT_EQ(codes(*more).front(), "P1");
  EXPECT_EQ(more->list().size(), 10u);
  EXPECT_EQ(more->currentPage(), 2);
}

// A failed first load shows the error view, from which the list can be asked for again. Once a
// list is there, a failed pull or load-more only shows the server's message: the 10 items, next
// page 2 and the idle footer stay, so the same page can be asked for again.
TEST_F(MoreListTest, FailuresKeepTheListPageAndFooter) {
  answer(kMoreList, Reply::text("down", "text/plain", 503));
  auto more = open(2);
  ASSERT_TRUE(waitForRequests(kMoreList, 1));
  drain();
  auto error = more->view()->viewWithTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->hidden);

  answer(kMoreList, page(1, 10, false));
  more->afreshNetWorkRequest(error);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return more->list().size() == 10; }));

  struct Case {
    const char* name;
    bool pull;
  } cases[] = {{"pull", true}, {"load more", false}};
  for (const auto& c : cases) {
    // The case's name is part of the message, so text left from the pull cannot satisfy the check
    // for the load-more.
    answer(kMoreList, refused(std::string("失败了") + c.name));
    const size_t before = received(kMoreList).size();
    if (c.pull) {
      more->refreshHeader()->beginRefreshing();
    } else {
      more->refreshFooter()->beginRefreshing();
    }
    ASSERT_TRUE(waitForRequests(kMoreList, before + 1)) << c.name;
    // Waiting for both controls lets the same condition serve either case.
    ASSERT_TRUE(qf::testing::pumpUntil([&] {
      return !more->refreshHeader()->isRefreshing() && !more->refreshFooter()->isRefreshing();
    })) << c.name;
    advance(0.1);
    EXPECT_TRUE(shows(std::string("失败了") + c.name)) << c.name;
    EXPECT_EQ(more->list().size(), 10u) << c.name;
    EXPECT_EQ(more->currentPage(), 2) << c.name;
    EXPECT_EQ(more->refreshFooter()->state(), RefreshState::Idle) << c.name;
    advance(5);
  }
}

// The item has an empty display code and an address, so the tap opens the web page instead of the
// product detail. It records the list's own click for kind 1, without parameters, and one
// TopFinancialClick as well.
TEST_F(MoreListTest, AWebProductOpensItsPageWithTwoClicks) {
  answer(kMoreList, ok({{"dataList", json::array({{{"displayCode", ""},
                                                   {"projectType", 1},
                                                   {"displayName", "活动页"},
                                                   {"httpUrl", "https://h5.example.com/x"}}})},
                        {"lastPage", true}}));
  auto more = open(1);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return more->list().size() == 1; }));
  forgetRecords();
  more->didSelectRow(*more->solidFinancialTableView(), {0, 0});
  advance(1);
  const auto clicks = records("MorePageActiveFinancialListClick");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].find("displaycode"), std::string::npos) << "no parameters without a display code";
  EXPECT_EQ(records("TopFinancialClick").size(), 1u);
  EXPECT_EQ(navs[0]->topViewController()->className(), "ZQRWebViewController");
}

}  // namespace
}  // namespace qf::wealth::test
