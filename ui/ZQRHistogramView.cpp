/*
 * Draws a column per rate step by laying white covers over one gradient band: each cover hangs
 * from the top, and what it leaves free below is the column. The first non-empty data draws the
 * chart, and later calls change nothing. The data is stored before the band and the grid are
 * drawn, because both take their column width from it. Horizontal sizes follow the screen width,
 * not the view's frame.
 */
#include "ui/ZQRHistogramView.h"

#include <cmath>

#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "ui/ChartLayers.h"
#include "ui/ChartNumbers.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::ui {
namespace {

const uikit::Color kHistogramAxis = uikit::Color::rgb(163, 190, 204);
const uikit::Color kHistogramGrid = uikit::Color::rgb(235, 235, 235);
constexpr double kBandX = 20;
constexpr double kBandY = 15;
// Covers beyond this reach are far off the view already; the bound keeps
// absurd rates out of the frames.
constexpr double kCoverLimit = 10000;

}  // namespace

ZQRHistogramView::ZQRHistogramView(uikit::Rect frame) : View(frame) {}

std::shared_ptr<ZQRHistogramView> ZQRHistogramView::initWithFrame(uikit::Rect frame) {
  auto chart = std::make_shared<ZQRHistogramView>(frame);
  chart->conutNumber = 9;
  chart->bottomTitle();
  // Without data this returns at once; the chart appears with the first real list.
  chart->setArrData(std::nullopt);
  return chart;
}

// Needs data, as an empty list would divide by 0. A screen 320 wide with 7 steps gives 280 / 7 =
// 40.
double ZQRHistogramView::columnWidth() const {
  return (uikit::Screen::width() - 40) / static_cast<double>(data_.size());
}

void ZQRHistogramView::bottomTitle() {
  const double w = uikit::Screen::width();
  layer()->addSublayer(lineLayer({20, 233, w - 40, 0.5}, kHistogramGrid));
  auto text = std::make_shared<uikit::Label>(uikit::Rect{20, 246.5, 200, 16.5});
  uikit::setProperties(*text, "持有时间越长，理财收益率越高", 12, uikit::Color::rgb(102, 102, 102),
                         uikit::TextAlignment::Natural);
  addSubview(text);
  btn_ = std::make_shared<uikit::Button>(uikit::Rect{w - 68, 246.5, 50, 16.5}, uikit::Button::Type::System);
  btn_->setTitle("推演说明");
  btn_->setTitleColor(uikit::Color::rgb(33, 143, 255));
  btn_->titleLabel()->font = uikit::Font::system(12);
  addSubview(btn_);
}

void ZQRHistogramView::setArrData(const std::optional<std::vector<wealth::ZQRCurrentannualRates>>& data) {
  if (!data || data->empty() || drawn_) return;
  drawn_ = true;
  data_ = *data;
  maxHeight = 150;
  minHeight = 50;
  conutNumber = static_cast<int>(data_.size());
  graduaBeganColor(uikit::Color::rgb(102, 204, 255), uikit::Color::white());
  drawDottedLine();

  const auto high = decimalNumber(maxValue_), low = decimalNumber(minValue_);
  // If either bound is not a number, or they are equal, reversed or too far apart to subtract, the
  // covers all get the same height of 150. The bounds must be set before this call, as the single
  // drawing reads them here.
  const bool ranged = high && low && *high > *low && std::isfinite(*high - *low);
  const double c = columnWidth();
  for (size_t i = 0; i < data_.size(); ++i) {
    const auto& step = data_[i];
    const double x = static_cast<double>(i) * c;
    auto day = std::make_shared<uikit::Label>(uikit::Rect{x + kBandX, 213, c, 10});
    uikit::setProperties(*day, std::to_string(step.daysStart) + "天", 7, uikit::Color::rgb(153, 153, 153),
                           uikit::TextAlignment::Center);
    addSubview(day);
    dayLabels_.push_back(day);

    double h = 150;
    if (ranged) {
      // A rate that cannot be read counts as 0.
      const double rate = decimalNumber(step.annualRate).value_or(0);
      // The column left free is 50 high at the low bound and 150 at the high one. With bounds 2
      // and 4, a rate of 3 gives 100 * 1 / 2 + 50 = 100, and the cover takes the rest of the band.
      h = kBandHeight - (maxHeight - minHeight) * (rate - *low) / (*high - *low) - minHeight;
      h = clampedInto(h, -kCoverLimit, kCoverLimit);
    }
    auto cover = lineLayer({x, 0, c, h}, uikit::Color::white());
    gradient_->addSublayer(cover);
    covers_.push_back(cover);

    // The cover ends at h + 15 in the view, as the band starts at 15. The label ends at h + 12, so
    // it sits 3 above the column.
    auto rate = std::make_shared<uikit::Label>(uikit::Rect{x + kBandX, h - 3, c, 15});
    uikit::setProperties(*rate, step.annualRate + "%", 9, uikit::Color::rgb(198, 165, 99),
                           uikit::TextAlignment::Center);
    addSubview(rate);
    rateLabels_.push_back(rate);
  }
}

void ZQRHistogramView::graduaBeganColor(uikit::Color top, uikit::Color bottom) {
  const double w = uikit::Screen::width() - 40, c = columnWidth();
  gradient_ = std::make_shared<uikit::GradientLayer>();
  gradient_->frame = {kBandX, kBandY, w, kBandHeight};
  gradient_->borderWidth = 0;
  gradient_->colors = {top, bottom};
  gradient_->startPoint = {0.5, 0};
  gradient_->endPoint = {0.5, 1};
  auto axis = lineLayer({0, 186, w, 1}, kHistogramAxis);
  // One tick more than there are columns, to close the last one; the 0.5 centres each tick, 1
  // wide, on the column border.
  for (size_t k = 0; k <= data_.size(); ++k) axis->addSublayer(lineLayer({static_cast<double>(k) * c - 0.5, 0, 1, 3}, kHistogramAxis));
  gradient_->addSublayer(axis);
  // Index 0 keeps the band and its white covers behind everything else in the view.
  layer()->insertSublayer(gradient_, 0);
}

void ZQRHistogramView::drawDottedLine() {
  const double w = uikit::Screen::width() - 40, c = columnWidth();
  auto grid = strokeLayer({kBandX, kBandY, w, kBandHeight}, kHistogramGrid, 0.5);
  grid->lineJoin = uikit::LineJoin::Round;
  for (size_t k = 0; k <= data_.size(); ++k) {
    grid->path.moveTo({static_cast<double>(k) * c, 0});
    grid->path.lineTo({static_cast<double>(k) * c, kBandHeight});
  }
  grid->path.moveTo({0, 0});
  grid->path.lineTo({w, 0});
  // Added to the view's layer above the band, so the white covers do not hide the grid.
  layer()->addSublayer(grid);
}

}  // namespace qf::ui
