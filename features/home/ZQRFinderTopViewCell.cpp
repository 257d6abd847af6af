/*
 * Shows a horizontal strip of tiles inside one table row and passes taps on to a delegate.
 * updateDisplay copies the tile list out of dataInfo into items_ and reloads the strip, which then
 * asks this cell for counts, sizes and tiles. The cell is both data source and delegate of the
 * strip, a link made once, on the first display.
 */
#include "features/home/ZQRFinderTopViewCell.h"

#include <any>
#include <mutex>

#include "features/home/ZQRFinderTopViewCellItem.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::home {
namespace {

uikit::LayoutLoad buildFinderTopViewCell(const std::shared_ptr<uikit::Responder>&) {
  auto cell = std::make_shared<ZQRFinderTopViewCell>();
  cell->buildViews();
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects = {cell};
  load.connect("topViewItems", std::shared_ptr<uikit::View>(cell->topViewItems));
  return load;
}

}  // namespace

ZQRFinderTopViewCell::ZQRFinderTopViewCell() : ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

void ZQRFinderTopViewCell::buildViews() {
  setFrame({0, 0, uikit::Screen::width(), heightForCell()});
  // With 12.5 above and 70 of height, the strip leaves 12.5 below in the 95 of heightForCell.
  // layoutSubviews repeats these numbers.
  topViewItems = std::make_shared<uikit::CollectionView>(uikit::Rect{0, 12.5, uikit::Screen::width(), 70});
  topViewItems->scrollDirection = uikit::CollectionView::ScrollDirection::Horizontal;
  topViewItems->minimumInteritemSpacing = 5;
  topViewItems->minimumLineSpacing = 5;
  topViewItems->sectionInset = {0, 10, 0, 5};
  // The page's own table sets this to true, and the strip leaves that role to it.
  topViewItems->scrollsToTop = false;
  topViewItems->registerCell(ZQRFinderTopViewCellItem::kIdentifier, [] { return ZQRFinderTopViewCellItem::loadFromLayout(); });
  contentView()->addSubview(topViewItems);
}

std::shared_ptr<ZQRFinderTopViewCell> ZQRFinderTopViewCell::loadFromLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kIdentifier, buildFinderTopViewCell); });
  return std::dynamic_pointer_cast<ZQRFinderTopViewCell>(uikit::LayoutResources::load(kIdentifier).first());
}

// Runs from updateDisplay because a shared_ptr to the cell cannot be had in its constructor.
// attached_ keeps a reused cell from making the link again.
void ZQRFinderTopViewCell::attach() {
  if (attached_) return;
  attached_ = true;
  auto self = std::static_pointer_cast<ZQRFinderTopViewCell>(sharedView());
  topViewItems->setDataSource(std::static_pointer_cast<uikit::CollectionView::DataSource>(self));
  topViewItems->setDelegate(std::static_pointer_cast<uikit::CollectionView::Delegate>(self));
}

void ZQRFinderTopViewCell::updateDisplay() {
  attach();
  if (const auto* list = std::any_cast<std::vector<ZQRFinderTopItemModel>>(&dataInfo)) {
    items_ = *list;
  } else {
    // Data of any other type empties the strip, so a reused cell does not keep showing earlier
    // tiles.
    items_.clear();
  }
  topViewItems->reloadData();
}

void ZQRFinderTopViewCell::layoutSubviews() {
  ZRQBaseTableViewCell::layoutSubviews();
  topViewItems->setFrame({0, 12.5, bounds().width(), 70});
}

uikit::Size ZQRFinderTopViewCell::itemSize(size_t n, double screenWidth) {
  const double count = static_cast<double>(n);
  // The 15 is the left and right inset, 10 + 5, and each tile counts 5 for its gap. Three tiles on
  // 375 need 345, so they widen to (375 - 15) / 3 - 5 = 115. Four need 455, so they stay at 105
  // and scroll. The test for n > 0 also keeps the division away from zero.
  if (n > 0 && screenWidth > count * 105 + count * 5 + 15) return {(screenWidth - 15) / count - 5, 70};
  return {105, 70};
}

uikit::Size ZQRFinderTopViewCell::sizeForItem(uikit::CollectionView&, uikit::IndexPath) {
  return itemSize(items_.size(), uikit::Screen::width());
}

std::shared_ptr<uikit::CollectionViewCell> ZQRFinderTopViewCell::cellForItem(uikit::CollectionView& view,
                                                                            uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRFinderTopViewCellItem>(view.dequeueReusableCell(ZQRFinderTopViewCellItem::kIdentifier));
  if (!cell) cell = ZQRFinderTopViewCellItem::loadFromLayout();
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < items_.size())
    cell->initWithData(items_[static_cast<size_t>(indexPath.row)], indexPath);
  return cell;
}

void ZQRFinderTopViewCell::didSelectItem(uikit::CollectionView&, uikit::IndexPath indexPath) {
  // The index goes out unchecked; the page tests it against its own list.
  if (auto d = delegate.lock()) d->finderTopViewItemTapped(indexPath.row);
}

}  // namespace qf::home
