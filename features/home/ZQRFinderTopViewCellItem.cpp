/*
 * Draws one tile: a centred white caption on a background whose colour depends on the item's type.
 * initWithData stores the item and its position and then calls updateDisplay, which sets text and
 * colour. The strip decides the tile's size, and layoutSubviews stretches both views to it.
 */
#include "features/home/ZQRFinderTopViewCellItem.h"

#include <mutex>

#include "platform/ui/LayoutResources.h"

namespace qf::home {
namespace {

uikit::LayoutLoad buildTopViewCellItem(const std::shared_ptr<uikit::Responder>&) {
  auto item = std::make_shared<ZQRFinderTopViewCellItem>();
  item->buildViews();
  uikit::LayoutLoad load;
  load.topLevelObjects = {item};
  load.connect("cellTitle", std::shared_ptr<uikit::View>(item->cellTitle));
  load.connect("cellBack", item->cellBack);
  return load;
}

}  // namespace

ZQRFinderTopViewCellItem::ZQRFinderTopViewCellItem() : CollectionViewCell(kIdentifier) {}

void ZQRFinderTopViewCellItem::buildViews() {
  // The frame comes first because the two views below take their starting size from bounds().
  setFrame({0, 0, 105, kHeight});
  cellBack = std::make_shared<uikit::View>(bounds());
  cellTitle = std::make_shared<uikit::Label>(uikit::Rect{0, 0, bounds().width(), kHeight});
  cellTitle->font = uikit::Font::system(15);
  cellTitle->textColor = uikit::Color::white();
  cellTitle->textAlignment = uikit::TextAlignment::Center;
  cellBack->addSubview(cellTitle);
  contentView()->addSubview(cellBack);
}

std::shared_ptr<ZQRFinderTopViewCellItem> ZQRFinderTopViewCellItem::loadFromLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kIdentifier, buildTopViewCellItem); });
  return std::dynamic_pointer_cast<ZQRFinderTopViewCellItem>(uikit::LayoutResources::load(kIdentifier).first());
}

void ZQRFinderTopViewCellItem::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  // The strip may give a tile more than the 105 it was built with. The background is resized
  // before the caption, whose frame is read from it.
  cellBack->setFrame(bounds());
  cellTitle->setFrame(cellBack->bounds());
}

void ZQRFinderTopViewCellItem::initWithData(const ZQRFinderTopItemModel& data, uikit::IndexPath path) {
  dataInfo = data;
  // The parameter is called path here because the name indexPath would hide the member being set.
  indexPath = path;
  updateDisplay();
}

uikit::Color ZQRFinderTopViewCellItem::colorOfType(int64_t type) {
  if (type == 2) return uikit::Color::rgb(250, 120, 133);
  if (type == 3) return uikit::Color::rgb(251, 157, 112);
  // Type 1 and unknown types share this colour, so a new type still gets a visible background
  // behind the white caption.
  return uikit::Color::rgb(15, 208, 189);
}

void ZQRFinderTopViewCellItem::updateDisplay() {
  // Without an item the tile keeps its current look.
  if (!dataInfo) return;
  cellTitle->setText(dataInfo->title);
  cellBack->backgroundColor = colorOfType(dataInfo->parseType());
}

}  // namespace qf::home
