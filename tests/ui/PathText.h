/*
 * Turns a recorded drawing path into one line of text, so that a whole outline can be compared as
 * a string and a mismatch is easy to read.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/BezierPath.h"

namespace qf::ui::test {

// A recorded path as short text: "M1,20 L1,1 A(1,1)(50,1)r15 Z".
inline std::string pathText(const std::vector<uikit::PathElement>& path) {
  // %g keeps six significant digits and drops trailing zeros, so 20.0 prints as "20" and tiny
  // rounding noise vanishes.
  auto num = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf);
  };
  auto pt = [&](uikit::Point p) { return num(p.x) + "," + num(p.y); };
  std::string out;
  for (const auto& e : path) {
    if (!out.empty()) out += ' ';
    using K = uikit::PathElement::Kind;
    switch (e.kind) {
      case K::MoveTo: out += "M" + pt(e.point); break;
      case K::LineTo: out += "L" + pt(e.point); break;
      case K::ArcToPoint: out += "A(" + pt(e.point) + ")(" + pt(e.point2) + ")r" + num(e.radius); break;
      // Angles stay in radians: 0.75 pi to 2.25 pi prints as "2.35619..7.06858".
      case K::Arc:
        out += "C(" + pt(e.center) + ")r" + num(e.radius) + " " + num(e.startAngle) + ".." + num(e.endAngle) +
               (e.clockwise ? " cw" : " ccw");
        break;
      case K::Ellipse: out += "E(" + pt(e.rect.origin) + "," + num(e.rect.width()) + "x" + num(e.rect.height()) + ")"; break;
      case K::Close: out += "Z"; break;
      default: out += "?"; break;
    }
  }
  return out;
}

}  // namespace qf::ui::test
