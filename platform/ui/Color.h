#pragma once

#include <cmath>
#include <string>

namespace qf::uikit {

// RGBA with components in 0..1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  static Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color white(double a = 1.0) { return {1, 1, 1, a}; }
  static Color black(double a = 1.0) { return {0, 0, 0, a}; }
  Color withAlpha(double a) const { return {red, green, blue, a}; }
  // Components compared at 8-bit resolution, as a screen would show them.
  bool sameAs(const Color& o) const {
    auto q = [](double v) { return static_cast<int>(std::lround(v * 255)); };
    return q(red) == q(o.red) && q(green) == q(o.green) && q(blue) == q(o.blue) && q(alpha) == q(o.alpha);
  }
  friend bool operator==(const Color& a, const Color& b) { return a.sameAs(b); }
};

}  // namespace qf::uikit
