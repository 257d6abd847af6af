/*
 * Tests a tab that shows either the wealth list alone or, when the white-list request answers
 * true, the list and a transfer page side by side under a segmented control. That request is sent
 * when the tab opens and again at login, while logout falls back to the single list at once. Taps,
 * swipes and a page number left in the shared `SafeHandle` all end in `currentIndex`, which the
 * control follows. Child pages are created by class name, kept in `storeCreadVC` under their page
 * number and told of page changes after a short delay.
 */
#include <gtest/gtest.h>

#include "features/buy/ZQRPayTrantsManager.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "session/SafeHandle.h"
#include "tests/features/wealth/WealthPagesFixture.h"

namespace qf::wealth::test {
namespace {

class ProductTabTest : public WealthPagesFixture {
 protected:
  // Checks the pages and the bar together: two list classes alone are not enough, the control must
  // also be the title view.
  static bool segmented(const ZQRProductViewController& tab) {
    return tab.listClassName().size() == 2 && tab.myNavigationItem->titleView == tab.segmengedControl();
  }
  // Page numbers are stored as text, so "1" is the second page. The result is null until that page
  // has been created.
  std::shared_ptr<TestTransferList> transferList(const ZQRProductViewController& tab) {
    auto it = tab.storeCreadVC().find("1");
    return it == tab.storeCreadVC().end() ? nullptr : std::dynamic_pointer_cast<TestTransferList>(it->second);
  }
  // Layout runs first because the tap is aimed at where the title stands on screen.
  void tapSegment(const std::string& title) {
    window->layoutIfNeeded();
    const auto result = ScreenDriver::tap(title);
    EXPECT_TRUE(result) << result.error << "\n";
  }
  // Shows the page as a swipe leaves it (a fraction: released between pages).
  static void swipeTo(ZQRProductViewController& tab, double page) {
    // The offset is in points, so page 0.4 means 0.4 of the width. Setting it does not play a
    // swipe, so the callback for its end is called by hand.
    auto& pages = *tab.collectionView();
    pages.setContentOffset({page * pages.frame().width(), 0});
    tab.scrollViewDidEndDecelerating(pages);
  }
};

// Only a real boolean true switches to two pages. A missing result or the text "YES" counts as not
// on the list.
TEST_F(ProductTabTest, WhiteListAnswerDecidesTheMode) {
  struct Case {
    const char* name;
    Reply reply;
    bool segmented;
  } cases[] = {
      {"on the list", ok({{"result", true}}), true},
      {"not on the list", ok({{"result", false}}), false},
      {"result missing", ok(json::object()), false},
      {"result not a boolean", ok({{"result", "YES"}}), false},
  };
  for (const auto& c : cases) {
    answer(kWhiteList, c.reply);
    auto tab = openTab();
    ASSERT_TRUE(waitForRequests(kWhiteList, 1)) << c.name;
    drain();
    EXPECT_EQ(segmented(*tab), c.segmented) << c.name;
    EXPECT_EQ(tab->collectionView()->numberOfItems(0), c.segmented ? 2 : 1) << c.name;
    if (c.segmented) {
      // On a screen 375 pt wide the control starts at x = 111.5.
      const auto& control = *tab->segmengedControl();
      // Made at ((W - 152) / 2, -10); the bar centres its title view vertically.
      EXPECT_EQ(control.frame().x(), (uikit::Screen::width() - 152) * 0.5);
      EXPECT_EQ(control.frame().size, (uikit::Size{152, 29}));
      EXPECT_EQ(control.selectedSegmentIndex(), 0);
      EXPECT_EQ(control.visibleTexts(), (std::vector<std::string>{"理财产品", "转让专区"}));
    } else {
      auto title = std::dynamic_pointer_cast<uikit::Label>(tab->myNavigationItem->titleView);
      ASSERT_TRUE(title) << c.name;
      EXPECT_EQ(title->text(), "理财产品");
    }
  }
}

// The first answer sets two pages, and the check sent by the login then fails. The tab keeps the
// last known mode, and no error view covers the page.
TEST_F(ProductTabTest, AFailedCheckChangesNothingAndShowsNothing) {
  answer(kWhiteList, ok({{"result", true}}));
  auto tab = openTab();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return segmented(*tab); }));
  answer(kWhiteList, Reply::text("oops", "text/plain", 500));
  logIn("u1", "tk-1");
  drain();
  EXPECT_EQ(received(kWhiteList).size(), 2u) << "every login asks again";
  EXPECT_TRUE(segmented(*tab));
  EXPECT_TRUE(ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kErrorViewTag).empty());
}

