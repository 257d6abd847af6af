/*
 * Redraws the whole chart from the stored points each time a non-empty list is set. The value axis
 * and its labels are subviews of the chart itself, while grid, point labels, fill and curve go
 * into a container inside a scroll view, so the values stay put when the plot scrolls. Drawing the
 * value labels also finds yMin and yMax, which the curve needs, so the base elements come first.
 * Axis, grid and curve share one geometry: an origin at (45, 25) and a plot height of the frame
 * height minus 57.
 */
#include "ui/ZQRCurveChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextMetrics.h"
#include "ui/ChartLayers.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::ui {
namespace {

const uikit::Color kCurveGrid = uikit::Color::rgb(203, 203, 203);
const uikit::Color kCurveText = uikit::Color::rgb(153, 153, 153);
const uikit::Color kCurve = uikit::Color::rgb(33, 143, 255);

}  // namespace

ZQRCurveChart::ZQRCurveChart(uikit::Rect frame) : View(frame) {
  backgroundColor = uikit::Color::clear();
  // The 60 is the 45 left of the plot plus 15 on the right; the 57 is 25 above and 32 below. A 360
  // by 207 frame gives 300 / 6 = 50 and 150 / 5 = 30. The divisors are fixed, so changing
  // xAxisNumber or yAxisNumber later leaves the spacing as it is.
  xSpacing = (frame.width() - 60) / (7 - 1);
  ySpacing = (frame.height() - 57) / (6 - 1);
}

void ZQRCurveChart::setPoints(std::vector<ZQRCurvePoint> points) {
  if (points.empty()) return;
  points_ = std::move(points);
  createCurve();
}

// Scale and curve both read through here, so a NaN or infinity reaches neither the minimum and
// maximum nor a path. The index is not checked.
double ZQRCurveChart::valueAt(size_t i) const { return std::isfinite(points_[i].y) ? points_[i].y : 0; }

void ZQRCurveChart::createCurve() {
  // The fill and curve layers hang in the old container's layer, so they go with the subviews.
  removeAllSubviews();
  const double w = frame().width(), h = frame().height();
  curveView_ = std::make_shared<uikit::ScrollView>(uikit::Rect{45, 25, w - 60, h - 42});
  curveView_->backgroundColor = uikit::Color::clear();
  curveView_->showsHorizontalScrollIndicator = false;
  curveView_->showsVerticalScrollIndicator = false;
  curveView_->bounces = false;
  addSubview(curveView_);

  // A negative xAxisNumber counts as 0, since the cast to an unsigned type would turn it into a
  // huge column count.
  const size_t n = std::max(points_.size(), static_cast<size_t>(std::max(xAxisNumber, 0)));
  // The last column's point sits 10 before the right end: with xSpacing 50, 7 columns give 310 and
  // 10 give 460. The test for 0 keeps the unsigned n - 1 from wrapping.
  const double containerWidth = n > 0 ? xSpacing * static_cast<double>(n - 1) + 10 : 10;
  auto container = std::make_shared<uikit::View>(uikit::Rect{0, 0, containerWidth, curveView_->frame().height()});
  container->backgroundColor = uikit::Color::clear();
  curveView_->addSubview(container);
  curveView_->setContentSize(container->frame().size);

  drawBaseElements(*container);
  const double range = yMax - yMin;
  // A flat series has no range to divide by, and one without a value above 0 has a yMax of 0; both
  // show just grid and labels. With no points the range is negative, which keeps drawCurve from
  // indexing an empty list.
  if (yMax != 0 && range > 0 && std::isfinite(range)) drawCurve(*container);
}

void ZQRCurveChart::drawBaseElements(uikit::View& container) {
  drawYAxis();
  drawYLabel();
  drawGridLineAndXLabel(container);
}

void ZQRCurveChart::drawYAxis() {
  addSubview(lineView({45, 25, 0.5, frame().height() - 57}, uikit::Color::rgb(199, 199, 199)));
}

void ZQRCurveChart::drawYLabel() {
  yMin = 100000000;
  // Starting at 0 keeps yMax from going below it: values of -5 and -2 give a scale from -5 to 0.
  yMax = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    yMin = std::min(yMin, valueAt(i));
    yMax = std::max(yMax, valueAt(i));
  }
  const double step = yAxisNumber >= 2 ? (yMax - yMin) / (yAxisNumber - 1) : 0;
  for (int i = 0; i < yAxisNumber; ++i) {
    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, 43, 12});
    char text[64];
    // Counts down from the top: for values from 1 to 6 and six labels the step is 1, the first
    // label reads 6.00 and the last 1.00. If the step overflows, the labels all show yMin.
    const double value = std::isfinite(step) ? yMin + step * (yAxisNumber - 1 - i) : yMin;
    std::snprintf(text, sizeof text, "%.2f", value);
    uikit::setProperties(*label, text, 9, kCurveText, uikit::TextAlignment::Right);
    label->setCenter({label->center().x, i * ySpacing + 25});
    addSubview(label);
  }
}

