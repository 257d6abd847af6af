/*
 * Draws a rate trend in two stages. initWithFrame lays out the fixed part: grid, axis and labels
 * with placeholder texts. setModel then fills in the labels and, if the data allows a line, adds a
 * gradient area masked to the trend and a stroked line over it. Both shapes go through plotPoint,
 * which depends on min, max and pointSpacing, so costouView sets these before it maps any value.
 */
#include "ui/ZQRBrokenLine.h"

#include <cmath>
#include <cstdio>

#include "foundation/NSDateCommon.h"
#include "platform/ui/Screen.h"
#include "ui/ChartLayers.h"
#include "ui/ChartNumbers.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::ui {
namespace {

const uikit::Color kLineAxis = uikit::Color::rgb(163, 190, 204);
const uikit::Color kLineText = uikit::Color::rgb(153, 153, 153);
constexpr const char* kRatePlaceholder = "3.95%";
constexpr const char* kDatePlaceholder = "05-16";
constexpr int kDateLabels = 5;
constexpr int kRateLabels = 6;
// Points between two labelled dates.
constexpr size_t kDateStride = 7;

}  // namespace

ZQRBrokenLine::ZQRBrokenLine(uikit::Rect frame) : View(frame) {}

std::shared_ptr<ZQRBrokenLine> ZQRBrokenLine::initWithFrame(uikit::Rect frame) {
  auto chart = std::make_shared<ZQRBrokenLine>(frame);
  // Must be 6 while createStandard runs: it makes one rate label per count, and costouView later
  // writes to six of them.
  chart->conutNumber = 6;
  chart->spacingWdith = 37;
  chart->pointSpacing = chart->plotWidth() / 4;
  chart->createStandard();
  chart->conutNumber = 5;
  return chart;
}

double ZQRBrokenLine::plotWidth() const { return uikit::Screen::width() - 75; }

void ZQRBrokenLine::createStandard() {
  const double wp = plotWidth();
  grid_ = strokeLayer({kPlotX, kPlotY, wp, kPlotHeight}, uikit::Color::rgb(235, 235, 235), 0.5);
  grid_->lineJoin = uikit::LineJoin::Round;
  for (int i = 0; i < conutNumber; ++i) {
    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, spacingWdith * i + 15, 48, 13});
    uikit::setProperties(*label, kRatePlaceholder, 9, kLineText, uikit::TextAlignment::Right);
    addSubview(label);
    rateLabels_.push_back(label);
    // The last label gets no grid line, because the axis at 185 already marks the bottom.
    if (i + 1 < conutNumber) {
      grid_->path.moveTo({0, spacingWdith * i});
      grid_->path.lineTo({wp, spacingWdith * i});
    }
  }
  auto axis = ui::lineLayer({0, 185, wp, 1}, kLineAxis);
  grid_->addSublayer(axis);
  for (int u = 0; u < kDateLabels; ++u) {
    // Five positions split the width into quarters, from 0 to the full plot width.
    const double x = u * wp / 4;
    axis->addSublayer(ui::lineLayer({x, 0, 1, 4}, kLineAxis));
    // Labels belong to the view, not the grid layer, hence the added kPlotX; subtracting 12
    // centres the 24-wide label on its tick.
    auto label = std::make_shared<uikit::Label>(uikit::Rect{x - 12 + kPlotX, 216, 24, 10});
    uikit::setProperties(*label, kDatePlaceholder, 7, kLineText, uikit::TextAlignment::Center);
    addSubview(label);
    dateLabels_.push_back(label);
    grid_->path.moveTo({x + 0.5, 0});
    grid_->path.lineTo({x + 0.5, 185});
  }
  layer()->addSublayer(grid_);
}

void ZQRBrokenLine::setModel(std::shared_ptr<wealth::ZQRProjecCurrentModel> model) {
  // A null model leaves the current model and drawing in place.
  if (!model) return;
  model_ = std::move(model);
  if (model_->baseAnnualRates) costouView();
}

