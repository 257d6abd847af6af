/*
 * Records drawing calls as a list of operations. The path calls all go through pushPath, which
 * appends to one shared current path; filling or stroking moves that path, with a copy of the
 * drawing state, into a new operation. Rectangles, text and images bypass the path and are
 * recorded at once. Since each operation carries its own state, later changes of colour or line
 * width do not alter what is already recorded.
 */
#include "platform/ui/DrawingContext.h"

namespace qf::uikit {

void DrawingContext::pushPath(PathElement e) { path_.push_back(e); }

void DrawingContext::moveTo(Point p) { pushPath(PathElement::moveTo(p)); }

void DrawingContext::lineTo(Point p) { pushPath(PathElement::lineTo(p)); }

void DrawingContext::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  pushPath(PathElement::arc(center, radius, startAngle, endAngle, clockwise));
}

void DrawingContext::addArcToPoint(Point corner, Point end, double radius) {
  pushPath(PathElement::arcToPoint(corner, end, radius));
}

void DrawingContext::addEllipse(const Rect& r) { pushPath(PathElement::ellipse(r)); }

void DrawingContext::addRect(const Rect& r) { pushPath(PathElement::rectangle(r)); }

void DrawingContext::addPath(const BezierPath& path) {
  for (const auto& e : path.elements()) pushPath(e);
}

void DrawingContext::closePath() { pushPath(PathElement::close()); }

void DrawingContext::paintPath(Operation::Kind kind) {
  Operation op;
  op.kind = kind;
  op.path = std::move(path_);
  op.state = state_;
  ops_.push_back(std::move(op));
  // A moved-from vector has no guaranteed content; clearing it makes sure that the next path
  // starts empty.
  path_.clear();
}

void DrawingContext::fillPath() { paintPath(Operation::Kind::Fill); }

void DrawingContext::strokePath() { paintPath(Operation::Kind::Stroke); }

// Leaves path_ alone, so a path under construction survives this call.
void DrawingContext::fillRect(const Rect& r) {
  Operation op;
  op.kind = Operation::Kind::FillRect;
  op.rect = r;
  op.state = state_;
  ops_.push_back(std::move(op));
}

void DrawingContext::drawText(const std::string& text, const Rect& r, const Font& font) {
  Operation op;
  op.kind = Operation::Kind::DrawText;
  op.rect = r;
  op.text = text;
  op.font = font;
  op.state = state_;
  ops_.push_back(std::move(op));
}

void DrawingContext::drawImage(const std::string& imageName, const Rect& r) {
  Operation op;
  op.kind = Operation::Kind::DrawImage;
  op.rect = r;
  op.text = imageName;
  op.state = state_;
  ops_.push_back(std::move(op));
}

}  // namespace qf::uikit
