/*
 * Lays out a list row for a fixed-term product and fills it from the model held in dataInfo.
 * buildViews makes the subviews and must run before updateDisplay, which writes into them without
 * null checks. updateDisplay stores the product and its on-sale flag first, because buyStatue and
 * creatProductTag read both to choose texts and colours. buyStatue also works out the sold share,
 * which sets the bar and the place of the state text along it.
 */
#include "features/wealth/ZQRFiedListTableViewCell.h"

#include "features/wealth/SaleState.h"
#include "features/wealth/WealthCellStyle.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "network/NSNumberAmount.h"
#include "network/NSStringCommon.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "ui/categories/NSStringMeasure.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::wealth {

using uikit::Color;
using uikit::Font;
using uikit::LayoutAttribute;
using uikit::Rect;
namespace style = cellstyle;

namespace {

const Color kOffGrey = Color::rgb(163, 176, 186);

}  // namespace

void ZQRFiedListTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, heightForCell()});
  titleLabel = std::make_shared<uikit::Label>(Rect{15, 15, w - 30, 20});
  titleLabel->font = Font::system(15);
  continerView = std::make_shared<uikit::View>(Rect{15, 42, 0, kTagHeight});
  rateLable = std::make_shared<uikit::Label>(Rect{15, 70, w - 30, 48});
  desLabel = std::make_shared<uikit::Label>(Rect{15, 130, w - 30, 18});
  desLabel->font = Font::system(12);
  sliderView = std::make_shared<ZQRSliderdView>(Rect{15, 165, kStateTrack, 10});
  statleShowLabel = std::make_shared<uikit::Label>(Rect{15, 180, 80, 15});
  statleShowLabel->font = Font::system(11);
  showImage = std::make_shared<uikit::ImageView>(Rect{w - 95, 60, 70, 70});
  showImage->setImage(uikit::Image::named("financing_sold_out"));
  for (const std::shared_ptr<uikit::View>& sub : std::initializer_list<std::shared_ptr<uikit::View>>{
           titleLabel, continerView, rateLable, desLabel, sliderView, statleShowLabel, showImage}) {
    contentView()->addSubview(sub);
  }
  // Kept as a member because buyStatue changes its constant to move the state text along the bar.
  showLableConstraints = statleShowLabel->pin(LayoutAttribute::Leading, sliderView, LayoutAttribute::Leading, 0);
}

void ZQRFiedListTableViewCell::updateDisplay() {
  // The pointer form of any_cast gives null instead of throwing when dataInfo is empty or holds
  // another type; item_ is then null and the update stops.
  auto* held = std::any_cast<std::shared_ptr<ZQRProjectDetailModel>>(&dataInfo);
  item_ = held ? *held : nullptr;
  if (!item_) return;
  titleLabel->setText(item_->displayName);
  const int64_t flag = item_->buyFlag.value_or(0);
  // A missing flag counts as 0, so as on sale; values other than 0 and 1 turn the row grey.
  onSale_ = flag == 0 || flag == 1;
  buyStatue();
  creatProductTag();
}

void ZQRFiedListTableViewCell::buyStatue() {
  const auto& item = *item_;
  // The description, every "●" small.
  const std::string text = style::numberText(item.period) + "天期限   ●   风险" +
                           item.riskRankDescribe().value_or("") + "   ●   " +
                           network::getAmoutYuan(item.minPurchaseAmount ? nlohmann::json(*item.minPurchaseAmount)
                                                                        : nlohmann::json()) +
                           "元起投";
  uikit::AttributedString description(text);
  description.addColor({0, description.length()}, onSale_ ? style::detailGrey() : kOffGrey);
  description.addFont({0, description.length()}, desLabel->font);
  const std::string dot = "●";
  // find counts UTF-8 bytes while the attribute ranges count UTF-16 units, so each position is
  // converted. In "30天期限   ●" the dot is at byte 14 but at unit 8. The smaller font goes on after
  // the full-length one, to replace it at the dots.
  for (size_t at = text.find(dot); at != std::string::npos; at = text.find(dot, at + dot.size())) {
    description.addFont({uikit::utf16::length(text.substr(0, at)), uikit::utf16::length(dot)}, Font::system(9));
  }
  desLabel->setAttributedText(description);

  titleLabel->textColor = onSale_ ? style::darkText() : kOffGrey;
  uikit::topYieldAttributedString(*rateLable, network::scoreFormat(item.userAnnualRate),
                                    onSale_ ? style::rateRed() : kOffGrey);
  showImage->hidden = onSale_;

  const bool hasTotal = item.totalStock.value_or(0) != 0;
  // A zero or missing total skips the division and, like an off-sale product, counts as fully
  // sold.
  sold_ = hasTotal && onSale_ ? soldFraction(item.usableStock, item.totalStock) : 1.0f;
  sliderView->setTineColor(Color::white());
  sliderView->showProgressPercen(sold_, style::trackGrey(), onSale_ ? style::progressBlue() : kOffGrey);

  const std::string state = onSale_ ? fixedListSaleText(sold_) : "抢光了";
  statleShowLabel->setText(state);
  statleShowLabel->textColor = state == "抢光了" ? style::rateRed() : style::progressBlue();
  const double constant = style::stateLabelConstant(sold_, kStateTrack, *statleShowLabel);
  showLableConstraints->setConstant(constant);
  style::slideIn(*statleShowLabel, constant);
}

void ZQRFiedListTableViewCell::creatProductTag() {
  // Walks a copy, since removing a tag changes the container's own list. Without the clearing, a
  // refilled row would pile up tags.
  for (const auto& old : std::vector<std::shared_ptr<uikit::View>>(continerView->subviews())) old->removeFromSuperview();
  std::vector<std::string> tags;
  if (item_->isTransfer()) tags.push_back("可转让");
  if (item_->isNewUser()) tags.push_back("新手");
  const Color colour = onSale_ ? style::tagGold() : kOffGrey;
  double x = 0;
  for (const auto& text : tags) {
    const Font font = Font::system(12);
    const double width = uikit::stringWidthWithFont(text, font, kTagHeight) + 3;
    // The gap goes before each tag but the first. Text widths of 36 and 24 give tags 39 and 27
    // wide at x 0 and 44, and a container width of 71.
    if (x > 0) x += kTagGap;
    auto tag = std::make_shared<uikit::Label>(Rect{x, 0, width, kTagHeight});
    tag->font = font;
    tag->textAlignment = uikit::TextAlignment::Center;
    tag->textColor = colour;
    tag->layer()->cornerRadius = 2;
    tag->layer()->borderWidth = 1;
    tag->layer()->borderColor = colour;
    tag->setText(text);
    continerView->addSubview(tag);
    x += width;
  }
  auto frame = continerView->frame();
  frame.size.width = x;
  continerView->setFrame(frame);
}

}  // namespace qf::wealth
