/*
 * Builds a country row 40 high in code and fills it from a model. Creation places the subviews by
 * fixed frames computed from the screen's width, so the row is laid out for the screen and not for
 * the table that hosts it. Refreshing then changes just the two texts and the flag, and can be
 * repeated when a row is reused.
 */
#include "accountkit/ui/flow/RQASCountryCodeTableViewCell.h"

#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASPhoneNumberNormaliser.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {

RQASCountryCodeTableViewCell::RQASCountryCodeTableViewCell()
    : uikit::TableViewCell(Style::Default, kReuseIdentifier) {}

std::shared_ptr<RQASCountryCodeTableViewCell> RQASCountryCodeTableViewCell::make() {
  auto cell = std::make_shared<RQASCountryCodeTableViewCell>();
  double width = uikit::Screen::bounds().size.width;
  cell->setFrame({{0, 0}, {width, 40}});
  auto content = cell->contentView();
  cell->backGroundView = std::make_shared<uikit::View>(uikit::Rect{0, 0, width, 40});
  cell->countryImageView = std::make_shared<uikit::ImageView>(uikit::Rect{15, 10, 27, 20});
  // On a screen 320 wide the name spans 52 to 222 and the code 230 to 305, which leaves 15 at the
  // right edge.
  cell->countryNameLabel = std::make_shared<uikit::Label>(uikit::Rect{52, 0, width - 150, 40});
  cell->codeLabel = std::make_shared<uikit::Label>(uikit::Rect{width - 90, 0, 75, 40});
  cell->codeLabel->textAlignment = uikit::TextAlignment::Right;
  cell->separateView = std::make_shared<uikit::View>(uikit::Rect{15, 39.5, width - 15, 0.5});
  cell->topSeparateView = std::make_shared<uikit::View>(uikit::Rect{0, 0, width, 0.5});
  // The order is the stacking order: the background goes in first so that it lies behind the texts
  // and the flag.
  for (const auto& v : {cell->backGroundView, std::static_pointer_cast<uikit::View>(cell->countryImageView),
                        std::static_pointer_cast<uikit::View>(cell->countryNameLabel),
                        std::static_pointer_cast<uikit::View>(cell->codeLabel), cell->separateView,
                        cell->topSeparateView})
    content->addSubview(v);
  for (const auto& line : {cell->separateView, cell->topSeparateView}) line->backgroundColor = RQAS_colorWithRGBHex(0xE7E7E7);
  cell->topSeparateView->hidden = true;
  // Decoration only: touches go to the row.
  for (const auto& v : {cell->backGroundView, cell->separateView, cell->topSeparateView}) v->userInteractionEnabled = false;
  cell->countryNameLabel->textColor = RQAS_colorWithRGBHex(0x999999);
  cell->codeLabel->textColor = RQAS_colorWithRGBHex(0x999999);
  return cell;
}

void RQASCountryCodeTableViewCell::refreshData(const RQASCountryCodeModel& model) {
  countryNameLabel->setText(model.countryName);
  codeLabel->setText(RQAS_displayedCountryCode(model.code));
  uikit::ImageLoader::shared().loadImage(countryImageView, model.countryFlag, nullptr, nullptr);
}

// The argument is the hidden state itself, so false shows the line and is what the first row of a
// section needs.
void RQASCountryCodeTableViewCell::setFirstCell(bool hidden) { topSeparateView->hidden = hidden; }

}  // namespace qf::accountkit::ui
