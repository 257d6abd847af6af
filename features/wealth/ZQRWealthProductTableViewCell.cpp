/*
 * Draws a product as a picture with texts laid over it. buildViews has to run first, since
 * updateDisplay writes straight into the views it creates. After that, updateDisplay may run again
 * for each new dataInfo, and it either fills the texts or hides their container.
 */
#include "features/wealth/ZQRWealthProductTableViewCell.h"

#include "features/wealth/WealthCellStyle.h"
#include "features/wealth/models/ZQRSingleProductModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"

namespace qf::wealth {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

void ZQRWealthProductTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, heightForCell()});
  // The picture and the text container share one rectangle. On a 375-point screen it is 355 wide
  // and 160 high, which leaves 10 points free at the left, right and top of the cell.
  backImageView = std::make_shared<uikit::ImageView>(Rect{10, 10, w - 20, heightForCell() - 10});
  continerView = std::make_shared<uikit::View>(Rect{10, 10, w - 20, heightForCell() - 10});
  nameLabel = std::make_shared<uikit::Label>(Rect{15, 15, w - 50, 20});
  descLabel = std::make_shared<uikit::Label>(Rect{15, 40, w - 50, 18});
  rateLabel = std::make_shared<uikit::Label>(Rect{15, 90, w - 50, 40});
  rateLabel->font = Font::system(35);
  showLable = std::make_shared<uikit::Label>(Rect{15, 130, 100, 16});
  showLable->setText("预期年化");
  // rateLabel stays out of this loop because it keeps its larger font and gets its colour in
  // updateDisplay.
  for (const auto& label : {nameLabel, descLabel, showLable}) {
    label->font = Font::system(13);
    label->textColor = Color::white();
  }
  contentView()->addSubview(backImageView);
  contentView()->addSubview(continerView);
  for (const auto& label : {nameLabel, descLabel, rateLabel, showLable}) continerView->addSubview(label);
}

void ZQRWealthProductTableViewCell::updateDisplay() {
  auto product = cellstyle::productOf(dataInfo);
  // Without a product the views keep what they showed before.
  if (!product) return;
  uikit::ImageLoader::shared().loadImage(backImageView, product->backgroundUrl,
                                         uikit::Image::named("financing_activity_default"), nullptr);
  if (product->isEmpty) {
    continerView->hidden = true;
    return;
  }
  // Undoes the hiding that an earlier picture-only entry may have left on this cell.
  continerView->hidden = false;
  nameLabel->setText(product->displayName);
  // Term and minimum amount appear together or not at all; the empty text also clears what a
  // former product left.
  descLabel->setText(product->minPurchaseAmount ? cellstyle::numberText(product->period) + "天期限  " +
                                                      cellstyle::trimmedYuan(product->minPurchaseAmount) + "元起投"
                                                : std::string());
  cellstyle::showRate(*rateLabel, product->userAnnualRate, Color::white());
}

}  // namespace qf::wealth
