/*
 * Builds a reservation order's row in code, serves that builder as the cell's layout, and fills
 * the row from the order held in dataInfo. updateDisplay writes the texts, then hands the state
 * that stateOf derives from the order's three times to whatStatue, which sets badge and pay button
 * together. A tap on the button runs btnPayClick, which passes the current model to the stored
 * block.
 */
#include "features/mine/ZQRMyOrderCell.h"

#include "features/mine/models/ZQRMyOrdersModel.h"
#include "foundation/NSDateCommon.h"
#include "network/NSStringCommon.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Rect;

const Color kOrderOrange = Color::rgb(245, 166, 35);
const Color kOrderDisabled = Color::rgb(204, 204, 204);

std::shared_ptr<uikit::Label> orderLabel(uikit::View& parent, Rect frame, double size, Color color) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = uikit::Font::system(size);
  label->textColor = color;
  parent.addSubview(label);
  return label;
}

uikit::LayoutLoad buildMyOrderCell(const std::shared_ptr<uikit::Responder>& owner) {
  const double w = uikit::Screen::width();
  auto cell = std::make_shared<ZQRMyOrderCell>();
  cell->setFrame({0, 0, w, 120});
  auto& content = *cell->contentView();
  const Color dark = Color::rgb(51, 51, 51);
  const Color grey = Color::rgb(102, 102, 102);
  cell->labelTitle = orderLabel(content, {16, 14, w - 120, 20}, 16, dark);
  cell->labelState = orderLabel(content, {w - 16 - 64, 12, 64, 24}, 12, kOrderOrange);
  cell->labelState->textAlignment = uikit::TextAlignment::Center;
  cell->labelCountNumber = orderLabel(content, {16, 44, w - 120, 18}, 13, grey);
  cell->labelBeginTime = orderLabel(content, {16, 68, w - 120, 18}, 13, grey);
  cell->labelEndTime = orderLabel(content, {16, 92, w - 120, 18}, 13, grey);
  cell->btnPay = std::make_shared<uikit::Button>(Rect{w - 16 - 56, 52, 56, 56});
  cell->btnPay->setTitle("支付");
  cell->btnPay->setTitleColor(Color::white());
  content.addSubview(cell->btnPay);
  // The cell owns the button and the button keeps this action, so a strong capture would form a
  // cycle and the cell would never be freed.
  std::weak_ptr<ZQRMyOrderCell> weak = cell;
  cell->btnPay->addAction(
      [weak](uikit::Control&) {
        if (auto c = weak.lock()) c->btnPayClick();
      },
      uikit::TouchUpInside);
  // Called by hand once the views exist, because awakeFromNib skips the styling of any view that
  // is still null.
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  return load;
}

std::string timeText(const std::optional<foundation::Date>& date, const char* format) {
  return date ? foundation::stringWithDateFormat(*date, format) : "";
}

}  // namespace

ZQRMyOrderCell::ZQRMyOrderCell(std::string reuseIdentifier)
    : ui::ZRQBaseTableViewCell(Style::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ZQRMyOrderCell> ZQRMyOrderCell::loadFromLayout() {
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) uikit::LayoutResources::registerLayout(kLayoutName, buildMyOrderCell);
  return std::dynamic_pointer_cast<ZQRMyOrderCell>(uikit::LayoutResources::load(kLayoutName).first());
}

int64_t ZQRMyOrderCell::stateOf(const ZQRMyOrdersModel& order) {
  // All three times must be present before they are dereferenced below. With a window of 10:00 to
  // 12:00, exactly 12:00 is still in progress and one second later is expired.
  if (!order.nowTime || !order.startTime || !order.endTime) return kUnknown;
  if (*order.nowTime > *order.endTime) return kExpired;
  if (*order.nowTime < *order.startTime) return kNotStarted;
  return kInProgress;
}

void ZQRMyOrderCell::awakeFromNib() {
  ZRQBaseTableViewCell::awakeFromNib();
  if (labelState) {
    // Half the badge's height of 24, which gives it fully rounded ends.
    uikit::setLayerCornerRadius(*labelState, 12);
    uikit::setLayerBorderWidth(*labelState, 1);
    uikit::setLayerBorderColor(*labelState, kOrderOrange);
  }
  if (btnPay) uikit::makeRound(*btnPay);
}

void ZQRMyOrderCell::updateDisplay() {
  // The pointer form of any_cast gives null on another type instead of throwing, and the previous
  // model then stays in use.
  if (auto* shared = std::any_cast<std::shared_ptr<ZQRMyOrdersModel>>(&dataInfo)) model = *shared;
  // labelTitle answers for all the views, since the builder creates them together; a cell made by
  // the constructor alone has none and stops here.
  if (!model || !labelTitle) return;
  labelTitle->setText(model->teamName + "星途计划");
  // The amount is cut as text, not rounded: 12350 becomes 123. A missing amount leaves just the
  // unit.
  const std::string amount = model->amount ? network::removeLastTwoChar(std::to_string(*model->amount)) : "";
  labelCountNumber->setText("预约金额 ：" + amount + "元");
  labelBeginTime->setText("发售日期 ：" + timeText(model->startTime, "yyyy-MM-dd"));
  labelEndTime->setText("抢购时间 ：" + timeText(model->startTime, "HH:mm") + "-" + timeText(model->endTime, "HH:mm"));
  whatStatue(stateOf(*model));
}

void ZQRMyOrderCell::whatStatue(int64_t state) {
  struct Look {
    const char* text;
    Color color;
  };
  // This look stays for kUnknown: no text and an orange border, with the button visible but
  // disabled and grey.
  Look look{"", kOrderOrange};
  if (state == kNotStarted) look = {"未开始", kOrderOrange};
  if (state == kInProgress) look = {"进行中", Color::rgb(126, 211, 33)};
  if (state == kExpired) look = {"已过期", Color::rgb(102, 102, 102)};
  labelState->setText(look.text);
  labelState->textColor = look.color;
  uikit::setLayerBorderColor(*labelState, look.color);
  btnPay->hidden = state == kExpired;
  btnPay->setEnabled(state == kInProgress);
  // An expired order hides the button, so its colour is left alone; the next order shown in a
  // reused cell sets it again.
  if (state != kExpired) btnPay->backgroundColor = state == kInProgress ? Color::rgb(244, 93, 74) : kOrderDisabled;
}

void ZQRMyOrderCell::btnPayClick() {
  if (tapBlock_) tapBlock_(model);
}

}  // namespace qf::mine
