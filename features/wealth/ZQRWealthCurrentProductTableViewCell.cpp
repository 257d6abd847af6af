/*
 * Draws the current-deposit card in steps that build on one another. buildViews makes the views
 * and two leading constraints, awakeFromNib then alters those constraints and the rate font on
 * small screens, and updateDisplay fills the views from dataInfo. The product's buyFlag decides
 * the fading, the sold-out stamp and which text the last line gets.
 */
#include "features/wealth/ZQRWealthCurrentProductTableViewCell.h"

#include "features/wealth/WealthCellStyle.h"
#include "features/wealth/models/ZQRSingleProductModel.h"
#include "foundation/NSDateCommon.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace qf::wealth {

using uikit::Font;
using uikit::LayoutAttribute;
using uikit::Rect;
namespace style = cellstyle;

void ZQRWealthCurrentProductTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, heightForCell()});
  nameLabel = std::make_shared<uikit::Label>(Rect{24, 12, w - 48, 20});
  nameLabel->font = Font::system(14);
  rateLabel = std::make_shared<uikit::Label>(Rect{24, 40, 150, 44});
  rateLabel->font = Font::system(40);
  tempLable = std::make_shared<uikit::Label>(Rect{24, 88, 100, 16});
  tempLable->font = Font::system(12);
  tempLable->setText("七日年化");
  hintLabel = std::make_shared<uikit::Label>(Rect{180, 50, w - 204, 18});
  hintLabel->font = Font::system(14);
  descLabel = std::make_shared<uikit::Label>(Rect{180, 74, w - 204, 16});
  descLabel->font = Font::system(12);
  sallOutIamgeView = std::make_shared<uikit::ImageView>(Rect{w - 94, 30, 70, 70});
  sallOutIamgeView->setImage(uikit::Image::named("financing_sold_out"));
  // The stamp is added last so that it lies above the labels: it spans w - 94 to w - 24, the right
  // end of the strip the hint and description lines use.
  for (const std::shared_ptr<uikit::View>& sub : std::initializer_list<std::shared_ptr<uikit::View>>{
           nameLabel, rateLabel, tempLable, hintLabel, descLabel, sallOutIamgeView}) {
    contentView()->addSubview(sub);
  }
  hintLeadingConstraint = hintLabel->pin(LayoutAttribute::Leading, rateLabel, LayoutAttribute::Trailing, 6);
  descLeadingContraint = descLabel->pin(LayoutAttribute::Leading, rateLabel, LayoutAttribute::Trailing, 6);
}

// buildViews must have run, as this goes straight to the constraints and the rate label.
void ZQRWealthCurrentProductTableViewCell::awakeFromNib() {
  ZRQBaseTableViewCell::awakeFromNib();
  if (style::smallScreen()) {
    hintLeadingConstraint->setConstant(10);
    descLeadingContraint->setConstant(10);
    rateLabel->font = Font::system(35);
  }
}

void ZQRWealthCurrentProductTableViewCell::updateDisplay() {
  auto product = style::productOf(dataInfo);
  // Data that yields no product leaves a reused cell showing what it showed before.
  if (!product) return;
  // A missing flag counts as 0, which is faded like 3 but has no stamp. 1 and 2 are drawn at full
  // strength.
  const int64_t flag = product->buyFlag.value_or(0);
  const bool active = flag == 1 || flag == 2;
  for (const auto& label : {nameLabel, rateLabel, descLabel, tempLable}) {
    label->textColor = style::faded(style::nameGrey(), active);
  }
  hintLabel->textColor = style::faded(style::darkText(), active);
  sallOutIamgeView->hidden = flag != 3;
  nameLabel->setText(product->displayName);
  const auto rateColor = style::faded(style::rateRed(), active);
  style::showRate(*rateLabel, product->minLast7AnnualRate, rateColor);
  style::appendFrom(*rateLabel, rateColor);
  hintLabel->setText(product->productDesc);
  if (flag == 2) {
    const auto& start = product->startTime;
    // Without a start time the line is just "开售".
    descLabel->setText((start ? foundation::serverDateText(*start, "yyyy-MM-dd HH:mm:ss") : std::string()) + "开售");
  } else {
    descLabel->setText(style::riskLine(*product));
  }
}

}  // namespace qf::wealth
