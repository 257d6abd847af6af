/*
 * Draws one news row: a picture that scales with the screen width, then a one-line title and a
 * summary of up to three lines. loadFromLayout builds the cell, updateDisplay fills it from
 * dataInfo, and layoutSubviews places the views. The row height and the frames are worked out
 * separately from the same ratio, so they have to stay in step.
 */
#include "features/home/ZQRFinderNewsListCell.h"

#include <any>
#include <mutex>

#include "features/home/client/ZQRMessageNewsRecommendModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/categories/UILabelVerticalAlign.h"

namespace qf::home {
namespace {

constexpr double kPictureShare = 191.5;

uikit::LayoutLoad buildFinderNewsListCell(const std::shared_ptr<uikit::Responder>&) {
  auto cell = std::make_shared<ZQRFinderNewsListCell>();
  cell->buildViews();
  // Called by hand after buildViews, so the subviews exist by the time it runs.
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects = {cell};
  return load;
}

}  // namespace

double ZQRFinderNewsListCell::heightForCell() {
  // The picture scales while the 108.5 around it stays fixed. At width 375 the picture is 340 *
  // 191.5 / 340 = 191.5 high and the row 300; at 320 it is about 160.5 and the row about 269.
  return (uikit::Screen::width() - 35) * kPictureShare / 340 + 300 - kPictureShare;
}

ZQRFinderNewsListCell::ZQRFinderNewsListCell() : ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

void ZQRFinderNewsListCell::buildViews() {
  setFrame({0, 0, uikit::Screen::width(), heightForCell()});
  newsImage = std::make_shared<uikit::ImageView>();
  newsTitle = std::make_shared<uikit::Label>();
  newsTitle->font = uikit::Font::system(16);
  newsTitle->textColor = uikit::Color::rgb(51, 51, 51);
  newsBrief = std::make_shared<uikit::Label>();
  newsBrief->font = uikit::Font::system(13);
  newsBrief->textColor = uikit::Color::rgb(153, 153, 153);
  newsBrief->numberOfLines = 3;
  for (const auto& v : std::vector<std::shared_ptr<uikit::View>>{newsImage, newsTitle, newsBrief})
    contentView()->addSubview(v);
}

std::shared_ptr<ZQRFinderNewsListCell> ZQRFinderNewsListCell::loadFromLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kIdentifier, buildFinderNewsListCell); });
  return std::dynamic_pointer_cast<ZQRFinderNewsListCell>(uikit::LayoutResources::load(kIdentifier).first());
}

void ZQRFinderNewsListCell::layoutSubviews() {
  ZRQBaseTableViewCell::layoutSubviews();
  const double w = bounds().width() - 35;
  const double pictureHeight = w * kPictureShare / 340;
  newsImage->setFrame({17.5, 15, w, pictureHeight});
  newsTitle->setFrame({17.5, 25 + pictureHeight, w, 20});
  // The summary ends at 95 plus the picture height, which leaves 13.5 free at the bottom of the
  // row. A taller summary needs a larger constant in heightForCell.
  newsBrief->setFrame({17.5, 50 + pictureHeight, w, 45});
}

void ZQRFinderNewsListCell::updateDisplay() {
  // The pointer form of any_cast gives null for an empty or differently typed dataInfo, and the
  // row then keeps what it showed.
  const auto* item = std::any_cast<ZQRMessageNewsRecommendModel>(&dataInfo);
  if (!item) return;
  newsTitle->setText(item->title);
  newsBrief->setText(item->brief);
  // Done after setText, so the alignment works on the new summary.
  uikit::alignTop(*newsBrief);
  uikit::ImageLoader::shared().loadImage(newsImage, item->titlePic, uikit::Image::named("public_default_pic"), nullptr);
}

}  // namespace qf::home
