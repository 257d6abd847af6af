/*
 * Builds a fixed-height keypad of four rows by three keys under a top bar, and turns the tag of a
 * tapped key into an edit of a text field. initWithFrame does the whole construction in order:
 * bar, key size, keys, then the grid lines over them. The field is looked up as the next responder
 * at each tap, so no reference to it is stored and a tap does nothing while that responder is not
 * a text field.
 */
#include "ui/ZQRIDKeyboard.h"

#include <string>

#include "network/Functions.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace qf::ui {

using uikit::Color;

// The height of the given frame is ignored in favour of kHeight; only its origin and width count.
std::shared_ptr<ZQRIDKeyboard> ZQRIDKeyboard::initWithFrame(uikit::Rect frame) {
  auto keyboard = std::make_shared<ZQRIDKeyboard>(uikit::Rect{frame.x(), frame.y(), frame.width(), kHeight});
  keyboard->backgroundColor = Color::white();
  keyboard->createTopView();
  // Both sizes must be set before the first createButtonWithSequence, which reads them for every
  // key. A row is (260 - 44) / 4 = 54 points high.
  keyboard->buttonHeight_ = (kHeight - kBarHeight) / 4;
  keyboard->buttonWidth_ = frame.width() / 3;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) keyboard->addSubview(keyboard->createButtonWithSequence(row, column));
  }
  double w = keyboard->buttonWidth_, h = keyboard->buttonHeight_;
  for (int k = 1; k <= 2; ++k) keyboard->addLine({k * w, kBarHeight, 0.5, kHeight - kBarHeight}, Color::rgb(153, 153, 153));
  // Horizontal lines fall at 44, 98, 152 and 206; the first, under the bar, is slightly darker
  // than the others.
  for (int r = 0; r <= 3; ++r) {
    keyboard->addLine({0, kBarHeight + r * h, frame.width(), 0.5}, r == 0 ? Color::rgb(153, 153, 153) : Color::rgb(161, 161, 161));
  }
  return keyboard;
}

void ZQRIDKeyboard::addLine(uikit::Rect frame, Color color) {
  auto line = std::make_shared<uikit::View>(frame);
  line->backgroundColor = color;
  // The lines lie above the keys, so they must let touches through to them.
  line->userInteractionEnabled = false;
  addSubview(line);
}

void ZQRIDKeyboard::createTopView() {
  double width = bounds().width();
  addLine({0, 0, width, 1}, Color::rgb(140, 140, 140));
  auto logoImage = uikit::Image::named("keyboard-logo");
  uikit::Size logoSize = logoImage ? logoImage->size() : uikit::Size{};
  addSubview(std::make_shared<uikit::ImageView>(
      uikit::Rect{16, (kBarHeight - logoSize.height) / 2, logoSize.width, logoSize.height}, logoImage));
  auto closeImage = uikit::Image::named("keyboard-close");
  // The 60 extra points widen the touch area around the picture, and still leave a usable button
  // when the image is not found.
  double closeWidth = (closeImage ? closeImage->size().width : 0) + 60;
  auto close = std::make_shared<uikit::Button>(uikit::Rect{width - closeWidth, 0, closeWidth, kBarHeight});
  close->setImage(closeImage);
  // The button belongs to the keyboard and holds this action, so a strong pointer here would keep
  // both alive for good.
  std::weak_ptr<ZQRIDKeyboard> weak = std::static_pointer_cast<ZQRIDKeyboard>(sharedView());
  close->addAction(
      [weak](uikit::Control& c) {
        if (auto self = weak.lock()) self->closeButtonClick(static_cast<uikit::Button&>(c));
      },
      uikit::TouchUpInside);
  addSubview(close);
}

std::shared_ptr<uikit::Button> ZQRIDKeyboard::createButtonWithSequence(int row, int column) {
  auto key = std::make_shared<uikit::Button>(
      uikit::Rect{column * buttonWidth_, kBarHeight + row * buttonHeight_, buttonWidth_, buttonHeight_});
  // Tags count from 1 along the rows, so the last row gets 3 * 3 + 0 + 1 = 10 for "X", then 11 for
  // zero and 12 for delete.
  key->tag = 3 * row + column + 1;
  key->backgroundColor = Color::clear();
  key->setBackgroundImage(
      network::Functions::imageWithColor(Color::rgb(236, 236, 236), {buttonWidth_, buttonHeight_}), uikit::Highlighted);
  if (key->tag == kDeleteTag) {
    auto image = uikit::Image::named("keyboard-delete");
    uikit::Size s = image ? image->size() : uikit::Size{};
    auto icon = std::make_shared<uikit::ImageView>(
        uikit::Rect{(buttonWidth_ - s.width) / 2, (buttonHeight_ - s.height) / 2, s.width, s.height}, image);
    icon->userInteractionEnabled = false;
    key->addSubview(icon);
  } else {
    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, buttonWidth_, buttonHeight_});
    label->setText(key->tag == kXTag ? "X" : key->tag == kZeroTag ? "0" : std::to_string(key->tag));
    label->textAlignment = uikit::TextAlignment::Center;
    label->textColor = Color::rgb(31, 146, 249);
    label->font = uikit::Font::system(key->tag == kXTag ? 24 : 28);
    label->userInteractionEnabled = false;
    key->addSubview(label);
  }
  std::weak_ptr<ZQRIDKeyboard> weak = std::static_pointer_cast<ZQRIDKeyboard>(sharedView());
  key->addAction(
      [weak](uikit::Control& c) {
        if (auto self = weak.lock()) self->buttonClick(static_cast<uikit::Button&>(c));
      },
      uikit::TouchUpInside);
  return key;
}

// Tags 1 to 9 are typed as their own number; the last row needs its own cases because its tags are
// not the characters shown.
void ZQRIDKeyboard::buttonClick(uikit::Button& key) {
  auto field = std::dynamic_pointer_cast<uikit::TextField>(nextResponder());
  if (!field) return;
  if (key.tag == kDeleteTag) {
    field->deleteBackward();
  } else if (key.tag == kZeroTag) {
    field->insertText("0");
  } else if (key.tag == kXTag) {
    field->insertText("X");
  } else if (key.tag >= 1 && key.tag <= 9) {
    field->insertText(std::to_string(key.tag));
  }
}

void ZQRIDKeyboard::closeButtonClick(uikit::Button&) {
  if (auto field = std::dynamic_pointer_cast<uikit::TextField>(nextResponder())) field->resignFirstResponder();
}

}  // namespace qf::ui
