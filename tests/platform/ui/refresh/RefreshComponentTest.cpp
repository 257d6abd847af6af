#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/refresh/RefreshAutoFooter.h"
#include "platform/ui/refresh/RefreshHeader.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

// A page holding a 375 x 600 list with 1000 points of content.
class RefreshComponentTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    page = std::make_shared<ViewController>();
    window = showWindow(page);
    scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 600});
    scroll->setContentSize({375, 1000});
    page->view()->addSubview(scroll);
  }
  void TearDown() override {
    window.reset();
    page.reset();
    UiFixture::TearDown();
  }
  // A finger on the list that moves down by `dy` (negative: up).
  void press() { ASSERT_TRUE(TouchInjector::began(page->view(), Point{200, 300})); }
  void moveBy(double dy) {
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(TouchInjector::moved(page->view(), Point{200, 300 + dy * i / 5}));
  }
  void lift(double dy) { ASSERT_TRUE(TouchInjector::ended(page->view(), Point{200, 300 + dy})); }

  std::shared_ptr<ViewController> page;
  std::shared_ptr<Window> window;
  std::shared_ptr<ScrollView> scroll;
  int refreshes = 0;
};

TEST_F(RefreshComponentTest, PullReleaseAndEndInsetTheListAndTakeTheInsetBack) {
  auto header = RefreshComponent::withRefreshingBlock<RefreshHeader>([this] { ++refreshes; });
  scroll->addSubview(header);
  EXPECT_EQ(header->frame(), (Rect{0, -54, 375, 54}));
  EXPECT_EQ(header->state(), RefreshState::Idle);

  press();
  moveBy(40);
  EXPECT_EQ(header->state(), RefreshState::Idle) << "a pull shorter than the header";
  EXPECT_NEAR(header->pullingPercent(), 40.0 / 54, 1e-9);
  moveBy(100);
  EXPECT_EQ(header->state(), RefreshState::Pulling);
  EXPECT_NEAR(header->pullingPercent(), 100.0 / 54, 1e-9);
  EXPECT_EQ(refreshes, 0);
  lift(100);

  EXPECT_EQ(header->state(), RefreshState::Refreshing);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(scroll->contentInset.top, 54);
  EXPECT_EQ(scroll->contentOffset().y, -54);
  EXPECT_EQ(header->stateLabel()->text(), header->titleForState(RefreshState::Refreshing));

  header->endRefreshing();
  EXPECT_EQ(header->state(), RefreshState::Idle);
  EXPECT_EQ(scroll->contentInset.top, 0);
  EXPECT_EQ(scroll->contentOffset().y, 0);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshComponentTest, PullingBackBeforeReleaseDoesNotRefresh) {
  auto header = RefreshComponent::withRefreshingBlock<RefreshHeader>([this] { ++refreshes; });
  scroll->addSubview(header);
  press();
  moveBy(100);
  EXPECT_EQ(header->state(), RefreshState::Pulling);
  for (double dy : {80.0, 40.0, 20.0}) ASSERT_TRUE(TouchInjector::moved(page->view(), Point{200, 300 + dy}));
  EXPECT_EQ(header->state(), RefreshState::Idle);
  lift(20);
  EXPECT_EQ(header->state(), RefreshState::Idle);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(scroll->contentInset.top, 0);
}

TEST_F(RefreshComponentTest, TitlesFollowTheState) {
  auto header = RefreshComponent::withRefreshingBlock<RefreshHeader>(nullptr);
  header->setTitle("pull", RefreshState::Idle);
  header->setTitle("release", RefreshState::Pulling);
  scroll->addSubview(header);
  EXPECT_EQ(header->stateLabel()->text(), "pull");
  header->setState(RefreshState::Pulling);
  EXPECT_EQ(header->stateLabel()->text(), "release");
}

TEST_F(RefreshComponentTest, BeginningOffScreenWaitsForTheWindow) {
  auto header = RefreshComponent::withRefreshingBlock<RefreshHeader>([this] { ++refreshes; });
  auto detached = std::make_shared<ScrollView>(Rect{0, 0, 375, 600});
  detached->addSubview(header);
  header->beginRefreshing();
  EXPECT_EQ(header->state(), RefreshState::WillRefresh);
  EXPECT_EQ(refreshes, 0);
  page->view()->addSubview(detached);
  EXPECT_EQ(header->state(), RefreshState::Refreshing);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(detached->contentInset.top, 54);
}

