/*
 * Checks pull-to-refresh headers and load-more footers on a 600-point scroll list. Controls are
 * added to the list and then driven by touches on the page, by content offsets, or by setting
 * their state directly. Tests read back texts, images, transforms and animations, and a counter in
 * the fixture shows how often the refresh block ran. Some results appear only after time is
 * advanced, because ending a refresh is animated.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/PlDIYHeader.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::ui::test {
namespace {

using uikit::Color;
using uikit::Rect;
using uikit::RefreshState;
constexpr double kRefreshPi = std::numbers::pi;

// A 600-point list on the page.
class RefreshControlsTest : public UiComponentsFixture {
 public:
  void SetUp() override {
    UiComponentsFixture::SetUp();
    list = std::make_shared<uikit::ScrollView>(Rect{0, 0, 375, 600});
    list->setContentSize({375, 1000});
    page->view()->addSubview(list);
  }
  void TearDown() override {
    // The fixture drops its own reference to the list before the base class tears down.
    list.reset();
    UiComponentsFixture::TearDown();
  }
  // The layout pass settles the header's frames, so tests can read positions and pull right after
  // this returns.
  std::shared_ptr<ZQRPlRefreshNormalHeader> installHeader() {
    auto header = ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([this] { ++refreshes; });
    list->addSubview(header);
    window->layoutIfNeeded();
    return header;
  }
  // Moves down in five equal steps and leaves the finger on the screen: a pull of 100 passes y
  // 220, 240 and so on to 300. A test that wants the drag to end calls release with the same
  // distance.
  void pullDown(double dy) {
    ASSERT_TRUE(uikit::TouchInjector::began(page->view(), uikit::Point{200, 200}));
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(uikit::TouchInjector::moved(page->view(), uikit::Point{200, 200 + dy * i / 5}));
  }
  void release(double dy) { ASSERT_TRUE(uikit::TouchInjector::ended(page->view(), uikit::Point{200, 200 + dy})); }
  // The records are shared by the whole process, so a test compares counts with an earlier value
  // or clears them first.
  static size_t animations() { return uikit::ViewAnimation::records().size(); }

  std::shared_ptr<uikit::ScrollView> list;
  int refreshes = 0;
};

TEST_F(RefreshControlsTest, HeaderTurnsItsArrowWhilePulledAndItsCircleWhileRefreshing) {
  auto header = installHeader();
  auto arrow = header->arrowView();
  auto circle = header->imageCricle();
  ASSERT_TRUE(circle);
  EXPECT_EQ(arrow->image()->name(), "refresh1");
  EXPECT_EQ(circle->image()->name(), "refresh3");
  EXPECT_FALSE(arrow->hidden);
  EXPECT_TRUE(circle->hidden);
  EXPECT_EQ(header->stateLabel()->text(), "  下拉刷新");
  EXPECT_EQ(header->stateLabel()->textColor, Color::rgb(153, 153, 153));
  EXPECT_TRUE(header->lastUpdatedTimeLabel()->hidden);
  EXPECT_EQ(circle->center(), arrow->center());
  EXPECT_DOUBLE_EQ(arrow->center().x, 375 * 0.5 - 36);

  // Clears what installing the header may have recorded, so that the counts below start from the
  // pull.
  uikit::ViewAnimation::clearRecords();
  pullDown(100);
  EXPECT_EQ(header->state(), RefreshState::Pulling);
  EXPECT_EQ(header->stateLabel()->text(), "  松开刷新");
  // Stopping a hair short of a half turn leaves one clearly shorter way back; at exactly a half
  // turn both directions would be equally long.
  EXPECT_DOUBLE_EQ(arrow->transform.rotation, -kRefreshPi + 0.000001);
  ASSERT_EQ(animations(), 1u);
  EXPECT_DOUBLE_EQ(uikit::ViewAnimation::records()[0].duration, 0.25);
  // Back above the threshold without letting go.
  for (double dy : {60.0, 30.0}) ASSERT_TRUE(uikit::TouchInjector::moved(page->view(), uikit::Point{200, 200 + dy}));
  EXPECT_EQ(header->state(), RefreshState::Idle);
  EXPECT_TRUE(arrow->transform.isIdentity());
  ASSERT_EQ(animations(), 2u);
  EXPECT_DOUBLE_EQ(uikit::ViewAnimation::records()[1].duration, 0.25);
  EXPECT_TRUE(circle->hidden);
  // The header went back to idle, so the list has to be pulled past the threshold again before
  // letting go can start a refresh.
  ASSERT_TRUE(uikit::TouchInjector::moved(page->view(), uikit::Point{200, 300}));
  release(100);

  EXPECT_EQ(header->state(), RefreshState::Refreshing);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(header->stateLabel()->text(), "    刷新中...");
  EXPECT_TRUE(arrow->hidden);
  EXPECT_FALSE(circle->hidden);
  auto* turn = circle->layer()->animationForKey("rotationAnimation");
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->keyPath, "transform.rotation.z");
  EXPECT_EQ(turn->to, uikit::AnimationValue(2 * kRefreshPi));
  EXPECT_DOUBLE_EQ(turn->duration, 1);
  EXPECT_TRUE(turn->cumulative);
  EXPECT_EQ(turn->repeatCount, 1000);

  // The same state again restarts nothing.
  size_t before = animations();
  // Setting the current state again must be ignored, otherwise the block would run twice and the
  // turn would start over.
  header->setState(RefreshState::Refreshing);
  EXPECT_EQ(animations(), before);
  EXPECT_EQ(refreshes, 1);

  // An arbitrary rotation is set so that the reset on ending can be seen at all.
  arrow->transform = uikit::Transform::rotate(1);
  header->endRefreshing();
  EXPECT_TRUE(arrow->transform.isIdentity()) << "reset at once";
  EXPECT_TRUE(arrow->hidden);
  // The swap from circle to arrow comes with the end of the closing animation, between 0.39 and
  // 0.41 s; until then the circle stays visible.
  advance(0.39);
  EXPECT_TRUE(arrow->hidden);
  EXPECT_FALSE(circle->hidden);
  advance(0.02);
  EXPECT_FALSE(arrow->hidden);
  EXPECT_TRUE(circle->hidden);
  EXPECT_TRUE(circle->layer()->animationKeys().empty());
  EXPECT_EQ(list->contentInset.top, 0);
}

TEST_F(RefreshControlsTest, EndingARefreshShowsTheArrowOnlyIfStillIdle) {
  auto header = installHeader();
  header->beginRefreshing();
  header->endRefreshing();
  advance(0.1);
  // The second refresh starts while the first is still closing. When that earlier animation
  // completes, the header is no longer idle, so it must not bring the arrow back or hide the
  // circle.
  header->beginRefreshing();
  EXPECT_EQ(refreshes, 2);
  advance(0.5);
  EXPECT_TRUE(header->arrowView()->hidden);
  EXPECT_FALSE(header->imageCricle()->hidden);
}

TEST_F(RefreshControlsTest, WhiteHeaderRecoloursImagesAndTitle) {
  auto header = installHeader();
  auto arrowBefore = header->arrowView()->image();
  auto circleBefore = header->imageCricle()->image();
  header->handleWhite();
  // The image objects themselves are compared, so recolouring has to install new images.
  EXPECT_NE(header->arrowView()->image(), arrowBefore);
  EXPECT_NE(header->imageCricle()->image(), circleBefore);
  EXPECT_EQ(header->stateLabel()->textColor, Color::white());
}

TEST_F(RefreshControlsTest, FooterShowsEachStateAndKeepsAChosenColour) {
  auto footer = PlDIYAutoFooter::footerWithRefreshingBlock([this] { ++refreshes; });
  list->addSubview(footer);
  auto label = footer->label();
  auto circle = footer->imageCricle();
  EXPECT_EQ(footer->frame().height(), 50);
  struct Row {
    RefreshState state;
    const char* text;
    bool circleShown;
  };
  // The rows end in Idle again, which shows that leaving the other states hides the circle and
  // removes its animation, and lets the second loop start from the same point.
  const Row rows[] = {
      {RefreshState::Idle, "上拉加载更多", false},
      {RefreshState::Refreshing, "正在加载...", true},
      {RefreshState::NoMoreData, "没有更多了", false},
      {RefreshState::Idle, "上拉加载更多", false},
  };
  EXPECT_EQ(label->text(), "上拉加载更多");
  EXPECT_EQ(label->textColor, Color::rgb(153, 153, 153));
  for (const auto& row : rows) {
    footer->setState(row.state);
    EXPECT_EQ(label->text(), row.text);
    EXPECT_EQ(!circle->hidden, row.circleShown) << row.text;
    EXPECT_EQ(circle->layer()->animationForKey("rotationAnimation") != nullptr, row.circleShown) << row.text;
    EXPECT_EQ(label->textColor, Color::rgb(153, 153, 153)) << row.text;
  }
  footer->setTextColor(Color::rgb(255, 0, 0));
  EXPECT_EQ(label->textColor, Color::rgb(255, 0, 0));
  // The same states once more: a state change must not put the default grey back over a chosen
  // colour.
  for (const auto& row : rows) {
    footer->setState(row.state);
    EXPECT_EQ(label->textColor, Color::rgb(255, 0, 0)) << row.text;
  }
  // The pulling state leaves the label as it was.
  footer->setState(RefreshState::Pulling);
  // The rows ended in Idle, so its text is the one still showing.
  EXPECT_EQ(label->text(), "上拉加载更多");
}

TEST_F(RefreshControlsTest, FooterLoadsByItselfEvenWithAutomaticRefreshOff) {
  auto footer = PlDIYAutoFooter::footerWithRefreshingBlock([this] { ++refreshes; });
  footer->setAutomaticallyRefresh(false);
  list->addSubview(footer);
  // The value set before the footer joined the list does not last: once added, it loads
  // automatically again.
  EXPECT_TRUE(footer->isAutomaticallyRefresh());
  // At offset 400 the list shows content up to 400 + 600 = 1000, just short of the footer. Another
  // 50 points bring its whole height into view and trigger the load.
  list->setContentOffset({0, 400});
  EXPECT_EQ(refreshes, 0);
  list->setContentOffset({0, 450});
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(footer->label()->text(), "正在加载...");
}

// Scrolled into view the pull-only footer waits; a drag that pushes it into
// view loads.
TEST_F(RefreshControlsTest, APullOnlyFooterLoadsOnlyWhenPushedUp) {
  auto footer = PlDIYAutoFooter::pullOnlyFooterWithRefreshingBlock([this] { ++refreshes; });
  list->addSubview(footer);
  EXPECT_FALSE(footer->isAutomaticallyRefresh());
  // The same offset that makes the automatic footer load has no effect here, since no finger moved
  // the list.
  list->setContentOffset({0, 450});
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(footer->state(), RefreshState::Idle);
  list->setContentOffset({0, 0});
  // Starts from the top and pushes up by 500 points, more than the 400 after which the footer
  // begins to show.
  ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {200, 550}, {200, 50}));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(footer->state(), RefreshState::Refreshing);
}

TEST_F(RefreshControlsTest, TappingTheFooterLoadsOnlyWhileIdle) {
  // Content shorter than the list keeps the footer on screen without scrolling, so its label can
  // be tapped.
  list->setContentSize({375, 300});
  auto footer = PlDIYAutoFooter::footerWithRefreshingBlock([this] { ++refreshes; });
  list->addSubview(footer);
  window->layoutIfNeeded();
  ASSERT_TRUE(ScreenDriver::tap("上拉加载更多"));
  EXPECT_EQ(refreshes, 1);
  // The tap itself lands, but a footer that is already loading must not run the block again; the
  // same holds once there is no more data.
  ASSERT_TRUE(ScreenDriver::tap("正在加载..."));
  EXPECT_EQ(refreshes, 1);
  footer->endRefreshingWithNoMoreData();
  ASSERT_TRUE(ScreenDriver::tap("没有更多了"));
  EXPECT_EQ(refreshes, 1);
  // Returns the footer to idle, after which a tap loads again.
  footer->resetNoMoreData();
  ASSERT_TRUE(ScreenDriver::tap("上拉加载更多"));
  EXPECT_EQ(refreshes, 2);
}

TEST_F(RefreshControlsTest, FooterImageChangesOnlyForAnImageThatExists) {
  auto footer = PlDIYAutoFooter::footerWithRefreshingBlock(nullptr);
  auto original = footer->imageCricle()->image();
  ASSERT_TRUE(original);
  // An unknown name and an absent one both leave the current image in place, so the footer is
  // never without its circle.
  footer->setStrImage("no_such_image");
  EXPECT_EQ(footer->imageCricle()->image(), original);
  footer->setStrImage(std::nullopt);
  EXPECT_EQ(footer->imageCricle()->image(), original);
  footer->setStrImage("refresh3");
  ASSERT_TRUE(footer->imageCricle()->image());
  EXPECT_EQ(footer->imageCricle()->image()->name(), "refresh3");
  EXPECT_EQ(footer->imageCricle()->image()->size(), (uikit::Size{22, 22}));
}

TEST_F(RefreshControlsTest, SloganHeaderRidesUpAndFillsWithThePull) {
  auto header = PlDIYHeader::headerWithRefreshingBlock(nullptr);
  list->addSubview(header);
  window->layoutIfNeeded();
  auto logo = header->logo();
  ASSERT_TRUE(logo && logo->otherImageViwe());
  // The logo is centred at x (375 - 111) / 2 = 132 and sits directly above the header's top edge,
  // as y is minus its own height.
  EXPECT_EQ(logo->frame(), (Rect{(375 - 111) / 2.0, -27, 111, 27}));
  EXPECT_EQ(header->statusText()->text(), "下拉刷新");
  struct Row {
    double percent;
    double logoY;
    double overlayHeight;
  };
  // The logo rests at -27 up to 1.5 and has risen by half its height at 2.5 and by its full height
  // at 3. The overlay shrinks meanwhile, from 27 through 27 * 0.775 = 20.925 and 0.675 to nothing,
  // uncovering the logo below it.
  const Row rows[] = {{1, -27, 27}, {1.5, -27, 27 * (1 - 0.75 * 0.3)}, {2.5, -40.5, 27 * (1 - 0.975)}, {3, -54, 0}};
  for (const auto& row : rows) {
    header->setPullingPercent(row.percent);
    EXPECT_DOUBLE_EQ(logo->frame().y(), row.logoY) << row.percent;
    // The heights come from rounded fractions, so they are compared with a small tolerance.
    EXPECT_NEAR(logo->otherImageViwe()->frame().height(), row.overlayHeight, 1e-9) << row.percent;
  }

  header->setState(RefreshState::Pulling);
  EXPECT_EQ(header->statusText()->text(), "松开刷新");
  EXPECT_DOUBLE_EQ(header->logoText()->transform.rotation, -kRefreshPi + 0.000001);
  header->setState(RefreshState::Refreshing);
  EXPECT_EQ(header->statusText()->text(), "刷新中...");
  EXPECT_EQ(header->logoText()->image()->name(), "refresh3");
  EXPECT_TRUE(header->logoText()->layer()->animationForKey("rotationAnimation"));
  // The last row left the logo at -54 with an overlay of height 0. Going idle has to undo that as
  // well as the spinning image and the rotation, or the next pull would start from the wrong
  // picture.
  header->setState(RefreshState::Idle);
  EXPECT_EQ(header->statusText()->text(), "下拉刷新");
  EXPECT_EQ(logo->frame().y(), -27);
  EXPECT_EQ(logo->otherImageViwe()->frame().height(), 27);
  EXPECT_EQ(header->logoText()->image()->name(), "refresh1");
  EXPECT_TRUE(header->logoText()->transform.isIdentity());
}

}  // namespace
}  // namespace qf::ui::test
