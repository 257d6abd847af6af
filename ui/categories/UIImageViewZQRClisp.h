#pragma once

#include "platform/ui/ImageView.h"

namespace qf::uikit {

// Content mode aspect-fill with clipping.
inline void aspectfill(uikit::ImageView& imageView) {
  imageView.contentMode = uikit::ContentMode::ScaleAspectFill;
  imageView.setClipsToBounds(true);
}

}  // namespace qf::uikit
