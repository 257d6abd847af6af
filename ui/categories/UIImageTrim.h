#pragma once

#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace qf::uikit {

// Transparent margins in pixels (top, left, bottom, right). With full opacity
// required, only alpha 255 counts as a pixel.
uikit::EdgeInsets transparencyInsetsRequiringFullOpacity(const uikit::Image& image, bool fullOpacity);
// The image without its transparent margins (the same image when it is
// smaller than 2 points or has none); the padding widens the crop left and right.
std::shared_ptr<uikit::Image> imageByTrimmingTransparentPixels(const std::shared_ptr<uikit::Image>& image,
                                                               bool fullOpacity = false, double xPadding = 0);

}  // namespace qf::uikit
