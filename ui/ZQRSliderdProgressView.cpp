/*
 * Paints the progress with three shape layers that are made once and given new paths at each
 * drawing. showProgressPercen stores its values and requests a redraw; drawRect then turns the
 * share into a fraction f of the width. That fraction sets both the end of the line and the left
 * edge of the ring, and both animations get the same duration so that they run together.
 */
#include "ui/ZQRSliderdProgressView.h"

#include <algorithm>

#include "ui/ChartLayers.h"
#include "ui/ChartNumbers.h"

namespace qf::ui {

ZQRSliderdProgressView::ZQRSliderdProgressView(uikit::Rect frame) : View(frame) {
  backgroundColor = uikit::Color::clear();
}

void ZQRSliderdProgressView::showProgressPercen(double percen, uikit::Color backGoundColor, uikit::Color sliderColor) {
  percen_ = percen;
  backGroudColor_ = backGoundColor;
  sliderColor_ = sliderColor;
  setNeedsDisplay();
}

void ZQRSliderdProgressView::drawRect(uikit::DrawingContext&, const uikit::Rect& rect) {
  const double w = rect.width(), h = rect.height();
  // Without a size there is nothing to divide by; the next resize draws.
  if (!(w > 0) || !(h > 0)) return;
  const double share = clampedInto(percen_, 0, 1);
  // Pulls the line back by half the ring's width h, so the ring is centred on the progress point,
  // or by all of h near 1, so the ring ends at the right edge. With w 200 and h 20, a share of 0.5
  // gives 0.45 and a ring from 90 to 110; a share of 1 gives 0.9 and a ring from 180 to 200. The
  // floor of 0.01 keeps f positive at a share of 0.
  const double f = std::max(share > 0.999 ? share - h / w : share - h / (2 * w), 0.01);

  if (!backLayer_) {
    backLayer_ = std::make_shared<uikit::ShapeLayer>();
    sliderLayer_ = std::make_shared<uikit::ShapeLayer>();
    cicleLayer_ = std::make_shared<uikit::ShapeLayer>();
    layer()->addSublayer(backLayer_);
    layer()->addSublayer(sliderLayer_);
    layer()->addSublayer(cicleLayer_);
  }
  backLayer_->path = {};
  backLayer_->path.moveTo({0, h / 2});
  backLayer_->path.lineTo({w, h / 2});
  backLayer_->lineWidth = 1.5;
  backLayer_->strokeColor = backGroudColor_;
  backLayer_->fillColor = backGroudColor_;

  sliderLayer_->path = {};
  sliderLayer_->path.moveTo({0, h / 2});
  sliderLayer_->path.lineTo({w * f, h / 2});
  sliderLayer_->lineWidth = 1.5;
  sliderLayer_->lineCap = uikit::LineCap::Round;
  sliderLayer_->strokeColor = sliderColor_;
  sliderLayer_->fillColor = std::nullopt;
  addAnimationTwoOnLayer(*sliderLayer_, kAnimationSeconds, {});

  cicleLayer_->path = uikit::BezierPath::ovalIn({w * f, 0, h, h});
  cicleLayer_->lineWidth = 1;
  cicleLayer_->strokeColor = sliderColor_;
  cicleLayer_->fillColor = tineColor_.value_or(uikit::Color::clear());
  // The offset starts the ring at the left edge: with w 200 and f 0.45 it slides from -90 to 0.
  addAnimationOneOnLayer(*cicleLayer_, kAnimationSeconds, -(w * f));
}

void ZQRSliderdProgressView::addAnimationTwoOnLayer(uikit::Layer& layer, double duration, uikit::Rect) {
  addStrokeEndAnimation(layer, duration);
}

void ZQRSliderdProgressView::addAnimationOneOnLayer(uikit::Layer& layer, double duration, double startX) {
  layer.removeAllAnimations();
  uikit::LayerAnimation a;
  a.keyPath = "transform.translation.x";
  a.from = startX;
  a.to = 0.0;
  a.duration = duration;
  layer.addAnimation(a, "transform.translation.x");
}

}  // namespace qf::ui
