/*
 * Builds three kinds of table row in code: a caption with its value, a wrapped product
 * description, and one investment record. make() creates the shared cell first and then runs
 * build(), which fills the label pointers and adds the labels to the content view, so text may be
 * set only on a cell that came from make(). The description row measures its text with the same
 * function that gives the table its row height, which keeps label and row in step.
 */
#include "features/wealth/ZQRFixedFinacialTableViewCell.h"

#include <algorithm>

#include "features/wealth/PageLabels.h"
#include "foundation/NSDateCommon.h"
#include "network/NSStringCommon.h"
#include "platform/ui/Screen.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

}  // namespace

ZQRFixedFinacialTableViewCell::ZQRFixedFinacialTableViewCell() : ui::ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

std::shared_ptr<ZQRFixedFinacialTableViewCell> ZQRFixedFinacialTableViewCell::make() {
  auto cell = std::make_shared<ZQRFixedFinacialTableViewCell>();
  cell->build();
  return cell;
}

void ZQRFixedFinacialTableViewCell::build() {
  const double w = uikit::Screen::width();
  // The two labels meet at mid-screen with a margin of 15 outside: on a width of 400 the left one
  // covers 15 to 200, the right one 200 to 385.
  leftLabel = pageLabel({15, 0, w / 2 - 15, 50}, 15, Color::rgb(102, 102, 102), uikit::TextAlignment::Left);
  rightLable = pageLabel({w / 2, 0, w / 2 - 15, 50}, 15, Color::rgb(51, 51, 51), uikit::TextAlignment::Right);
  contentView()->addSubview(leftLabel);
  contentView()->addSubview(rightLable);
  selectionStyle = SelectionStyle::None;
}

void ZQRFixedFinacialTableViewCell::initLeftStr(const std::string& left, const std::string& right,
                                                uikit::IndexPath path) {
  leftLabel->setText(left);
  rightLable->setText(right);
  indexPath = path;
}

ZQRProductIntroduction::ZQRProductIntroduction() : ui::ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

std::shared_ptr<ZQRProductIntroduction> ZQRProductIntroduction::make() {
  auto cell = std::make_shared<ZQRProductIntroduction>();
  cell->build();
  return cell;
}

void ZQRProductIntroduction::build() {
  describeLabel = pageLabel({16, 8, uikit::Screen::width() - 32, 28}, 12, Color::rgb(102, 102, 102),
                        uikit::TextAlignment::Left);
  // Zero means no line limit, so the text wraps as far as the frame set in setDescription()
  // allows.
  describeLabel->numberOfLines = 0;
  contentView()->addSubview(describeLabel);
  selectionStyle = SelectionStyle::None;
}

void ZQRProductIntroduction::setDescription(const std::string& text) {
  describeLabel->setText(text);
  const double h = heightForCellWithData(text, 0);
  // Takes the padding of 17 off again to get the text's own height. A text 60 high gives h = 77
  // and a label of 60; an empty one gives 44, so 27, which is raised to 28.
  describeLabel->setFrame({16, 8, uikit::Screen::width() - 32, std::max(h - 17, 28.0)});
}

double ZQRProductIntroduction::heightForCellWithData(const std::any& data, int64_t) {
  // The pointer form of any_cast gives null for another type instead of throwing, so a payload
  // that is no std::string is measured as empty text.
  const auto* text = std::any_cast<std::string>(&data);
  const double h = text && !text->empty()
                       ? uikit::stringHeightWithFont(*text, Font::system(12), uikit::Screen::width() - 32)
                       : 0;
  // A text 20 high would need 37 and gets the minimum of 44; one 60 high gets 77.
  return std::max(h + 17, 44.0);
}

ZQRIntroductionTableViewCell::ZQRIntroductionTableViewCell() : ui::ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

std::shared_ptr<ZQRIntroductionTableViewCell> ZQRIntroductionTableViewCell::make() {
  auto cell = std::make_shared<ZQRIntroductionTableViewCell>();
  cell->build();
  return cell;
}

std::shared_ptr<uikit::TableViewCell> ZQRIntroductionTableViewCell::noRecordsCell(double width) {
  auto cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, "ZRRNoneCell");
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  auto none = std::make_shared<uikit::Label>(uikit::Rect{0, 0, width, 60});
  none->tag = kNoneLabelTag;
  none->backgroundColor = uikit::Color::clear();
  none->textAlignment = uikit::TextAlignment::Center;
  none->font = uikit::Font::system(14);
  none->textColor = uikit::Color::rgb(102, 102, 102);
  none->setText("暂无数据");
  cell->contentView()->addSubview(none);
  return cell;
}

void ZQRIntroductionTableViewCell::build() {
  const double w = uikit::Screen::width();
  // Name (10 to 30) and time (32 to 50) are stacked on the left; the amount spans 0 to 60, centred
  // beside both in a row of 60.
  nameUserLabel = pageLabel({15, 10, w / 2 - 15, 20}, 15, Color::rgb(51, 51, 51), uikit::TextAlignment::Left);
  timeLable = pageLabel({15, 32, w / 2 - 15, 18}, 12, Color::rgb(153, 153, 153), uikit::TextAlignment::Left);
  moneyLabel = pageLabel({w / 2, 0, w / 2 - 15, 60}, 15, Color::rgb(51, 51, 51), uikit::TextAlignment::Right);
  for (const auto& l : {nameUserLabel, timeLable, moneyLabel}) contentView()->addSubview(l);
  selectionStyle = SelectionStyle::None;
}

void ZQRIntroductionTableViewCell::updateDisplay() {
  const auto* item = std::any_cast<ZQRProjectInvestmentModel>(&dataInfo);
  // Without a ZQRProjectInvestmentModel in dataInfo the labels keep the texts they had.
  if (!item) return;
  nameUserLabel->setText(item->realUserName);
  // An absent time sets blank text, so a reused cell does not go on showing the date of its former
  // record.
  timeLable->setText(item->createTime ? foundation::serverDateText(*item->createTime, "yyyy-MM-dd") : "");
  const std::string fen = item->investmentAmount ? std::to_string(*item->investmentAmount) : "";
  moneyLabel->setText(network::moneyFormatTrimWithComma(fen) + "元");
}

}  // namespace qf::wealth
