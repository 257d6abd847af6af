/*
 * Adds a delegate of its own to the shared selection box, which does the drawing, the touch
 * handling and the flipping.
 */
#include "ui/ZQRRadioboxView.h"

namespace qf::ui {

ZQRRadioboxView::ZQRRadioboxView(uikit::Rect frame, std::string content, std::shared_ptr<uikit::Image> uncheckedImage,
                                 std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor,
                                 uikit::Font font, bool checked)
    : ZQRSelectionBox(frame, std::move(content), std::move(uncheckedImage), std::move(checkedImage), contentColor,
                      font, checked, kImageTag) {}

// Boxes should be made here: the constructor alone adds no image view or label, and showing a
// state needs the image view.
std::shared_ptr<ZQRRadioboxView> ZQRRadioboxView::init(uikit::Rect frame, std::string content,
                                           std::shared_ptr<uikit::Image> uncheckedImage,
                                           std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor,
                                           uikit::Font font, bool checked) {
  return make<ZQRRadioboxView>(frame, std::move(content), std::move(uncheckedImage), std::move(checkedImage),
                              contentColor, font, checked);
}

// Called after the flip, so the delegate gets the new state. A delegate that is gone is skipped.
void ZQRRadioboxView::report() {
  if (auto d = delegate.lock()) d->selectedChanged(*this, checked());
}

}  // namespace qf::ui
