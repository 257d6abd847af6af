/*
 * Checks the loading indicators: a shared view that moves between parents, an overlay covering the
 * window, a spinner, and a gauge with its percentage wrapper. The first two are followed through
 * time, since they leave only after a delay or a fade. The drawn ones are examined through their
 * recorded strokes, layer paths and animations instead of pixels. The shared view outlives a
 * single test, so the fixture detaches it each time.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <numbers>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRLoadingGif.h"
#include "ui/ZQRLoadingVIew.h"
#include "ui/ZQRLoadingView.h"
#include "ui/ZQRNetWorkLoadingView.h"
#include "ui/ZQRProgressView.h"

namespace qf::ui::test {
namespace {

using uikit::Rect;
constexpr double kLoadingPi = std::numbers::pi;

class LoadingTest : public UiComponentsFixture {
 public:
  void TearDown() override {
    // The shared view must leave its parent before the base class tears down, or the next test
    // would find it still attached.
    ZQRNetWorkLoadingView::sharedView()->removeFromSuperview();
    UiComponentsFixture::TearDown();
  }
};

TEST_F(LoadingTest, SharedViewMovesBetweenPagesAndDelayedDismissalsApplyWhereverItIs) {
  auto shared = ZQRNetWorkLoadingView::sharedView();
  EXPECT_EQ(shared, ZQRNetWorkLoadingView::sharedView());
  // The spinner is held weakly here, so a successful lock shows that something else keeps it
  // alive.
  ASSERT_TRUE(shared->LoadingGif.lock());
  auto a = std::make_shared<uikit::View>(Rect{0, 0, 375, 300});
  auto b = std::make_shared<uikit::View>(Rect{0, 300, 375, 367});
  window->addSubview(a);
  window->addSubview(b);

  // Nothing shown: a dismissal changes nothing.
  shared->dissSharView();
  advance(0.5);
  EXPECT_FALSE(shared->superview());
  EXPECT_TRUE(uikit::ViewAnimation::records().empty());

  shared->showLoadingViewForSuperView(a, {64, 0, 0, 0});
  EXPECT_EQ(shared->superview(), a);
  // Showing it on a second parent moves the one view, so the first parent ends up empty.
  shared->showLoadingViewForSuperView(b, {});
  EXPECT_EQ(shared->superview(), b);
  EXPECT_TRUE(a->subviews().empty());
  b->layoutIfNeeded();
  EXPECT_EQ(shared->frame(), (Rect{0, 0, 375, 367}));
  EXPECT_EQ(ScreenDriver::findByClassName("ZQRNetWorkLoadingView").size(), 1u);

  // A dismissal asked for on B fires after the view moved back to A.
  shared->dissSharViewDelay(0.25);
  advance(0.1);
  shared->showLoadingViewForSuperView(a, {});
  advance(0.15 + 0.25);
  EXPECT_FALSE(shared->superview());
}

TEST_F(LoadingTest, OverlayTakesEveryTapUntilItHasFadedOut) {
  int taps = 0;
  // The button fills the screen, so wherever it is tapped the overlay lies above it.
  auto button = std::make_shared<uikit::Button>(Rect{0, 0, 375, 667});
  button->setTitle("提交");
  button->addAction([&](uikit::Control&) { ++taps; }, uikit::TouchUpInside);
  page->view()->addSubview(button);

  auto overlay = ZQRLoadingView::init();
  EXPECT_EQ(overlay->frame(), uikit::Screen::bounds());
  // Centred on a 375 x 667 screen: (375 - 100) / 2 = 137.5 and (667 - 100) / 2 = 283.5.
  EXPECT_EQ(overlay->loading->frame(), (Rect{137.5, 283.5, 100, 100}));
  overlay->startLoading();
  EXPECT_EQ(overlay->superview(), window);
  // The driver refuses a tap that a finger would land on the overlay.
  EXPECT_FALSE(ScreenDriver::tapView(button));
  EXPECT_EQ(taps, 0);
  // The overlay goes 0.2 s after this call and must go on blocking taps at 0.19 s.
  overlay->endLoading();
  advance(0.19);
  EXPECT_FALSE(ScreenDriver::tapView(button));
  EXPECT_EQ(taps, 0);
  advance(0.01);
  EXPECT_FALSE(overlay->superview());
  ASSERT_TRUE(ScreenDriver::tap("提交"));
  EXPECT_EQ(taps, 1);
}

TEST_F(LoadingTest, SpinnerTurnsWithoutEnd) {
  auto gif = ZQRLoadingGif::initWithFrame({0, 0, 100, 100});
  ASSERT_TRUE(gif->ring);
  EXPECT_EQ(gif->ring->image()->name(), "circleLoading02");
  const auto* turn = gif->ring->layer()->animationForKey("animate");
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->keyPath, "transform.rotation");
  EXPECT_DOUBLE_EQ(std::get<double>(turn->to), 2 * kLoadingPi);
  EXPECT_DOUBLE_EQ(turn->duration, 1.0);
  // FLT_MAX is the usual way to ask for a repeat that never ends.
  EXPECT_EQ(turn->repeatCount, FLT_MAX);

  gif->setTopLayoutConstraint(30);
  auto container = gif->subviews().front();
  EXPECT_EQ(container->frame().y(), 30);
}

TEST_F(LoadingTest, GaugeDrawsItsArcAnewOnEveryChange) {
  auto gauge = std::make_shared<ZQRProgressView>(Rect{0, 0, 100, 100});
  window->addSubview(gauge);
  window->layoutIfNeeded();
  EXPECT_EQ(gauge->arcCenter(), (uikit::Point{50, 50}));
  // With a 6 wide stroke the arc reaches 44.5 + 3 = 47.5 from the centre, inside the half width of
  // 50.
  EXPECT_DOUBLE_EQ(gauge->radius(), 44.5);
  // The track.
  bool track = false;
  for (const auto& op : gauge->lastDrawing().operations()) {
    if (op.kind != uikit::DrawingContext::Operation::Kind::Stroke) continue;
    ASSERT_EQ(op.path.size(), 1u);
    const auto& arc = op.path.front();
    EXPECT_DOUBLE_EQ(arc.startAngle, 0.75 * kLoadingPi);
    EXPECT_DOUBLE_EQ(arc.endAngle, 2.25 * kLoadingPi);
    EXPECT_TRUE(arc.clockwise);
    EXPECT_EQ(op.state.lineWidth, 6);
    EXPECT_EQ(op.state.lineCap, uikit::LineCap::Round);
    track = true;
  }
  EXPECT_TRUE(track);

  struct Case {
    float progress;
    double end;
  };
  // The end angle is 0.75 pi plus progress times the track's sweep of 1.5 pi. Half way gives 0.75
  // + 0.75 = 1.5 pi, and zero leaves an arc of no length.
  for (const auto& c : {Case{0.5f, 1.5 * kLoadingPi}, Case{1, 2.25 * kLoadingPi}, Case{0, 0.75 * kLoadingPi}}) {
    SCOPED_TRACE(c.progress);
    gauge->setProgress(c.progress);
    const auto& layer = gauge->progressLayer();
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->path.elements().size(), 1u);
    EXPECT_DOUBLE_EQ(layer->path.elements()[0].startAngle, 0.75 * kLoadingPi);
    EXPECT_DOUBLE_EQ(layer->path.elements()[0].endAngle, c.end);
    const auto* draw = layer->animationForKey("strokeEnd");
    ASSERT_NE(draw, nullptr);
    EXPECT_DOUBLE_EQ(std::get<double>(draw->from), 0);
    EXPECT_DOUBLE_EQ(std::get<double>(draw->to), 1);
    EXPECT_DOUBLE_EQ(draw->duration, 0.5);
    // A single key shows that repeated changes do not pile up animations on the layer.
    EXPECT_EQ(layer->animationKeys().size(), 1u);
  }
  EXPECT_EQ(*gauge->progressLayer()->strokeColor, uikit::Color::white());
  gauge->setProgressTintColor(uikit::Color::rgb(255, 0, 0));
  gauge->setProgress(0.3f);
  EXPECT_EQ(*gauge->progressLayer()->strokeColor, uikit::Color::white());
}

TEST_F(LoadingTest, PercentageGaugeAndItsText) {
  auto view = std::make_shared<ZQRLoadingVIew>(Rect{0, 0, 120, 120});
  auto label = view->showLablePro();
  EXPECT_TRUE(label->hidden);
  EXPECT_FALSE(label->superview());
  label->setText("35%");
  // A tiny fraction counts as zero, and the label obtained earlier has its "35%" overwritten.
  view->showLoadingViewWithPercentage(0.00001);
  EXPECT_EQ(view->progressView()->progress(), 0);
  EXPECT_EQ(view->progressView()->center(), (uikit::Point{60, 60}));
  EXPECT_EQ(label->text(), "0%");
  view->showLoadingViewWithPercentage(0.35);
  EXPECT_FLOAT_EQ(view->progressView()->progress(), 0.35f);
  // The second call must not leave a second gauge behind.
  EXPECT_EQ(view->subviews().size(), 1u);

  // Trailing zeros go only after a single decimal point, and the point goes with them if nothing
  // is left: "12.00" becomes "12". "10" keeps its zero, and text that is no plain number comes
  // back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"12.00", "12"}, {"12.50", "12.5"}, {"12.55", "12.55"}, {"10", "10"}, {"", ""}, {"abc0", "abc0"}, {"1.2.30", "1.2.30"}};
  for (auto [in, out] : cases) EXPECT_EQ(ZQRLoadingVIew::getFromatePercentage(in), out) << in;
}

}  // namespace
}  // namespace qf::ui::test
