/*
 * Runs the list of held current deposits against a scripted backend and checks rows, placeholders,
 * taps, reloads and the error view. A test sets the reply first and then shows the page, because
 * showing it sends the list request. The page, its navigation stack and the backend's request log
 * are shared within a test, so the request counts are running totals that include the first load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/holdings/ZQRMoreCurrentDepositProductVC.h"
#include "features/holdings/ZQRMyCurrentDepositVCViewController.h"
#include "features/wealth/ZQRCurrentDepositProductCell.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "tests/features/holdings/HoldingsPageFixture.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::holdings::test {
namespace {

using List = ZQRMoreCurrentDepositProductVC;
const std::string kListPath = "/api/app/currentFinancial/list/";

class MoreCurrentDepositProductTest : public HoldingsPageFixture {
 protected:
  // The reply has to be in place before show(), as the page asks for its list when it appears.
  std::shared_ptr<List> open(const json& data) {
    reply(kListPath, data);
    auto page = std::make_shared<List>();
    show(page);
    return page;
  }
  // Name and amount of each row as shown.
  std::vector<std::pair<std::string, std::string>> rows(const List& page) {
    std::vector<std::pair<std::string, std::string>> out;
    // Without this layout pass the table may not yet have built the cells that are read below.
    page.tab->layoutIfNeeded();
    for (const auto& ip : page.tab->indexPathsForVisibleRows()) {
      auto cell = std::dynamic_pointer_cast<wealth::ZQRCurrentDepositProductCell>(page.tab->cellForRow(ip));
      // A visible row of another cell type is left out, so placeholders don't appear in the result
      // as products.
      if (!cell) continue;
      out.emplace_back(cell->productNameLabel->text(), cell->productMoneyLabel->text());
    }
    return out;
  }
};

TEST_F(MoreCurrentDepositProductTest, RowsShowNameAndAmountWithStandIns) {
  auto page = open({{"currentDepositProduct",
                     {{{"productName", "活期A"}, {"currentAmount", 123456}, {"displayCode", "C01"}},
                      {{"displayCode", "C02"}}}}});
  EXPECT_EQ(rows(*page), (std::vector<std::pair<std::string, std::string>>{{"活期A", "1,234.56"}, {"珂珂高", "0.00"}}));
  ASSERT_TRUE(page->titleLabel());
  EXPECT_EQ(page->titleLabel()->text(), "我的活期理财");
  auto request = requestsTo(kListPath).back();
  EXPECT_EQ(request.path.substr(request.path.size() - 6), "/tk123");
}

TEST_F(MoreCurrentDepositProductTest, AnEmptyListShowsThreePlaceholdersThatOpenNothing) {
  // An empty array and a reply without the key must give the same three placeholders.
  for (const json& data : {json{{"currentDepositProduct", json::array()}}, json::object()}) {
    auto page = open(data);
    EXPECT_EQ(page->tab->numberOfRows(0), 3) << data;
    const size_t depth = nav->viewControllers().size();
    // The delegate is called directly, so the row's own handling is tested whatever a touch would
    // hit. With no product behind row 1 the stack must not grow and no click may be reported.
    page->tab->delegate()->didSelectRow(*page->tab, {0, 1});
    settle();
    EXPECT_EQ(nav->viewControllers().size(), depth);
    EXPECT_TRUE(tracked("MyCurrentDidClick").empty());
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(MoreCurrentDepositProductTest, ATapOpensTheAccountAndEachAppearanceLoadsAgain) {
  auto page = open({{"currentDepositProduct", {{{"productName", "活期A"}, {"displayCode", "C01"}},
                                               {{"productName", "活期B"}, {"displayCode", "C02"}}}}});
  ASSERT_EQ(requestsTo(kListPath).size(), 1u);
  EXPECT_EQ(tracked("ZQRMoreCurrentDepositProductVC").size(), 1u);
  reply("/api/app/currentFinancialPage/", {{"projectName", "活期B"}});
  ASSERT_TRUE(ScreenDriver::tap("活期B"));
  settle();
  advance(0.5);
  settle();
  auto account = std::dynamic_pointer_cast<ZQRMyCurrentDepositVCViewController>(nav->viewControllers().back());
  ASSERT_TRUE(account);
  // The second row was tapped, so C02 shows that the code comes from the tapped row and not from
  // the first one.
  EXPECT_EQ(account->displayCode(), "C02");
  auto clicks = tracked("MyCurrentDidClick");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].widgetId, "7.4.2.1");
  EXPECT_FALSE(clicks[0].props.contains("tar_page")) << "the account page has no entry of its own in the table";

  nav->pop(false);
  settle();
  // Popping the account page makes the list appear again, which sends the second request.
  EXPECT_EQ(requestsTo(kListPath).size(), 2u);

  // A pull ends at once and reports the exposure again.
  backend().hold();
  page->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(backend().waitForHeldRequest());
  runUntilIdle();
  EXPECT_FALSE(page->refreshHeader()->isRefreshing());
  // The three exposures are the first appearance, the return from the account page and this pull.
  EXPECT_EQ(tracked("ZQRMoreCurrentDepositProductVC").size(), 3u);
  backend().release();
  settle();
}

TEST_F(MoreCurrentDepositProductTest, AFailureShowsTheErrorViewKeepsTheRowsAndATapRetries) {
  auto page = open({{"currentDepositProduct", {{{"productName", "活期A"}, {"displayCode", "C01"}}}}});
  fail(kListPath, "系统繁忙");
  page->refreshHeader()->beginRefreshing();
  // The total is 2 because the successful first load counts as well.
  awaitRequests(kListPath, 2);
  auto error = errorView(*page);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->hidden);
  // The row from the first load must survive the failed pull, both in the data and in the table.
  EXPECT_EQ(page->dataArray.size(), 1u);
  EXPECT_EQ(page->tab->numberOfRows(0), 1);

  reply(kListPath, {{"currentDepositProduct", {{{"productName", "活期C"}, {"displayCode", "C03"}}}}});
  // The retry is the third request, and its reply replaces the old row instead of being added to
  // it.
  ASSERT_TRUE(ScreenDriver::tapView(error));
  awaitRequests(kListPath, 3);
  ASSERT_EQ(page->dataArray.size(), 1u);
  EXPECT_EQ(page->dataArray[0].productName, "活期C");
}

}  // namespace
}  // namespace qf::holdings::test
