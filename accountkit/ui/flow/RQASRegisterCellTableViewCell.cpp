/*
 * Builds a registration row in code: an icon, a text field and the right-hand controls, which
 * share the same area. The plain button starts visible and the other three controls start hidden,
 * so whoever fills the row must show and hide them to suit it.
 */
#include "accountkit/ui/flow/RQASRegisterCellTableViewCell.h"

#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {

// Leaves the subviews null. They exist only after build(), which the factory calls, so cells
// should come from there.
RQASRegisterCellTableViewCell::RQASRegisterCellTableViewCell(Style style, std::string reuseIdentifier)
    : uikit::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<RQASRegisterCellTableViewCell> RQASRegisterCellTableViewCell::initWithStyle(Style style,
                                                                                           std::string reuseIdentifier) {
  auto cell = std::make_shared<RQASRegisterCellTableViewCell>(style, std::move(reuseIdentifier));
  cell->build();
  return cell;
}

void RQASRegisterCellTableViewCell::build() {
  // The usable width, 20 less than the screen: 300 on a screen 320 wide.
  double f = uikit::Screen::width() - 20;
  backgroundColor = uikit::Color{0, 0, 0, 0};
  leftImage = std::make_shared<uikit::ImageView>(uikit::Rect{20, 20, 15.5, 19});
  contentView()->addSubview(leftImage);
  double iconRight = leftImage->frame().maxX();
  // On a screen 320 wide the icon ends at 35.5, so the field spans 51.5 to 246 and stops 16 before
  // the flag at 262.
  textField = std::make_shared<uikit::TextField>(uikit::Rect{iconRight + 16, 18, f - iconRight - 70, 20});
  textField->clearButtonMode = uikit::TextField::ViewMode::Never;
  textField->textColor = uikit::Color{0, 0, 0, 1};
  textField->font = uikit::Font::system(15);
  contentView()->addSubview(textField);
  countryImageView = std::make_shared<uikit::ImageView>(uikit::Rect{f - 38, 23, 21, 14});
  countryImageView->hidden = true;
  contentView()->addSubview(countryImageView);
  rightBtn = std::make_shared<uikit::Button>(uikit::Rect{f - 30, 22, 30, 15});
  contentView()->addSubview(rightBtn);
  // Added after the field and the plain button, so it lies over them while shown; the same goes
  // for the code button below.
  captchaImage = std::make_shared<uikit::Button>(uikit::Rect{f - 90, 10, 90, 30});
  captchaImage->backgroundColor = RQAS_colorWithRGBHex(0xEBEBEB);
  captchaImage->hidden = true;
  captchaImage->accessibilityIdentifier = "captchaImage";
  contentView()->addSubview(captchaImage);
  getCode = std::make_shared<uikit::Button>(uikit::Rect{f - 110, 18, 110, 20});
  getCode->contentHorizontalAlignment = uikit::ContentHorizontalAlignment::Right;
  getCode->setTitle(RQAS_kitText("获取"), uikit::Normal);
  getCode->setTitleColor(uikit::Color::rgb(0, 160, 233), uikit::Normal);
  getCode->setTitleColor(uikit::Color{191.0 / 255, 191.0 / 255, 191.0 / 255, 1}, uikit::Disabled);
  getCode->titleLabel()->font = uikit::Font::system(15);
  getCode->hidden = true;
  contentView()->addSubview(getCode);
}

}  // namespace qf::accountkit::ui
