/*
 * Draws one round dot, centred in its view, from the selected flag.
 */
#include "session/MarkView.h"

namespace qf::session {

void MarkView::drawRect(uikit::DrawingContext& context, const uikit::Rect&) {
  // One point is left free for the outline: at width 12 the radius is 5 and the stroke reaches
  // 5.5, inside the edge at 6.
  const double radius = bounds().width() / 2 - 1;
  const uikit::Point c{bounds().width() / 2, bounds().height() / 2};
  context.beginPath();
  context.addEllipse({c.x - radius, c.y - radius, 2 * radius, 2 * radius});
  context.setLineWidth(1);
  if (selected_) {
    context.setFillColor(uikit::Color::rgb(37, 145, 255));
    context.fillPath();
  } else {
    context.setStrokeColor(uikit::Color::rgb(163, 176, 186));
    context.strokePath();
  }
}

}  // namespace qf::session
