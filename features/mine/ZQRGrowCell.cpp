/*
 * Lays out one growth record in code and fills it from a GrowVo. Views are built once, by
 * initWithStyle or on first use, while setCellModel and handleLine run again for each row the cell
 * is reused for.
 */
#include "features/mine/ZQRGrowCell.h"

#include "foundation/ZQRNetworkValueText.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Screen.h"

namespace qf::mine {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<ZQRGrowCell> ZQRGrowCell::initWithStyle(Style style, const std::string& reuseIdentifier) {
  auto cell = std::make_shared<ZQRGrowCell>(style, reuseIdentifier);
  cell->build();
  return cell;
}

void ZQRGrowCell::build() {
  const double w = uikit::Screen::width();
  selectionStyle = SelectionStyle::None;
  contentView()->backgroundColor = Color::white();
  // Ends at 23 + w - 143 = w - 120, where the value label begins.
  titLab = labelWithFrame({kLineInset, 15, w - 143, 16.5}, 14, Color::rgb(51, 51, 51));
  dateLab = labelWithFrame({kLineInset, titLab->frame().maxY() + 10, w - 143, 12.5}, 12, Color::rgb(153, 153, 153));
  valueLab = labelWithFrame({w - 120, titLab->frame().maxY() - 10, 100, 12.5}, 12, Color::rgb(254, 78, 78));
  valueLab->textAlignment = uikit::TextAlignment::Right;
  // 71.5 + 0.5 ends at 72, the kRowHeight of ZQRGrowCountVc.
  line = std::make_shared<uikit::View>(Rect{kLineInset, 71.5, w - kLineInset, 0.5});
  line->backgroundColor = Color::rgb(230, 230, 230);
  contentView()->addSubview(line);
}

std::shared_ptr<uikit::Label> ZQRGrowCell::labelWithFrame(Rect frame, double fontSize, Color textColor) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = uikit::Font::system(fontSize);
  label->textColor = textColor;
  contentView()->addSubview(label);
  return label;
}

void ZQRGrowCell::setCellModel(const GrowVo& record) {
  // The inherited constructors create no labels, so a cell made without initWithStyle is built
  // here.
  if (!titLab) build();
  cellModel_ = record;
  titLab->setText(record.name);
  dateLab->setText(record.date);
  uikit::AttributedString value("+ " + foundation::valueText(record.growValue));
  // The first two units are the plus sign and the space, in grey; the number after them takes the
  // label's red.
  value.addColor({0, 2}, Color::rgb(189, 189, 189));
  value.addColor({2, value.length() - 2}, valueLab->textColor);
  valueLab->setAttributedText(value);
}

void ZQRGrowCell::handleLine(bool last) {
  if (!line) build();
  const double w = uikit::Screen::width();
  const Rect f = line->frame();
  // Both cases set the frame, since a reused cell may still have the other row's line.
  line->setFrame(last ? Rect{0, f.y(), w, f.height()} : Rect{kLineInset, f.y(), w - kLineInset, f.height()});
}

}  // namespace qf::mine
