#pragma once

namespace qf::uikit {

// The status bar across the top of the screen. Nothing here hides it; pages
// and overlays only read its height to stay clear of it.
class StatusBar {
 public:
  static constexpr double kDefaultHeight = 20;
  static double height() { return height_; }
  // A test (or a taller phone) picks another height.
  static void setHeight(double height) { height_ = height; }

 private:
  static inline double height_ = kDefaultHeight;
};

}  // namespace qf::uikit
