/*
 * Builds the input bar's four parts once and positions them again on each layout pass.
 * layoutSubviews uses every part without a null check, so a box has to come from make, which
 * creates them all before it asks for layout.
 */
#include "web/chat/ZQRInputBox.h"

#include <algorithm>

#include "platform/ui/Image.h"

namespace qf::web::chat {

std::shared_ptr<ZQRInputBox> ZQRInputBox::make(double width) {
  auto box = std::make_shared<ZQRInputBox>();
  box->setFrame({0, 0, width, kHeight});
  box->backgroundColor = uikit::Color::rgb(244, 244, 246);
  box->topLine_ = std::make_shared<uikit::View>();
  box->topLine_->backgroundColor = uikit::Color::rgb(223, 223, 223);
  box->pictureButton_ = std::make_shared<uikit::Button>();
  box->pictureButton_->setTitle(kPictureTitle);
  box->pictureButton_->setTitleColor(uikit::Color::rgb(143, 143, 143));
  box->pictureButton_->accessibilityIdentifier = kPictureId;
  box->textView_ = std::make_shared<uikit::TextView>();
  box->textView_->font = uikit::Font::system(14);
  box->textView_->returnKeyType = uikit::ReturnKeyType::Send;
  box->textView_->backgroundColor = uikit::Color::white();
  box->emojiButton_ = std::make_shared<uikit::Button>();
  box->emojiButton_->tag = kEmojiTag;
  box->emojiButton_->setImage(uikit::Image::named(kEmojiImage));
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  for (const std::shared_ptr<uikit::View>& part : {std::static_pointer_cast<uikit::View>(box->topLine_),
                                                   std::static_pointer_cast<uikit::View>(box->pictureButton_),
                                                   std::static_pointer_cast<uikit::View>(box->textView_),
                                                   std::static_pointer_cast<uikit::View>(box->emojiButton_)}) {
    box->addSubview(part);
  }
  box->setNeedsLayout();
  return box;
}

void ZQRInputBox::layoutSubviews() {
  uikit::View::layoutSubviews();
  const double width = bounds().width();
  const double height = bounds().height();
  // Keeps the buttons 4.5 points off the bottom edge at any height: y is 4.5 in a bar 45 high and
  // 39.5 in one 80 high.
  const double buttonY = height - (kHeight + kButtonSide) / 2;
  topLine_->setFrame({0, 0, width, 0.5});
  pictureButton_->setFrame({4, buttonY, kButtonSide, kButtonSide});
  emojiButton_->setFrame({width - 4 - kButtonSide, buttonY, kButtonSide, kButtonSide});
  const double textX = 8 + kButtonSide;
  // At 320 by 45 the box is 232 by 33. The clamps stop a bar narrower than 88 or lower than 12
  // from giving a negative size.
  textView_->setFrame({textX, kTextInset, std::max(0.0, width - 2 * textX), std::max(0.0, height - 2 * kTextInset)});
}

}  // namespace qf::web::chat
