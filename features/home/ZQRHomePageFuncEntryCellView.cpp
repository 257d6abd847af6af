/*
 * Creates one entry's icon and title, starts the icon's image and places both. initWithFrame does
 * the first layout itself; later passes through layoutSubviews only move the two views and set the
 * title's size.
 */
#include "features/home/ZQRHomePageFuncEntryCellView.h"

#include <algorithm>

#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace qf::home {

std::shared_ptr<ZQRHomePageFuncEntryCellView> ZQRHomePageFuncEntryCellView::initWithFrame(
    uikit::Rect frame, const ZQRBannerItemModel& itemInfo) {
  auto cell = std::make_shared<ZQRHomePageFuncEntryCellView>(frame);
  // A column narrower than the icon shrinks it: a width of 40 gives a 40 by 40 icon, a width of 75
  // keeps 53.
  const double side = std::min(frame.width(), kIconSide);
  cell->iconImgView = std::make_shared<uikit::ImageView>(uikit::Rect{0, 0, side, side});
  cell->titleLabel = std::make_shared<uikit::Label>();
  cell->titleLabel->setText(itemInfo.title);
  cell->titleLabel->textColor = uikit::Color::rgb(51, 51, 51);
  cell->titleLabel->textAlignment = uikit::TextAlignment::Center;
  cell->titleLabel->font = uikit::Font::system(12);
  cell->addSubview(cell->iconImgView);
  cell->addSubview(cell->titleLabel);
  cell->setButtonImageWithUrlString(itemInfo.pic);
  cell->layoutSubviews();
  return cell;
}

void ZQRHomePageFuncEntryCellView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  // Read from the icon, so a later change of the cell's width recentres it without resizing it.
  const double side = iconImgView->frame().width();
  iconImgView->setCenter({width / 2, side / 2});
  // With a 53-point icon the title starts at 54 and ends at 66.
  titleLabel->setFrame({0, iconImgView->frame().maxY() + 1, width, 12});
}

void ZQRHomePageFuncEntryCellView::setButtonImageWithUrlString(const std::string& urlString) {
  if (urlString.empty()) return;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. An
  // "http:" address fails it and is taken as an image name.
  if (urlString.rfind("https", 0) == 0) {
    uikit::ImageLoader::shared().loadImage(iconImgView, urlString, nullptr, nullptr);
  } else {
    iconImgView->setImage(uikit::Image::named(urlString));
  }
}

}  // namespace qf::home
