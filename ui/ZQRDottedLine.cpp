/*
 * Strokes dashes of 5 with gaps of 5 in lineColor on a clear background, taking the line width
 * from the frame's height.
 */
#include "ui/ZQRDottedLine.h"

namespace qf::ui {

ZQRDottedLine::ZQRDottedLine(uikit::Rect frame, uikit::Color color) : View(frame), lineColor(color) {
  backgroundColor = uikit::Color::clear();
}

void ZQRDottedLine::drawRect(uikit::DrawingContext& context, const uikit::Rect&) {
  context.setLineWidth(frame().height());
  context.setStrokeColor(lineColor);
  context.setLineDash({5, 5}, 0);
  context.moveTo({0, 0});
  context.lineTo({frame().maxX(), 0});
  context.strokePath();
}

}  // namespace qf::ui
