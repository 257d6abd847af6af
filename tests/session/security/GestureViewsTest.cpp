/*
 * Tests the gesture grid, its small preview and a few plain views by their geometry, events and
 * timing. Strokes go in as injected touches at computed centres, and a recording delegate turns
 * the grid's callbacks into an ordered list of strings. The grid reports points while the finger
 * moves and the path only on a normal end, so the tests compare the whole list to catch both
 * missing and surplus events. Time moves only through advance(), which lets the delays of the
 * error state and the preview dots be checked at their limits.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/TouchInjector.h"
#include "session/BotomView.h"
#include "session/GestureLockView.h"
#include "session/MarkView.h"
#include "session/MemberGradeView.h"
#include "session/PathView.h"
#include "tests/session/security/GestureDrawing.h"
#include "tests/session/security/SecurityFixture.h"

namespace qf::session::test {
namespace {

using uikit::Point;

// Writes callbacks as text in arrival order: a point as its number, a finished path as "path
// 1478", the end of the touch as "end". Points and path share one list so that their relative
// order can be checked.
struct RecordingDelegate : GestureLockViewDelegate {
  std::vector<std::string> events;
  GestureLockStyle gestureLockStyle(int state) override {
    GestureLockStyle style;
    style.line = state == 2 ? uikit::Color::rgb(237, 66, 66) : uikit::Color::rgb(37, 145, 255);
    return style;
  }
  void gestureLockDidReachPoint(int point) override { events.push_back(std::to_string(point)); }
  void gestureLockDidFinishPath(const std::string& path) override { events.push_back("path " + path); }
  void gestureLockDidEndTouch() override { events.push_back("end"); }
};

class GestureViewsTest : public SecurityFixture {
 protected:
  void SetUp() override {
    SecurityFixture::SetUp();
    // The side of 255 gives three cells of 85, so the centres fall at 42.5, 127.5 and 212.5 in the
    // grid's own coordinates. The frame's origin plays no part in them.
    grid = GestureLockView::initWithFrame({60, 200, 255, 255});
    delegate = std::make_shared<RecordingDelegate>();
    grid->setDelegate(delegate);
    page->view()->addSubview(grid);
  }
  std::shared_ptr<GestureLockView> grid;
  std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(GestureViewsTest, GridReportsEachPointOnceThenThePath) {
  EXPECT_EQ(grid->centerOfPoint(1), (Point{42.5, 42.5}));
  EXPECT_EQ(grid->centerOfPoint(5), (Point{127.5, 127.5}));
  EXPECT_EQ(grid->centerOfPoint(9), (Point{212.5, 212.5}));
  // A ring's radius is a ninth of the side, about 28.33. Neighbouring centres are 85 apart, which
  // leaves a gap of about 28.33 between two rings.
  EXPECT_DOUBLE_EQ(grid->ringRadius(), 255.0 / 9);

  // Down the left column, back up over 4 (already taken), across to 8.
  ASSERT_TRUE(uikit::TouchInjector::began(grid, grid->centerOfPoint(1)));
  // This spot is about 47.6 from the centre of point 1 and 37.6 from that of point 4, both more
  // than the radius of 28.33.
  ASSERT_TRUE(uikit::TouchInjector::moved(grid, Point{40, 90}));  // between rings: nothing
  ASSERT_TRUE(uikit::TouchInjector::moved(grid, grid->centerOfPoint(4)));
  ASSERT_TRUE(uikit::TouchInjector::moved(grid, grid->centerOfPoint(7)));
  ASSERT_TRUE(uikit::TouchInjector::moved(grid, grid->centerOfPoint(4)));
  ASSERT_TRUE(uikit::TouchInjector::moved(grid, grid->centerOfPoint(8)));
  EXPECT_EQ(grid->state(), GestureLockView::kSelected);
  ASSERT_TRUE(uikit::TouchInjector::ended(grid, grid->centerOfPoint(8)));
  // The second pass over 4 adds neither an event nor a digit to the path. The path comes after the
  // last point and before the end of the touch.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"1", "4", "7", "8", "path 1478", "end"}));
  EXPECT_EQ(grid->state(), GestureLockView::kNormal);
  EXPECT_TRUE(grid->selectedPoints().empty());
}

TEST_F(GestureViewsTest, StrokesThatTakeNoPointOrAreCancelledReportNoPath) {
  // A stroke in the gaps between the rings.
  ASSERT_TRUE(uikit::TouchInjector::drag(grid, Point{85, 5}, Point{85, 250}));
  // A stroke from outside the grid never reaches it.
  ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), Point{5, 5}, Point{5, 600}));
  // A cancelled stroke.
  ASSERT_TRUE(uikit::TouchInjector::began(grid, grid->centerOfPoint(1)));
  ASSERT_TRUE(uikit::TouchInjector::moved(grid, grid->centerOfPoint(2)));
  ASSERT_TRUE(uikit::TouchInjector::cancelled(grid));
  // Points 1 and 2 were reported as they were reached, and cancelling does not take them back. The
  // list also shows that the two strokes before gave no event at all, not even "end".
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(grid->state(), GestureLockView::kNormal);
}

TEST_F(GestureViewsTest, ErrorStateTakesNoDrawingForOneSecond) {
  grid->showError();
  EXPECT_EQ(grid->state(), GestureLockView::kError);
  // draw() returns true because the touches still hit the grid; only the empty event list shows
  // that the stroke was ignored.
  ASSERT_TRUE(draw(grid, "1235"));
  EXPECT_TRUE(delegate->events.empty());
  // Checking at 0.99 s and again after another 0.01 s fixes the return to normal at one second,
  // neither sooner nor later.
  advance(0.99);
  EXPECT_EQ(grid->state(), GestureLockView::kError);
  advance(0.01);
  EXPECT_EQ(grid->state(), GestureLockView::kNormal);
  ASSERT_TRUE(draw(grid, "1235"));
  EXPECT_EQ(delegate->events.back(), "end");

  delegate->events.clear();
  // Unlike the error state, the lock is set by the caller. The events were cleared first so that
  // an empty list proves the stroke was ignored.
  grid->setLocked(true);
  ASSERT_TRUE(draw(grid, "1235"));
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(GestureViewsTest, PreviewDrawsLinesAndSelectsDotsLate) {
  auto preview = PathView::initWithFrame({0, 20, PathView::kWidth, PathView::kHeight});
  page->view()->addSubview(preview);
  // Centres are 27.75 apart across and 23.75 apart down, starting at (10, 10). Point 5 is
  // therefore at (37.75, 33.75), and its 12 by 12 dot starts 6 to the left and above, at (31.75,
  // 27.75).
  EXPECT_EQ(preview->centerOfPoint(1), (Point{10, 10}));
  EXPECT_EQ(preview->centerOfPoint(6), (Point{65.5, 33.75}));
  EXPECT_EQ(preview->centerOfPoint(9), (Point{65.5, 57.5}));
  EXPECT_EQ(preview->mark(5)->frame(), (uikit::Rect{31.75, 27.75, 12, 12}));

  preview->addPoint(1);
  EXPECT_TRUE(preview->mark(1)->selected()) << "the start is selected at once";
  // A line needs two points, so the first one adds no layer.
  EXPECT_TRUE(preview->layers.empty());
  preview->addPoint(5);
  ASSERT_EQ(preview->layers.size(), 1u);
  const auto& line = *preview->layers.front();
  EXPECT_EQ(line.path.elements().front().point, preview->centerOfPoint(1));
  EXPECT_EQ(line.path.elements().back().point, preview->centerOfPoint(5));
  EXPECT_DOUBLE_EQ(line.lineWidth, 2);
  EXPECT_EQ(line.lineCap, uikit::LineCap::Round);
  EXPECT_EQ(line.strokeColor, uikit::Color::rgb(37, 145, 255));
  const auto* stroke = line.animationForKey("strokeEnd");
  ASSERT_NE(stroke, nullptr);
  EXPECT_DOUBLE_EQ(stroke->duration, 0.2);
  EXPECT_EQ(stroke->fillMode, "forwards");
  EXPECT_EQ(line.superlayer(), preview->layer());
  EXPECT_FALSE(preview->mark(5)->selected());
  // The dot of the new point is selected 0.1 s in, halfway through the 0.2 s stroke that runs
  // towards it.
  advance(0.1);
  EXPECT_TRUE(preview->mark(5)->selected());

  // While stopPath is set, adding and clearing are both ignored: the one line from 1 to 5 stays
  // and dot 9 is not selected. Clearing works again once the flag is off.
  preview->stopPath = true;
  preview->addPoint(9);
  preview->clearPath();
  EXPECT_EQ(preview->layers.size(), 1u) << "frozen";
  EXPECT_FALSE(preview->mark(9)->selected());
  preview->stopPath = false;
  preview->clearPath();
  EXPECT_TRUE(preview->layers.empty());
  // Emptying the list is not enough; the line must also leave the layer tree or it would still be
  // drawn.
  EXPECT_TRUE(preview->layer()->sublayers().empty());
  for (int n = 1; n <= 9; ++n) EXPECT_FALSE(preview->mark(n)->selected()) << n;
  EXPECT_EQ(preview->linePath[0], 0);
}

TEST_F(GestureViewsTest, LinkBadgeAndDots) {
  auto link = BotomView::initWithFrame({0, 600, 375, 30});
  page->view()->addSubview(link);
  std::vector<int> taps;
  link->action = [&](int i) { taps.push_back(i); };
  ASSERT_TRUE(ScreenDriver::tap("忘记手势密码，重新登录"));
  EXPECT_EQ(taps, (std::vector<int>{1}));

  auto badge = MemberGradeView::initWithTopCenter({187.5, 100});
  // The given point is the middle of the top edge: 187.5 less half the width of 87 gives a left
  // edge of 144, and the top stays at 100.
  EXPECT_EQ(badge->frame(), (uikit::Rect{144, 100, 87, 25}));
  EXPECT_TRUE(badge->hidden) << "until the user info is known";
  badge->configWithMember(true, 3);
  EXPECT_FALSE(badge->hidden);
  ASSERT_NE(badge->imageView->image(), nullptr);
  EXPECT_EQ(badge->imageView->image()->name(), "icon-lv3");
  // The same level 3 with the member flag off hides the badge again, so the flag decides and not
  // the level.
  badge->configWithMember(false, 3);
  EXPECT_TRUE(badge->hidden);

  MarkView dot({0, 0, 12, 12});
  dot.setSelected(true);
  EXPECT_EQ(dot.describeContent(), "selected");
}

}  // namespace
}  // namespace qf::session::test
