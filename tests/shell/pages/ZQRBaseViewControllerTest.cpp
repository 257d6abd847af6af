/*
 * Checks the behaviour a base page brings to its subclasses: back, cancel, close and help buttons,
 * the title label, exposure logging, popping by class name, the empty-state view and bar hiding. A
 * typical test puts pages on screen with showStack, calls the page or taps a button found through
 * customButton, runs the loop with advance, and then looks at the stack, the bar items or the
 * recorded callbacks. State that changes at once is checked without advance. Help tests fill the
 * shared help store first, because a page gets its help button from the entry under its class
 * name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/pages/UIViewControllerZQRParam.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "tests/shell/pages/PagesFixture.h"
#include "ui/ZQRCustomNav.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRHelpViewController.h"

namespace qf::shell::testing {
namespace {

// Keeps the views handed to the retry hook, so a test can see that a retry reached the page and
// with which view.
class RetryPage : public CardPage {
 public:
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& view) override { retried.push_back(view); }
  std::vector<std::shared_ptr<uikit::View>> retried;
};

// Both pages are built with the fixture object, before SetUp runs, and are not loaded or shown
// until a test does so. The test framework makes a new fixture for each test, so no page state
// carries over.
class BasePageTest : public PagesFixture {
 protected:
  std::shared_ptr<CardPage> page = std::make_shared<CardPage>();
  std::shared_ptr<uikit::ViewController> root = std::make_shared<CardPage>();
};

// The swipe depends on the place in the stack alone, while the button also needs the left item to
// be wanted. The third case shows the difference: with hidLeft the button is missing, yet the
// swipe stays enabled.
TEST_F(BasePageTest, BackButtonAndSwipeBackFollowThePagePlaceInItsStack) {
  struct Case {
    const char* name;
    bool pushed;
    bool hidLeft;
    bool backButton;
    bool swipeBack;
  };
  const Case cases[] = {
      {"root page", false, false, false, false},
      {"second page", true, false, true, true},
      {"second page without left item", true, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto subject = std::make_shared<CardPage>();
    // Set before showStack, so the flag is already in place when the page loads and appears.
    subject->hidLeftBarButtonItem = c.hidLeft;
    if (c.pushed)
      showStack({std::make_shared<CardPage>(), subject});
    else
      showStack({subject});
    EXPECT_EQ(customButton(subject->navigationItem().leftBarButtonItems) != nullptr, c.backButton);
    EXPECT_EQ(nav->interactivePopGestureRecognizer()->enabled, c.swipeBack);
    // With no delegate there is nobody to veto the gesture, so the enabled flag decides by itself.
    EXPECT_EQ(nav->interactivePopGestureRecognizer()->delegate(), nullptr);
  }
  // The back button pops the page.
  auto second = std::make_shared<CardPage>();
  showStack({std::make_shared<CardPage>(), second});
  customButton(second->navigationItem().leftBarButtonItems)->sendActions(uikit::TouchUpInside);
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The plain controllers at the bottom and on top log nothing, so the list holds the appearances of
// the base page alone.
TEST_F(BasePageTest, EveryAppearanceRecordsAnExposureUnderTheWidgetName) {
  showStack({std::make_shared<uikit::ViewController>(), page});
  EXPECT_EQ(exposures(), std::vector<std::string>{"ZQRCardVc"});
  // The cast goes through ViewController first, so the untyped pointer is the address of that part
  // of the object. A direct cast from CardPage could yield another address if the class has
  // several bases.
  setZqr_widget_name(std::static_pointer_cast<const void>(std::shared_ptr<uikit::ViewController>(page)),
                     "ZQRTransferListVC");
  // Covering the page and uncovering it again makes it appear a second time. The name is looked up
  // at that moment, so the new widget name is logged while the first entry keeps the class name.
  nav->push(std::make_shared<uikit::ViewController>(), false);
  nav->pop(false);
  advance(1);
  EXPECT_EQ(exposures(), (std::vector<std::string>{"ZQRCardVc", "ZQRTransferListVC"}));
}

// Both ways of setting a title end in the same label, so a later title must change the text and
// width of the existing one rather than put a second label in the bar.
TEST_F(BasePageTest, TheTitleIsOneLabelSizedToItsText) {
  showStack({page});
  page->setTitle("短");
  auto first = page->titleLabel();
  page->configNavTitle("一个更长的标题 Title");
  EXPECT_EQ(page->titleLabel(), first);
  EXPECT_EQ(page->navigationItem().titleView, first);
  // The text lives in the label; the controller's own title stays empty.
  EXPECT_EQ(page->title(), "");
  // The measured width is rounded up and one point is added: 120.3 would give 121 + 1 = 122. The
  // height is fixed at 44.
  const double width = std::ceil(uikit::TextMetrics::width("一个更长的标题 Title", uikit::Font::system(18))) + 1;
  EXPECT_EQ(first->frame(), (uikit::Rect{0, 0, width, 44}));
  EXPECT_EQ(first->text(), "一个更长的标题 Title");
  EXPECT_EQ(first->textColor, uikit::Color::white());
}

// The page finds its entries under its class name and helpContentType picks one. With two entries
// 0 and 1 are valid; 2 and -1 open no popup and do not call the block.
TEST_F(BasePageTest, HelpShowsTheChosenItemOfTheHelpFile) {
  HelpInfoStore::shared().setHelpInfoDic(HelpInfoDic{{"ZQRCardVc", {{"t0", "c0"}, {"t1", "c1"}}}});
  struct Case {
    const char* name;
    long long index;
    bool viewHelp;
    std::string shown;  // title of the popup, "" for none
  };
  const Case cases[] = {
      {"first item", 0, false, "t0"},    {"second item", 1, false, "t1"},    {"index out of range", 2, false, ""},
      {"negative index", -1, false, ""}, {"help switched off", 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto subject = std::make_shared<CardPage>();
    showStack({subject});
    std::vector<bool> told;
    subject->helpShowBlock = [&](bool shown) { told.push_back(shown); };
    auto help = customButton(subject->navigationItem().rightBarButtonItems);
    ASSERT_TRUE(help);
    // Index and switch are set after the page is shown, which proves that they are read when the
    // button is tapped and not when it is built.
    subject->helpContentType = c.index;
    subject->viewHelp = c.viewHelp;
    help->sendActions(uikit::TouchUpInside);
    advance(1);
    auto popup = std::dynamic_pointer_cast<ui::ZQRHelpViewController>(nav->presentedViewController());
    if (c.shown.empty()) {
      EXPECT_EQ(popup, nullptr);
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->titleLable.lock()->text(), c.shown);
    EXPECT_EQ(told, std::vector<bool>{true});
    // Closing reports through the same block, so one popup yields true and then false.
    popup->closedBtnclick();
    advance(1);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
  }
}

// Hiding removes the bar item. Showing it again runs the check against the help store anew, which
// also puts the chosen entry back to the first: the 1 set here comes back as 0.
TEST_F(BasePageTest, HidingTheHelpButtonAndCheckingAgain) {
  HelpInfoStore::shared().setHelpInfoDic(HelpInfoDic{{"ZQRCardVc", {{"t0", "c0"}, {"t1", "c1"}}}});
  showStack({page});
  ASSERT_TRUE(page->helpDicArray());
  page->helpContentType = 1;
  page->hideHelpRightBtn(true);
  EXPECT_TRUE(page->navigationItem().rightBarButtonItems.empty());
  page->hideHelpRightBtn(false);
  EXPECT_EQ(page->helpContentType, 0);
  EXPECT_TRUE(customButton(page->navigationItem().rightBarButtonItems));

  // A page the help file does not list gets no button.
  HelpInfoStore::shared().setHelpInfoDic(HelpInfoDic{{"Other", {{"t", "c"}}}});
  auto unlisted = std::make_shared<CardPage>();
  showStack({unlisted});
  EXPECT_FALSE(unlisted->helpDicArray());
  EXPECT_TRUE(unlisted->navigationItem().rightBarButtonItems.empty());
}

// The buttons are kept alive here while their page is not: it was never put in a stack, so it dies
// at the end of the inner block. The handlers must therefore not keep the page alive, and must
// notice that it is gone before they call the blocks.
TEST_F(BasePageTest, ButtonsOfAPageThatWentAwayDoNothing) {
  int cancels = 0, rights = 0;
  std::shared_ptr<uikit::Button> cancel, right;
  {
    auto gone = std::make_shared<CardPage>();
    gone->cancelBtnWithBlock([&](uikit::ViewController&) { ++cancels; });
    cancel = customButton(gone->navigationItem().leftBarButtonItems);
    right = gone->configRightBarButtonWithTitle("完成", 15, uikit::Color::white(), [&](int64_t) { ++rights; });
  }
  cancel->sendActions(uikit::TouchUpInside);
  right->sendActions(uikit::TouchUpInside);
  // Both counters can only grow, so a sum of zero means that neither block ran.
  EXPECT_EQ(cancels + rights, 0);
}

// A set backBlock takes the place of the pop, so the stack stays at 2 pages. Once it is cleared,
// the same action pops down to 1.
TEST_F(BasePageTest, BackActionRunsTheBackBlockInsteadOfPopping) {
  showStack({root, page});
  int blocked = 0;
  page->backBlock = [&](uikit::ViewController& p) {
    EXPECT_EQ(&p, page.get());
    ++blocked;
  };
  page->navigationBackButtonAction(nullptr);
  advance(1);
  EXPECT_EQ(blocked, 1);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  page->backBlock = nullptr;
  page->navigationBackButtonAction(nullptr);
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // On the root the stack keeps its root.
  std::static_pointer_cast<CardPage>(root)->navigationBackButtonAction(nullptr);
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The search runs from the root upwards and accepts subclasses. For the base class it stops at
// lowest, a card page, although middle above it is a plain base page. An unknown name leaves the
// stack of 4 alone.
TEST_F(BasePageTest, PopsToTheLowestPageOfAKind) {
  auto plain = std::make_shared<uikit::ViewController>();
  auto lowest = std::make_shared<CardPage>();
  auto middle = std::make_shared<ZQRBaseViewController>();
  auto top = std::make_shared<CardPage>();
  showStack({plain, lowest, middle, top});
  top->popToVcOfClassName("NoSuchPage");
  EXPECT_EQ(nav->viewControllers().size(), 4u);
  top->popToVcOfClassName("ZQRBaseViewController");
  EXPECT_EQ(nav->viewControllers().back(), lowest);

  // Now middle lies below lowest but is no card page, so it is passed over; lowest is reached
  // before top, which has the same class name.
  showStack({plain, middle, lowest, top});
  top->popToVcOfClassName("ZQRCardVc", true);
  advance(1);
  EXPECT_EQ(nav->viewControllers().back(), lowest);
}

TEST_F(BasePageTest, CancelCloseAndTheRightTitleButton) {
  showStack({page});
  std::vector<std::string> events;
  page->cancelBtnWithBlock([&](uikit::ViewController& p) { events.push_back("cancel"); });
  auto cancel = customButton(page->navigationItem().leftBarButtonItems);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->frame().size, (uikit::Size{36, 44}));
  EXPECT_EQ(cancel->currentTitle(), "取消");
  cancel->sendActions(uikit::TouchUpInside);

  auto right = page->configRightBarButtonWithTitle(
      "完成", 15, uikit::Color::white(), [&](int64_t tag) { events.push_back("right " + std::to_string(tag)); });
  // The tag is set after the block was handed over and still arrives as 7, so it is read from the
  // button at the time of the tap.
  right->tag = 7;
  const auto text = uikit::TextMetrics::measure("完成", uikit::Font::system(15));
  // The button ends flush with the right edge: on a screen 375 wide, a button 50 wide starts at
  // 325. The tolerance absorbs rounding in the subtraction.
  EXPECT_NEAR(right->frame().origin.x, uikit::Screen::width() - right->frame().width(), 1e-9);
  EXPECT_GE(right->frame().width(), text.width + 10);
  EXPECT_LE(right->frame().height(), 22.5);
  right->sendActions(uikit::TouchUpInside);
  EXPECT_EQ(events, (std::vector<std::string>{"cancel", "right 7"}));

  // Close dismisses the presented stack, or the presented page itself.
  auto modal = std::make_shared<CardPage>();
  auto modalNav = std::make_shared<uikit::NavigationController>(modal);
  modalNav->adoptChildren();
  nav->present(modalNav, false);
  modal->configCloseBtnAndTitle("关闭标题");
  modal->closeClick();
  advance(1);
  EXPECT_EQ(nav->presentedViewController(), nullptr);

  auto lone = std::make_shared<CardPage>();
  nav->present(lone, false);
  lone->configCloseBtnAndTitle("标题");
  bool blueTitle = false;
  // This page is presented without a navigation stack, so its title is looked for among the
  // subviews of its own view and told apart by its blue.
  for (const auto& v : lone->view()->subviews())
    if (auto l = std::dynamic_pointer_cast<uikit::Label>(v))
      blueTitle = l->textColor == uikit::Color::rgb(37, 145, 255);
  EXPECT_TRUE(blueTitle);
  lone->closeClick();
  advance(1);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
}

// hideBackBtn has to shut three ways back at once: the custom left item, the system's back button
// and the swipe.
TEST_F(BasePageTest, IconButtonsHiddenBackAndPushWithoutTabBar) {
  showStack({root, page});
  auto left = page->configLeftBarButtonWithIcon("nav_back_normal");
  EXPECT_EQ(left->frame().size, (uikit::Size{45, 45}));
  EXPECT_EQ(page->navigationItem().leftBarButtonItem()->customView(), left);
  auto right = page->configRightBarButtonWithIcon("q&a");
  EXPECT_EQ(right->frame().size, (uikit::Size{22.5, 22.5}));
  EXPECT_EQ(page->navigationItem().rightBarButtonItem()->customView(), right);
  page->hideBackBtn();
  EXPECT_TRUE(page->navigationItem().leftBarButtonItems.empty());
  EXPECT_TRUE(page->navigationItem().hidesBackButton);
  EXPECT_FALSE(nav->interactivePopGestureRecognizer()->enabled);
  auto next = std::make_shared<CardPage>();
  page->hidesTabPushVc(next);
  EXPECT_EQ(nav->topViewController(), next);
  EXPECT_TRUE(next->hidesBottomBarWhenPushed);
  // No time has run since the push, so the new page is already on top of the stack but still in
  // its transition.
  EXPECT_EQ(next->appearance(), uikit::ViewController::Appearance::Appearing);
}

// The first call fixes the view and its frame. Later calls reuse both, so {0, 0, 1, 1} has no
// effect here, but they replace the block and the look: the tap records 2 and not 1.
TEST_F(BasePageTest, TheEmptyStateViewIsMadeOnceAndFollowsTheLatestCall) {
  showStack({page});
  std::vector<int> taps;
  page->addNoRecordOrNetWorkView({0, 10, 375, 300}, true, [&] { taps.push_back(1); });
  auto view = page->defaultView();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isNetWotk());
  page->addNoRecordOrNetWorkView({0, 0, 1, 1}, true, [&] { taps.push_back(2); });
  EXPECT_EQ(page->defaultView(), view);
  EXPECT_EQ(view->frame(), (uikit::Rect{0, 10, 375, 300}));
  ASSERT_TRUE(uikit::driver::ScreenDriver::tapView(view));
  EXPECT_EQ(taps, std::vector<int>{2});
  // The no-record look takes no taps.
  page->addNoRecordOrNetWorkView({0, 0, 1, 1}, false, [&] { taps.push_back(3); });
  EXPECT_FALSE(view->isNetWotk());
  EXPECT_FALSE(uikit::driver::ScreenDriver::findByText("还没有相关记录").empty());
  // Neither the new block nor the one from the call before may run, so the list still holds the
  // single 2.
  uikit::driver::ScreenDriver::tapView(view);
  EXPECT_EQ(taps, std::vector<int>{2});
  page->removeRecordOrNetWorkView();
  EXPECT_EQ(page->defaultView(), nullptr);
  EXPECT_EQ(view->superview(), nullptr);
  // A second removal finds no view and must do nothing.
  page->removeRecordOrNetWorkView();
}

// Making the page is not enough: the mark appears when view() loads it for the first time. A plain
// controller does not get it by loading, but it can be given one from outside.
TEST_F(BasePageTest, PrivateMarkIsSetWhenABasePageLoads) {
  auto base = std::make_shared<CardPage>();
  EXPECT_FALSE(privateMark(*base));
  base->view();
  EXPECT_TRUE(privateMark(*base));
  auto plain = std::make_shared<uikit::ViewController>();
  plain->view();
  EXPECT_FALSE(privateMark(*plain));
  setPrivateMark(*plain, true);
  EXPECT_TRUE(privateMark(*plain));
}

// The page's own flag and the state of the stack's bar must change together. Both are checked
// without advance, so they have to be right as soon as the call returns, before any animation has
// run.
TEST_F(BasePageTest, HidingTheBarIsAnimatedBothWays) {
  showStack({page});
  page->hideNavAction(true);
  EXPECT_TRUE(page->navHiden());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  page->hideNavAction(false);
  EXPECT_FALSE(page->navHiden());
  EXPECT_FALSE(nav->isNavigationBarHidden());
  page->hideNavBar();
  EXPECT_TRUE(page->navHiden());
  EXPECT_TRUE(page->statusLight());
}

// The presenter is given a view and no page, so both the top inset and the retry depend on finding
// the page that owns that view.
TEST_F(BasePageTest, NetworkStatePresentersInsetForAPageWithoutBarAndRetryOnIt) {
  auto retrying = std::make_shared<RetryPage>();
  showStack({retrying});
  retrying->hideNavBar();
  auto presenter = network::ZQRNetworkStatePresenter::presenterWithDefaultViews(retrying->view());
  // showStack has already laid the view out, so a new pass must be requested for the loading view
  // to get its frame. The bar is hidden before that, because the inset of 64 is for a page without
  // one.
  retrying->view()->setNeedsLayout();
  retrying->view()->layoutIfNeeded();
  EXPECT_EQ(presenter->loadingView()->frame().origin.y, 64);
  presenter->errorTap(retrying->view());
  ASSERT_EQ(retrying->retried.size(), 1u);
  EXPECT_EQ(retrying->retried[0], retrying->view());
}

// Wrapping is enough to equip the page: title and back button are there before anything is shown.
// A tap goes to the block passed in, which gets to decide how to leave.
TEST_F(BasePageTest, AModalNavigationGivesItsRootATitleAndBackButton) {
  auto modal = std::make_shared<CardPage>();
  int backs = 0;
  auto custom = ui::ZQRCustomNav::initWithVc(modal, "弹出", [&](ui::ZQRCustomNav&) { ++backs; });
  EXPECT_EQ(modal->titleLabel()->text(), "弹出");
  auto back = customButton(modal->navigationItem().leftBarButtonItems);
  ASSERT_TRUE(back);
  back->sendActions(uikit::TouchUpInside);
  EXPECT_EQ(backs, 1);
}

}  // namespace
}  // namespace qf::shell::testing
