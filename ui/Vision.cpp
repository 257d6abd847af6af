/*
 * Fills the ellipse that fits the view's bounds, a circle when they are square.
 */
#include "ui/Vision.h"

namespace qf::ui {

void Vision::drawRect(uikit::DrawingContext& context, const uikit::Rect&) {
  context.setFillColor(uikit::Color::rgb(17, 123, 206));
  context.addEllipse(bounds());
  context.fillPath();
}

}  // namespace qf::ui
