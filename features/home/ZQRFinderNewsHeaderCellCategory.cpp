/*
 * Shows one news category as a centred title over a thin bar that marks the selected one.
 * loadFromLayout registers the builder and loads a cell with its views made; initWithData then
 * stores the category and refreshes. The look follows the selected flag at the moment
 * updateDisplay runs, so a later change of the flag shows after the next run.
 */
#include "features/home/ZQRFinderNewsHeaderCellCategory.h"

#include <mutex>

#include "platform/ui/LayoutResources.h"

namespace qf::home {
namespace {

uikit::LayoutLoad buildNewsHeaderCategory(const std::shared_ptr<uikit::Responder>&) {
  auto cell = std::make_shared<ZQRFinderNewsHeaderCellCategory>();
  cell->buildViews();
  uikit::LayoutLoad load;
  load.topLevelObjects = {cell};
  return load;
}

}  // namespace

ZQRFinderNewsHeaderCellCategory::ZQRFinderNewsHeaderCellCategory() : CollectionViewCell(kIdentifier) {}

void ZQRFinderNewsHeaderCellCategory::buildViews() {
  // This size is only a start: layoutSubviews places both views from the current bounds.
  setFrame({0, 0, 40, 44});
  categoryTitle = std::make_shared<uikit::Label>();
  categoryTitle->font = uikit::Font::system(14);
  categoryTitle->textAlignment = uikit::TextAlignment::Center;
  selectedSign = std::make_shared<uikit::View>();
  selectedSign->backgroundColor = uikit::Color::rgb(37, 145, 255);
  contentView()->addSubview(categoryTitle);
  contentView()->addSubview(selectedSign);
}

std::shared_ptr<ZQRFinderNewsHeaderCellCategory> ZQRFinderNewsHeaderCellCategory::loadFromLayout() {
  static std::once_flag once;
  // Registration runs once, and must come before the load that looks the identifier up.
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kIdentifier, buildNewsHeaderCategory); });
  return std::dynamic_pointer_cast<ZQRFinderNewsHeaderCellCategory>(uikit::LayoutResources::load(kIdentifier).first());
}

void ZQRFinderNewsHeaderCellCategory::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  categoryTitle->setFrame({0, 12, bounds().width(), 20});
  // At a height of 44 the bar starts at 42 and ends on the bottom edge, clear of the title, which
  // spans 12 to 32.
  selectedSign->setFrame({0, bounds().height() - 2, bounds().width(), 2});
}

void ZQRFinderNewsHeaderCellCategory::initWithData(const ZQRMessageNewsCategoryMetaModel& data,
                                                   uikit::IndexPath path) {
  // The data is stored before the refresh because updateDisplay reads it from the member.
  dataInfo = data;
  indexPath = path;
  updateDisplay();
}

void ZQRFinderNewsHeaderCellCategory::updateDisplay() {
  // Without data the title keeps its text, but the colour and bar still follow the selection.
  if (dataInfo) categoryTitle->setText(dataInfo->categoryName);
  categoryTitle->textColor = selected ? uikit::Color::rgb(37, 145, 255) : uikit::Color::rgb(102, 102, 102);
  selectedSign->hidden = !selected;
}

}  // namespace qf::home
