/*
 * Drives the controllers that put pages on screen (navigation stack, modal presentation, tabs,
 * alerts) and the block animations, and checks what each step reports and in which order. The page
 * tests build LoggedPage objects that write into one shared log, act on a controller, then drain
 * the log with take() and compare it with the exact sequence expected. An animated change is
 * checked twice: right after the call for what happens at once, and again after advance() has
 * moved the clock by the transition's duration for what waits until the end. Since take() empties
 * the log, each comparison covers the calls since the previous one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

using Log = std::vector<std::string>;

// A page that writes its life cycle into a shared log.
class LoggedPage : public ViewController {
 public:
  // The log is shared between pages so that their entries interleave in one sequence. That lets a
  // test check the order of calls between two pages, not just within one.
  LoggedPage(std::string n, std::shared_ptr<Log> log) : name(std::move(n)), log_(std::move(log)) {}
  std::string className() const override { return "LoggedPage"; }
  void viewDidLoad() override { log_->push_back(name + ".load"); }
  void viewWillAppear(bool) override { log_->push_back(name + ".willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name + ".didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name + ".didDisappear"); }
  // Public because the tests read it back through a cast to tell apart pages that all report the
  // same class name.
  std::string name;

 private:
  std::shared_ptr<Log> log_;
};

class ControllersTest : public UiFixture {
 protected:
  // Pages hold this same log through their own shared pointers, so a page that is still alive when
  // the fixture goes keeps a valid log to write to.
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<LoggedPage> page(const std::string& name) { return std::make_shared<LoggedPage>(name, log); }
  // Empties the vector in place instead of making a new one, because the pages already hold a
  // pointer to this one. A missing take() leaves older entries at the front and makes the next
  // comparison fail.
  Log take() {
    Log out = *log;
    log->clear();
    return out;
  }
};

// Takes one stack from A to A, B, C and back to A. In both halves of a transition the page that
// leaves is told before the page that arrives: A.willDisappear before B.willAppear, then
// A.didDisappear before B.didAppear.
TEST_F(ControllersTest, PushAndPopCallTheLifeCycleInOrderAfterTheAnimation) {
  auto a = page("A");
  auto nav = std::make_shared<NavigationController>(a);
  auto window = showWindow(nav);
  EXPECT_EQ(take(), (Log{"A.load", "A.willAppear", "A.didAppear"}));

  // A page's view is loaded before the transition that shows it begins.
  auto b = page("B");
  nav->push(b, true);
  EXPECT_EQ(nav->topViewController(), b);  // the stack changes at once
  EXPECT_EQ(take(), (Log{"B.load", "A.willDisappear", "B.willAppear"}));
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(a->view()->superview(), nullptr);  // off screen once covered

  auto c = page("C");
  // Without animation the same five calls have all been made by the time push() returns, so no
  // advance() is needed before the log is read.
  nav->push(c, false);
  EXPECT_EQ(take(), (Log{"C.load", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"}));

  // The removed pages are returned top first: A, B, C gives {c, b}. B is missing from the log
  // because C already covered it, so it has no appearance to end.
  auto popped = nav->popToRoot(true);
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{c, b}));
  EXPECT_EQ(take(), (Log{"C.willDisappear", "A.willAppear"}));
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"C.didDisappear", "A.didAppear"}));
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(nav->pop(true), nullptr);  // the root stays
  EXPECT_TRUE(take().empty());
}

// Popping to a page in the middle drops every page above it; only the old
// top and the page shown again see the transition. Pages not on the stack,
// or already on top, change nothing.
TEST_F(ControllersTest, PopToAPageInTheMiddleAndReplacingTheStack) {
  auto a = page("A"), b = page("B"), c = page("C"), d = page("D");
  auto nav = std::make_shared<NavigationController>(a);
  auto window = showWindow(nav);
  for (auto& p : {b, c, d}) nav->push(p, false);
  // Throws away the calls made by the setup, so the next comparison starts with the pop.
  take();

  // From A, B, C, D this removes D and C, returned top first. The stack is already A, B before the
  // transition has run, while the "did" calls still wait for it.
  auto popped = nav->popTo(b, true);
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{d, c}));
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a, b}));
  EXPECT_EQ(take(), (Log{"D.willDisappear", "B.willAppear"}));
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"D.didDisappear", "B.didAppear"}));
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_EQ(d->parent(), nullptr);
  EXPECT_EQ(b->navigationController(), nav);

  EXPECT_TRUE(nav->popTo(b, true).empty());  // already on top
  EXPECT_TRUE(nav->popTo(d, true).empty());  // no longer on the stack
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(nav->topViewController(), b);

  // The page of a class is found by its class name, as "pop to the page of
  // class X" does.
  nav->push(c, false);
  take();
  std::shared_ptr<ViewController> target;
  for (auto& p : nav->viewControllers()) {
    // The class name is tested first because static_pointer_cast does no check of its own. Every
    // page here has that class name, so the name field picks out A. If nothing matched, target
    // would stay null and the ASSERT below would stop the test before popTo() is called.
    if (p->className() == "LoggedPage" && std::static_pointer_cast<LoggedPage>(p)->name == "A") target = p;
  }
  ASSERT_EQ(target, a);
  EXPECT_EQ(nav->popTo(target, false), (std::vector<std::shared_ptr<ViewController>>{c, b}));
  EXPECT_EQ(take(), (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));

  // A replaced stack keeps each page once and shows its new top.
  nav->setViewControllers({a, c, c, d}, false);
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a, c, d}));
  EXPECT_EQ(nav->topViewController(), d);
  // D lost its parent when it was popped earlier; being in the new stack links it again. The
  // replacement is not animated, so its view is in the window without an advance().
  EXPECT_EQ(d->parent(), nav);
  EXPECT_EQ(d->view()->window(), window);
}

TEST_F(ControllersTest, PresentAndDismissCoverAndUncoverThePresenter) {
  auto a = page("A");
  auto window = showWindow(a);
  take();
  auto m = page("M");
  bool presented = false, dismissed = false;
  // The completion belongs to the end of the transition, not to the return of present(): the flag
  // is still false after the call and true after advance().
  a->present(m, true, [&] { presented = true; });
  EXPECT_EQ(take(), (Log{"M.load", "A.willDisappear", "M.willAppear"}));
  EXPECT_FALSE(presented);
  advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(presented);
  EXPECT_EQ(take(), (Log{"A.didDisappear", "M.didAppear"}));
  EXPECT_EQ(a->view()->superview(), nullptr);

  // A second presentation from the same presenter is refused.
  bool second = false;
  // The refusal is silent: the completion is dropped and M stays presented. The next log
  // comparison holds no entry of X, so the refused page's view is not loaded either.
  a->present(page("X"), false, [&] { second = true; });
  EXPECT_FALSE(second);
  EXPECT_EQ(a->presentedViewController(), m);

  // Here the presented page dismisses itself; the chain test below calls dismiss() on the
  // presenter instead.
  m->dismiss(true, [&] { dismissed = true; });
  EXPECT_EQ(a->view()->superview(), window);  // back under the leaving page at once
  EXPECT_EQ(take(), (Log{"M.willDisappear", "A.willAppear"}));
  advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(take(), (Log{"M.didDisappear", "A.didAppear"}));
  EXPECT_EQ(m->view()->superview(), nullptr);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(m->presentingViewController(), nullptr);
}

TEST_F(ControllersTest, DismissingAChainOnlyTheTopAndThePresenterSeeTheTransition) {
  auto a = page("A");
  auto window = showWindow(a);
  auto m1 = page("M1"), m2 = page("M2");
  a->present(m1, false);
  m1->present(m2, false);
  take();
  // A presented M1, which presented M2, and one call on A takes both down. M1 was covered by M2,
  // so it gets no life cycle calls although it leaves too.
  a->dismiss(false);
  EXPECT_EQ(take(), (Log{"M2.willDisappear", "A.willAppear", "M2.didDisappear", "A.didAppear"}));
  EXPECT_EQ(m1->view()->superview(), nullptr);
  EXPECT_EQ(m2->view()->superview(), nullptr);
  // The one view left is A's; a view left behind by the chain would raise the count.
  EXPECT_EQ(window->subviews().size(), 1u);
}

// Vetoes the tab of one page, as an access gate does for a locked tab.
struct TabGate : TabBarController::Delegate {
  // Compared by address and never dereferenced. Null locks nothing, because the address of a
  // referenced page is never null.
  ViewController* locked = nullptr;
  std::vector<std::string> selected;
  bool shouldSelect(TabBarController&, ViewController& vc) override { return &vc != locked; }
  void didSelect(TabBarController&, ViewController& vc) override {
    // The cast is unchecked, so a tab bar that uses this delegate must hold LoggedPage tabs and
    // nothing else.
    selected.push_back(static_cast<LoggedPage&>(vc).name);
  }
};

TEST_F(ControllersTest, TabSwitchesAndTheDelegateVeto) {
  auto home = page("Home"), wealth = page("Wealth"), mine = page("Mine");
  auto tabs = std::make_shared<TabBarController>();
  home->setTitle("Home");
  wealth->setTitle("Wealth");
  mine->setTitle("Mine");
  tabs->setViewControllers({home, wealth, mine});
  auto gate = std::make_shared<TabGate>();
  gate->locked = mine.get();
  tabs->setDelegate(gate);
  auto window = showWindow(tabs);
  // Only the tab on show is loaded; the others load when they are first selected.
  EXPECT_EQ(take(), (Log{"Home.load", "Home.willAppear", "Home.didAppear"}));

  ASSERT_EQ(tabs->tabBar()->buttons().size(), 3u);
  TouchInjector::tap(tabs->tabBar()->buttons()[1]);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // A tab switch completes without an advance(). The new page is loaded after the old one's
  // willDisappear, whereas a push loads the new page before it.
  EXPECT_EQ(take(), (Log{"Home.willDisappear", "Wealth.load", "Wealth.willAppear", "Home.didDisappear",
                         "Wealth.didAppear"}));

  // The gate refuses Mine, so the index stays 1, no page hears anything and didSelect() is not
  // called: the list still holds just "Wealth".
  TouchInjector::tap(tabs->tabBar()->buttons()[2]);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(gate->selected, (std::vector<std::string>{"Wealth"}));

  // Code may select any tab; the delegate is not asked.
  tabs->setSelectedIndex(2);
  EXPECT_EQ(tabs->selectedViewController(), mine);
  EXPECT_EQ(take(), (Log{"Wealth.willDisappear", "Mine.load", "Mine.willAppear", "Wealth.didDisappear",
                         "Mine.didAppear"}));
  tabs->setSelectedIndex(9);
  EXPECT_EQ(tabs->selectedIndex(), 2u);
}

TEST_F(ControllersTest, PushedPageHidingTheTabBarAndPageInsideTabAppearsWithIt) {
  auto root = page("Root");
  auto nav = std::make_shared<NavigationController>(root);
  auto other = page("Other");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav, other});
  auto window = showWindow(tabs);
  EXPECT_FALSE(tabs->isTabBarHidden());
  // The window is 667 high, and the tab's content gets what the bar leaves. Once the bar is
  // hidden, the same view takes the full 667.
  EXPECT_DOUBLE_EQ(nav->view()->frame().height(), 667 - TabBar::kHeight);
  take();

  auto detail = page("Detail");
  detail->hidesBottomBarWhenPushed = true;
  nav->push(detail, false);
  // Runs layout now so that the frame read below already reflects the hidden bar.
  window->layoutIfNeeded();
  EXPECT_TRUE(tabs->isTabBarHidden());
  EXPECT_DOUBLE_EQ(nav->view()->frame().height(), 667);

  tabs->setSelectedIndex(1);
  // No take() came after the push, so its five calls come first. The tab switch then reaches
  // Detail through the navigation controller, while Root, covered by Detail, hears nothing of it.
  EXPECT_EQ(take(), (Log{"Detail.load", "Root.willDisappear", "Detail.willAppear", "Root.didDisappear",
                         "Detail.didAppear", "Detail.willDisappear", "Other.load", "Other.willAppear",
                         "Detail.didDisappear", "Other.didAppear"}));
}

TEST_F(ControllersTest, AlertsAreTappedByIndexAndTheHandlerMayPresentAgain) {
  auto a = page("A");
  auto window = showWindow(a);
  std::vector<std::string> answers;
  auto alert = AlertController::make("是否取消支付", "", AlertController::Style::Alert);
  alert->addAction(AlertAction::make("取消", AlertAction::Style::Cancel,
                                     [&](AlertAction& act) { answers.push_back(act.title); }));
  alert->addAction(AlertAction::make("确定", AlertAction::Style::Default, [&](AlertAction& act) {
    answers.push_back(act.title);
    auto next = AlertController::make("next", "", AlertController::Style::Alert);
    // A presenter that already shows a page refuses another, so this works only because the first
    // alert has let go of A by the time its handler runs.
    a->present(next, true);
  }));
  a->present(alert, true);
  advance(ViewController::kTransitionDuration);
  take();
  EXPECT_EQ(a->view()->superview(), window);  // an alert leaves its presenter on screen

  // Actions are numbered in the order they were added, from 0. With two actions, index 5 returns
  // false and runs no handler; index 1 runs its handler inside the call, so the answer is there
  // without an advance().
  EXPECT_FALSE(alert->tapAction(5));
  EXPECT_TRUE(alert->tapAction(1));
  EXPECT_EQ(answers, (std::vector<std::string>{"确定"}));
  auto next = std::dynamic_pointer_cast<AlertController>(a->presentedViewController());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->title(), "next");
  EXPECT_TRUE(take().empty());  // the page under the alerts never went away
}

// An alert someone waits on tells them, at once and once, when it leaves the
// screen by anything but its buttons; a covered one answered so does not come
// back with buttons that answer nothing.
TEST_F(ControllersTest, AnAlertTakenOffTheScreenWithoutATapSaysSoOnce) {
  struct Row {
    const char* name;
    // Takes the alert off the screen in the row's own way, given the page under the alert and the
    // alert itself.
    std::function<void(const std::shared_ptr<ViewController>& under, const std::shared_ptr<AlertController>&)> act;
    // How often the unanswered handler must run. In each row either a button title is recorded or
    // this is 1, never both.
    int unanswered;
    std::vector<std::string> tapped;
  } rows[] = {
      {"its button tapped", [](auto&, auto&) { driver::ScreenDriver::tapAlertButton("好"); }, 0, {"好"}},
      {"dismissed from the page under it, then that page dismissed too",
       [](auto& under, auto&) {
         // The second dismissal comes while the animated first one is still under way, and must
         // not lead to a second report.
         under->dismiss(true);
         under->dismiss(false);
       },
       1, {}},
      {"dismissed with a page it was shown over",
       [](auto& under, auto&) { under->presentingViewController()->dismiss(false); }, 1, {}},
      {"dismissed with the page under it while a sheet shows over it",
       [](auto& under, auto& alert) {
         // The sheet is the top of the chain here, not the alert. Dismissing from the presenter of
         // "under" takes down that page, the alert and the sheet together, and the alert must
         // still report.
         auto sheet = std::make_shared<ViewController>();
         sheet->modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
         alert->present(sheet, false);
         under->presentingViewController()->dismiss(false);
       },
       1, {}},
      {"covered by a page shown over it, then uncovered",
       [&](auto&, auto& alert) {
         // The cover's transition has to finish before it is dismissed, so that the alert really
         // was covered. This is the row that needs the fixture's advance(), hence the capture.
         auto cover = std::make_shared<ViewController>();
         alert->present(cover, true);
         advance(ViewController::kTransitionDuration);
         cover->dismiss(true);
       },
       1, {}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto root = page("Root");
    auto window = showWindow(root);
    auto under = page("Under");
    root->present(under, false);
    auto alert = AlertController::make("T", "M", AlertController::Style::Alert);
    std::vector<std::string> tapped;
    int unanswered = 0;
    alert->addAction(
        AlertAction::make("好", AlertAction::Style::Cancel, [&](AlertAction& act) { tapped.push_back(act.title); }));
    alert->setUnansweredHandler([&] { ++unanswered; });
    under->present(alert, true);
    // Lets the alert finish appearing, so that each row acts on one that is fully shown.
    advance(ViewController::kTransitionDuration);

    row.act(under, alert);
    // Checked before and after the clock moves: the first check shows that the report does not
    // wait for the animation, the second that its end adds no other report.
    EXPECT_EQ(unanswered, row.unanswered) << "at once";
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(unanswered, row.unanswered);
    EXPECT_EQ(tapped, row.tapped);
    EXPECT_EQ(alert->presentingViewController(), nullptr) << "off the screen";
    // A view that was never loaded cannot be in a window, so view() is asked for only if one is
    // loaded.
    EXPECT_FALSE(alert->isViewLoaded() && alert->view()->window());
  }
}

TEST_F(ControllersTest, AnimationsApplyAtOnceAndCompleteInOrderOnTheVirtualClock) {
  auto v = std::make_shared<View>(Rect{0, 667, 260, 200});
  std::vector<std::string> done;
  // Due times, counted from the start: slide 0.25, second-at-0.25 also 0.25, fade 0.3. The bounce
  // is started by the slide's completion, so it ends at 0.25 + 0.1 = 0.35, after the fade.
  ViewAnimation::animate(0.25, [&] { v->setFrame({0, 133, 260, 200}); }, [&](bool finished) {
    done.push_back(finished ? "slide" : "slide-unfinished");
    ViewAnimation::animate(0.1, [&] { v->setFrame({0, 153, 260, 200}); }, [&](bool) { done.push_back("bounce"); });
  });
  ViewAnimation::animate(0.3, 0.0, ViewAnimation::None, [&] { v->alpha = 0; }, [&](bool) { done.push_back("fade"); });
  ViewAnimation::animate(0.25, [] {}, [&](bool) { done.push_back("second-at-0.25"); });
  EXPECT_EQ(v->frame().y(), 133);  // end value at once
  EXPECT_EQ(v->alpha, 0);

  advance(0.2499);
  EXPECT_TRUE(done.empty());
  advance(0.0001);
  // Two animations due at the same moment complete in the order they were started.
  EXPECT_EQ(done, (std::vector<std::string>{"slide", "second-at-0.25"}));
  // One step past both 0.3 and 0.35 still runs the completions in the order they fall due.
  advance(0.1);
  EXPECT_EQ(done, (std::vector<std::string>{"slide", "second-at-0.25", "fade", "bounce"}));
  auto records = ViewAnimation::records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_DOUBLE_EQ(records[0].duration, 0.25);
  EXPECT_DOUBLE_EQ(records[3].duration, 0.1);
  // Records are in starting order, so the bounce is the fourth. Its start is exactly 0.25 because
  // it began inside the slide's completion.
  EXPECT_DOUBLE_EQ(records[3].startedAt, 0.25);
}

}  // namespace
}  // namespace qf::uikit::test
