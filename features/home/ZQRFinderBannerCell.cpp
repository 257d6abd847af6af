/*
 * Builds the Discover tab's banner row in code and fills it from its item. loadFromLayout
 * registers the builder and loads the cell; the builder makes the views before handing the cell
 * over, which is why layoutSubviews and updateDisplay use the view pointers unchecked.
 */
#include "features/home/ZQRFinderBannerCell.h"

#include <any>
#include <mutex>

#include "features/home/client/ZQRBannerItemModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::home {
namespace {

uikit::LayoutLoad buildFinderBannerCell(const std::shared_ptr<uikit::Responder>&) {
  // The constructor leaves the three view pointers null, so buildViews has to run before the
  // labels are hidden.
  auto cell = std::make_shared<ZQRFinderBannerCell>();
  cell->buildViews();
  cell->awakeFromNib();
  cell->bannerTitle->hidden = true;
  cell->bannerSubtitle->hidden = true;
  uikit::LayoutLoad load;
  load.topLevelObjects = {cell};
  return load;
}

}  // namespace

// At a width of 375 this gives 108 + 10 = 118. layoutSubviews gives the picture the 108, leaving
// 10 free below it, so the ratio must match in both places.
double ZQRFinderBannerCell::heightForCell() { return uikit::Screen::width() * 108 / 375 + 10; }

ZQRFinderBannerCell::ZQRFinderBannerCell() : ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

void ZQRFinderBannerCell::buildViews() {
  setFrame({0, 0, uikit::Screen::width(), heightForCell()});
  bannerImage = std::make_shared<uikit::ImageView>();
  bannerTitle = std::make_shared<uikit::Label>();
  bannerTitle->font = uikit::Font::system(18);
  bannerSubtitle = std::make_shared<uikit::Label>();
  bannerSubtitle->font = uikit::Font::system(13);
  for (const auto& v : std::vector<std::shared_ptr<uikit::View>>{bannerImage, bannerTitle, bannerSubtitle})
    contentView()->addSubview(v);
}

std::shared_ptr<ZQRFinderBannerCell> ZQRFinderBannerCell::loadFromLayout() {
  static std::once_flag once;
  // The builder is registered once per process, before the first load needs it. The cast below
  // gives null if the loaded object is of another type.
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kIdentifier, buildFinderBannerCell); });
  return std::dynamic_pointer_cast<ZQRFinderBannerCell>(uikit::LayoutResources::load(kIdentifier).first());
}

void ZQRFinderBannerCell::layoutSubviews() {
  ZRQBaseTableViewCell::layoutSubviews();
  const double w = bounds().width();
  bannerImage->setFrame({0, 0, w, w * 108 / 375});
  bannerTitle->setFrame({20, 25, w - 40, 22});
  bannerSubtitle->setFrame({20, 55, w - 40, 16});
}

void ZQRFinderBannerCell::updateDisplay() {
  // The pointer form of any_cast gives null instead of throwing when dataInfo is empty or holds
  // another type; the row then keeps what it showed before.
  const auto* item = std::any_cast<ZQRBannerItemModel>(&dataInfo);
  if (!item) return;
  bannerTitle->setText(item->title);
  bannerSubtitle->setText(item->subtitle);
  uikit::ImageLoader::shared().loadImage(bannerImage, item->pic, uikit::Image::named("public_default_pic"), nullptr);
}

}  // namespace qf::home
