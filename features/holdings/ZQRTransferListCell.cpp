/*
 * Lays out one row for a transfer offer and turns the offer's figures into its texts. The builder
 * creates the labels and hangs them on the cell's public fields; loadFromLayout registers it under
 * the layout name when that name is still free, then loads a cell through it. refreshWithModel
 * rewrites the whole row, while loadResuableTime rewrites the countdown label alone, so a ticking
 * list need not format the amounts again. Both take the time in milliseconds and get their text
 * from residualTimeText.
 */
#include "features/holdings/ZQRTransferListCell.h"

#include <cstdio>

#include "features/holdings/TransferText.h"
#include "features/holdings/net/ZQRSingleTransferModel.h"
#include "network/NSStringCommon.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::holdings {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

// Screens of this height or less get the narrow layout.
constexpr double kCellSmallScreenHeight = 568;

std::shared_ptr<uikit::Label> addLabel(uikit::View& parent, Rect frame, double size, Color color) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = Font::system(size);
  label->textColor = color;
  parent.addSubview(label);
  return label;
}

// Two columns beside a thin divider: yield and days start at 16 and are 110 wide, the divider
// stands at 140, and the amounts start at 156. Their width of w - 172 is that start plus a 16
// margin on the right, so a screen 375 wide gives them 203.
uikit::LayoutLoad buildTransferCell(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto cell = std::make_shared<ZQRTransferListCell>();
  cell->setFrame({0, 0, w, ZQRTransferListCell::kRowHeight});
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  auto& content = *cell->contentView();
  const Color dark = Color::rgb(51, 51, 51);
  const Color grey = Color::rgb(153, 153, 153);
  cell->nameLab = addLabel(content, {16, 12, w * 0.6, 20}, 15, dark);
  cell->residualTimeLab = addLabel(content, {w * 0.6, 12, w * 0.4 - 16, 20}, 13, Color::rgb(254, 78, 78));
  cell->residualTimeLab->textAlignment = uikit::TextAlignment::Right;
  cell->yieldValueLab = addLabel(content, {16, 46, 110, 36}, 28, Color::rgb(254, 78, 78));
  cell->leftDaysLab = addLabel(content, {16, 90, 110, 18}, 12, grey);
  auto line = std::make_shared<uikit::View>(Rect{140, 50, 0.5, 60});
  line->backgroundColor = Color::rgb(229, 229, 229);
  content.addSubview(line);
  cell->transMoneyLab = addLabel(content, {156, 46, w - 172, 20}, 14, dark);
  cell->originalMoneyLab = addLabel(content, {156, 72, w - 172, 18}, 12, grey);
  cell->proceedsLab = addLabel(content, {156, 96, w - 172, 18}, 12, grey);
  cell->lineLeadingCons = uikit::LayoutConstraint::make(line, uikit::LayoutAttribute::Leading,
                                                        uikit::LayoutRelation::Equal, cell->contentView(),
                                                        uikit::LayoutAttribute::Leading, 1, 140);
  cell->yieldLeadingCons = uikit::LayoutConstraint::make(cell->yieldValueLab, uikit::LayoutAttribute::Leading,
                                                         uikit::LayoutRelation::Equal, cell->contentView(),
                                                         uikit::LayoutAttribute::Leading, 1, 16);
  // The narrow layout shifts both constraints together: the yield label then spans 5 to 115 and
  // the divider stands at 125, so they still do not meet. In the normal layout the label ends at
  // 126 and the divider stands at 140.
  if (uikit::Screen::height() <= kCellSmallScreenHeight) {
    cell->lineLeadingCons->setConstant(125);
    cell->yieldLeadingCons->setConstant(5);
  }
  cell->lineLeadingCons->activate();
  cell->yieldLeadingCons->activate();
  // Placed by its leading edge alone, the label would shrink to its text.
  cell->yieldValueLab->setDimension(uikit::LayoutAttribute::Width, 110);
  cell->yieldValueLab->setDimension(uikit::LayoutAttribute::Height, 36);
  uikit::LayoutLoad load;
  // loadFromLayout takes the first top-level object and casts it to the cell type, so the cell has
  // to be the first one here.
  load.topLevelObjects.push_back(cell);
  return load;
}

// A fen amount in yuan, "-" when the reply left it out.
std::string cellYuan(const std::optional<int64_t>& fen) {
  // Zero is a real amount and goes through the formatter; a missing value alone becomes the dash.
  return fen ? network::moneyFormatTrimWithComma(std::to_string(*fen)) : "-";
}

}  // namespace

// Leaves the label pointers null; buildTransferCell fills them. refreshWithModel uses them
// unchecked, so a cell meant for display has to come from loadFromLayout.
ZQRTransferListCell::ZQRTransferListCell(std::string reuseIdentifier)
    : uikit::TableViewCell(Style::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ZQRTransferListCell> ZQRTransferListCell::loadFromLayout() {
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) uikit::LayoutResources::registerLayout(kLayoutName, buildTransferCell);
  return std::dynamic_pointer_cast<ZQRTransferListCell>(uikit::LayoutResources::load(kLayoutName).first());
}

// Sets all seven labels on each call, with a dash for missing days or amounts, so a reused cell
// keeps nothing of the offer it showed before.
void ZQRTransferListCell::refreshWithModel(const ZQRSingleTransferModel& model) {
  nameLab->setText(model.name);
  loadResuableTime(model.leftTransferDate);

  const std::string yield = model.yield + "%";
  uikit::AttributedString yieldText(yield, textAttributes(yieldValueLab->textColor, yieldValueLab->font));
  // Shrinks the percent sign to 18 points beside the 28 point figure: for "8.5%" the range is {3,
  // 1}. The sign is appended above, so the text has at least one character and the start cannot
  // drop below zero, even for an empty yield.
  yieldText.addAttributes({yieldText.length() - 1, 1}, textAttributes(std::nullopt, Font::system(18)));
  yieldValueLab->setAttributedText(yieldText);

  leftDaysLab->setText("剩余期限" + (model.leftDays ? std::to_string(*model.leftDays) : std::string("-")) + "天");
  transMoneyLab->setText("转让金额" + cellYuan(model.transMoney) + "元");
  uikit::AttributedString original("含 本金" + cellYuan(model.originalMoney) + "元",
                                   textAttributes(originalMoneyLab->textColor, originalMoneyLab->font));
  // Colours the leading "含" black and leaves the rest in the label's own grey.
  original.addAttributes({0, 1}, textAttributes(Color::black()));
  originalMoneyLab->setAttributedText(original);
  proceedsLab->setText("已获利息" + cellYuan(model.proceeds) + "元");
}

// For 3661000 ms, s is 3661, hours 1, minutes (3661 - 3600) / 60 = 1 and seconds 3661 % 60 = 1,
// giving "01:01:01". The end is tested on the milliseconds before the division, so 999 ms still
// reads "00:00:00" and not "已结束". Even the largest int64_t value gives 13 digits of hours, which
// fits the buffer.
std::string ZQRTransferListCell::residualTimeText(std::optional<int64_t> milliseconds) {
  if (!milliseconds || *milliseconds <= 0) return "已结束";
  const int64_t s = *milliseconds / 1000;
  const int64_t hours = s / 3600;
  const int64_t minutes = (s - hours * 3600) / 60;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(s % 60));
  return text;
}

void ZQRTransferListCell::loadResuableTime(std::optional<int64_t> milliseconds) {
  residualTimeLab->setText(residualTimeText(milliseconds));
}

}  // namespace qf::holdings