TEST_F(RefreshComponentTest, AutoFooterLoadsOnceFullyInView) {
  auto footer = RefreshComponent::withRefreshingBlock<RefreshAutoFooter>([this] { ++refreshes; });
  scroll->addSubview(footer);
  EXPECT_EQ(footer->frame(), (Rect{0, 1000, 375, 44}));
  EXPECT_EQ(scroll->contentInset.bottom, 44);

  scroll->setContentOffset({0, 420});
  EXPECT_EQ(footer->state(), RefreshState::Idle) << "partly in view";
  scroll->setContentOffset({0, 444});
  EXPECT_EQ(footer->state(), RefreshState::Refreshing);
  EXPECT_EQ(refreshes, 1);
  scroll->setContentOffset({0, 440});
  scroll->setContentOffset({0, 444});
  EXPECT_EQ(refreshes, 1) << "no second load while loading";

  footer->endRefreshing();
  scroll->setContentSize({375, 2000});
  EXPECT_EQ(footer->frame().y(), 2000) << "the footer follows the content";

  footer->endRefreshingWithNoMoreData();
  scroll->setContentOffset({0, 1444});
  EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
  EXPECT_EQ(refreshes, 1);
  footer->resetNoMoreData();
  EXPECT_EQ(footer->state(), RefreshState::Idle);
}

TEST_F(RefreshComponentTest, WithoutAutomaticRefreshOnlyADragEndingInViewLoads) {
  auto footer = RefreshComponent::withRefreshingBlock<RefreshAutoFooter>([this] { ++refreshes; });
  footer->setAutomaticallyRefresh(false);
  scroll->addSubview(footer);
  scroll->setContentOffset({0, 444});
  EXPECT_EQ(refreshes, 0);
  press();
  moveBy(-30);
  lift(-30);
  EXPECT_EQ(footer->state(), RefreshState::Refreshing);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(scroll->contentOffset().y, 444) << "the content settles at its end";
}

TEST_F(RefreshComponentTest, BelowAShortListOnlyAPushUpLoads) {
  scroll->setContentSize({375, 300});
  auto header = RefreshComponent::withRefreshingBlock<RefreshHeader>([this] { ++refreshes; });
  int loads = 0;
  auto footer = RefreshComponent::withRefreshingBlock<RefreshAutoFooter>([&] { ++loads; });
  scroll->addSubview(header);
  scroll->addSubview(footer);
  press();
  moveBy(100);
  lift(100);
  EXPECT_EQ(refreshes, 1) << "the header refreshes";
  EXPECT_EQ(loads, 0) << "the footer stays put";
  header->endRefreshing();
  press();
  moveBy(-40);
  lift(-40);
  EXPECT_EQ(loads, 1);
}

TEST_F(RefreshComponentTest, AHiddenFooterNeitherInsetsNorLoads) {
  auto footer = RefreshComponent::withRefreshingBlock<RefreshAutoFooter>([this] { ++refreshes; });
  scroll->addSubview(footer);
  footer->setFooterHidden(true);
  EXPECT_EQ(scroll->contentInset.bottom, 0);
  scroll->setContentOffset({0, 400});
  scroll->setContentOffset({0, 450});
  EXPECT_EQ(refreshes, 0);
  footer->setFooterHidden(false);
  EXPECT_EQ(scroll->contentInset.bottom, 44);
}

TEST_F(RefreshComponentTest, RemovedControlsStopWatching) {
  auto footer = RefreshComponent::withRefreshingBlock<RefreshAutoFooter>([this] { ++refreshes; });
  scroll->addSubview(footer);
  footer->removeFromSuperview();
  EXPECT_EQ(scroll->contentInset.bottom, 0) << "its inset goes with it";
  scroll->setContentOffset({0, 444});
  EXPECT_EQ(refreshes, 0);
  auto header = RefreshComponent::withRefreshingBlock<RefreshHeader>(nullptr);
  scroll->addSubview(header);
  header->beginRefreshing();
  EXPECT_EQ(scroll->contentInset.top, 54);
  header->removeFromSuperview();
  EXPECT_EQ(scroll->contentInset.top, 0);
}

}  // namespace
}  // namespace qf::uikit::test
