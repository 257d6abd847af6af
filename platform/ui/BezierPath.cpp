/*
 * Records drawing steps as a list of elements and tracks the current point alongside them, without
 * drawing or flattening anything. The rounded rectangle is composed from the same line and arc
 * calls that callers use.
 */
#include "platform/ui/BezierPath.h"

#include <cmath>

namespace qf::uikit {

BezierPath BezierPath::rect(const Rect& r) {
  BezierPath p;
  p.elements_.push_back(PathElement::rectangle(r));
  p.current_ = r.origin;
  return p;
}

BezierPath BezierPath::ovalIn(const Rect& r) {
  BezierPath p;
  p.elements_.push_back(PathElement::ellipse(r));
  // The rightmost point, where angle 0 lies on the ellipse.
  p.current_ = {r.maxX(), r.midY()};
  return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius) {
  // Half the shorter side is the limit, so that opposite corners cannot overlap: a 100 by 40
  // rectangle with radius 30 gets 20. A negative radius becomes 0.
  radius = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
  BezierPath p;
  const double pi = std::acos(-1.0);
  p.moveTo({r.minX() + radius, r.minY()});
  p.lineTo({r.maxX() - radius, r.minY()});
  // Angles grow towards larger y, so -pi/2 is the top of the circle and 0 its right side. Each arc
  // starts where the line before it ended.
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
  elements_.push_back(PathElement::moveTo(pt));
  current_ = subpathStart_ = pt;
}

void BezierPath::lineTo(Point pt) {
  elements_.push_back(PathElement::lineTo(pt));
  current_ = pt;
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  elements_.push_back(PathElement::arc(center, radius, startAngle, endAngle, clockwise));
  // For centre (0, 0), radius 10 and end angle pi/2 this gives (0, 10), up to rounding.
  current_ = {center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)};
}

void BezierPath::addQuadCurve(Point end, Point control) {
  elements_.push_back(PathElement::quadCurveTo(end, control));
  current_ = end;
}

void BezierPath::addCurve(Point end, Point c1, Point c2) {
  elements_.push_back(PathElement::curveTo(end, c1, c2));
  current_ = end;
}

void BezierPath::close() {
  elements_.push_back(PathElement::close());
  // Closing returns to the point of the last moveTo().
  current_ = subpathStart_;
}

void BezierPath::append(const BezierPath& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
  // Appending an empty path must not move the current point.
  if (!other.elements_.empty()) current_ = other.current_;
}

}  // namespace qf::uikit
