/*
 * Lays out one fixed-term order at fixed coordinates, once, when the view is created.
 * initWithFrame picks the shape from orderShowStatus: a title block, then either the earnings line
 * and ordinary rows or the transfer rows and their note, and finally the contract bar. Rows run
 * down from the top while the bar hangs from the bottom edge, so the frame's height has to agree
 * with the row count that heightForCell assumes. createNote reads the labels that createRows
 * stored, so the rows must come first.
 */
#include "features/mine/ZQRRegularItemCell.h"

#include "features/mine/RegularText.h"
#include "network/NSStringCommon.h"
#include "platform/ui/Control.h"
#include "platform/ui/Layer.h"
#include "ui/categories/NSStringMeasure.h"
#include "ui/categories/UIColorHexColor.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;
namespace rt = regular_text;

const Color kDefaultStatus = Color::rgb(11, 178, 94);
const Color kCompletedStatus = Color::rgb(148, 166, 179);
const Color kGrey = Color::rgb(153, 153, 153);
const Color kDark = Color::rgb(51, 51, 51);
const Color kBlue = Color::rgb(37, 145, 255);
// Height plus gap makes a step of 22 per row: rows starting at 66 sit at 66, 88, 110 and 132.
constexpr double kOrderRowHeight = 16;
constexpr double kOrderRowGap = 6;
constexpr double kBarFromBottom = 47;

std::shared_ptr<uikit::Label> itemLabel(Rect frame, double size, Color color, const std::string& text,
                                        uikit::TextAlignment alignment = uikit::TextAlignment::Left) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = Font::system(size);
  label->textColor = color;
  label->textAlignment = alignment;
  label->setText(text);
  return label;
}

// The huge width keeps the text on one line, so the result is its natural width.
double widthIn12(const std::string& text) { return uikit::sizeWithFontSize(text, 12, uikit::Size{1e6, 16}).width; }

std::string dateOf(const std::string& dateTime) { return network::getDateFromDateTime(dateTime).value_or(""); }

// The fallback covers an empty string alone; any other text goes to the hex parser.
Color statusColor(const std::string& hex, Color fallback) {
  return hex.empty() ? fallback : uikit::colorWithHexString(hex);
}

std::string transferMoney(const std::optional<int64_t>& fen) { return rt::money(fen, rt::localized("money_is_null")); }

// A missing amount counts as 0 here, unlike in transferMoney, which passes along a placeholder
// text.
std::string orZero(const std::optional<int64_t>& fen) { return std::to_string(fen.value_or(0)); }

}  // namespace

// A missing status becomes 0, which lies outside 7 to 10 and so selects the ordinary shape.
bool ZQRRegularItemCell::isTransferShape(const ZQROrderInfo& orderInfo) {
  const int64_t status = orderInfo.orderShowStatus.value_or(0);
  return status >= 7 && status <= 10;
}

// The heights follow the row counts of the create methods and must change with them. Status 7 has
// five rows from 42, the last ending at 146, and a note from 156 to 168; the bar then sits at 225
// - 47 = 178. Status 10 has three rows and no note, hence 166.
double ZQRRegularItemCell::heightForCell(const ZQROrderInfo& orderInfo, uikit::IndexPath indexPath) {
  double height = 209;
  switch (orderInfo.orderShowStatus.value_or(0)) {
    case 7:
      height = 225;
      break;
    case 8:
    case 9:
      height = 202;
      break;
    case 10:
      height = 166;
      break;
    default:
      // These are the same two conditions under which createContentView adds a row. Each adds 23
      // for a row step of 22, so an order with both is 255 high.
      if (orderInfo.promotionInfo) height += 23;
      if (orderInfo.raiseIncome) height += 23;
  }
  return indexPath.row > 0 ? height + 10 : height;
}

// Held orders (type 0) take name and colour from the product, falling back to a localized text and
// the default green without one. The other types use the order's own status, and the type then
// decides just the fallback colour.
ZQRRegularItemCell::StatusInfo ZQRRegularItemCell::getStatusInfo(const ZQROrderInfo& orderInfo, int itemType) {
  if (itemType == 0) {
    StatusInfo info{rt::localized("regular_list_cell_status_incoming"), kDefaultStatus};
    if (orderInfo.orderProjectInfo) {
      info.name = orderInfo.orderProjectInfo->projectShowStatusName;
      info.color = statusColor(orderInfo.orderProjectInfo->projectShowColor, kDefaultStatus);
    }
    // An order in state 7 shows its own status name but keeps the colour chosen above.
    if (orderInfo.orderShowStatus == 7) info.name = orderInfo.orderShowStatusName;
    return info;
  }
  return {orderInfo.orderShowStatusName,
          statusColor(orderInfo.orderShowColor, itemType == 2 ? kCompletedStatus : kDefaultStatus)};
}

