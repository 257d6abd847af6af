/*
 * Lays out a coupon cell once and then fills it from a coupon model. initWithStyle creates the
 * views through build; loadCouponInfo writes the texts and ends by choosing background, colours
 * and check mark from the status. Loading relies on the views that build made, so cells should
 * come from initWithStyle.
 */
#include "features/buy/ZQRCouponInfoTableViewCell.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace qf::buy {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<ZQRCouponInfoTableViewCell> ZQRCouponInfoTableViewCell::initWithStyle(
    Style style, const std::string& reuseIdentifier) {
  auto cell = std::make_shared<ZQRCouponInfoTableViewCell>(style, reuseIdentifier);
  cell->build();
  return cell;
}

void ZQRCouponInfoTableViewCell::build() {
  const double width = uikit::Screen::width();
  backgroundColor = Color::clear();
  selectionStyle = SelectionStyle::None;
  auto content = contentView();
  backgroundImageView = std::make_shared<uikit::ImageView>(Rect{12, 6, width - 24, 108});
  valueLabel = std::make_shared<uikit::Label>(Rect{12, 30, 100, 30});
  valueLabel->textAlignment = uikit::TextAlignment::Center;
  typeLabel = std::make_shared<uikit::Label>(Rect{12, 64, 100, 20});
  typeLabel->font = uikit::Font::system(16);
  typeLabel->textAlignment = uikit::TextAlignment::Center;
  // On a 375-wide screen this label runs from 124 to 339, 24 short of the background's right edge
  // at 363.
  descLabel = std::make_shared<uikit::Label>(Rect{124, 24, width - 160, 40});
  descLabel->font = uikit::Font::system(16);
  descLabel->numberOfLines = 2;
  dateLabel = std::make_shared<uikit::Label>(Rect{124, 80, width - 160, 14});
  dateLabel->font = uikit::Font::system(10);
  checkImageView = std::make_shared<uikit::ImageView>(Rect{width - 48, 12, 24, 24}, uikit::Image::named("checked"));
  checkImageView->hidden = true;
  // The background goes in first so that it lies behind the labels, and the check mark last so
  // that it lies on top.
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{backgroundImageView, valueLabel, typeLabel,
                                                                          descLabel, dateLabel, checkImageView}) {
    content->addSubview(v);
  }
}

void ZQRCouponInfoTableViewCell::loadCouponInfo(const ZQRPromotionModel& coupon) {
  uikit::TextAttributes big;
  big.font = uikit::Font::system(24);
  uikit::TextAttributes small;
  small.font = uikit::Font::system(12);
  // Value and unit share one label in two sizes, 24 and 12. Missing fields become empty text,
  // which also clears what an earlier coupon left in the cell.
  uikit::AttributedString value(coupon.prefValue.value_or(""), big);
  value.append(coupon.unit.value_or(""), small);
  valueLabel->setAttributedText(value);
  typeLabel->setText(coupon.name.value_or(""));
  descLabel->setText(coupon.remark.value_or(""));
  dateLabel->setText("有效期至" + coupon.endTime.value_or(""));
  // A coupon without a status is shown as a normal one.
  updateCellUIWithCouponStatus(coupon.status.value_or(kNormal));
}

void ZQRCouponInfoTableViewCell::updateCellUIWithCouponStatus(int64_t status) {
  // Hidden before the status is looked at, so a cell that last showed a chosen coupon loses its
  // mark when it turns unusable.
  checkImageView->hidden = true;
  auto background = [this](const std::string& name) {
    backgroundImageName = name;
    backgroundImageView->setImage(uikit::Image::named(name));
  };
  if (status == kUnusable) {
    background("image_coupon_disable_bg");
    for (const auto& l : {valueLabel, typeLabel, descLabel, dateLabel}) l->textColor = Color::rgb(194, 194, 194);
  } else if (status == kNormal || status == kChosen) {
    background("image_coupon_bg");
    valueLabel->textColor = Color::rgb(254, 78, 78);
    typeLabel->textColor = Color::rgb(51, 51, 51);
    descLabel->textColor = Color::rgb(51, 51, 51);
    dateLabel->textColor = Color::rgb(37, 145, 255);
    // Normal and chosen coupons look the same except for this mark.
    checkImageView->hidden = status != kChosen;
  }
}

}  // namespace qf::buy
