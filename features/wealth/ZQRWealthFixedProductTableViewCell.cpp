/*
 * Draws the fixed-term card and its sale bar. buildViews makes the views and the three constraints
 * that awakeFromNib and buyStatue later move, so it has to run first. updateDisplay turns the
 * product's flag into the cell's own buyFlag and hands over to buyStatue, which derives colours,
 * texts, stamp and bar from it. The sold share is kept in sold_, and both the bar and the position
 * of the state text follow from it.
 */
#include "features/wealth/ZQRWealthFixedProductTableViewCell.h"

#include "features/wealth/SaleState.h"
#include "features/wealth/WealthCellStyle.h"
#include "features/wealth/models/ZQRSingleProductModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace qf::wealth {

using uikit::Color;
using uikit::Font;
using uikit::LayoutAttribute;
using uikit::Rect;
namespace style = cellstyle;

void ZQRWealthFixedProductTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, heightForCell()});
  nameLabel = std::make_shared<uikit::Label>(Rect{24, 12, w - 140, 20});
  nameLabel->font = Font::system(14);
  flagBackGoundView = std::make_shared<uikit::View>(Rect{w - 110, 12, 86, 18});
  flagLabel = std::make_shared<uikit::Label>(Rect{0, 0, 86, 18});
  flagLabel->font = Font::system(11);
  flagLabel->textColor = Color::white();
  flagLabel->textAlignment = uikit::TextAlignment::Center;
  flagBackGoundView->addSubview(flagLabel);
  rateLabel = std::make_shared<uikit::Label>(Rect{24, 40, 150, 44});
  rateLabel->font = Font::system(40);
  showLable = std::make_shared<uikit::Label>(Rect{24, 86, 100, 16});
  showLable->font = Font::system(12);
  showLable->setText("预期年化");
  yeildLabel = std::make_shared<uikit::Label>(Rect{180, 50, w - 204, 18});
  yeildLabel->font = Font::system(14);
  descLabel = std::make_shared<uikit::Label>(Rect{180, 74, w - 204, 16});
  descLabel->font = Font::system(12);
  sliderView = std::make_shared<ui::ZQRSliderdProgressView>(Rect{24, 118, w - kBarMargins, 10});
  stateLabel = std::make_shared<uikit::Label>(Rect{24, 130, 80, 15});
  stateLabel->font = Font::system(11);
  sallOutIamgeView = std::make_shared<uikit::ImageView>(Rect{w - 94, 40, 70, 70});
  sallOutIamgeView->setImage(uikit::Image::named("financing_sold_out"));
  // Order is depth here: the stamp goes in last and so covers the right end of the term and risk
  // lines.
  for (const std::shared_ptr<uikit::View>& sub :
       std::initializer_list<std::shared_ptr<uikit::View>>{nameLabel, flagBackGoundView, rateLabel, showLable,
                                                           yeildLabel, descLabel, sliderView, stateLabel,
                                                           sallOutIamgeView}) {
    contentView()->addSubview(sub);
  }
  yeildLeadingConstraint = yeildLabel->pin(LayoutAttribute::Leading, rateLabel, LayoutAttribute::Trailing, 6);
  descLeadingContraint = descLabel->pin(LayoutAttribute::Leading, rateLabel, LayoutAttribute::Trailing, 6);
  // Starts level with the bar's left end; buyStatue moves it for each product through this
  // constraint.
  showLableConstraints = stateLabel->pin(LayoutAttribute::Leading, sliderView, LayoutAttribute::Leading, 0);
}

void ZQRWealthFixedProductTableViewCell::awakeFromNib() {
  ZRQBaseTableViewCell::awakeFromNib();
  if (style::smallScreen()) {
    yeildLeadingConstraint->setConstant(10);
    descLeadingContraint->setConstant(10);
    rateLabel->font = Font::system(35);
  }
}

void ZQRWealthFixedProductTableViewCell::updateDisplay() {
  auto product = style::productOf(dataInfo);
  if (!product) return;
  nameLabel->setText(product->displayName);
  // A product without a flag counts as 0 and is drawn as on sale; a flag other than 0 or 1 gives
  // the faded card.
  const int64_t flag = product->buyFlag.value_or(0);
  buyFlag = flag == 0 || flag == 1;
  buyStatue(*product);
}

// Reads buyFlag, so the cell's flag has to be set for this product before the call. Each property
// is written for both states because a reused cell still carries the last product's look.
void ZQRWealthFixedProductTableViewCell::buyStatue(const ZQRSingleProductModel& product) {
  const bool active = buyFlag;
  flagBackGoundView->backgroundColor = style::faded(style::flagOrange(), active);
  nameLabel->textColor = style::faded(style::nameGrey(), active);
  showLable->textColor = style::faded(style::detailGrey(), active);
  descLabel->setText(style::riskLine(product));
  descLabel->textColor = style::faded(style::detailGrey(), active);
  style::showRate(*rateLabel, product.userAnnualRate, style::faded(style::rateRed(), active));
  yeildLabel->setText("理财期限 " + style::numberText(product.period) + "天");
  yeildLabel->textColor = active ? style::darkText() : style::soldOutGrey();
  sallOutIamgeView->hidden = active;
  // The flag label sits inside this view and is hidden with it, so its old text may stay when the
  // activity has no name.
  flagBackGoundView->hidden = product.activityName.empty();
  if (!product.activityName.empty()) flagLabel->setText(product.activityName);

  // Off sale the stock figures are ignored and the bar is drawn full.
  sold_ = active ? soldFraction(product.usableStock, product.totalStock) : 1.0f;
  sliderView->setTineColor(Color::white());
  const Color progress = style::progressBlue();
  sliderView->showProgressPercen(sold_, style::faded(style::trackGrey(), active),
                                 active ? progress : progress.withAlpha(progress.alpha * 0.5));

  // An active product can also read "抢光了" if wealthCardSaleText returns it; the colour below goes
  // by the text, so it turns grey then too.
  const std::string text = active ? wealthCardSaleText(sold_) : "抢光了";
  stateLabel->setText(text);
  stateLabel->textColor = style::faded(text == "抢光了" ? style::soldOutGrey() : progress, active);
  // The text is set before this call because the label itself is passed in. The width is that of
  // the bar: a 375 pt screen gives 375 - 48 = 327.
  const double constant = style::stateLabelConstant(sold_, uikit::Screen::width() - kBarMargins, *stateLabel);
  showLableConstraints->setConstant(constant);
  style::slideIn(*stateLabel, constant);
}

}  // namespace qf::wealth
