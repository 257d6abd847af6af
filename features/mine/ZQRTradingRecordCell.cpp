/*
 * Builds and fills one row of the order list. The first call of loadFromLayout registers the
 * builder under the layout name; loading that layout then creates the cell, places its labels and
 * calls awakeFromNib to shape the badge. Afterwards updateDisplay takes the record out of
 * dataInfo, keeps it in model and writes it to the labels. The plain state label and the badge
 * share one place, so exactly one of them is left visible after each update.
 */
#include "features/mine/ZQRTradingRecordCell.h"

#include "features/mine/models/ZQRTradingRecordModel.h"
#include "foundation/NSDateCommon.h"
#include "network/NSStringCommon.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/categories/UIColorHexColor.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<uikit::Label> recordLabel(uikit::View& parent, Rect frame, double size, Color color,
                                          uikit::TextAlignment alignment = uikit::TextAlignment::Left) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = uikit::Font::system(size);
  label->textColor = color;
  label->textAlignment = alignment;
  parent.addSubview(label);
  return label;
}

// Name and amount on the first line, the date under them; the state at the
// right, plain or as a badge of the same place and width.
uikit::LayoutLoad buildTradingRecordCell(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto cell = std::make_shared<ZQRTradingRecordCell>();
  cell->setFrame({0, 0, w, ZQRTradingRecordCell::kRowHeight});
  auto& content = *cell->contentView();
  const Color dark = Color::rgb(51, 51, 51);
  const Color grey = Color::rgb(153, 153, 153);
  constexpr double kStateWidth = 70;
  // The state column and its margins are taken off the width: on a screen 375 wide the name gets
  // 375 - 32 - 70 - 8 = 265, ending at 281, 8 short of the state at 289.
  cell->labelName = recordLabel(content, {16, 14, w - 32 - kStateWidth - 8, 20}, 15, dark);
  cell->labelSumNumber = recordLabel(content, {16, 40, w / 2, 18}, 14, dark);
  cell->labelDate = recordLabel(content, {w / 2, 40, w / 2 - 16 - kStateWidth - 8, 18}, 12, grey);
  cell->labelStatue = recordLabel(content, {w - 16 - kStateWidth, 26, kStateWidth, 20}, 13, grey,
                                  uikit::TextAlignment::Right);
  cell->labelWaitPay = recordLabel(content, {w - 16 - kStateWidth, 26, kStateWidth, 20}, 13, grey,
                                   uikit::TextAlignment::Center);
  cell->labelWidth = uikit::LayoutConstraint::size(cell->labelStatue, uikit::LayoutAttribute::Width, kStateWidth);
  cell->labelWidth->activate();
  auto line = std::make_shared<uikit::View>(Rect{16, ZQRTradingRecordCell::kRowHeight - 0.5, w - 16, 0.5});
  line->backgroundColor = Color::rgb(226, 226, 226);
  content.addSubview(line);
  // Called by hand once the labels are set: awakeFromNib returns early without labelWaitPay, and
  // the badge would have no outline.
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  return load;
}

}  // namespace

ZQRTradingRecordCell::ZQRTradingRecordCell(std::string reuseIdentifier)
    : ui::ZRQBaseTableViewCell(Style::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ZQRTradingRecordCell> ZQRTradingRecordCell::loadFromLayout() {
  if (!uikit::LayoutResources::hasLayout(kLayoutName))
    uikit::LayoutResources::registerLayout(kLayoutName, buildTradingRecordCell);
  // The cast gives null if the layout's first object is of another class.
  return std::dynamic_pointer_cast<ZQRTradingRecordCell>(uikit::LayoutResources::load(kLayoutName).first());
}

void ZQRTradingRecordCell::awakeFromNib() {
  ZRQBaseTableViewCell::awakeFromNib();
  // A cell made through the constructor alone has no labels.
  if (!labelWaitPay) return;
  uikit::setLayerCornerRadius(*labelWaitPay, 3);
  uikit::setLayerBorderWidth(*labelWaitPay, 1);
}

void ZQRTradingRecordCell::updateDisplay() {
  // any_cast matches the exact type only, so dataInfo must hold a shared_ptr to the non-const
  // model; with anything else the record kept from before is drawn again.
  if (auto* shared = std::any_cast<std::shared_ptr<ZQRTradingRecordModel>>(&dataInfo)) model = *shared;
  if (!model || !labelName) return;
  labelName->setText(model->projectName);
  // An absent amount leaves the label blank instead of showing zero.
  labelSumNumber->setText(
      model->orderFeeAmount ? network::moneyFormatPointChange(std::to_string(*model->orderFeeAmount)) : "");
  labelDate->setText(model->orderTime ? foundation::stringWithDateFormat(*model->orderTime, "yyyy-MM-dd") : "");
  const Color color = uikit::colorWithHexString(model->orderShowColor);
  labelStatue->setText(model->orderShowStatusName);
  labelStatue->textColor = color;
  const bool awaiting = model->orderShowStatus == ZQRTradingRecordModel::kAwaitingPayment;
  if (awaiting) {
    labelWaitPay->setText(model->orderShowStatusName);
    labelWaitPay->textColor = color;
    uikit::setLayerBorderColor(*labelWaitPay, color);
  }
  // Both flags are set on every update because cells are reused: a row that showed the badge may
  // next show an order in another state.
  labelWaitPay->hidden = !awaiting;
  labelStatue->hidden = awaiting;
}

}  // namespace qf::mine
