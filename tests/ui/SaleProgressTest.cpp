/*
 * Checks the sliding progress bar by reading back the layers it drew. A test puts a bar on the
 * fixture's page, hands it a share and two colours, then calls look(), because the layers exist
 * only after a layout pass. The end of the coloured line, the ring at that end and the animations
 * are then compared with worked numbers, for a bar 300 wide and 10 high.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/driver/ScreenDriver.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRSliderdProgressView.h"

namespace qf::ui {
namespace {

using test::PathRun;
using test::runsOf;
using uikit::driver::ScreenDriver;

const uikit::Color kTrack = uikit::Color::rgb(210, 210, 210);
const uikit::Color kBlue = uikit::Color::rgb(37, 145, 255);

class SaleProgressTest : public test::UiComponentsFixture {
 protected:
  std::shared_ptr<ZQRSliderdProgressView> bar(uikit::Rect frame = {20, 100, 300, 10}) {
    auto b = std::make_shared<ZQRSliderdProgressView>(frame);
    page->view()->addSubview(b);
    return b;
  }
  // Looking at the screen lays it out, which draws what asked for it.
  static void look() { ScreenDriver::dump(); }
  // Needs a bar that has been drawn, since sliderLayer() is null before that. The last point of
  // the first run is where the coloured line stops.
  static double lineEnd(const ZQRSliderdProgressView& b) { return runsOf(b.sliderLayer()->path).at(0).back().x; }
  static uikit::Rect ring(const ZQRSliderdProgressView& b) { return b.cicleLayer()->path.elements().at(0).rect; }
};

TEST_F(SaleProgressTest, ProgressEndsWhereTheShareSays) {
  // The ends fit share * 300 - 5, half a ring short, held between 3 and 290. A share of 0.5 gives
  // 150 - 5 = 145; 0 gives -5, raised to 3; 1 gives 295, lowered to 290 so that the ring of 10
  // stops at 300. The field f is the same end as a part of the width: 145 / 300 = 0.48333.
  struct Row {
    double share;
    double f;
    double end;
    uikit::Rect ring;
  } rows[] = {
      {0, 0.01, 3, {3, 0, 10, 10}},
      {0.5, 0.48333, 145, {145, 0, 10, 10}},
      {1, 0.96667, 290, {290, 0, 10, 10}},
      {-2, 0.01, 3, {3, 0, 10, 10}},  // clamped into [0, 1]
      {7, 0.96667, 290, {290, 0, 10, 10}},
      {std::nan(""), 0.01, 3, {3, 0, 10, 10}},
  };
  for (const auto& r : rows) {
    auto b = bar();
    b->showProgressPercen(r.share, kTrack, kBlue);
    look();
    ASSERT_TRUE(b->sliderLayer()) << r.share;
    EXPECT_NEAR(lineEnd(*b), r.end, 1e-9) << r.share;
    EXPECT_NEAR(lineEnd(*b) / 300, r.f, 1e-5) << r.share;
    const auto square = ring(*b);
    EXPECT_NEAR(square.x(), r.ring.x(), 1e-9) << r.share;
    EXPECT_EQ(square.size, r.ring.size) << r.share;
    EXPECT_EQ(runsOf(b->backLayer()->path), (std::vector<PathRun>{{{0, 5}, {300, 5}}}));
    // NaN never equals itself, so this check would fail for that row even if the value was kept.
    if (!std::isnan(r.share)) {
      EXPECT_EQ(b->percen(), r.share);  // kept as given
    }
    b->removeFromSuperview();
  }
}

TEST_F(SaleProgressTest, SinglePrecisionShareIsDrawnUnrounded) {
  // In single precision this is about 0.3000000119, and times 300 less 5 that makes 85.0000036.
  // Rounding the share to 0.3 on the way would give a plain 85.
  const float share = 1 - 700.0f / 1000.0f;
  auto b = bar();
  b->showProgressPercen(share, kTrack, kBlue);
  look();
  EXPECT_NEAR(lineEnd(*b), 85.0000036, 1e-6);
  EXPECT_NE(lineEnd(*b), 85);
}

TEST_F(SaleProgressTest, AnimationsRestartOnEveryDrawingOverTheSameLayers) {
  auto b = bar();
  b->showProgressPercen(0.5, kTrack, kBlue);
  look();
  ASSERT_EQ(b->layer()->sublayers().size(), 3u);
  EXPECT_EQ(b->layer()->sublayers()[0], b->backLayer());
  EXPECT_EQ(b->layer()->sublayers()[1], b->sliderLayer());
  EXPECT_EQ(b->layer()->sublayers()[2], b->cicleLayer());
  auto grow = b->sliderLayer()->animationForKey("strokeEnd");
  auto slide = b->cicleLayer()->animationForKey("transform.translation.x");
  ASSERT_TRUE(grow && slide);
  EXPECT_EQ(grow->duration, 1.5);
  EXPECT_EQ(slide->duration, 1.5);
  // The ring already rests at x = 145, so a shift of -145 starts it at the left edge and a shift
  // of 0 leaves it in place.
  EXPECT_NEAR(std::get<double>(slide->from), -145, 1e-9);
  EXPECT_EQ(std::get<double>(slide->to), 0);
  EXPECT_EQ(b->sliderLayer()->lineCap, uikit::LineCap::Round);
  EXPECT_EQ(b->sliderLayer()->strokeColor, kBlue);
  EXPECT_EQ(b->backLayer()->strokeColor, kTrack);
  // No fill colour set: the ring is hollow.
  EXPECT_EQ(b->cicleLayer()->fillColor, uikit::Color::clear());

  // With the first animations gone, any found below must come from the second drawing. The count
  // of three shows that the layers were reused, not stacked.
  b->sliderLayer()->removeAllAnimations();
  b->cicleLayer()->removeAllAnimations();
  b->setTineColor(uikit::Color::white());
  b->showProgressPercen(0.5, kTrack.withAlpha(0.25), kBlue.withAlpha(0.5));
  look();
  EXPECT_EQ(b->layer()->sublayers().size(), 3u);
  EXPECT_TRUE(b->sliderLayer()->animationForKey("strokeEnd"));
  EXPECT_TRUE(b->cicleLayer()->animationForKey("transform.translation.x"));
  EXPECT_EQ(b->cicleLayer()->fillColor, uikit::Color::white());
  EXPECT_EQ(b->backLayer()->strokeColor, kTrack.withAlpha(0.25));
  EXPECT_NEAR(lineEnd(*b), 145, 1e-9);
}

TEST_F(SaleProgressTest, NothingIsDrawnUntilTheBarHasASize) {
  auto b = bar({20, 100, 0, 10});
  b->showProgressPercen(0.5, kTrack, kBlue);
  look();
  EXPECT_FALSE(b->sliderLayer());
  EXPECT_TRUE(b->layer()->sublayers().empty());
  // Now the width is there but the height is not, which still draws nothing. The share given at
  // the start is kept and drawn once both sides are positive, without a second call.
  b->setFrame({20, 100, 300, 0});
  look();
  EXPECT_FALSE(b->sliderLayer());
  b->setFrame({20, 100, 300, 10});
  look();
  ASSERT_TRUE(b->sliderLayer());
  EXPECT_NEAR(lineEnd(*b), 145, 1e-9);
}

TEST_F(SaleProgressTest, SlidesAnotherLayerInFromTheStart) {
  auto label = std::make_shared<uikit::Layer>();
  // This animation is missing from the keys afterwards, so the call clears what the layer had
  // before it adds its own.
  label->addAnimation({}, "other");
  ZQRSliderdProgressView::addAnimationOneOnLayer(*label, 1.5, -120);
  EXPECT_EQ(label->animationKeys(), std::vector<std::string>{"transform.translation.x"});
  EXPECT_EQ(std::get<double>(label->animationForKey("transform.translation.x")->from), -120);
}

}  // namespace
}  // namespace qf::ui
