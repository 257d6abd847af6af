/*
 * Cuts transparent margins off an image. One pass over the bitmap counts the qualifying pixels of
 * each row and column, the margins are read from the ends of those counts, and the trimming turns
 * them into a crop rectangle in pixels. When there is nothing to cut or the crop fails, the caller
 * gets the original image back.
 */
#include "ui/categories/UIImageTrim.h"

#include <vector>


namespace qf::uikit {

uikit::EdgeInsets transparencyInsetsRequiringFullOpacity(const uikit::Image& image, bool fullOpacity) {
  const uikit::Bitmap bitmap = image.bitmap();
  if (!bitmap.valid()) return {};
  const int w = bitmap.width, h = bitmap.height;
  std::vector<int> rows(h, 0), columns(w, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t alpha = bitmap.pixel(x, y)[3];
      if (fullOpacity ? alpha == 255 : alpha != 0) {
        ++rows[y];
        ++columns[x];
      }
    }
  }
  auto leading = [](const std::vector<int>& counts) {
    for (size_t i = 0; i < counts.size(); ++i)
      if (counts[i]) return static_cast<double>(i);
    return -1.0;
  };
  auto trailing = [](const std::vector<int>& counts) {
    for (size_t i = counts.size(); i-- > 0;)
      if (counts[i]) return static_cast<double>(counts.size() - 1 - i);
    return -1.0;
  };
  const double top = leading(rows);
  // A qualifying pixel counts in both its row and its column, so testing the top covers all four
  // sides. The zero insets make the trimming return a fully transparent image unchanged.
  if (top < 0) return {};  // no qualifying pixel
  return {top, leading(columns), trailing(rows), trailing(columns)};
}

std::shared_ptr<uikit::Image> imageByTrimmingTransparentPixels(const std::shared_ptr<uikit::Image>& image,
                                                               bool fullOpacity, double xPadding) {
  if (!image || image->size().width < 2 || image->size().height < 2) return image;
  const auto insets = transparencyInsetsRequiringFullOpacity(*image, fullOpacity);
  if (insets == uikit::EdgeInsets{}) return image;
  // The padding comes in points, the insets in pixels. At scale 2 a padding of 3 gives 6 pixels:
  // with width 100, left 10 and right 20, the crop starts at 4 and is 100 - 30 + 12 = 82 wide.
  const int pad = static_cast<int>(xPadding * image->scale());
  const int x = static_cast<int>(insets.left) - pad;
  const int y = static_cast<int>(insets.top);
  const int width = image->pixelWidth() - static_cast<int>(insets.left + insets.right) + 2 * pad;
  const int height = image->pixelHeight() - static_cast<int>(insets.top + insets.bottom);
  auto cropped = image->cropped(x, y, width, height);
  return cropped ? cropped : image;
}

}  // namespace qf::uikit