void ZQRCurveChart::drawGridLineAndXLabel(uikit::View& container) {
  const double wc = container.frame().width(), hc = container.frame().height();
  const size_t n = std::max(points_.size(), static_cast<size_t>(std::max(xAxisNumber, 0)));
  const bool fits = static_cast<size_t>(std::max(xAxisNumber, 0)) >= points_.size();
  const uikit::Font font = uikit::Font::system(8);
  for (size_t b = 0; b < n; ++b) {
    const bool last = b + 1 == n;
    // Line b stands one column to the right of point b, as the value axis already marks the left
    // edge. When the points fit the columns, the last line is pulled in to where the horizontal
    // lines end.
    const double x = last && fits ? wc - 0.5 - 10 : static_cast<double>(b + 1) * xSpacing;
    auto line = lineView({x, 0, 0.5, hc - 15}, kCurveGrid);
    container.addSubview(line);

    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, hc - 12, 20, 12});
    if (b < points_.size()) {
      const std::string& text = points_[b].xAxis;
      const double width = uikit::TextMetrics::width(text, font);
      label->setFrame({0, hc - 12, width, 12});
      label->setText(text);
      label->font = font;
      label->textColor = kCurveText;
      label->textAlignment = uikit::TextAlignment::Center;
      // The first label starts at the left edge and the last column's label ends at wc - 10; those
      // between are centred under their point, one column left of line b.
      if (last && b > 0) {
        label->setFrame({wc - 10 - width, hc - 12, width, 12});
      } else if (b > 0) {
        label->setCenter({line->center().x - xSpacing, label->center().y});
      }
    }
    container.addSubview(label);
  }
  for (int i = 0; i < yAxisNumber; ++i) {
    const double y = i + 1 == yAxisNumber ? hc - 0.5 - 15 : i * ySpacing;
    container.addSubview(lineView({0, y, wc - 10, 0.5}, kCurveGrid));
  }
}

void ZQRCurveChart::drawCurve(uikit::View& container) {
  const double wc = container.frame().width(), hc = container.frame().height();
  const double base = hc - 15;
  auto pointAt = [&](size_t i) {
    // Maps yMin to the base line and yMax to 0, as y grows downwards: with base 150 and a scale
    // from 1 to 6, 3.5 lands at 150 - 150 * 2.5 / 5 = 75. Needs yMax above yMin.
    return uikit::Point{static_cast<double>(i) * xSpacing, base - base * (valueAt(i) - yMin) / (yMax - yMin)};
  };

  auto gradient = std::make_shared<uikit::GradientLayer>();
  gradient->frame = {0.5, 0, wc - 10, hc - 16};
  gradient->colors = {uikit::Color::rgb(102, 204, 255, 0.6), uikit::Color::rgb(217, 243, 255, 0.6)};
  gradient->startPoint = {0.5, 0};
  gradient->endPoint = {0.5, 1};
  auto mask = std::make_shared<uikit::ShapeLayer>();
  // The mask is the area between the points and the base line, so the gradient shows only below
  // the curve.
  mask->path.moveTo({0, base});
  for (size_t i = 0; i < points_.size(); ++i) mask->path.lineTo(pointAt(i));
  mask->path.lineTo({wc, base});
  mask->path.lineTo({0, base});
  gradient->setMask(mask);
  container.layer()->addSublayer(gradient);

  const uikit::Point end = pointAt(points_.size() - 1);
  auto marker = std::make_shared<uikit::View>(uikit::Rect{end.x - 2.5, end.y - 2.5, 5, 5});
  marker->backgroundColor = uikit::Color::clear();
  marker->setClipsToBounds(true);
  marker->layer()->borderWidth = 1.5;
  marker->layer()->borderColor = kCurve;
  marker->layer()->cornerRadius = 2.5;
  container.addSubview(marker);

  auto curve = strokeLayer({}, kCurve, 2);
  curve->lineCap = uikit::LineCap::Round;
  curve->path.moveTo(pointAt(0));
  for (size_t i = 1; i < points_.size(); ++i) curve->path.lineTo(pointAt(i));
  container.layer()->addSublayer(curve);
  addAnimationTwoOnLayer(*curve, kCurveSeconds, 0, {});
}

// Only the duration is used; the delay and the rectangle are ignored.
void ZQRCurveChart::addAnimationTwoOnLayer(uikit::Layer& layer, double duration, double, uikit::Rect) {
  addStrokeEndAnimation(layer, duration);
}

void ZQRCurveChart::addAnimationOneOnLayer(const std::shared_ptr<uikit::Layer>& layer, double duration, double delay,
                                           uikit::Rect, uikit::Rect endRect) {
  // Held weakly, so the pending call does not keep a discarded layer alive; if the layer is gone
  // by then, nothing is animated.
  std::weak_ptr<uikit::Layer> weak = layer;
  platform::RunLoop::main().postAfter(delay, [weak, duration, endRect] {
    auto l = weak.lock();
    if (!l) return;
    uikit::LayerAnimation a;
    a.keyPath = "bounds";
    a.to = endRect;
    a.duration = duration;
    a.timingFunction = "easeInEaseOut";
    a.fillMode = "forwards";
    a.autoreverses = false;
    a.removedOnCompletion = false;
    l->addAnimation(a, "bounds");
  });
}

}  // namespace qf::ui
