/*
 * Tests how ZQBusNavigator shows a page that has already been made: by pushing, by popping back to
 * a page of the same class, by refreshing it in place, or by presenting. The choice depends on the
 * rule's values and on what the stacks hold at that moment. Some of the work happens inside the
 * call and some after kDelay, so the tests look at the stacks before and after advancing the
 * clock. The navigator is the shared one, and the fixture clears its hook around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/routing/ZQBusNavigator.h"
#include "tests/shell/routing/RoutingFixture.h"

namespace qf::shell::testing {
namespace {

// A page that takes new route parameters in place.
class RefreshingPage : public NamedPage, public ZQRRouteRefresh {
 public:
  RefreshingPage() : NamedPage("R") {}
  // A route without an "id" is recorded as "", so the list still shows that a refresh took place.
  void refresh(const RouteParams& params) override { refreshes.push_back(routeText(params, "id").value_or("")); }
  std::vector<std::string> refreshes;
};

// The name "R" gives a page that can be refreshed, any other a plain one. Two pages made with the
// same name have the same className(), which is how a test offers a second page of a class already
// in a stack.
std::shared_ptr<uikit::ViewController> makePage(const std::string& name) {
  if (name == "R") return std::make_shared<RefreshingPage>();
  return std::make_shared<NamedPage>(name);
}

class ZQBusNavigatorTest : public RoutingFixture {
 protected:
  ZQBusNavigator& navigator = ZQBusNavigator::sharedNavigator();

  // Pushed without animation, so the stack is complete when this returns.
  void pushOn(size_t tab, const std::vector<std::string>& names) {
    for (const auto& n : names) stack(tab)->push(makePage(n), false);
  }
  std::string presentedBy(const std::shared_ptr<uikit::ViewController>& c) const {
    auto p = c->presentedViewController();
    return p ? p->className() : "";
  }
};

TEST_F(ZQBusNavigatorTest, ShowsRoutedPagesByRuleAndStackState) {
  // Each row gives the tabs before the route and two pictures after it, so that work done at once
  // and delayed work can't be confused.
  struct Case {
    const char* name;
    size_t selected;
    std::vector<std::vector<std::string>> pushed;  // per tab, above its root
    RouteRule rule;
    std::string page;
    std::string stacksAtOnce;
    std::string stacksLater;  // after the 0.01 s delay and the transitions
    size_t selectedAfter;
    bool hidesTabBar;
  };
  // In the first row tab 0 holds Root0,B and tab 1 holds Root1,C. The switch to tab 1 drops B at
  // once, keeps C, and leaves A out until the delay is over, giving Root1,C,A. When the target tab
  // is already selected there is no wait. The rule's values count by type: the mode as text "2"
  // still pushes, although the number 2 presents, and an index given as text or beyond the last
  // tab is ignored. Mode 3 may pop back but never adds a page.
  const std::vector<Case> cases = {
      {"tab switch resets the tab it leaves, pushes later",
       0,
       {{"B"}, {"C"}, {}, {}},
       {{ZQRouteNavigationIndex, 1}, {kZQRouteHiddenKey, 1}},
       "A",
       "Root0|Root1,C|Root2|Root3",
       "Root0|Root1,C,A|Root2|Root3",
       1,
       true},
      {"same tab pushes at once",
       1,
       {{}, {}, {}, {}},
       {{ZQRouteNavigationIndex, 1}},
       "A",
       "Root0|Root1,A|Root2|Root3",
       "Root0|Root1,A|Root2|Root3",
       1,
       false},
      {"mode as text counts as push",
       0,
       {{}, {}, {}, {}},
       {{kZQRouteType, std::string("2")}},
       "A",
       "Root0,A|Root1|Root2|Root3",
       "Root0,A|Root1|Root2|Root3",
       0,
       false},
      {"index as text switches nothing",
       0,
       {{}, {}, {}, {}},
       {{ZQRouteNavigationIndex, std::string("2")}},
       "A",
       "Root0,A|Root1|Root2|Root3",
       "Root0,A|Root1|Root2|Root3",
       0,
       false},
      {"mode 9 shows nothing",
       0,
       {{}, {}, {}, {}},
       {{kZQRouteType, 9}},
       "A",
       "Root0|Root1|Root2|Root3",
       "Root0|Root1|Root2|Root3",
       0,
       false},
      {"same class on top without refresh pushes another",
       0,
       {{"A"}, {}, {}, {}},
       {},
       "A",
       "Root0,A,A|Root1|Root2|Root3",
       "Root0,A,A|Root1|Root2|Root3",
       0,
       false},
      {"class lower in the stack pops back to it",
       0,
       {{"A", "B"}, {}, {}, {}},
       {{kZQRouteType, 1}},
       "A",
       "Root0,A|Root1|Root2|Root3",
       "Root0,A|Root1|Root2|Root3",
       0,
       false},
      {"mode 3 with a new page pops nothing",
       0,
       {{"A", "B"}, {}, {}, {}},
       {{kZQRouteType, 3}},
       "C",
       "Root0,A,B|Root1|Root2|Root3",
       "Root0,A,B|Root1|Root2|Root3",
       0,
       false},
      {"mode 3 does not switch tabs",
       0,
       {{}, {}, {}, {}},
       {{kZQRouteType, 3}, {ZQRouteNavigationIndex, 2}},
       "C",
       "Root0|Root1|Root2|Root3",
       "Root0|Root1|Root2|Root3",
       0,
       false},
      {"index beyond the tabs switches nothing",
       0,
       {{}, {}, {}, {}},
       {{ZQRouteNavigationIndex, 7}},
       "A",
       "Root0,A|Root1|Root2|Root3",
       "Root0,A|Root1|Root2|Root3",
       0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showTabs();
    for (size_t t = 0; t < c.pushed.size(); ++t) pushOn(t, c.pushed[t]);
    tabs->setSelectedIndex(c.selected);
    // Lets the setup settle, so that what is seen later comes from the route alone.
    advance(1);
    auto page = makePage(c.page);
    navigator.hookShowURLController(page, c.rule);
    // Read before the clock moves, so this shows just what the call itself did.
    EXPECT_EQ(stacks(), c.stacksAtOnce);
    EXPECT_EQ(tabs->selectedIndex(), c.selectedAfter);
    // The first step lets the delayed push run, the second lets the transition it starts finish.
    advance(ZQBusNavigator::kDelay);
    advance(1);
    EXPECT_EQ(stacks(), c.stacksLater);
    // Checked on the page handed in, even in rows where an older page of its class is shown
    // instead.
    EXPECT_EQ(page->hidesBottomBarWhenPushed, c.hidesTabBar);
    EXPECT_EQ(presentedBy(tabs), "");
  }
}

TEST_F(ZQBusNavigatorTest, ARoutedPageAlreadyShownIsRefreshedInPlace) {
  showTabs();
  auto onTop = std::make_shared<RefreshingPage>();
  stack(0)->push(onTop, false);
  auto again = makePage("R");
  // The parameters are set on the new page. That page is then dropped and the one already in the
  // stack receives them.
  setRouteParams(again, {{"id", std::string("1")}});
  navigator.hookShowURLController(again, {});
  EXPECT_EQ(onTop->refreshes, std::vector<std::string>{"1"});
  EXPECT_EQ(stacks(), "Root0,R|Root1|Root2|Root3");

  // Lower in the stack: popped back to, refreshed a moment later.
  stack(0)->push(makePage("B"), false);
  auto third = makePage("R");
  setRouteParams(third, {{"id", std::string("2")}});
  navigator.hookShowURLController(third, {});
  EXPECT_EQ(stacks(), "Root0,R|Root1|Root2|Root3");
  // The pop is immediate but the refresh is not, so the count is still 1 until kDelay has passed.
  EXPECT_EQ(onTop->refreshes.size(), 1u);
  advance(ZQBusNavigator::kDelay);
  EXPECT_EQ(onTop->refreshes, (std::vector<std::string>{"1", "2"}));
}

TEST_F(ZQBusNavigatorTest, ARefreshForAPageThatWentAwayDoesNothing) {
  showTabs();
  // The test keeps no pointer to this page, so the stack is what holds it here.
  stack(0)->push(std::make_shared<RefreshingPage>(), false);
  stack(0)->push(makePage("B"), false);
  navigator.hookShowURLController(makePage("R"), {});
  // Takes the page away between the pop back to it and its delayed refresh. The refresh must then
  // find nothing to do and must not bring the page back.
  stack(0)->popToRoot(false);
  advance(1);
  advance(ZQBusNavigator::kDelay);
  EXPECT_EQ(stacks(), "Root0|Root1|Root2|Root3");
}

TEST_F(ZQBusNavigatorTest, ATabRootWithoutStackMakesTheTabBarPresent) {
  // Without navigation stacks there is nothing to push on, so an ordinary route ends up presented
  // by the tab bar.
  showTabs(false);
  auto page = makePage("A");
  navigator.hookShowURLController(page, {});
  advance(1);
  EXPECT_EQ(tabs->presentedViewController(), page);
}

TEST_F(ZQBusNavigatorTest, PresentingDismissesWhatTheBaseShowedFirst) {
  showTabs();
  auto root0 = stack(0)->viewControllers().front();
  stack(0)->present(makePage("Earlier"), false);
  advance(1);
  auto page = makePage("A");
  // Mode 2 presents. "Earlier" is still up at this point and must be dismissed first, or "A" could
  // not take its place.
  navigator.hookShowURLController(page, {{ZQRouteViewController, root0}, {kZQRouteType, 2}});
  advance(1);
  EXPECT_EQ(presentedBy(tabs), "A");

  // A stack as base presents the page itself.
  auto again = makePage("C");
  navigator.hookShowURLController(
      again, {{ZQRouteViewController, std::shared_ptr<uikit::ViewController>(stack(1))}, {kZQRouteType, 2}});
  advance(1);
  EXPECT_EQ(presentedBy(tabs), "C");
}

TEST_F(ZQBusNavigatorTest, PushesFromAGivenBaseAndPopsToAPageInAPresentedStack) {
  showTabs();
  auto base = std::shared_ptr<uikit::ViewController>(stack(2)->viewControllers().front());
  auto page = makePage("A");
  // Tab 0 is selected, but the given base sits in tab 2, and the page goes onto the stack of the
  // base.
  navigator.hookShowURLController(page, {{ZQRouteViewController, base}, {kZQRouteHiddenKey, 1}});
  advance(1);
  EXPECT_EQ(stacks(), "Root0|Root1|Root2,A|Root3");
  EXPECT_TRUE(page->hidesBottomBarWhenPushed);

  // A page inside a stack that the top page presented is popped to there.
  auto inner = std::make_shared<uikit::NavigationController>(makePage("P"));
  inner->adoptChildren();
  stack(0)->viewControllers().front()->present(inner, false);
  auto wanted = makePage("W");
  inner->push(wanted, false);
  inner->push(makePage("X"), false);
  // The search starts at stack 0, yet the page is found in the stack presented over it. That one
  // held P, W and X, and popping to W leaves two.
  EXPECT_TRUE(navigator.popToCustomViewController(wanted, stack(0)));
  EXPECT_EQ(inner->viewControllers().size(), 2u);
  // A page that is in none of the stacks gives false.
  EXPECT_FALSE(navigator.popToCustomViewController(makePage("Z"), stack(0)));
}

TEST_F(ZQBusNavigatorTest, AHookAnsweringYesTakesThePageOver) {
  showTabs();
  int asked = 0;
  // The hook is asked before the navigator acts, so on a yes even the tab switch to 2 must not
  // happen.
  navigator.routeBlock = [&](const std::shared_ptr<uikit::ViewController>&, const RouteRule&) {
    ++asked;
    return true;
  };
  navigator.hookShowURLController(makePage("A"), {{ZQRouteNavigationIndex, 2}});
  advance(1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(stacks(), "Root0|Root1|Root2|Root3");
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  // A hook that answers no leaves the page to the usual handling, here a push at once on the
  // selected tab.
  navigator.routeBlock = [](const std::shared_ptr<uikit::ViewController>&, const RouteRule&) { return false; };
  navigator.hookShowURLController(makePage("A"), {});
  EXPECT_EQ(stacks(), "Root0,A|Root1|Root2|Root3");
}

// A route over an alert someone waits on takes the alert off the screen,
// whether it dismisses it or covers it: the one waiting hears, at once and
// once, that it was dismissed, and no answerless alert comes back after.
TEST_F(ZQBusNavigatorTest, ARouteOverAnAlertTellsWhoWaitsOnItOnce) {
  // The two rows reach the alert differently: one names the page beneath it as the base, the other
  // gives no base, so the alert itself is the top page.
  struct Row {
    const char* name;
    std::function<void(const std::shared_ptr<uikit::ViewController>& under)> route;
  } rows[] = {
      {"presenting from the page under the alert",
       [&](const std::shared_ptr<uikit::ViewController>& under) {
         navigator.hookShowURLController(makePage("A"), {{ZQRouteViewController, under}, {kZQRouteType, 2}});
       }},
      {"pushing on the top page, which is the alert",
       [&](auto&) { navigator.hookShowURLController(makePage("A"), {}); }},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    showTabs();
    pushOn(0, {"Page"});
    advance(1);
    auto under = stack(0)->topViewController();
    auto alert = uikit::AlertController::make("T", "M", uikit::AlertController::Style::Alert);
    int tapped = 0, unanswered = 0;
    alert->addAction(
        uikit::AlertAction::make("OK", uikit::AlertAction::Style::Cancel, [&](uikit::AlertAction&) { ++tapped; }));
    // Runs when the alert goes away without a button being tapped. The counter also shows a second
    // call, not just a missing one.
    alert->setUnansweredHandler([&] { ++unanswered; });
    under->present(alert, true);
    advance(1);
    // Makes sure that the alert is really up, since the checks below would mean little without it.
    ASSERT_EQ(uikit::driver::ScreenDriver::frontAlert(), alert);

    row.route(under);
    // No time has passed since the route, so the handler has to run inside the call and not after
    // a transition.
    EXPECT_EQ(unanswered, 1) << "at once";
    advance(1);
    EXPECT_EQ(navigator.topViewController()->className(), "A");
    EXPECT_EQ(uikit::driver::ScreenDriver::frontAlert(), nullptr) << uikit::driver::ScreenDriver::dump();
    // The routed page goes: what shows is the page, not the alert again.
    navigator.topViewController()->dismiss(false);
    advance(1);
    EXPECT_EQ(uikit::driver::ScreenDriver::frontAlert(), nullptr) << uikit::driver::ScreenDriver::dump();
    EXPECT_EQ(under->presentedViewController(), nullptr);
    // Still 1 after the routed page has gone: its dismissal must not report the alert a second
    // time.
    EXPECT_EQ(unanswered, 1);
    // Being dismissed by a route is not a tap, so the Cancel action's handler must not run.
    EXPECT_EQ(tapped, 0);
  }
}

TEST_F(ZQBusNavigatorTest, TopPageFollowsPresentedChains) {
  // Before showTabs() there is no window to search, and the answer is null.
  EXPECT_EQ(navigator.topViewController(), nullptr);
  showTabs();
  ASSERT_TRUE(navigator.topViewController());
  EXPECT_EQ(navigator.topViewController()->className(), "Root0");
  auto first = makePage("First");
  stack(0)->viewControllers().front()->present(first, false);
  auto second = makePage("Second");
  first->present(second, false);
  // Root0 presents First and First presents Second, so the last link of the chain is the top page.
  EXPECT_EQ(navigator.topViewController(), second);
  auto nav = std::make_shared<uikit::NavigationController>(makePage("InNav"));
  nav->adoptChildren();
  second->present(nav, false);
  ASSERT_TRUE(navigator.topViewController());
  // When the last link is a navigation stack, the search goes on into it and returns its top page.
  EXPECT_EQ(navigator.topViewController()->className(), "InNav");
}

}  // namespace
}  // namespace qf::shell::testing