uikit::Point ZQRBrokenLine::plotPoint(size_t index, double value) const {
  // Turns the scale over because y grows downwards: with min 3 and max 4, a value of 4 lands at 0,
  // 3.5 at 93 and 3 at 186. Needs max above min.
  return {static_cast<double>(index) * pointSpacing, kPlotHeight - (value - min) * kPlotHeight / (max - min)};
}

void ZQRBrokenLine::costouView() {
  // A second model starts from the empty grid.
  if (area_) area_->removeFromSuperlayer();
  if (line_) line_->removeFromSuperlayer();
  area_.reset();
  line_.reset();
  values_.clear();
  // A shorter trend may not reach every date label, so dates of the earlier model are cleared
  // first.
  for (auto& label : dateLabels_) label->setText(kDatePlaceholder);

  const auto& rates = *model_->baseAnnualRates;
  const auto low = decimalNumber(model_->minYBaseAnnualRates);
  const auto high = decimalNumber(model_->maxYBaseAnnualRates);
  max = high.value_or(NAN);
  min = low.value_or(NAN);
  if (low && high) {
    for (int i = 0; i < kRateLabels; ++i) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f%s", min + (max - min) / 5 * i, "%");
      // Labels were stored from the top down while the rates climb, so the order is reversed: for
      // 3 to 4, the bottom label reads 3.00% and the top one 4.00%.
      rateLabels_[kRateLabels - 1 - i]->setText(text);
    }
  }
  // Points 0, 7, 14, 21 and 28 feed the five labels, and the second condition stops before a
  // sixth. With 29 points, point 7 sits at a quarter of the width, right under its label.
  for (size_t i = 0; i < rates.size() && i / kDateStride < kDateLabels; i += kDateStride) {
    if (rates[i].date) dateLabels_[i / kDateStride]->setText(foundation::serverDateText(*rates[i].date, "MM-dd"));
  }

  const double range = max - min;
  // One point has no spacing and a zero range would divide by zero in plotPoint. Written as
  // !(range > 0) so that NaN is turned away too.
  if (rates.size() < 2 || !low || !high || !(range > 0) || !std::isfinite(range)) return;
  const double wp = plotWidth();
  pointSpacing = wp / static_cast<double>(rates.size() - 1);

  area_ = std::make_shared<uikit::GradientLayer>();
  area_->frame = {kPlotX, kPlotY, wp, kPlotHeight};
  area_->colors = {uikit::Color::rgb(102, 204, 255), uikit::Color::white()};
  area_->startPoint = {0.5, 0};
  area_->endPoint = {0.5, 1};
  // Index 0 puts the area behind the grid, which stays visible over it.
  layer()->insertSublayer(area_, 0);

  auto outline = std::make_shared<uikit::ShapeLayer>();
  // Starts and ends on the bottom edge, so the filled mask covers everything under the trend.
  outline->path.moveTo({0, kPlotHeight});
  for (size_t i = 0; i < rates.size(); ++i) {
    // A rate that can't be read counts as 0 and is then brought into the range: with 3 to 4 it is
    // drawn at 3.
    const double v = clampedInto(decimalNumber(rates[i].baseAnnualRate).value_or(0), min, max);
    values_.push_back(v);
    outline->path.lineTo(plotPoint(i, v));
  }
  outline->path.lineTo({wp, kPlotHeight});
  area_->setMask(outline);
  drawBrokenLineLayer();
}

void ZQRBrokenLine::drawBrokenLineLayer() {
  line_ = strokeLayer({kPlotX, kPlotY, plotWidth(), kPlotHeight}, uikit::Color::rgb(33, 143, 255), 1);
  for (size_t i = 0; i + 1 < values_.size(); ++i) {
    line_->path.moveTo(plotPoint(i, values_[i]));
    line_->path.lineTo(plotPoint(i + 1, values_[i + 1]));
  }
  layer()->addSublayer(line_);
}

}  // namespace qf::ui
