/*
 * Draws a large product card whose position details depend on the screen size and on the row. The
 * calls build on one another: buildViews creates the views and constraints, awakeFromNib adjusts
 * those constraints for small screens and styles the button, and updateDisplay fills in the
 * product. Four of the constraints are kept for the small-screen adjustment and one for the
 * row-dependent top edge of the picture.
 */
#include "features/wealth/ZQRWealthTopProductTableViewCell.h"

#include "features/wealth/WealthCellStyle.h"
#include "features/wealth/models/ZQRSingleProductModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"

namespace qf::wealth {

using uikit::Color;
using uikit::Font;
using uikit::LayoutAttribute;
using uikit::Rect;

void ZQRWealthTopProductTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, heightForCell()});
  backGroundImageView = std::make_shared<uikit::ImageView>(Rect{0, 0, w, heightForCell()});
  continerView = std::make_shared<uikit::View>(Rect{0, 64, w, heightForCell() - 64});
  rateLabel = std::make_shared<uikit::Label>(Rect{20, 10, w - 40, 50});
  rateLabel->font = Font::system(45);
  rateDescLabel = std::make_shared<uikit::Label>(Rect{20, 62, 80, 18});
  incomeLabel = std::make_shared<uikit::Label>(Rect{110, 62, w - 130, 18});
  // The width stops the name 10 points short of the button: on a 375-point screen it runs from 20
  // to 255, and the button starts at 265.
  nameLabel = std::make_shared<uikit::Label>(Rect{20, 100, w - 140, 20});
  descLabel = std::make_shared<uikit::Label>(Rect{20, 124, w - 140, 18});
  buyButton = std::make_shared<uikit::Button>(Rect{w - 110, 104, 90, 32});
  buyButton->setTitle("立即购买");
  // It has no action of its own: a touch on it selects the card's row.
  buyButton->userInteractionEnabled = false;
  auto line = std::make_shared<uikit::View>(Rect{100, 62, 1, 18});
  for (const auto& label : {rateDescLabel, incomeLabel, nameLabel, descLabel}) {
    label->font = Font::system(13);
    label->textColor = Color::white();
  }
  contentView()->addSubview(backGroundImageView);
  contentView()->addSubview(continerView);
  // The element type is spelled out because the list mixes labels, a plain view and a button, from
  // which no common type could be deduced.
  for (const std::shared_ptr<uikit::View>& sub :
       std::initializer_list<std::shared_ptr<uikit::View>>{rateLabel, rateDescLabel, line, incomeLabel, nameLabel,
                                                           descLabel, buyButton}) {
    continerView->addSubview(sub);
  }
  // Kept so that updateDisplay can move the top edge. Row 0 gets 0; another row, or a cell without
  // an index path, gets 10, which leaves 220 of the 230 points for the picture.
  topbackImageViewContraint = backGroundImageView->pin(LayoutAttribute::Top, contentView(), LayoutAttribute::Top, 0);
  // The picture fills the card whatever its own size, never over the next one.
  backGroundImageView->pin(LayoutAttribute::Leading, contentView(), LayoutAttribute::Leading, 0);
  backGroundImageView->pin(LayoutAttribute::Trailing, contentView(), LayoutAttribute::Trailing, 0);
  backGroundImageView->pin(LayoutAttribute::Bottom, contentView(), LayoutAttribute::Bottom, 0);
  // These constants repeat the frames above: the label ends at 20 + 80 = 100, where the line
  // starts, and 100 + 1 + 9 = 110 is where incomeLabel starts.
  lineLeadingContraint = line->pin(LayoutAttribute::Leading, rateDescLabel, LayoutAttribute::Trailing, 0);
  incomeLabelLeadingConstraint = incomeLabel->pin(LayoutAttribute::Leading, line, LayoutAttribute::Trailing, 9);
  nameLabelLeadingConstraint = nameLabel->pin(LayoutAttribute::Leading, continerView, LayoutAttribute::Leading, 20);
  descLabelLeadingContraint = descLabel->pin(LayoutAttribute::Leading, continerView, LayoutAttribute::Leading, 20);
}

void ZQRWealthTopProductTableViewCell::awakeFromNib() {
  ZRQBaseTableViewCell::awakeFromNib();
  // Needs the constraints from buildViews. The line moves 13 points back over the end of
  // rateDescLabel and the gap after it shrinks from 9 to 5, so incomeLabel starts 17 points
  // further left.
  if (cellstyle::smallScreen()) {
    lineLeadingContraint->setConstant(-13);
    incomeLabelLeadingConstraint->setConstant(5);
    nameLabelLeadingConstraint->setConstant(10);
    descLabelLeadingContraint->setConstant(10);
    incomeLabel->font = Font::system(16);
    rateLabel->font = Font::system(40);
  }
  buyButton->layer()->cornerRadius = 4;
  buyButton->layer()->borderWidth = 1;
  buyButton->layer()->borderColor = Color::white(0.7);
}

void ZQRWealthTopProductTableViewCell::updateDisplay() {
  auto product = cellstyle::productOf(dataInfo);
  // Leaves before the constraint or a text is touched, so the cell keeps its former look.
  if (!product) return;
  // The first card reaches up under the tab's clear bar.
  topbackImageViewContraint->setConstant(indexPath && indexPath->row == 0 ? 0 : 10);
  // Loaded ahead of the isEmpty check, because a picture-only entry needs its picture too.
  uikit::ImageLoader::shared().loadImage(backGroundImageView, product->backgroundUrl,
                                         uikit::Image::named("financing_top_bg_1080"), nullptr);
  if (product->isEmpty) {
    continerView->hidden = true;
    return;
  }
  // A reused cell may still be hidden from a picture-only entry.
  continerView->hidden = false;
  cellstyle::showRate(*rateLabel, product->userAnnualRate, Color::white());
  // Type 1 shows its term in days beside an expected rate; any other type shows its description
  // beside yesterday's rate.
  if (product->projectType == 1) {
    incomeLabel->setText("理财期限 " + cellstyle::numberText(product->period) + "天");
    rateDescLabel->setText("预期年化");
  } else {
    incomeLabel->setText(product->productDesc);
    rateDescLabel->setText("昨日年化");
    // Works on the label that showRate has just filled, so it has to stay after that call.
    cellstyle::appendFrom(*rateLabel, Color::white());
  }
  nameLabel->setText(product->displayName);
  descLabel->setText(cellstyle::riskLine(*product));
}

}  // namespace qf::wealth
