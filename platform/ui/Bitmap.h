#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf::uikit {

// Straight (not premultiplied) 8-bit RGBA pixels, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(static_cast<size_t>(width) * height * 4, 0) {}

  bool valid() const { return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Outside the bitmap reads as transparent black and writes nothing.
  std::array<uint8_t, 4> pixel(int x, int y) const {
    if (!contains(x, y)) return {0, 0, 0, 0};
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  void setPixel(int x, int y, std::array<uint8_t, 4> p) {
    if (!contains(x, y)) return;
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    for (int k = 0; k < 4; ++k) rgba[i + k] = p[k];
  }
  friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

}  // namespace qf::uikit
