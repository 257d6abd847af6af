/*
 * Shows a checked or unchecked image beside a text and flips between them on a touch. The image
 * view and label are made by build, which runs after construction and before any state is shown. A
 * touch that began here and ends flips the state, updates the image and only then calls report,
 * while setCheckState alone stays silent.
 */
#include "ui/ZQRSelectionBox.h"

#include <algorithm>

namespace qf::ui {

ZQRSelectionBox::ZQRSelectionBox(uikit::Rect frame, std::string text, std::shared_ptr<uikit::Image> uncheckedImage,
                                 std::shared_ptr<uikit::Image> checkedImage, uikit::Color color, uikit::Font font,
                                 bool checked, int64_t imageTag)
    : View(frame),
      imageTag_(imageTag),
      text_(std::move(text)),
      uncheckedImage_(std::move(uncheckedImage)),
      checkedImage_(std::move(checkedImage)),
      color_(color),
      font_(font),
      checked_(checked) {}

void ZQRSelectionBox::build() {
  // A second call keeps the views already made.
  if (imageView_) return;
  const double w = frame().width(), h = frame().height();
  // The checked image sets the size for both states, so the text does not move on a flip.
  const uikit::Size imageSize = checkedImage_ ? checkedImage_->size() : uikit::Size{};
  imageView_ = std::make_shared<uikit::ImageView>(
      uikit::Rect{0, (h - imageSize.height) / 2, imageSize.width, imageSize.height});
  imageView_->backgroundColor = uikit::Color::clear();
  imageView_->tag = imageTag_;
  showState();
  addSubview(imageView_);

  const double textX = imageView_->frame().maxX() + 15;
  // A 20 wide image puts the text at 35; in a box 300 wide that leaves 300 - 35 - 21 = 244. A
  // narrow box gets 0, not a negative width.
  label_ = std::make_shared<uikit::Label>(uikit::Rect{textX, 0, std::max(0.0, w - textX - 21), h});
  label_->backgroundColor = uikit::Color::clear();
  label_->textAlignment = uikit::TextAlignment::Left;
  label_->textColor = color_;
  label_->font = font_;
  label_->numberOfLines = 0;
  label_->setText(text_);
  addSubview(label_);
}

void ZQRSelectionBox::setCheckState(bool checked) {
  checked_ = checked;
  showState();
}

void ZQRSelectionBox::showState() { imageView_->setImage(checked_ ? checkedImage_ : uncheckedImage_); }

void ZQRSelectionBox::layoutSubviews() {
  View::layoutSubviews();
  showState();
}

void ZQRSelectionBox::touchesBegan(const std::vector<uikit::Touch>&) { touching_ = true; }

void ZQRSelectionBox::touchesEnded(const std::vector<uikit::Touch>&) {
  // An end without a beginning, or after a cancel, flips nothing.
  if (!touching_) return;
  touching_ = false;
  setCheckState(!checked_);
  auto keep = sharedView();  // the delegate may drop the box
  report();
}

void ZQRSelectionBox::touchesCancelled(const std::vector<uikit::Touch>&) { touching_ = false; }

}  // namespace qf::ui