// Follows the objects through login, logout and a second login. The tab must reuse its control and
// its transfer page, yet start again on the first segment although the second was selected at
// logout.
TEST_F(ProductTabTest, LoginAsksAgainAndLogoutReturnsToTheListAtOnce) {
  auto tab = openTab();
  ASSERT_FALSE(segmented(*tab));
  answer(kWhiteList, ok({{"result", true}}));
  logIn("u1", "tk-1");
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return segmented(*tab); }));
  // Kept so that the control after the second login can be compared by identity.
  const auto control = tab->segmengedControl();
  tapSegment("转让专区");
  advance(1);
  // The transfer page is looked up after layout, once the collection view has had the chance to
  // create its cell.
  window->layoutIfNeeded();
  auto transfer = transferList(*tab);
  ASSERT_TRUE(transfer);

  // The checks that follow do not wait, so the fallback has to be complete when this call returns.
  logOutThroughKit();
  EXPECT_FALSE(segmented(*tab));
  EXPECT_EQ(tab->listClassName(), std::vector<std::string>{"ZQRWealthListViewController"});
  EXPECT_EQ(tab->collectionView()->numberOfItems(0), 1);

  logIn("u1", "tk-2");
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return segmented(*tab); }));
  ASSERT_TRUE(tab->segmengedControl());
  EXPECT_EQ(tab->segmengedControl(), control) << "the control is kept for later";
  EXPECT_EQ(tab->segmengedControl()->selectedSegmentIndex(), 0);
  EXPECT_EQ(transferList(*tab), transfer) << "the transfer page is made once";
}

// The request is set before the tab opens and is used up when it is applied: the index becomes 1
// and the handle goes back to kNoRequestedPage. Without that reset, a later appearance would pull
// the user back to the transfer page.
TEST_F(ProductTabTest, ARequestedPageShowsOnceOnTheNextAppearance) {
  answer(kWhiteList, ok({{"result", true}}));
  auto gate = session::SafeHandle::share();
  gate->whichIndex = 1;
  auto tab = openTab();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return segmented(*tab); }));
  advance(0.1);
  EXPECT_EQ(tab->currentIndex(), 1);
  EXPECT_EQ(tab->segmengedControl()->selectedSegmentIndex(), 1);
  EXPECT_EQ(gate->whichIndex, ZQRProductViewController::kNoRequestedPage);
  EXPECT_EQ(tab->collectionView()->contentOffset().x, tab->collectionView()->frame().width());

  // The user goes back to the list; a later appearance keeps that page.
  swipeTo(*tab, 0);
  // Leaving the tab and returning makes a second appearance, now with no page requested.
  tabs->setSelectedIndex(0);
  tabs->setSelectedIndex(1);
  advance(0.2);
  EXPECT_EQ(tab->currentIndex(), 0);
  EXPECT_EQ(tab->segmengedControl()->selectedSegmentIndex(), 0);
}

// With one page there is nothing to switch to, so the request is not used up: `whichIndex` stays 1
// and the list stays in place.
TEST_F(ProductTabTest, InListOnlyModeARequestForTheTransferZoneStaysPending) {
  auto gate = session::SafeHandle::share();
  gate->whichIndex = 1;
  auto tab = openTab();
  advance(0.2);
  EXPECT_EQ(tab->currentIndex(), 0);
  EXPECT_EQ(gate->whichIndex, 1);
  EXPECT_EQ(tab->collectionView()->contentOffset().x, 0);
}

TEST_F(ProductTabTest, TapsRecordTheirClickAndSwipesNone) {
  answer(kWhiteList, ok({{"result", true}}));
  auto tab = openTab();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return segmented(*tab); }));
  advance(0.2);  // the appearance's page request (none) is applied first
  // Drops the records made while opening, so that the counts below come from the taps.
  forgetRecords();
  tapSegment("转让专区");
  advance(1);
  auto transferClicks = records("IdTransferListVCClick");
  ASSERT_EQ(transferClicks.size(), 1u);
  // The record names the page it leads to by that page's widget id.
  EXPECT_NE(transferClicks[0].find("\"tar_page\":\"" + widgetId("ZQRTransferListVC") + "\""), std::string::npos)
      << transferClicks[0];
  EXPECT_EQ(tab->currentIndex(), 1);

  tapSegment("理财产品");
  advance(1);
  EXPECT_EQ(records("TopFinancialListVCClick").size(), 1u);
  EXPECT_EQ(tab->currentIndex(), 0);

  forgetRecords();
  // A swipe settles on the nearer page.
  const std::pair<double, int> swipes[] = {{1, 1}, {0.4, 0}, {0.6, 1}};
  for (const auto& [offset, page] : swipes) {
    swipeTo(*tab, offset);
    EXPECT_EQ(tab->currentIndex(), page) << offset;
    EXPECT_EQ(tab->segmengedControl()->selectedSegmentIndex(), page) << offset;
  }
  EXPECT_TRUE(records("IdTransferListVCClick").empty());
  EXPECT_TRUE(records("TopFinancialListVCClick").empty());
}

