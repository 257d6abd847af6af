/*
 * Draws several yield series over one grid. createUI takes the stored model, builds the title,
 * grid and labels once, and then has drawBrokenLineLayer add the series. Both steps read the same
 * bounds from the model: if either is missing the grid still appears, but without percentages and
 * series. The first series becomes a staircase that draws itself, the others plain polylines.
 */
#include "ui/ZQRCompareChartView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Screen.h"
#include "ui/ChartLayers.h"
#include "ui/ChartNumbers.h"
#include "ui/categories/UIColorHexColor.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::ui {
namespace {

const uikit::Color kCompareGrid = uikit::Color::rgb(235, 235, 235);
const uikit::Color kCompareAxis = uikit::Color::rgb(163, 190, 204);

}  // namespace

ZQRCompareChartView::ZQRCompareChartView(uikit::Rect frame) : View(frame) {}

double ZQRCompareChartView::plotWidth() const { return uikit::Screen::width() - spaceLeft - spaceRight; }

void ZQRCompareChartView::createUI() {
  // A call without a model leaves built_ unset, so createUI can be tried again; after a successful
  // build, later models are not drawn.
  if (!model_ || built_) return;
  built_ = true;
  backgroundColor = uikit::Color::white();
  spaceTop = 54;
  spaceLeft = 38;
  spaceRight = 16;
  chartHeight = 160;
  // One column more than the labels, for the closing "..." at the right edge.
  conutX = static_cast<int>(model_->labelList.size()) + 1;
  conutY = 9;
  const double screenWidth = uikit::Screen::width(), b = plotWidth();

  auto title = std::make_shared<uikit::Label>(uikit::Rect{15, 20, screenWidth - 30, 16.5});
  uikit::setProperties(*title, model_->title, 12, uikit::Color::rgb(51, 51, 51), uikit::TextAlignment::Natural);
  addSubview(title);

  const auto low = decimalNumber(model_->minY), high = decimalNumber(model_->maxY);
  for (int i = 0; i < conutY; ++i) {
    const double y = spaceTop + 20 * i;
    layer()->addSublayer(lineLayer({spaceLeft, y, b, 0.5}, i + 1 == conutY ? kCompareAxis : kCompareGrid));
    // Every second line is labelled, and none without both bounds.
    if (i % 2 != 0 || !low || !high) continue;
    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, y - 5, 35, 10});
    char text[64];
    // Eight steps separate the nine lines, hence 0.125: for 2 to 4 the labels read 4.0%, 3.5%,
    // 3.0%, 2.5% and 2.0% from the top.
    std::snprintf(text, sizeof text, "%.1f%%", *high - (*high - *low) * 0.125 * i);
    uikit::setProperties(*label, text, 9, uikit::Color::rgb(133, 133, 133), uikit::TextAlignment::Right);
    addSubview(label);
  }

  const double labelWidth = b / conutX;
  for (int i = 0; i < conutX; ++i) {
    // An empty label list leaves one column, where dividing by conutX - 1 would be a division by
    // zero.
    const double x = conutX > 1 ? spaceLeft + b * i / (conutX - 1) : spaceLeft;
    layer()->addSublayer(lineLayer({x, spaceTop, 0.5, chartHeight}, kCompareGrid));
    layer()->addSublayer(lineLayer({x, 214, 0.5, 2.5}, kCompareAxis));
    auto label = std::make_shared<uikit::Label>(uikit::Rect{x - labelWidth / 2, 222, labelWidth, 11});
    const std::string text = i + 1 < conutX ? model_->labelList[static_cast<size_t>(i)] : "...";
    uikit::setProperties(*label, text, 8, uikit::Color::rgb(102, 102, 102), uikit::TextAlignment::Center);
    addSubview(label);
  }
  drawBrokenLineLayer();
}

void ZQRCompareChartView::drawBrokenLineLayer() {
  const auto low = decimalNumber(model_->minY), high = decimalNumber(model_->maxY);
  // Guards the divisions below: the range must be positive and finite, and there must be at least
  // one label.
  if (!low || !high || !(*high - *low > 0) || !std::isfinite(*high - *low) || model_->labelList.empty() ||
      !model_->yieldList)
    return;
  const double minY = *low, maxY = *high, b = plotWidth();
  // Equals the column spacing of the grid, since conutX - 1 is the number of labels.
  const double u = b / static_cast<double>(model_->labelList.size());
  // Measured down from the top of the plot: for 2 to 4, a value of 4 gives 0, 3 gives 80 and 2
  // gives 160.
  auto y = [&](double v) { return chartHeight - chartHeight * (clampedInto(v, minY, maxY) - minY) / (maxY - minY); };

  const auto& list = *model_->yieldList;
  for (size_t s = 0; s < list.size(); ++s) {
    const auto& yield = list[s];
    std::vector<double> d;
    if (yield.list.is_array()) {
      for (const auto& v : yield.list) {
        if (d.size() >= static_cast<size_t>(conutX)) break;
        d.push_back(plottedValue(v));
      }
    }
    if (d.empty()) {
      // An empty entry keeps series_ at the same indexes as yieldList.
      series_.push_back({});
      continue;
    }
    const size_t k = d.size();
    const uikit::Color colour = uikit::colorWithHexString(yield.color);
    auto line = strokeLayer({spaceLeft, spaceTop, b, chartHeight}, colour, 2);
    line->path.moveTo({0, y(d[0])});
    if (s == 0) {
      // Holds each value for one column, then jumps. Three values give (0,d0), (u,d0), (u,d1),
      // (2u,d1), (2u,d2), and the line after the loop ends it at (3u,d2).
      for (size_t j = 0; j + 1 < k; ++j) {
        line->path.lineTo({u * static_cast<double>(j + 1), y(d[j])});
        line->path.lineTo({u * static_cast<double>(j + 1), y(d[j + 1])});
      }
      line->path.lineTo({u * static_cast<double>(k), y(d[k - 1])});
    } else {
      for (size_t j = 1; j < k; ++j) line->path.lineTo({u * static_cast<double>(j), y(d[j])});
    }
    layer()->addSublayer(line);

    auto tag = std::make_shared<ZQRDrewingView>();
    tag->setTitleName(yield.name);
    // Places the tag against the plot's right edge, its bottom at the height of the last value.
    const double right = uikit::Screen::width() - spaceRight, bottom = spaceTop + y(d[k - 1]);
    tag->setFrame({right - tag->frame().width(), bottom - ZQRDrewingView::kHeight, tag->frame().width(),
                   ZQRDrewingView::kHeight});
    tag->setBackClor(colour);
    addSubview(tag);
    if (s == 0) {
      // The tag appears once the line has finished drawing, after the same kSeriesSeconds.
      tag->hidden = true;
      addStrokeEndAnimation(*line, kSeriesSeconds);
      // A weak pointer lets the chart go away before the timer fires.
      std::weak_ptr<ZQRDrewingView> weak = tag;
      platform::RunLoop::main().postAfter(kSeriesSeconds, [weak] {
        if (auto t = weak.lock()) t->hidden = false;
      });
    }
    series_.push_back({line, tag});
  }
}

}  // namespace qf::ui
