#pragma once

#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace qf::uikit {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// One recorded path element. Which fields matter depends on the kind:
// MoveTo/LineTo: point; Arc: center, radius, startAngle, endAngle, clockwise;
// ArcToPoint: point (tangent corner), point2 (end direction), radius;
// QuadCurveTo: point (end), control1; CurveTo: point (end), control1, control2;
// Ellipse and Rect: rect; Close: nothing.
struct PathElement {
  enum class Kind { MoveTo, LineTo, Arc, ArcToPoint, QuadCurveTo, CurveTo, Ellipse, Rect, Close };
  Kind kind = Kind::MoveTo;
  Point point;
  Point point2;
  Point control1;
  Point control2;
  Point center;
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;
  bool clockwise = true;
  Rect rect;
  friend bool operator==(const PathElement&, const PathElement&) = default;

  static PathElement moveTo(Point p) { return of(Kind::MoveTo).at(p); }
  static PathElement lineTo(Point p) { return of(Kind::LineTo).at(p); }
  static PathElement arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    PathElement e = of(Kind::Arc);
    e.center = center;
    e.radius = radius;
    e.startAngle = startAngle;
    e.endAngle = endAngle;
    e.clockwise = clockwise;
    return e;
  }
  static PathElement arcToPoint(Point corner, Point end, double radius) {
    PathElement e = of(Kind::ArcToPoint).at(corner);
    e.point2 = end;
    e.radius = radius;
    return e;
  }
  static PathElement quadCurveTo(Point end, Point control) {
    PathElement e = of(Kind::QuadCurveTo).at(end);
    e.control1 = control;
    return e;
  }
  static PathElement curveTo(Point end, Point c1, Point c2) {
    PathElement e = of(Kind::CurveTo).at(end);
    e.control1 = c1;
    e.control2 = c2;
    return e;
  }
  static PathElement ellipse(const Rect& r) { return of(Kind::Ellipse).in(r); }
  static PathElement rectangle(const Rect& r) { return of(Kind::Rect).in(r); }
  static PathElement close() { return of(Kind::Close); }

 private:
  static PathElement of(Kind k) {
    PathElement e;
    e.kind = k;
    return e;
  }
  PathElement at(Point p) && {
    point = p;
    return std::move(*this);
  }
  PathElement in(const Rect& r) && {
    rect = r;
    return std::move(*this);
  }
};

// A path kept as the list of what was added to it.
class BezierPath {
 public:
  BezierPath() = default;
  static BezierPath rect(const Rect& r);
  static BezierPath ovalIn(const Rect& r);
  static BezierPath roundedRect(const Rect& r, double cornerRadius);

  void moveTo(Point p);
  void lineTo(Point p);
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addQuadCurve(Point end, Point control);
  void addCurve(Point end, Point control1, Point control2);
  void close();
  void append(const BezierPath& other);

  const std::vector<PathElement>& elements() const { return elements_; }
  bool empty() const { return elements_.empty(); }
  // The point the next element starts from.
  Point currentPoint() const { return current_; }

  double lineWidth = 1;
  LineCap lineCap = LineCap::Butt;
  LineJoin lineJoin = LineJoin::Miter;

  friend bool operator==(const BezierPath& a, const BezierPath& b) { return a.elements_ == b.elements_; }

 private:
  std::vector<PathElement> elements_;
  Point current_;
  Point subpathStart_;
};

}  // namespace qf::uikit