// Children hear of a page change 0.05 s after it. The test looks at 0.04 s and again at 0.06 s, so
// both a missing and an early notice fail.
TEST_F(ProductTabTest, ChildrenAreMadeOnceAndHearEveryPageChange) {
  answer(kWhiteList, ok({{"result", true}}));
  auto tab = openTab();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return segmented(*tab); }));
  advance(0.2);
  swipeTo(*tab, 1);
  window->layoutIfNeeded();
  advance(0.04);
  auto transfer = transferList(*tab);
  ASSERT_TRUE(transfer);
  auto list = wealthList(*tab);
  ASSERT_TRUE(list);
  // The child may have heard earlier notices; it must only not have heard of page 1 yet.
  EXPECT_TRUE(transfer->heard.empty() || transfer->heard.back() != 1) << "not before 0.05 s";
  advance(0.02);
  ASSERT_FALSE(transfer->heard.empty());
  EXPECT_EQ(transfer->heard.back(), 1);
  // The list may change the bar's colour only while it is the visible page, so here the bar shows
  // the fixed colour checked next.
  EXPECT_FALSE(list->canChageColor());
  EXPECT_EQ(tab->navigationBar->backgroundColor, uikit::Color::rgb(17, 123, 206));

  swipeTo(*tab, 0);
  advance(0.1);
  EXPECT_EQ(transfer->heard.back(), 0);
  EXPECT_TRUE(list->canChageColor());

  // Every stored child needs its navigation bar hidden, a link back to the tab and the tag by
  // which its view is found.
  for (const auto& [key, child] : tab->storeCreadVC()) {
    auto base = std::dynamic_pointer_cast<shell::ZQRBaseViewController>(child);
    ASSERT_TRUE(base) << key;
    EXPECT_TRUE(base->navHiden()) << key;
    EXPECT_EQ(base->fatherViewController.lock(), tab) << key;
    EXPECT_EQ(child->view()->tag, ZQRProductViewController::kChildViewTag) << key;
  }
  // Two entries and two children after swiping there and back: a page that was created again would
  // raise the second number.
  EXPECT_EQ(tab->storeCreadVC().size(), 2u);
  EXPECT_EQ(tab->children().size(), 2u);
}

// Pages are created through the class registry. With the transfer list's name unknown there, the
// tab still has two segments, but the second page gets no child and no entry.
TEST_F(ProductTabTest, WithoutARegisteredTransferListThePageStaysEmpty) {
  platform::ClassRegistry::shared().clear();
  // The wealth list is registered again because the first page is created the same way.
  platform::ClassRegistry::shared().registerType<ZQRWealthListViewController, uikit::ViewController>(
      "ZQRWealthListViewController", "ZQRBaseViewController");
  answer(kWhiteList, ok({{"result", true}}));
  auto tab = openTab();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return segmented(*tab); }));
  swipeTo(*tab, 1);
  window->layoutIfNeeded();
  advance(0.1);
  EXPECT_EQ(tab->storeCreadVC().count("1"), 0u);
  EXPECT_EQ(tab->children().size(), 1u);
}

// Coming back to the tab counts as a new appearance and records a second exposure. The tab is also
// the page to return to for action types 1 and 2.
TEST_F(ProductTabTest, EveryAppearanceIsRecordedAndTheTabIsTheReturnTarget) {
  auto tab = openTab();
  EXPECT_EQ(records("ActiveFinancialExpose").size(), 1u);
  tabs->setSelectedIndex(0);
  tabs->setSelectedIndex(1);
  runUntilIdle();
  EXPECT_EQ(records("ActiveFinancialExpose").size(), 2u);
  auto& returns = buy::ZQRPayTrantsManager::sharePayTrantsManager();
  EXPECT_EQ(returns.getPopVCWithActionType(2), tab);
  EXPECT_EQ(returns.getPopVCWithActionType(1), tab);
  EXPECT_EQ(returns.getVCNameWithActionType(2), std::optional<std::string>("ZQRProductViewController"));
}

}  // namespace
}  // namespace qf::wealth::test
