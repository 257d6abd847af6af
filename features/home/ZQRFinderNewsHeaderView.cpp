/*
 * Shows a column title above a horizontal bar of categories and reports taps on the bar.
 * loadFromLayout gives a view with its subviews in place, and initWithData then fills it: it hooks
 * the bar to this object, copies the column's categories, picks the selected index and reloads the
 * bar. From then on the bar asks back for counts, sizes and cells, which come from categories and
 * categorySelectedIndex. A tap goes out through the weak delegate and leaves the selection as it
 * was.
 */
#include "features/home/ZQRFinderNewsHeaderView.h"

#include <mutex>

#include "features/home/ZQRFinderNewsHeaderCellCategory.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::home {
namespace {

uikit::LayoutLoad buildNewsHeader(const std::shared_ptr<uikit::Responder>&) {
  auto header = std::make_shared<ZQRFinderNewsHeaderView>();
  header->buildViews();
  uikit::LayoutLoad load;
  load.topLevelObjects = {header};
  load.connect("columnTitle", std::shared_ptr<uikit::View>(header->columnTitle));
  load.connect("categoryView", std::shared_ptr<uikit::View>(header->categoryView));
  return load;
}

}  // namespace

ZQRFinderNewsHeaderView::ZQRFinderNewsHeaderView() : View(uikit::Rect{0, 0, uikit::Screen::width(), 88}) {}

void ZQRFinderNewsHeaderView::buildViews() {
  backgroundColor = uikit::Color::white();
  columnTitle = std::make_shared<uikit::Label>();
  columnTitle->font = uikit::Font::system(16);
  columnTitle->textColor = uikit::Color::rgb(51, 51, 51);
  categoryView = std::make_shared<uikit::CollectionView>();
  categoryView->scrollDirection = uikit::CollectionView::ScrollDirection::Horizontal;
  categoryView->minimumInteritemSpacing = 20;
  categoryView->sectionInset = {0, 15, 0, 15};
  categoryView->registerCell(ZQRFinderNewsHeaderCellCategory::kIdentifier,
                             [] { return ZQRFinderNewsHeaderCellCategory::loadFromLayout(); });
  addSubview(columnTitle);
  addSubview(categoryView);
}

// The builder is registered on the first call, once even if several threads arrive together, and
// later calls go straight to the load. The result is null if the first object is of another class.
std::shared_ptr<ZQRFinderNewsHeaderView> ZQRFinderNewsHeaderView::loadFromLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildNewsHeader); });
  return std::dynamic_pointer_cast<ZQRFinderNewsHeaderView>(uikit::LayoutResources::load(kLayoutName).first());
}

void ZQRFinderNewsHeaderView::layoutSubviews() {
  View::layoutSubviews();
  // The title covers 12 to 32 and the bar 44 to 88, which ends at the 88 of heightForCell, so
  // these numbers have to change together.
  columnTitle->setFrame({15, 12, bounds().width() - 30, 20});
  categoryView->setFrame({0, 44, bounds().width(), 44});
}

void ZQRFinderNewsHeaderView::initWithData(const ZQRMessageNewsColumnMetaModel& meta,
                                           std::optional<int64_t> selectedCategory) {
  // No shared_ptr to this object exists while its constructor runs, so the bar is hooked up here.
  auto self = std::static_pointer_cast<ZQRFinderNewsHeaderView>(sharedView());
  categoryView->setDataSource(std::static_pointer_cast<uikit::CollectionView::DataSource>(self));
  categoryView->setDelegate(std::static_pointer_cast<uikit::CollectionView::Delegate>(self));
  model = meta;
  categories = meta.messageNewsCategories.value_or(std::vector<ZQRMessageNewsCategoryMetaModel>{});
  // The caller's category wins over the column's default. If no category matches,
  // categorySelectedIndex keeps its value, which is 0 on a fresh header, so the first category
  // counts as selected.
  const std::optional<int64_t> wanted = selectedCategory ? selectedCategory : meta.defaultCategoryId;
  for (size_t i = 0; i < categories.size(); ++i) {
    if (categories[i].categoryId == wanted) {
      categorySelectedIndex = static_cast<int64_t>(i);
      break;
    }
  }
  columnTitle->setText(meta.columnName);
  categoryView->reloadData();
}

std::shared_ptr<uikit::CollectionViewCell> ZQRFinderNewsHeaderView::cellForItem(uikit::CollectionView& view,
                                                                               uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRFinderNewsHeaderCellCategory>(
      view.dequeueReusableCell(ZQRFinderNewsHeaderCellCategory::kIdentifier));
  if (!cell) cell = ZQRFinderNewsHeaderCellCategory::loadFromLayout();
  // Set ahead of initWithData, so the cell knows its state before it takes the data.
  cell->selected = indexPath.row == categorySelectedIndex;
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < categories.size())
    cell->initWithData(categories[static_cast<size_t>(indexPath.row)], indexPath);
  return cell;
}

uikit::Size ZQRFinderNewsHeaderView::sizeForItem(uikit::CollectionView&, uikit::IndexPath indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= categories.size()) return {-1, -1};
  const auto& name = categories[static_cast<size_t>(indexPath.row)].categoryName;
  // The width is measured in the title's font, so a change to that font also resizes the
  // categories.
  return {uikit::stringWidthWithFont(name, columnTitle->font, 20), 44};
}

void ZQRFinderNewsHeaderView::didSelectItem(uikit::CollectionView&, uikit::IndexPath indexPath) {
  if (indexPath.row == categorySelectedIndex) return;
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= categories.size()) return;
  // The index is a position in categories, which keeps the order of the column model, so the page
  // can look it up in its own copy.
  if (auto d = delegate.lock()) d->finderNewsHeaderItemTapped(*this, indexPath.row);
}

}  // namespace qf::home
