/*
 * Draws a white arc in a shape layer and spins the whole view by animating the view's own layer,
 * starting at construction.
 */
#include "ui/CicleView.h"

#include <limits>
#include <numbers>

namespace qf::ui {

using std::numbers::pi;

CicleView::CicleView(uikit::Rect frame) : View(frame) { layer()->addSublayer(intitCicleLayer()); }

std::shared_ptr<uikit::ShapeLayer> CicleView::intitCicleLayer() {
  auto shape = std::make_shared<uikit::ShapeLayer>();
  uikit::Rect b = bounds();
  // The angles run from -90 to 240 degrees, 330 apart; the radius stays 5 short of half the width.
  shape->path.addArc({b.width() / 2, b.height() / 2}, b.width() / 2 - 5, -pi / 2, 240 * pi / 180, true);
  shape->strokeColor = uikit::Color::white();
  shape->fillColor = uikit::Color::clear();
  shape->lineWidth = 2;
  rotation(*layer());
  return shape;
}

void CicleView::rotation(uikit::Layer& layer) {
  layer.removeAllAnimations();
  uikit::LayerAnimation turn;
  turn.keyPath = "transform.rotation";
  // Each repeat is one full turn, so the next begins at the same angle without a jump.
  turn.to = 2 * pi;
  turn.duration = 0.3;
  turn.cumulative = true;
  turn.repeatCount = std::numeric_limits<float>::max();
  layer.addAnimation(turn, "rotationAnimation");
}

}  // namespace qf::ui
