/*
 * Builds the one cell layout that all kinds of profile row share. Views are created once with
 * fixed frames based on the screen width, and the optional ones start hidden, so a row is
 * configured by revealing and filling what it needs.
 */
#include "accountkit/ui/profile/RQASUserInfoTableViewCell.h"

#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {

std::shared_ptr<RQASUserInfoTableViewCell> RQASUserInfoTableViewCell::make() {
  // The constructor creates no subviews, so a cell made without this factory has null labels,
  // field, switch and lines.
  auto cell = std::make_shared<RQASUserInfoTableViewCell>();
  cell->build();
  return cell;
}

RQASUserInfoTableViewCell::RQASUserInfoTableViewCell() : TableViewCell(Style::Default, kReuseIdentifier) {}

void RQASUserInfoTableViewCell::build() {
  double w = uikit::Screen::width();
  backgroundColor = uikit::Color::clear();
  auto& content = contentView();

  tittleLabel = std::make_shared<uikit::Label>(uikit::Rect{20, 12, 60, 18});
  tittleLabel->font = uikit::Font::system(15);
  tittleLabel->textColor = uikit::Color::rgb(68, 68, 68);
  tittleLabel->numberOfLines = 1;
  content->addSubview(tittleLabel);

  // The right edge lands at w - 29; on a 375 point screen the label spans x 203 to 346.
  rightLabel = std::make_shared<uikit::Label>(uikit::Rect{w - 172, 9, 143, 22});
  rightLabel->textAlignment = uikit::TextAlignment::Right;
  rightLabel->font = uikit::Font::system(13);
  rightLabel->textColor = uikit::Color::rgb(161, 161, 161);
  content->addSubview(rightLabel);

  // No frame is set here, so whoever reveals the field must also place it.
  nicknameText = std::make_shared<uikit::TextField>();
  nicknameText->backgroundColor = uikit::Color::clear();
  nicknameText->textColor = uikit::Color::rgb(161, 161, 161);
  nicknameText->font = uikit::Font::system(13);
  nicknameText->hidden = true;
  content->addSubview(nicknameText);

  touchIdSwitch = std::make_shared<uikit::Switch>();
  auto f = touchIdSwitch->frame();
  // Centres the switch on (w - 40, 22). With w 375 and a 50 by 30 switch the origin is (310, 7).
  touchIdSwitch->setFrame({{w - 40 - f.size.width / 2, 22 - f.size.height / 2}, f.size});
  touchIdSwitch->hidden = true;
  addSubview(touchIdSwitch);

  auto line = [&](uikit::Rect frame) {
    auto v = std::make_shared<uikit::View>(frame);
    v->backgroundColor = uikit::Color::rgb(223, 223, 223);
    v->hidden = true;
    content->addSubview(v);
    return v;
  };
  tLine = line({0, 0, w, 1});
  // Shares y 43 with cellLine, which is inset by 20 to start level with the title; showing both
  // would hide the inset.
  bLine = line({0, 43, w, 1});
  cellLine = line({20, 43, w, 1});
}

}  // namespace qf::accountkit::ui
