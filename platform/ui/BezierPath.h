#pragma once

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
