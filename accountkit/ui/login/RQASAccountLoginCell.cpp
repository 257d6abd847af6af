/*
 * Builds a table cell that holds a wide button with a title label laid over it. initWithStyle()
 * does the whole assembly, whereas the constructor alone leaves numberButton and numberTitle null,
 * so code that uses them needs a cell from initWithStyle().
 */
#include "accountkit/ui/login/RQASAccountLoginCell.h"

#include "accountkit/ui/base/RQASHelpers.h"
#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {

RQASAccountLoginCell::RQASAccountLoginCell(Style style, std::string reuseIdentifier)
    : uikit::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<RQASAccountLoginCell> RQASAccountLoginCell::initWithStyle(Style style, std::string reuseIdentifier) {
  auto cell = std::make_shared<RQASAccountLoginCell>(style, std::move(reuseIdentifier));
  auto& numberButton = cell->numberButton;
  auto& numberTitle = cell->numberTitle;
  double w = uikit::Screen::width();
  numberButton = std::make_shared<uikit::Button>(uikit::Rect{15, 0, w - 30, 37});
  numberButton->setBackgroundImage(RQAS_imageNamed("login_btn_blue"), uikit::Normal);
  numberButton->setBackgroundImage(RQAS_imageNamed("login_btn_gray"), uikit::Disabled);
  cell->contentView()->addSubview(numberButton);
  numberTitle = std::make_shared<uikit::Label>(uikit::Rect{0, 0, w - 30, 37});
  numberTitle->font = uikit::Font::system(15);
  numberTitle->textColor = uikit::Color{1, 1, 1, 1};
  numberTitle->textAlignment = uikit::TextAlignment::Center;
  numberTitle->numberOfLines = 1;
  numberTitle->backgroundColor = uikit::Color{0, 0, 0, 0};
  // The label covers the whole button, so it must let touches through or taps on the title would
  // not reach the button.
  numberTitle->userInteractionEnabled = false;
  numberButton->addSubview(numberTitle);
  return cell;
}

}  // namespace qf::accountkit::ui