// The views are built here and not in the constructor because createContractView needs the shared
// pointer to the cell, which exists once make_shared has returned.
std::shared_ptr<ZQRRegularItemCell> ZQRRegularItemCell::initWithFrame(Rect frame, const ZQROrderInfo& orderInfo,
                                                                       int itemType, ContractBlock block) {
  auto cell = std::make_shared<ZQRRegularItemCell>(frame);
  cell->contractBlock = std::move(block);
  cell->orderCode = orderInfo.orderCode;
  if (isTransferShape(orderInfo)) {
    cell->createTitleCommonView(orderInfo, itemType, 42);
    cell->createTransferView(orderInfo);
  } else {
    cell->createTitleCommonView(orderInfo, itemType, 59);
    cell->createTitleView(orderInfo);
    cell->createContentView(orderInfo);
  }
  cell->createContractView();
  return cell;
}

// The status is measured first and the name gets what remains. With a width of 375 and a status 36
// wide, the status starts at 325 and the name runs from 18 for 307, ending exactly there.
void ZQRRegularItemCell::createTitleCommonView(const ZQROrderInfo& orderInfo, int itemType, double height) {
  const double w = bounds().width();
  auto title = std::make_shared<uikit::View>(Rect{0, 0, w, height});
  addSubview(title);
  const StatusInfo status = getStatusInfo(orderInfo, itemType);
  const double statusWidth = widthIn12(status.name);
  statusLabel = itemLabel({w - statusWidth - 14, 14, statusWidth, 16}, 12, status.color, status.name,
                          uikit::TextAlignment::Center);
  title->addSubview(statusLabel);
  const std::string name = orderInfo.orderProjectInfo ? orderInfo.orderProjectInfo->projectName : "";
  nameLabel = itemLabel({18, 9, w - statusWidth - 32, 22}, 16, kDark, name);
  title->addSubview(nameLabel);
}

void ZQRRegularItemCell::createTitleView(const ZQROrderInfo& orderInfo) {
  std::string earned = orZero(orderInfo.totalProceeds);
  std::string expected = orZero(orderInfo.expectIncome);
  // Promotion income is added in fen before formatting, and each figure is handled separately:
  // 1000 earned plus 200 from the promotion is formatted from 1200, while an absent promotion
  // figure leaves the order's own.
  if (const auto& promotion = orderInfo.promotionInfo) {
    if (promotion->proceeds) earned = std::to_string(orderInfo.totalProceeds.value_or(0) + *promotion->proceeds);
    if (promotion->expectIncome) {
      expected = std::to_string(orderInfo.expectIncome.value_or(0) + *promotion->expectIncome);
    }
  }
  earnLabel = itemLabel({18, 35, bounds().width() - 36, 16}, 12, kGrey,
                        rt::format("regular_list_cell_earn", {network::moneyFormatPointChange(earned),
                                                              network::moneyFormatPointChange(expected)}));
  addSubview(earnLabel);
}

void ZQRRegularItemCell::createContentView(const ZQROrderInfo& orderInfo) {
  const auto& project = orderInfo.orderProjectInfo;
  std::vector<std::pair<std::string, std::string>> keyValues;
  const std::string yield = project ? project->expectYield : "";
  // The percent sign is added only to a real yield, so a missing one doesn't show as a lone "%".
  keyValues.emplace_back(rt::localized("regular_list_cell_yield"), yield.empty() ? "" : yield + "%");
  keyValues.emplace_back(rt::localized("regular_list_cell_invest_money"), rt::money(orderInfo.orderFeeAmount, "0.00"));
  if (orderInfo.raiseIncome) {
    keyValues.emplace_back(rt::localized("regular_list_cell_award_income"), rt::money(orderInfo.raiseIncome, ""));
  }
  if (const auto& promotion = orderInfo.promotionInfo) {
    keyValues.emplace_back(rt::localized("section_invest_detail_cell_promotion"),
                           promotion->prefValue + promotion->unit + " " + promotion->promName);
  }
  keyValues.emplace_back(rt::localized("regular_list_cell_start_date"), project ? dateOf(project->dateOfValue) : "");
  keyValues.emplace_back(rt::localized("regular_list_cell_end_date"), project ? dateOf(project->maturityDate) : "");
  createRows(keyValues, 66);
}

