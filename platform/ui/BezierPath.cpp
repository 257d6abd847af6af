#include "platform/ui/BezierPath.h"

#include <cmath>

namespace qf::uikit {

BezierPath BezierPath::rect(const Rect& r) {
  BezierPath p;
  PathElement e;
  e.kind = PathElement::Kind::Rect;
  e.rect = r;
  p.elements_.push_back(e);
  p.current_ = r.origin;
  return p;
}

BezierPath BezierPath::ovalIn(const Rect& r) {
  BezierPath p;
  PathElement e;
  e.kind = PathElement::Kind::Ellipse;
  e.rect = r;
  p.elements_.push_back(e);
  p.current_ = {r.maxX(), r.midY()};
  return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius) {
  radius = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
  BezierPath p;
  const double pi = std::acos(-1.0);
  p.moveTo({r.minX() + radius, r.minY()});
  p.lineTo({r.maxX() - radius, r.minY()});
  p.addArc({r.maxX() - radius, r.minY() + radius}, radius, -pi / 2, 0, true);
  p.lineTo({r.maxX(), r.maxY() - radius});
  p.addArc({r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2, true);
  p.lineTo({r.minX() + radius, r.maxY()});
  p.addArc({r.minX() + radius, r.maxY() - radius}, radius, pi / 2, pi, true);
  p.lineTo({r.minX(), r.minY() + radius});
  p.addArc({r.minX() + radius, r.minY() + radius}, radius, pi, 3 * pi / 2, true);
  p.close();
  return p;
}

void BezierPath::moveTo(Point pt) {
  PathElement e;
  e.kind = PathElement::Kind::MoveTo;
  e.point = pt;
  elements_.push_back(e);
  current_ = subpathStart_ = pt;
}

void BezierPath::lineTo(Point pt) {
  PathElement e;
  e.kind = PathElement::Kind::LineTo;
  e.point = pt;
  elements_.push_back(e);
  current_ = pt;
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  PathElement e;
  e.kind = PathElement::Kind::Arc;
  e.center = center;
  e.radius = radius;
  e.startAngle = startAngle;
  e.endAngle = endAngle;
  e.clockwise = clockwise;
  elements_.push_back(e);
  current_ = {center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)};
}

void BezierPath::addQuadCurve(Point end, Point control) {
  PathElement e;
  e.kind = PathElement::Kind::QuadCurveTo;
  e.point = end;
  e.control1 = control;
  elements_.push_back(e);
  current_ = end;
}

void BezierPath::addCurve(Point end, Point c1, Point c2) {
  PathElement e;
  e.kind = PathElement::Kind::CurveTo;
  e.point = end;
  e.control1 = c1;
  e.control2 = c2;
  elements_.push_back(e);
  current_ = end;
}

void BezierPath::close() {
  PathElement e;
  e.kind = PathElement::Kind::Close;
  elements_.push_back(e);
  current_ = subpathStart_;
}

void BezierPath::append(const BezierPath& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
  if (!other.elements_.empty()) current_ = other.current_;
}

}  // namespace qf::uikit
