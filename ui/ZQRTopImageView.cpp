/*
 * Resizes an overlay image to show more or less of the image beneath; top alignment with clipping
 * makes the cut come from the bottom. Both height methods do nothing until setOtherImageName has
 * made the overlay.
 */
#include "ui/ZQRTopImageView.h"

#include <algorithm>

#include "platform/ui/Image.h"

namespace qf::ui {

void ZQRTopImageView::setOtherImageName(const std::string& name) {
  otherImageName_ = name;
  if (!overlay_) {
    overlay_ = std::make_shared<uikit::ImageView>(uikit::Rect{0, 0, kOverlayWidth, kOverlayHeight});
    overlay_->contentMode = uikit::ContentMode::Top;
    overlay_->setClipsToBounds(true);
    addSubview(overlay_);
  }
  overlay_->setImage(uikit::Image::named(name));
}

void ZQRTopImageView::setPercent(double q) {
  if (!overlay_) return;
  uikit::Rect f = overlay_->frame();
  // A q of 0.8 leaves 0.4 of the height covered.
  double covered = 1 - std::min(std::max(0.75 * q, 0.0), 1.0);
  overlay_->setFrame({f.x(), f.y(), f.width(), covered * frame().height()});
}

void ZQRTopImageView::originalHeight() {
  if (!overlay_) return;
  uikit::Rect f = overlay_->frame();
  overlay_->setFrame({f.x(), f.y(), f.width(), kOverlayHeight});
}

}  // namespace qf::ui
