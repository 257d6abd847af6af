#pragma once

#include <string>

namespace qf::uikit {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// A font is a face name, a size in points and a weight; there are no glyphs
// here, widths come from TextMetrics.
struct Font {
  std::string name = "System";
  double size = 17;
  FontWeight weight = FontWeight::Regular;

  static Font system(double size, FontWeight weight = FontWeight::Regular) { return {"System", size, weight}; }
  static Font bold(double size) { return system(size, FontWeight::Bold); }
  static Font named(std::string name, double size) { return {std::move(name), size, FontWeight::Regular}; }
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace qf::uikit
