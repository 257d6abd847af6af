/*
 * Draws a ring gauge in two layers that share one centre, radius and start angle. The track is
 * painted in drawRect, while the progress arc is a shape layer made by the first setProgress call
 * and given a new path by each call. Both tints fall back to a default when first read.
 */
#include "ui/ZQRProgressView.h"

#include <algorithm>
#include <numbers>

#include "platform/ui/ShapeLayer.h"

namespace qf::ui {
namespace {

// The ring starts at 135 degrees and sweeps 270, ending at 405, which is 45 again; the remaining
// 90 degrees stay open.
constexpr double kStart = 0.75 * std::numbers::pi;
constexpr double kSweep = 1.5 * std::numbers::pi;

}  // namespace

ZQRProgressView::ZQRProgressView(uikit::Rect frame) : uikit::View(frame) {
  backgroundColor = uikit::Color::clear();
}

uikit::Color ZQRProgressView::trackTintColor() {
  if (!trackTint_) trackTint_ = uikit::Color::rgb(33, 96, 186);
  return *trackTint_;
}

void ZQRProgressView::setTrackTintColor(uikit::Color color) {
  trackTint_ = color;
  setNeedsDisplay();
}

uikit::Color ZQRProgressView::progressTintColor() {
  if (!progressTint_) progressTint_ = uikit::Color::white();
  return *progressTint_;
}

uikit::Point ZQRProgressView::arcCenter() const { return {bounds().width() / 2, bounds().height() / 2}; }

double ZQRProgressView::radius() const {
  // In a 100 by 100 view this is min(50, 44.5) = 44.5.
  return std::min(bounds().width() / 2, bounds().height() / 2 - 5.5);
}

void ZQRProgressView::setProgress(float progress) {
  progress_ = progress;
  if (!progressLayer_) {
    progressLayer_ = std::make_shared<uikit::ShapeLayer>();
    progressLayer_->lineWidth = kLineWidth;
    progressLayer_->fillColor = uikit::Color::clear();
    progressLayer_->strokeColor = progressTintColor();
    progressLayer_->lineCap = uikit::LineCap::Round;
    layer()->addSublayer(progressLayer_);
  }
  progressLayer_->path = uikit::BezierPath();
  // The value is used as given, with 0 to 1 covering the track: 0.5 sweeps 135 degrees and ends at
  // 270. The arc uses the bounds of this moment, so the view needs its size before the call.
  progressLayer_->path.addArc(arcCenter(), radius(), kStart, kStart + kSweep * progress, true);
  progressLayer_->removeAllAnimations();
  uikit::LayerAnimation draw;
  draw.keyPath = kStrokeKey;
  draw.from = 0.0;
  // The path already stops at the progress value, so the stroke runs over all of it.
  draw.to = 1.0;
  draw.duration = kDrawSeconds;
  progressLayer_->addAnimation(draw, kStrokeKey);
}

void ZQRProgressView::drawRect(uikit::DrawingContext& context, const uikit::Rect&) {
  context.setLineWidth(kLineWidth);
  context.setLineCap(uikit::LineCap::Round);
  context.setStrokeColor(trackTintColor());
  context.addArc(arcCenter(), radius(), kStart, kStart + kSweep, true);
  context.strokePath();
}

}  // namespace qf::ui
