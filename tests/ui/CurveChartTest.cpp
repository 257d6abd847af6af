/*
 * Feeds points to the curve chart and compares what it builds with exact numbers. chart() puts a
 * view on the page, sets the points and runs a layout; the value labels are then read from the
 * chart itself, while the curve, grid, marker and category labels are read from the container
 * inside curveView(). Other tests cover series that give no curve, points set again on the same
 * chart, very few value rows, and the delayed bounds animation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/GradientLayer.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRCurveChart.h"

namespace qf::ui {
namespace {

using namespace test;  // the chart readers

class CurveChartTest : public test::UiComponentsFixture {
 protected:
  std::shared_ptr<ZQRCurveChart> chart(std::vector<double> values) {
    auto c = std::make_shared<ZQRCurveChart>(uikit::Rect{0, 80, 360, 257});
    page->view()->addSubview(c);
    std::vector<ZQRCurvePoint> points;
    for (size_t i = 0; i < values.size(); ++i) points.push_back({0, values[i], "0" + std::to_string(i + 1) + "日"});
    c->setPoints(points);
    window->layoutIfNeeded();
    return c;
  }
  static std::shared_ptr<uikit::View> container(const ZQRCurveChart& c) { return c.curveView()->subviews().at(0); }
  // Thin views of the container: vertical lines by x, horizontal ones by y.
  static std::pair<std::vector<double>, std::vector<double>> gridOf(const ZQRCurveChart& c) {
    // Grid lines are told apart by their 0.5 thickness: a narrow view is a vertical, a flat one a
    // horizontal.
    std::vector<double> xs, ys;
    for (const auto& v : container(c)->subviews()) {
      if (v->frame().width() == 0.5) xs.push_back(v->frame().x());
      if (v->frame().height() == 0.5) ys.push_back(v->frame().y());
    }
    return {xs, ys};
  }
  // The curve and its gradient are sublayers of the container's layer, whereas the grid is made of
  // subviews, so an empty sublayer list means no curve.
  static bool hasCurve(const ZQRCurveChart& c) { return !container(c)->layer()->sublayers().empty(); }
};

TEST_F(CurveChartTest, DrawsTheWorkedExample) {
  auto c = chart({3.0, 4.5, 3.5, 5.0});
  EXPECT_EQ(c->xSpacing, 50);
  EXPECT_EQ(c->ySpacing, 40);
  EXPECT_EQ(c->curveView()->frame(), (uikit::Rect{45, 25, 300, 215}));
  // Four points still get seven columns, and the content is six spacings plus 10 wide: 6 * 50 + 10
  // = 310.
  EXPECT_EQ(c->curveView()->contentSize(), (uikit::Size{310, 215}));
  EXPECT_EQ(container(*c)->frame(), (uikit::Rect{0, 0, 310, 215}));

  auto labels = labelsIn(*c);
  // Six labels split 5 - 3 into five steps of 0.4.
  EXPECT_EQ(textsOf(labels), (std::vector<std::string>{"5.00", "4.60", "4.20", "3.80", "3.40", "3.00"}));
  for (size_t i = 0; i < labels.size(); ++i) {
    // 25 is the top of curveView(), which puts each label level with the horizontal at 40 * i.
    EXPECT_EQ(labels[i]->center().y, 25 + 40.0 * i);
    EXPECT_EQ(labels[i]->frame().size, (uikit::Size{43, 12}));
    EXPECT_EQ(labels[i]->textAlignment, uikit::TextAlignment::Right);
  }

  auto layers = container(*c)->layer()->sublayers();
  ASSERT_EQ(layers.size(), 2u);
  auto gradient = std::dynamic_pointer_cast<uikit::GradientLayer>(layers[0]);
  auto line = std::dynamic_pointer_cast<uikit::ShapeLayer>(layers[1]);
  ASSERT_TRUE(gradient && line);
  // With 5 at the top and 3 at y = 200, a value v lies at (5 - v) / 2 * 200: 4.5 gives 50 and 3.5
  // gives 150.
  EXPECT_EQ(runsOf(line->path), (std::vector<PathRun>{{{0, 200}, {50, 50}, {100, 150}, {150, 0}}}));
  EXPECT_EQ(line->strokeColor, uikit::Color::rgb(33, 143, 255));
  EXPECT_EQ(line->lineWidth, 2);
  EXPECT_FALSE(line->fillColor);
  EXPECT_EQ(line->lineCap, uikit::LineCap::Round);
  ASSERT_TRUE(line->animationForKey("strokeEnd"));
  EXPECT_EQ(line->animationForKey("strokeEnd")->duration, 3);

  EXPECT_EQ(gradient->frame, (uikit::Rect{0.5, 0, 300, 199}));
  auto mask = std::dynamic_pointer_cast<uikit::ShapeLayer>(gradient->mask());
  ASSERT_TRUE(mask);
  // The mask starts on the baseline, follows the curve and closes along y = 200. The point (0,
  // 200) appears twice at the start because the first value, 3.0, is the minimum and lies on the
  // baseline itself.
  EXPECT_EQ(runsOf(mask->path),
            (std::vector<PathRun>{{{0, 200}, {0, 200}, {50, 50}, {100, 150}, {150, 0}, {310, 200}, {0, 200}}}));

  std::vector<uikit::Rect> markers;
  for (const auto& v : container(*c)->subviews())
    if (v->layer()->borderWidth == 1.5) markers.push_back(v->frame());
  EXPECT_EQ(markers, (std::vector<uikit::Rect>{{147.5, -2.5, 5, 5}}));

  auto [xs, ys] = gridOf(*c);
  EXPECT_EQ(xs, (std::vector<double>{50, 100, 150, 200, 250, 300, 299.5}));
  EXPECT_EQ(ys, (std::vector<double>{0, 40, 80, 120, 160, 199.5}));

  // Category labels: the first at 0, the others under their points.
  auto under = labelsIn(*container(*c));
  ASSERT_EQ(under.size(), 7u);
  EXPECT_EQ(under[0]->text(), "01日");
  EXPECT_EQ(under[0]->frame().x(), 0);
  // 100.25 is the middle of the 0.5 wide vertical at x = 100.
  EXPECT_EQ(under[2]->center().x, 100.25);
  EXPECT_EQ(under[6]->text(), "");
}

TEST_F(CurveChartTest, DegenerateSeriesKeepOnlyGridAndLabels) {
  struct Case {
    const char* name;
    std::vector<double> values;
    const char* top;
    const char* bottom;
  } cases[] = {
      {"one point", {4.2}, "4.20", "4.20"},
      {"equal values", {2, 2, 2}, "2.00", "2.00"},
      {"all at or below zero", {-1, -3, 0}, "0.00", "-3.00"},
      {"not finite counts as zero", {std::nan(""), std::numeric_limits<double>::infinity()}, "0.00", "0.00"},
  };
  // Equal values leave a range of 0 to divide by. The third case does have a range, but its
  // maximum is 0 and no curve is drawn either.
  for (const auto& k : cases) {
    auto c = chart(k.values);
    auto texts = textsOf(labelsIn(*c));
    ASSERT_EQ(texts.size(), 6u) << k.name;
    EXPECT_EQ(texts.front(), k.top) << k.name;
    EXPECT_EQ(texts.back(), k.bottom) << k.name;
    EXPECT_FALSE(hasCurve(*c)) << k.name;
    EXPECT_EQ(gridOf(*c).first.size(), 7u) << k.name;
    c->removeFromSuperview();
  }
}

TEST_F(CurveChartTest, NewPointsRescaleAndMorePointsScroll) {
  auto c = chart({3.0, 4.5, 3.5, 5.0});
  c->setPoints({});  // nothing to draw: the chart stays
  EXPECT_EQ(textsOf(labelsIn(*c)).front(), "5.00");

  c->setPoints({{0, 1, "a"}, {0, 2, "b"}});
  window->layoutIfNeeded();
  EXPECT_EQ(textsOf(labelsIn(*c)), (std::vector<std::string>{"2.00", "1.80", "1.60", "1.40", "1.20", "1.00"}));
  auto line = sublayersOf<uikit::ShapeLayer>(*container(*c)->layer());
  // One line layer means the earlier curve was replaced.
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(runsOf(line[0]->path), (std::vector<PathRun>{{{0, 200}, {50, 0}}}));

  std::vector<ZQRCurvePoint> nine;
  for (int i = 0; i < 9; ++i) nine.push_back({0, 1.0 + i, "d"});
  c->setPoints(nine);
  EXPECT_EQ(c->curveView()->contentSize(), (uikit::Size{410, 215}));
  auto xs = gridOf(*c).first;
  ASSERT_EQ(xs.size(), 9u);
  EXPECT_EQ(xs.back(), 450);  // one spacing beyond the last point
}

TEST_F(CurveChartTest, FewValueRowsGiveOneLabelOrNone) {
  auto c = std::make_shared<ZQRCurveChart>(uikit::Rect{0, 80, 360, 257});
  // Six rows divide the range by 5, so one row would divide it by 0; the minimum is shown alone.
  c->yAxisNumber = 1;
  c->setPoints({{0, 3, "a"}, {0, 5, "b"}});
  EXPECT_EQ(textsOf(labelsIn(*c)), std::vector<std::string>{"3.00"});
  c->yAxisNumber = 0;
  c->setPoints({{0, 3, "a"}, {0, 5, "b"}});
  EXPECT_TRUE(labelsIn(*c).empty());
  auto ys = std::count_if(container(*c)->subviews().begin(), container(*c)->subviews().end(),
                          [](const auto& v) { return v->frame().height() == 0.5; });
  EXPECT_EQ(ys, 0);
}

TEST_F(CurveChartTest, BoundsAnimationWaitsForItsDelay) {
  auto layer = std::make_shared<uikit::Layer>();
  // The 0.8 is the duration and the 0.5 the delay, so the animation is due between the checks at
  // 0.49 and 0.51.
  ZQRCurveChart::addAnimationOneOnLayer(layer, 0.8, 0.5, {0, 0, 10, 10}, {0, 0, 40, 10});
  advance(0.49);
  EXPECT_FALSE(layer->animationForKey("bounds"));
  advance(0.02);
  auto a = layer->animationForKey("bounds");
  ASSERT_TRUE(a);
  EXPECT_EQ(std::get<uikit::Rect>(a->to), (uikit::Rect{0, 0, 40, 10}));
  EXPECT_EQ(a->duration, 0.8);
  EXPECT_FALSE(a->removedOnCompletion);
  // Kept on completion with a forwards fill, the animation leaves the layer showing its final
  // bounds.
  EXPECT_EQ(a->fillMode, "forwards");
  // A layer gone before the delay is left alone.
  std::weak_ptr<uikit::Layer> gone;
  {
    auto temp = std::make_shared<uikit::Layer>();
    gone = temp;
    ZQRCurveChart::addAnimationOneOnLayer(temp, 0.8, 0.5, {}, {});
  }
  advance(1);
  EXPECT_TRUE(gone.expired());
}

}  // namespace
}  // namespace qf::ui
