/*
 * Builds a row with a product name on the left and the held amount on the right, and fills it from
 * a model. The layout builder creates both labels and hands them to the cell, which a directly
 * constructed cell lacks until they are assigned.
 */
#include "features/wealth/ZQRCurrentDepositProductCell.h"

#include "network/NSStringCommon.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

uikit::LayoutLoad buildCell(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto cell = std::make_shared<ZQRCurrentDepositProductCell>();
  cell->setFrame({0, 0, w, ZQRCurrentDepositProductCell::kRowHeight});
  auto name = std::make_shared<uikit::Label>(Rect{16, 18, w / 2 - 16, 24});
  name->font = Font::system(16);
  name->textColor = Color::rgb(51, 51, 51);
  auto money = std::make_shared<uikit::Label>(Rect{w / 2, 18, w / 2 - 40, 24});
  // At a width of 375 the amount ends at 335, leaving 40 pt for the disclosure arrow. Both labels
  // are 24 high at 18, which centres them in the 60 pt row.
  money->font = Font::system(16);
  money->textColor = Color::rgb(51, 51, 51);
  money->textAlignment = uikit::TextAlignment::Right;
  cell->contentView()->addSubview(name);
  cell->contentView()->addSubview(money);
  cell->accessoryType = uikit::TableViewCell::AccessoryType::DisclosureIndicator;
  cell->productNameLabel = name;
  cell->productMoneyLabel = money;
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  return load;
}

}  // namespace

ZQRCurrentDepositProductCell::ZQRCurrentDepositProductCell(std::string reuseIdentifier)
    : uikit::TableViewCell(Style::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ZQRCurrentDepositProductCell> ZQRCurrentDepositProductCell::loadFromLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, buildCell);
  return std::dynamic_pointer_cast<ZQRCurrentDepositProductCell>(uikit::LayoutResources::load(kLayoutName).last());
}

void ZQRCurrentDepositProductCell::setCurrentDepositVoModel(
    const std::shared_ptr<ZQRCurrentDepositProductVoModel>& model) {
  // Starting from the defaults and writing both labels on every call keeps a reused row from
  // showing the previous product. An empty name or an absent amount falls back separately.
  std::string name = kDefaultName;
  std::string amount = "0.00";
  if (model) {
    if (!model->productName.empty()) name = model->productName;
    if (model->currentAmount) amount = network::moneyFormatPointChange(std::to_string(*model->currentAmount));
  }
  // The labels are null in a cell not made from its layout.
  if (productNameLabel) productNameLabel->setText(name);
  if (productMoneyLabel) productMoneyLabel->setText(amount);
}

}  // namespace qf::wealth
