/*
 * Checks pages that draw their own navigation bar in place of the one of the stack: its colour and
 * position while content scrolls, its height and spacers by system version, and its title, back
 * and help items. The tests feed scroll offsets straight into the page or move a real scroll view,
 * then read navigationBar and myNavigationItem. The helpers of the navigation namespace are tried
 * as well, on pages without such a bar. Pages are shown through showStack before their bar is
 * examined, since being pushed or being root decides whether there is a back button.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "shell/pages/UIViewControllerNavigation.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"
#include "tests/shell/pages/PagesFixture.h"

namespace qf::shell::testing {
namespace {

// Shares the card page's class name, so help entries stored under that name apply to it too.
class BarPage : public ZQRMyNavigationBarViewController {
 public:
  std::string className() const override { return "ZQRCardVc"; }
};

using NavigationBarPageTest = PagesFixture;

TEST_F(NavigationBarPageTest, TheBarFillsWithBlueAsTheContentScrolls) {
  auto page = std::make_shared<BarPage>();
  showStack({page});
  struct Case {
    double y;
    std::optional<double> alpha;  // none: the resting colour
  };
  // The blue's alpha is the offset divided by 64, held between 0 and 1: 32 gives 0.5, 200 gives 1,
  // -30 gives 0. Offsets within 0.005 of zero count as resting and take the resting colour
  // instead, which is why a pull of -30 expects blue at alpha 0 and not clear.
  const Case cases[] = {{0, std::nullopt}, {0.005, std::nullopt}, {-0.005, std::nullopt}, {32, 0.5}, {64, 1}, {200, 1},
                        {-30, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    page->navationBarBankgroudColorWithOffset({0, c.y});
    if (c.alpha)
      EXPECT_EQ(page->navigationBar->backgroundColor, uikit::Color::rgb(17, 123, 206, *c.alpha));
    else
      EXPECT_EQ(page->navigationBar->backgroundColor, uikit::Color::clear());
  }
  // This replaces the resting colour, so going back to offset 0 now shows it instead of clear.
  page->changeNavationBarBankgroudColor(uikit::Color::rgb(1, 2, 3));
  page->navationBarBankgroudColorWithOffset({0, 0});
  EXPECT_EQ(page->navigationBar->backgroundColor, uikit::Color::rgb(1, 2, 3));
}

TEST_F(NavigationBarPageTest, APulledListDragsTheBarDown) {
  auto page = std::make_shared<BarPage>();
  showStack({page});
  // Pulling down by 30 moves the bar down by the same 30 and keeps it clear. Scrolling up puts it
  // back at 0 and fades it in as above, 32 / 64 = 0.5.
  page->weathListnavationBarBankGroundColorWithOffset({0, -30});
  EXPECT_EQ(page->navigationBar->frame(), (uikit::Rect{0, 30, 375, 64}));
  EXPECT_EQ(page->navigationBar->backgroundColor, uikit::Color::clear());
  page->weathListnavationBarBankGroundColorWithOffset({0, 32});
  EXPECT_EQ(page->navigationBar->frame(), (uikit::Rect{0, 0, 375, 64}));
  EXPECT_EQ(page->navigationBar->backgroundColor, uikit::Color::rgb(17, 123, 206, 0.5));
}

TEST_F(NavigationBarPageTest, TheHeaderViewDecidesWhetherTheBarShows) {
  auto page = std::make_shared<BarPage>();
  showStack({page});
  auto scroll = std::make_shared<uikit::ScrollView>(uikit::Rect{0, 0, 375, 667});
  page->view()->addSubview(scroll);
  auto header = std::make_shared<uikit::View>(uikit::Rect{0, 0, 375, 100});
  scroll->addSubview(header);
  scroll->setContentSize({375, 2000});
  page->scrollViewDidScroll(*scroll);  // no header view yet: nothing changes
  EXPECT_EQ(page->navigationBar->alpha, 1);
  page->judgeTableViewHeardView = header;
  struct Case {
    double offset;
    double alpha;
  };
  // The header's bottom is 100 - offset on the page.
  for (const auto& c : {Case{35.8, 1}, Case{35.95, 0}, Case{90, 0}, Case{10, 1}}) {
    SCOPED_TRACE(c.offset);
    scroll->setContentOffset({0, c.offset});
    page->scrollViewDidScroll(*scroll);
    EXPECT_EQ(page->navigationBar->alpha, c.alpha);
  }
}

TEST_F(NavigationBarPageTest, SystemVersionSetsBarHeightAndSpacers) {
  struct Case {
    std::string version;
    double barHeight;
    double left;
    double right;
  };
  for (const auto& c : {Case{"6.1", 44, 5, 5}, Case{"9.0", 64, -6, -5}}) {
    SCOPED_TRACE(c.version);
    // Set before the page is made, so the version is in place when the bar is built.
    platform::Device::current().systemVersion = c.version;
    auto page = std::make_shared<BarPage>();
    // The page is pushed above a root so that it has a back button to place.
    showStack({std::make_shared<CardPage>(), page});
    EXPECT_EQ(page->navigationBar->frame().height(), c.barHeight);
    const auto& left = page->myNavigationItem->leftBarButtonItems;
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->kind(), uikit::BarButtonItem::Kind::FixedSpace);
    // The spacer comes before the button. A negative width pulls the button towards the screen
    // edge, a positive one moves it inwards.
    EXPECT_EQ(left[0]->width, c.left);
    EXPECT_EQ(left[1]->customView(), page->leftBtn());
    EXPECT_EQ(navigation::rightSpacerWidth(), c.right);
  }
}

// The stack's bar is hidden and the page's own bar is a subview of its view, with myNavigationItem
// as top item. Titles must therefore go to that item. A root has nowhere to go back to, so it gets
// no left button.
TEST_F(NavigationBarPageTest, TheOwnBarReplacesTheNavigationBar) {
  auto root = std::make_shared<BarPage>();
  showStack({root});
  EXPECT_TRUE(root->navHiden());
  EXPECT_EQ(root->navigationBar->superview(), root->view());
  EXPECT_EQ(root->navigationBar->topItem(), root->myNavigationItem);
  EXPECT_EQ(root->leftBtn(), nullptr);
  EXPECT_TRUE(root->myNavigationItem->leftBarButtonItems.empty());
  root->setTitle("资产");
  EXPECT_EQ(root->myNavigationItem->titleView, root->ownTitleLabel());
  EXPECT_EQ(root->ownTitleLabel()->text(), "资产");
  // The extension's back action on a root page does nothing.
  auto plain = std::make_shared<uikit::ViewController>();
  showStack({plain});
  navigation::navigationBackButtonAction(plain, nullptr);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationBarPageTest, TwoRightViewsSitSideBySideAtTheRightEdge) {
  auto page = std::make_shared<CardPage>();
  auto a = std::make_shared<uikit::View>(uikit::Rect{0, 0, 30, 20});
  auto b = std::make_shared<uikit::View>(uikit::Rect{0, 0, 40, 24});
  navigation::setNavigationRightViews(page, {a, b});
  const auto& items = page->navigationItem().rightBarButtonItems;
  ASSERT_EQ(items.size(), 2u);
  auto container = items[1]->customView();
  EXPECT_EQ(container->frame(), (uikit::Rect{0, 0, 100, 44}));
  EXPECT_TRUE(container->clipsToBounds());
  // The views are placed from the right edge of the container, last one first: b starts at 100 -
  // 40 = 60 and a at 60 - 30 = 30. Both get y 10, whatever their height.
  EXPECT_EQ(b->frame(), (uikit::Rect{60, 10, 40, 24}));
  EXPECT_EQ(a->frame(), (uikit::Rect{30, 10, 30, 20}));
  navigation::setNavigationRightViews(page, {a});
  // Setting views again reuses the container instead of making another.
  EXPECT_EQ(page->navigationItem().rightBarButtonItems[1]->customView(), container);
}

// The help button goes into the page's own item, not the one of the stack. Hiding takes it out of
// the bar but the page keeps it, so showing it again brings back the same object.
TEST_F(NavigationBarPageTest, TheOwnHelpButtonIsRightAligned) {
  HelpInfoStore::shared().setHelpInfoDic(HelpInfoDic{{"ZQRCardVc", {{"t", "c"}}}});
  auto page = std::make_shared<BarPage>();
  showStack({page});
  auto help = page->rightHelpBtn();
  ASSERT_TRUE(help);
  EXPECT_EQ(help->contentHorizontalAlignment, uikit::ContentHorizontalAlignment::Right);
  EXPECT_EQ(help->currentImage() ? help->currentImage()->name() : "", "q&a");
  EXPECT_EQ(page->myNavigationItem->rightBarButtonItems.back()->customView(), help);
  page->hideHelpRightBtn(true);
  EXPECT_TRUE(page->myNavigationItem->rightBarButtonItems.empty());
  page->hideHelpRightBtn(false);
  EXPECT_EQ(page->myNavigationItem->rightBarButtonItems.back()->customView(), help);
}

}  // namespace
}  // namespace qf::shell::testing
