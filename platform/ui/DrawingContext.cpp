#include "platform/ui/DrawingContext.h"

namespace qf::uikit {

void DrawingContext::pushPath(PathElement e) { path_.push_back(e); }

void DrawingContext::moveTo(Point p) {
  PathElement e;
  e.kind = PathElement::Kind::MoveTo;
  e.point = p;
  pushPath(e);
}

void DrawingContext::lineTo(Point p) {
  PathElement e;
  e.kind = PathElement::Kind::LineTo;
  e.point = p;
  pushPath(e);
}

void DrawingContext::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  PathElement e;
  e.kind = PathElement::Kind::Arc;
  e.center = center;
  e.radius = radius;
  e.startAngle = startAngle;
  e.endAngle = endAngle;
  e.clockwise = clockwise;
  pushPath(e);
}

void DrawingContext::addArcToPoint(Point corner, Point end, double radius) {
  PathElement e;
  e.kind = PathElement::Kind::ArcToPoint;
  e.point = corner;
  e.point2 = end;
  e.radius = radius;
  pushPath(e);
}

void DrawingContext::addEllipse(const Rect& r) {
  PathElement e;
  e.kind = PathElement::Kind::Ellipse;
  e.rect = r;
  pushPath(e);
}

void DrawingContext::addRect(const Rect& r) {
  PathElement e;
  e.kind = PathElement::Kind::Rect;
  e.rect = r;
  pushPath(e);
}

void DrawingContext::addPath(const BezierPath& path) {
  for (const auto& e : path.elements()) pushPath(e);
}

void DrawingContext::closePath() {
  PathElement e;
  e.kind = PathElement::Kind::Close;
  pushPath(e);
}

void DrawingContext::fillPath() {
  Operation op;
  op.kind = Operation::Kind::Fill;
  op.path = std::move(path_);
  op.state = state_;
  ops_.push_back(std::move(op));
  path_.clear();
}

void DrawingContext::strokePath() {
  Operation op;
  op.kind = Operation::Kind::Stroke;
  op.path = std::move(path_);
  op.state = state_;
  ops_.push_back(std::move(op));
  path_.clear();
}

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
