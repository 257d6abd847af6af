/*
 * Builds a box of stacked, centred texts and a picture, then fills in the amount and title.
 * initBox() creates the views, so it has to run before configMoney(), which writes to them. show()
 * lets the base class present the box, then puts a close icon on the layer beneath it.
 */
#include "features/cards/base/ZQRCashBox.h"

#include <cmath>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace qf::cards {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

namespace {

std::shared_ptr<uikit::Label> cashBoxLabel(Rect frame, double size, Color color) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = Font::system(size);
  label->textColor = color;
  label->textAlignment = uikit::TextAlignment::Center;
  return label;
}

}  // namespace

double ZQRCashBox::offHeight() const { return uikit::Screen::height() / 4; }

void ZQRCashBox::initBox(std::function<void(int)> action) {
  InfoBox::initBox(std::move(action));
  const double w = selfWidth();
  const auto red = Color::rgb(254, 78, 78);
  titleLabel = cashBoxLabel({0, 20, w, 30}, 16, red);
  titleLabel->setText("获得体验金");
  moneyLabel = cashBoxLabel({0, titleLabel->frame().maxY(), w, 36}, 30, red);
  // The title ends at 50 and the amount at 86, so the picture ends at 215.5 and the note at 238.5,
  // just inside the height of 240.
  picture = std::make_shared<uikit::ImageView>(Rect{35, moneyLabel->frame().maxY(), 190, 129.5},
                                               uikit::Image::named("cash"));
  noteLabel = cashBoxLabel({0, picture->frame().maxY() + 5, w, 18}, 12, Color::rgb(153, 153, 153));
  noteLabel->setText("已存入我的-优惠券");
  for (const std::shared_ptr<uikit::View>& view :
       {std::static_pointer_cast<uikit::View>(titleLabel), std::static_pointer_cast<uikit::View>(moneyLabel),
        std::static_pointer_cast<uikit::View>(picture), std::static_pointer_cast<uikit::View>(noteLabel)}) {
    addSubview(view);
  }
}

void ZQRCashBox::configMoney(double money, const std::optional<std::string>& name) {
  // Whole yuan; nothing below zero or not a number is an amount granted.
  const double whole = std::isfinite(money) && money > 0 ? std::floor(money) : 0;
  // The integer cast drops the decimals to_string() would print for a double: 12.9 shows as "12元",
  // -3 as "0元". The amount is taken as yuan, without conversion.
  moneyLabel->setText(std::to_string(static_cast<unsigned long long>(whole)) + "元");
  titleLabel->setText(name ? *name : "获得体验金");
}

void ZQRCashBox::show() {
  InfoBox::show();
  const auto& layer = vision();
  // A box dropped for a newer one keeps a layer that is on no window.
  if (!layer || !showing() || !layer->superview()) return;
  // A repeated show() finds the icon by its tag and adds no second one.
  for (const auto& view : layer->subviews()) {
    if (view->tag == kCloseIconTag) return;
  }
  // On a screen 568 high this is 142 + 240 = 382, so the icon starts at 402, below the box.
  const double bottom = offHeight() + selfHeight();
  auto icon = std::make_shared<uikit::ImageView>(Rect{(uikit::Screen::width() - 26) / 2, bottom + 20, 26, 26},
                                                 uikit::Image::named("icon-关闭"));
  icon->tag = kCloseIconTag;
  layer->addSubview(icon);
}

}  // namespace qf::cards
