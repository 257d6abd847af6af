/*
 * Plain value types for positions, areas, insets, text ranges and transforms, compared member by
 * member with exact floating-point equality. A Rect stores its origin and size as given, even when
 * the size is negative; the min and max accessors put the edges in order, and containment and
 * intersection are built on those.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qf::uikit {

// Points, in the coordinate space of whichever view they belong to.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // With a negative width the origin is the right edge: x 10 and width -4 give minX 6 and maxX 10.
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }
  // Tests the stored size, so a rectangle with a negative side counts as empty although its min
  // and max edges span an area.
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
  // on the border shared by two neighbours lies in just one of them.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  // Empty rectangle (zero size at the origin of neither) when they do not meet.
  Rect intersection(const Rect& o) const {
    // The overlap runs from the larger of the minimum edges to the smaller of the maximum edges: x
    // spans 0..10 and 6..20 give 6..10, width 4. Rectangles that only touch do not meet.
    double x1 = std::max(minX(), o.minX()), y1 = std::max(minY(), o.minY());
    double x2 = std::min(maxX(), o.maxX()), y2 = std::min(maxY(), o.maxY());
    if (x2 <= x1 || y2 <= y1) return {};
    return {x1, y1, x2 - x1, y2 - y1};
  }
  bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// A range of UTF-16 code units, as text selections are counted.
struct TextRange {
  size_t location = 0;
  size_t length = 0;
  // One past the last unit: location 3 and length 2 cover units 3 and 4, and end is 5.
  size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Affine transform of a layer or view: scale, then rotate (radians), then translate.
struct Transform {
  double scaleX = 1;
  double scaleY = 1;
  double rotation = 0;
  double translateX = 0;
  double translateY = 0;
  static Transform identity() { return {}; }
  static Transform scale(double sx, double sy) { return {sx, sy, 0, 0, 0}; }
  static Transform rotate(double radians) { return {1, 1, radians, 0, 0}; }
  bool isIdentity() const { return *this == Transform{}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace qf::uikit
