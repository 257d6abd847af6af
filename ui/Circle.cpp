/*
 * Draws a round-capped arc, white unless a colour is set, and turns it once rotation is called;
 * construction alone starts no motion.
 */
#include "ui/Circle.h"

#include <numbers>

namespace qf::ui {

using std::numbers::pi;

Circle::Circle(uikit::Rect frame) : View(frame) { backgroundColor = uikit::Color::clear(); }

void Circle::drawRect(uikit::DrawingContext& context, const uikit::Rect&) {
  uikit::Rect b = bounds();
  context.setLineCap(uikit::LineCap::Round);
  context.setLineWidth(lineWidth);
  context.setStrokeColor(color.value_or(uikit::Color::white()));
  // The 2 taken off the radius keeps strokes up to 4 wide inside the view's width.
  context.addArc({b.width() / 2, b.height() / 2}, b.width() / 2 - 2, -pi / 2, 1.35 * pi, false);
  context.strokePath();
}

void Circle::rotation() {
  uikit::LayerAnimation turn;
  turn.keyPath = "transform.rotation.z";
  turn.to = pi / 2;
  turn.duration = 0.5;
  // Each repeat adds a quarter turn to the last, so a full turn takes 2 s; otherwise the arc would
  // snap back every 0.5 s.
  turn.cumulative = true;
  turn.repeatCount = 1024;
  layer()->addAnimation(turn, "rotationAnimation");
}

}  // namespace qf::ui
