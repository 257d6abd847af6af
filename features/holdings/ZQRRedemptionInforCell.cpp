/*
 * Builds the rows of the redemption detail page and fills them from a row model. The layout
 * builder is registered once under the cell's layout name, and loadFromLayout runs it to get a
 * cell with its three labels in place. setModel then writes the labels, and runs again whenever
 * the table reuses the cell.
 */
#include "features/holdings/ZQRRedemptionInforCell.h"

#include <mutex>

#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

namespace {

const Color kPayout = Color::rgb(254, 78, 78);
const Color kValue = Color::rgb(51, 51, 51);

uikit::LayoutLoad buildRedemptionCell(const std::shared_ptr<uikit::Responder>&) {
  const double width = uikit::Screen::width();
  // This identifier must match the one the page dequeues with, or no cell would be found for
  // reuse.
  auto cell = std::make_shared<ZQRRedemptionInforCell>(uikit::TableViewCell::Style::Default, "ZQRRedemptionInforCell");
  cell->labelLeft = std::make_shared<uikit::Label>(Rect{16, 15, 100, 20});
  cell->labelLeft->font = uikit::Font::system(14);
  cell->labelLeft->textColor = Color::rgb(102, 102, 102);
  // The width leaves 16 free at the right edge: on a screen 375 wide the label is 243 wide and
  // ends at 359.
  cell->labelRight = std::make_shared<uikit::Label>(Rect{116, 15, width - 132, 20});
  cell->labelRight->font = uikit::Font::system(14);
  cell->labelRight->textAlignment = uikit::TextAlignment::Right;
  cell->labelRightDown = std::make_shared<uikit::Label>(Rect{116, 38, width - 132, 18});
  cell->labelRightDown->font = uikit::Font::system(12);
  cell->labelRightDown->textColor = Color::rgb(153, 153, 153);
  cell->labelRightDown->textAlignment = uikit::TextAlignment::Right;
  for (const auto& v : {cell->labelLeft, cell->labelRight, cell->labelRightDown}) cell->contentView()->addSubview(v);
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  load.connect("labelLeft", cell->labelLeft);
  load.connect("labelRight", cell->labelRight);
  load.connect("labelRightDown", cell->labelRightDown);
  return load;
}

}  // namespace

void ZQRRedemptionInforCell::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildRedemptionCell); });
}

// Registers the layout itself, so callers need no setup. The result is null if the first loaded
// object is not this cell type.
std::shared_ptr<ZQRRedemptionInforCell> ZQRRedemptionInforCell::loadFromLayout() {
  registerLayout();
  return std::dynamic_pointer_cast<ZQRRedemptionInforCell>(uikit::LayoutResources::load(kLayoutName).first());
}

// Needs the labels that the layout builder makes. A null model is stored but leaves the old texts
// standing.
void ZQRRedemptionInforCell::setModel(std::shared_ptr<ZQRRedemptionNewModel> model) {
  model_ = std::move(model);
  if (!model_) return;
  labelLeft->setText(model_->leftStr);
  labelRight->setText(model_->rigthStr);
  // The lower text and the colour are set for both kinds of row, so a reused payout cell keeps
  // neither its card nor its red.
  labelRightDown->setText(model_->rightDownStr.value_or(""));
  labelRight->textColor = model_->isBankInfor ? kPayout : kValue;
}

}  // namespace qf::holdings
