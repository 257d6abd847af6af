/*
 * Builds a full-width row with one centred label and fills in its text; buildViews() must run
 * before setBtnText(), because the label that receives the text is created there.
 */
#include "features/wealth/ZQRMoreTableViewCell.h"

#include "platform/ui/Screen.h"

namespace qf::wealth {

void ZQRMoreTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, heightForCell()});
  showText = std::make_shared<uikit::Label>(uikit::Rect{0, 0, w, heightForCell()});
  showText->font = uikit::Font::system(14);
  showText->textColor = uikit::Color::rgb(37, 145, 255);
  showText->textAlignment = uikit::TextAlignment::Center;
  contentView()->addSubview(showText);
}

void ZQRMoreTableViewCell::setBtnText(const std::string& text) {
  if (topLine) topLine->hidden = true;
  showText->setText(text);
}

}  // namespace qf::wealth
