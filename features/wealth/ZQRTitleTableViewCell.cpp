/*
 * Lays out a title row: one dark grey 15 pt label, inset 15 pt at both sides. buildViews must run
 * before setTitle, which writes to that label.
 */
#include "features/wealth/ZQRTitleTableViewCell.h"

#include "platform/ui/Screen.h"

namespace qf::wealth {

void ZQRTitleTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, heightForCell()});
  titlelable = std::make_shared<uikit::Label>(uikit::Rect{15, 0, w - 30, heightForCell()});
  titlelable->font = uikit::Font::system(15);
  titlelable->textColor = uikit::Color::rgb(51, 51, 51);
  contentView()->addSubview(titlelable);
}

}  // namespace qf::wealth
