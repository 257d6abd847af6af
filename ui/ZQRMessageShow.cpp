/*
 * Fits a dark box to its message and derives the display time from the text's length.
 */
#include "ui/ZQRMessageShow.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::ui {

void ZQRMessageShow::initBox(std::function<void(int)> action) {
  messageShow = true;
  InfoBox::initBox(std::move(action));
  label = std::make_shared<uikit::Label>(bounds());
  label->textColor = uikit::Color::white();
  label->font = uikit::Font::system(16);
  label->numberOfLines = 3;
  label->textAlignment = uikit::TextAlignment::Center;
  addSubview(label);
  backgroundColor = uikit::Color::rgb(51, 51, 51);
  vision()->backgroundColor = uikit::Color::clear();
}

double ZQRMessageShow::messageTime() const {
  // Length is in UTF-16 units, so a character outside the basic plane, such as many emoji, counts
  // as two.
  return label && uikit::utf16::length(label->text()) <= 10 ? 1.5 : 3;
}

void ZQRMessageShow::configMessage(const std::string& message) {
  label->setText(message);
  const double screenWidth = uikit::Screen::width();
  const auto size = uikit::sizeWithFontSize(message, 16, screenWidth - 100);
  const double textHeight = std::min(size.height, kMaxTextHeight);
  // On a 375-point screen the text wraps at 275. Text 100 wide gets a box of max(120, 195) = 195,
  // text 275 wide one of 295.
  const double width = std::max(size.width + 20, screenWidth - 180);
  setFrame({(screenWidth - width) / 2, frame().y(), width, textHeight + 18});
  // Of the 18 points added to the text height, 8 lie above the label and 10 below.
  label->setFrame({(width - size.width) / 2, 8, size.width, textHeight});
}

}  // namespace qf::ui
