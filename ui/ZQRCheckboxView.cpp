/*
 * Adapts the shared selection box to a checkbox: construction hands the text, images, colours and
 * initial state to the base along with this class's image tag, and report passes the current state
 * on to the delegate.
 */
#include "ui/ZQRCheckboxView.h"

namespace qf::ui {

ZQRCheckboxView::ZQRCheckboxView(uikit::Rect frame, std::string content, std::shared_ptr<uikit::Image> uncheckedImage,
                                 std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor,
                                 uikit::Font font, bool checked)
    : ZQRSelectionBox(frame, std::move(content), std::move(uncheckedImage), std::move(checkedImage), contentColor,
                      font, checked, kImageTag) {}

std::shared_ptr<ZQRCheckboxView> ZQRCheckboxView::init(uikit::Rect frame, std::string content,
                                           std::shared_ptr<uikit::Image> uncheckedImage,
                                           std::shared_ptr<uikit::Image> checkedImage, uikit::Color contentColor,
                                           uikit::Font font, bool checked) {
  // Text and images arrive by value and are moved onwards, which avoids further copies.
  return make<ZQRCheckboxView>(frame, std::move(content), std::move(uncheckedImage), std::move(checkedImage),
                              contentColor, font, checked);
}

void ZQRCheckboxView::report() {
  // Locking keeps the delegate alive during the call; if it is unset or already gone, nothing is
  // reported.
  if (auto d = delegate.lock()) d->valueChanged(*this, checked());
}

}  // namespace qf::ui
