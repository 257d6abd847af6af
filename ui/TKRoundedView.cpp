/*
 * Paints a button's background in two passes over one outline: a fill that ignores the side bits,
 * then a border that follows them. The setters store a value and ask for a redraw, and drawRect()
 * reads them all. addPathToContext() serves both passes, and in the border pass it may stroke
 * finished pieces on the way, leaving the last piece to drawRect().
 */
#include "ui/TKRoundedView.h"

#include <algorithm>

namespace qf::ui {

using uikit::Point;
using uikit::PathElement;

namespace {
// True once the path holds more than moves, that is, once there is something to stroke.
bool hasSegments(const std::vector<PathElement>& path) {
  return std::any_of(path.begin(), path.end(), [](const PathElement& e) { return e.kind != PathElement::Kind::MoveTo; });
}
}  // namespace

TKRoundedView::TKRoundedView(uikit::Rect frame) : Button(frame) {
  opaque = false;
  backgroundColor = uikit::Color::clear();
  // The arcs depend on the size, so a resize has to redraw them; stretching the old picture would
  // distort them.
  contentMode = uikit::ContentMode::Redraw;
}

void TKRoundedView::setRoundedCorners(unsigned corners) {
  roundedCorners_ = corners;
  setNeedsDisplay();
}

void TKRoundedView::setDrawnBordersSides(unsigned sides) {
  drawnBordersSides_ = sides;
  setNeedsDisplay();
}

void TKRoundedView::setFillColor(uikit::Color color) {
  if (color == fillColor_) return;
  fillColor_ = color;
  setNeedsDisplay();
}

void TKRoundedView::setBorderColor(uikit::Color color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  setNeedsDisplay();
}

void TKRoundedView::setBorderWidth(double width) {
  borderWidth_ = width;
  setNeedsDisplay();
}

void TKRoundedView::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  setNeedsDisplay();
}

void TKRoundedView::drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) {
  // A stroke lies half on each side of its path, so each bordered side moves in by half the width
  // to keep the line inside. Width 2 on all sides turns 100 x 40 into 98 x 38 at (1, 1).
  double h = borderWidth_ / 2;
  double left = drawnBordersSides_ & kLeft ? h : 0;
  double top = drawnBordersSides_ & kTop ? h : 0;
  double right = drawnBordersSides_ & kRight ? h : 0;
  double bottom = drawnBordersSides_ & kBottom ? h : 0;
  uikit::Rect inner{rect.x() + left, rect.y() + top, rect.width() - left - right, rect.height() - top - bottom};

  context.setFillColor(fillColor_);
  context.setLineWidth(0);
  addPathToContext(context, inner, false);
  context.closePath();
  context.fillPath();

  // Colour and width are set before the outline is walked, because addPathToContext() may stroke
  // parts of it itself.
  context.setStrokeColor(borderColor_);
  context.setLineWidth(borderWidth_);
  addPathToContext(context, inner, true);
  // A path of moves alone strokes nothing.
  if (hasSegments(context.currentPath())) {
    context.strokePath();
  } else {
    // Drops the leftover moves, so they don't stay in the context as the start of a later path.
    context.beginPath();
  }
}

void TKRoundedView::addPathToContext(uikit::DrawingContext& context, const uikit::Rect& r, bool respect) const {
  const double minX = r.x(), midX = r.x() + r.width() / 2, maxX = r.maxX();
  const double minY = r.y(), midY = r.y() + r.height() / 2, maxY = r.maxY();
  // Draws to the point, or for a side left out strokes what has gathered and jumps there. With
  // square corners and no top side, the left half-line is stroked at the top left corner, two
  // moves follow, and drawing resumes down the right side.
  auto segment = [&](Point to, unsigned side) {
    if (!respect || (drawnBordersSides_ & side)) {
      context.lineTo(to);
      return;
    }
    if (hasSegments(context.currentPath())) {
      context.strokePath();
    } else {
      context.beginPath();
    }
    context.moveTo(to);
  };
  struct Corner {
    unsigned bit;
    Point corner;
    Point next;
    unsigned inSide;
    unsigned outSide;
  };
  // Listed clockwise, the order the path needs. Each entry runs from one side's middle past the
  // corner to the next side's middle, so a side is drawn in two halves by neighbouring entries.
  const Corner corners[] = {
      {kTopLeft, {minX, minY}, {midX, minY}, kLeft, kTop},
      {kTopRight, {maxX, minY}, {maxX, midY}, kTop, kRight},
      {kBottomRight, {maxX, maxY}, {midX, maxY}, kRight, kBottom},
      {kBottomLeft, {minX, maxY}, {minX, midY}, kBottom, kLeft},
  };
  context.moveTo({minX, midY});
  for (const auto& c : corners) {
    if (roundedCorners_ & c.bit) {
      // The arc call also draws the straight run up to the curve, so only the part after it needs
      // a line.
      context.addArcToPoint(c.corner, c.next, cornerRadius_);
      context.lineTo(c.next);
    } else {
      segment(c.corner, c.inSide);
      segment(c.next, c.outSide);
    }
  }
}

}  // namespace qf::ui