void ZQRRegularItemCell::createTransferView(const ZQROrderInfo& orderInfo) {
  // Without transfer data an empty object stands in, so the rows still appear, with placeholders
  // for their amounts.
  const ZQRTransferInfo trans = orderInfo.transInfo.value_or(ZQRTransferInfo{});
  const std::string maturity = orderInfo.orderProjectInfo ? dateOf(orderInfo.orderProjectInfo->maturityDate) : "";
  const auto orEmpty = [](const std::string& text) { return text.empty() ? rt::localized("money_is_null") : text; };
  std::vector<std::pair<std::string, std::string>> keyValues;
  std::string note;
  switch (orderInfo.orderShowStatus.value_or(0)) {
    case 7:
      keyValues = {{rt::localized("regular_list_cell_trans_pay_pre"), transferMoney(trans.payReturnAmount)},
                   {rt::localized("regular_list_cell_trans_value"), transferMoney(trans.transWorth)},
                   {rt::localized("regular_list_cell_transfer_fee"), transferMoney(trans.transFee)},
                   {rt::localized("regular_list_cell_trans_end_data"), orEmpty(maturity)},
                   {rt::localized("regular_list_cell_trans_deadline"), orEmpty(trans.transferEndDay)}};
      note = "regular_list_cell_trans_ing_desc";
      break;
    case 8:
      keyValues = {{rt::localized("regular_list_cell_trans_pay"), transferMoney(trans.transAmount)},
                   {rt::localized("regular_list_cell_trans_value"), transferMoney(trans.transWorth)},
                   {rt::localized("regular_list_cell_trans_earn"), transferMoney(orderInfo.expectIncome)},
                   {rt::localized("regular_list_cell_trans_end_data"), orEmpty(maturity)}};
      note = "regular_list_cell_trans_confirm_desc";
      break;
    case 9:
      keyValues = {{rt::localized("regular_list_cell_trans_value"), transferMoney(trans.transWorth)},
                   {rt::localized("regular_list_cell_transfer_fee"), transferMoney(trans.transFee)},
                   {rt::localized("regular_list_cell_transfer_end_money"), transferMoney(trans.payReturnAmount)},
                   {rt::localized("regular_list_cell_trans_end_data"), orEmpty(maturity)}};
      note = "regular_list_cell_trans_ing_desc";
      break;
    // In practice this is state 10, since initWithFrame sends only 7 to 10 here. It sets no note.
    default:
      keyValues = {{rt::localized("regular_list_cell_trans_value"), transferMoney(trans.transAmount)},
                   {rt::localized("regular_list_cell_transfer_fee"), transferMoney(trans.transFee)},
                   {rt::localized("regular_list_cell_transfer_end_money"), transferMoney(trans.payReturnAmount)}};
  }
  createRows(keyValues, 42);
  // The server's description wins over the localized note. In state 10 the note key is empty, so
  // no line is drawn even if a description arrived.
  if (!note.empty()) createNote(trans.transferDesc.empty() ? rt::localized(note) : trans.transferDesc);
}

void ZQRRegularItemCell::createRows(const std::vector<std::pair<std::string, std::string>>& keyValues, double top) {
  if (keyValues.empty()) return;
  const double w = bounds().width();
  // The first key sets the column width for all rows, which keeps the values aligned. front()
  // relies on the empty check above. A key 48 wide puts the values at 18 + 48 + 20 = 86.
  const double keyWidth = widthIn12(keyValues.front().first);
  double y = top;
  for (const auto& [key, value] : keyValues) {
    auto keyLabel = itemLabel({18, y, keyWidth, kOrderRowHeight}, 12, kGrey, key);
    auto valueLabel = itemLabel({18 + keyWidth + 20, y, w - (18 + keyWidth) - 56, kOrderRowHeight}, 12, kDark, value);
    addSubview(keyLabel);
    addSubview(valueLabel);
    rows.emplace_back(keyLabel, valueLabel);
    y += kOrderRowHeight + kOrderRowGap;
  }
}

void ZQRRegularItemCell::createNote(const std::string& text) {
  // The note goes 10 below the last row; 42, the top of the transfer rows, serves when there are
  // none.
  const double lastBottom = rows.empty() ? 42 : rows.back().first->frame().maxY();
  noteLabel = itemLabel({18, lastBottom + 10, bounds().width() - 36, 12}, 10, kGrey, text);
  addSubview(noteLabel);
}

void ZQRRegularItemCell::createContractView() {
  const double w = bounds().width();
  // For a height of 225 the line is at 178 and the button spans 187.5 to 215.5, leaving 9.5 below
  // it. Line and button both end 14 from the right edge.
  const double barY = bounds().height() - kBarFromBottom;
  auto line = std::make_shared<uikit::View>(Rect{18, barY, w - 32, 0.5});
  line->backgroundColor = Color::rgb(226, 226, 226);
  addSubview(line);
  contractButton = std::make_shared<uikit::Button>(Rect{w - 104, line->frame().maxY() + 9, 90, 28});
  contractButton->setTitle(rt::localized("regular_list_cell_show_contract"));
  contractButton->setTitleColor(kBlue);
  contractButton->titleLabel()->font = Font::system(12);
  contractButton->layer()->cornerRadius = 3;
  contractButton->layer()->borderWidth = 1;
  contractButton->layer()->borderColor = kBlue;
  // The cell holds the button and the button its action, so a strong pointer here would keep the
  // cell alive for good.
  std::weak_ptr<ZQRRegularItemCell> weak = std::static_pointer_cast<ZQRRegularItemCell>(sharedView());
  contractButton->addAction(
      [weak](uikit::Control&) {
        if (auto cell = weak.lock()) cell->buttonClick();
      },
      uikit::TouchUpInside);
  addSubview(contractButton);
}

void ZQRRegularItemCell::buttonClick() {
  // orderCode was copied at creation, so a tap needs no access to the order itself. Without a
  // block the tap does nothing.
  if (contractBlock) contractBlock(orderCode);
}

}  // namespace qf::mine
