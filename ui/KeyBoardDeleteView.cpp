/*
 * Draws a delete key: a box pointing left with a cross in it, outlined normally and filled with a
 * white cross when highlighted. setHielight stores the state and asks for the redraw that shows
 * it.
 */
#include "ui/KeyBoardDeleteView.h"

namespace qf::ui {

KeyBoardDeleteView::KeyBoardDeleteView(uikit::Rect frame) : View(frame) { backgroundColor = uikit::Color::clear(); }

void KeyBoardDeleteView::setHielight(bool on) {
  hielight_ = on;
  setNeedsDisplay();
}

void KeyBoardDeleteView::drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) {
  // All points come from the height, so the shape fills a square at the left: at 30, the tip is
  // (0, 15) and the cross spans x 15 to 25.
  const double h = rect.height();
  context.setLineCap(uikit::LineCap::Round);
  context.setLineJoin(uikit::LineJoin::Round);
  context.setFillColor(uikit::Color::black());
  context.setStrokeColor(uikit::Color::black());
  context.moveTo({h / 3, 0});
  context.lineTo({h, 0});
  context.lineTo({h, h});
  context.lineTo({h / 3, h});
  context.lineTo({0, h / 2});
  context.closePath();
  if (hielight_) {
    context.fillPath();
  } else {
    context.strokePath();
  }
  context.setStrokeColor(hielight_ ? uikit::Color::white() : uikit::Color::black());
  // Filling or stroking uses up the current path, so each bar of the cross starts its own.
  context.moveTo({h / 2, h / 4});
  context.lineTo({5 * h / 6, 3 * h / 4});
  context.strokePath();
  context.moveTo({h / 2, 3 * h / 4});
  context.lineTo({5 * h / 6, h / 4});
  context.strokePath();
}

}  // namespace qf::ui
