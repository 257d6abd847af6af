/*
 * Lays out a bordered card with three labels and fills it from an experience order. make builds
 * the subviews once, and updateDisplay can then run again for each new order held in dataInfo. A
 * value missing from the order leaves its label as it was.
 */
#include "features/wealth/ZQRExperEnceInvestmentTableViewCell.h"

#include "features/wealth/PageLabels.h"
#include "features/wealth/ExperienceText.h"
#include "network/NSStringCommon.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

const Color kHighlight = Color::rgb(255, 77, 15);

}  // namespace

ZQRExperEnceInvestmentTableViewCell::ZQRExperEnceInvestmentTableViewCell() : ui::ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

std::shared_ptr<ZQRExperEnceInvestmentTableViewCell> ZQRExperEnceInvestmentTableViewCell::make() {
  auto cell = std::make_shared<ZQRExperEnceInvestmentTableViewCell>();
  cell->build();
  return cell;
}

// The box takes 10 points above and below its 129, which adds up to the 149 of heightForCell, so
// the two must change together. Labels are 52 narrower than the screen: 20 for the box margins and
// 32 for the insets inside it.
void ZQRExperEnceInvestmentTableViewCell::build() {
  const double w = uikit::Screen::width();
  boxView = std::make_shared<uikit::View>(Rect{10, 10, w - 20, 129});
  boxView->layer()->borderWidth = 0.5;
  boxView->layer()->borderColor = Color::rgb(200, 199, 204);
  nameLbel = pageLabel({16, 16, w - 52, 22}, 16, Color::rgb(51, 51, 51));
  expectedEaringView = pageLabel({16, 54, w - 52, 22}, 14, Color::rgb(102, 102, 102));
  timeLable = pageLabel({16, 90, w - 52, 22}, 14, Color::rgb(102, 102, 102));
  boxView->addSubview(nameLbel);
  boxView->addSubview(expectedEaringView);
  boxView->addSubview(timeLable);
  contentView()->addSubview(boxView);
  selectionStyle = SelectionStyle::None;
}

void ZQRExperEnceInvestmentTableViewCell::updateDisplay() {
  // The pointer form of any_cast gives null instead of throwing when the data is of another type.
  // An empty order pointer is turned away as well, before the name is written.
  const auto* held = std::any_cast<std::shared_ptr<ZQRExperienceOrderModel>>(&dataInfo);
  if (!held || !*held) return;
  const auto& order = **held;
  if (!experienceItemName_.empty()) nameLbel->setText(experienceItemName_);
  if (order.expectEarn) {
    const std::string amount = network::moneyFormatPointChange(std::to_string(*order.expectEarn));
    const std::string text = experience_text::format("regular_list_cell_expect_earn", amount);
    // The coloured tail is the amount plus the one character after it: "12.50" has 5 UTF-16 units,
    // so 6 are highlighted. The translated text therefore has to end that way.
    expectedEaringView->setAttributedText(experience_text::withTail(text, expectedEaringView->font,
                                                                    expectedEaringView->textColor,
                                                                    uikit::utf16::length(amount) + 1,
                                                                    expectedEaringView->font, kHighlight));
  }
  if (!order.endDate.empty()) {
    const std::string text = experience_text::format("experience_invest_arrive_date", order.endDate);
    // Here the tail is the date alone, so the text must end with it.
    timeLable->setAttributedText(experience_text::withTail(text, timeLable->font, timeLable->textColor,
                                                           uikit::utf16::length(order.endDate), timeLable->font,
                                                           kHighlight));
  }
}

}  // namespace qf::wealth
