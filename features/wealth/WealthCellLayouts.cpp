/*
 * Builds the wealth list cells in code and registers them as two named layouts, one shared by six
 * cells and one for the fixed-term list cell. Every cell is made, given its views and then
 * awakened, in that order. Loading a shared cell registers the layouts on demand, builds the whole
 * set and picks one by position.
 */
#include "features/wealth/WealthCellLayouts.h"

#include <mutex>

#include "features/wealth/ZQRFiedListTableViewCell.h"
#include "features/wealth/ZQRMoreTableViewCell.h"
#include "features/wealth/ZQRTitleTableViewCell.h"
#include "features/wealth/ZQRWealthCurrentProductTableViewCell.h"
#include "features/wealth/ZQRWealthFixedProductTableViewCell.h"
#include "features/wealth/ZQRWealthProductTableViewCell.h"
#include "features/wealth/ZQRWealthTopProductTableViewCell.h"
#include "platform/ui/LayoutResources.h"

namespace qf::wealth {
namespace {

// A cell of the layout, dequeued under its class name.
template <class Cell>
std::shared_ptr<Cell> made() {
  // The class name is a virtual method, so a temporary cell is made just to ask for the reuse
  // identifier.
  auto cell = std::make_shared<Cell>(uikit::TableViewCell::Style::Default, Cell().className());
  cell->buildViews();
  return cell;
}

uikit::LayoutLoad buildWealthCells(const std::shared_ptr<uikit::Responder>&) {
  auto top = made<ZQRWealthTopProductTableViewCell>();
  top->awakeFromNib();
  auto picture = made<ZQRWealthProductTableViewCell>();
  picture->awakeFromNib();
  auto fixed = made<ZQRWealthFixedProductTableViewCell>();
  fixed->awakeFromNib();
  auto current = made<ZQRWealthCurrentProductTableViewCell>();
  current->awakeFromNib();
  auto more = made<ZQRMoreTableViewCell>();
  more->awakeFromNib();
  auto title = made<ZQRTitleTableViewCell>();
  title->awakeFromNib();
  uikit::LayoutLoad load;
  // The order is a contract with callers of loadWealthProductCell, who pick by position: index 3
  // is the current-deposit card. Moving an entry changes which cell they get.
  load.topLevelObjects = {top, picture, fixed, current, more, title};
  return load;
}

uikit::LayoutLoad buildFiedListCell(const std::shared_ptr<uikit::Responder>&) {
  auto cell = made<ZQRFiedListTableViewCell>();
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects = {cell};
  return load;
}

}  // namespace

void registerWealthCellLayouts() {
  static std::once_flag once;
  // call_once also makes concurrent first calls wait until both layouts are registered.
  std::call_once(once, [] {
    uikit::LayoutResources::registerLayout(kWealthProductCellLayout, buildWealthCells);
    uikit::LayoutResources::registerLayout(kFiedListCellLayout, buildFiedListCell);
  });
}

std::shared_ptr<ui::ZRQBaseTableViewCell> loadWealthProductCell(size_t index,
                                                                const std::shared_ptr<uikit::Responder>& owner) {
  registerWealthCellLayouts();
  auto load = uikit::LayoutResources::load(kWealthProductCellLayout, owner);
  // With six objects, 0 to 5 are valid; the five cells not picked are released with `load`.
  if (index >= load.topLevelObjects.size()) return nullptr;
  return std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(load.topLevelObjects[index]);
}

}  // namespace qf::wealth
