/*
 * Lays function entries out as a grid of equal cells with lines between the rows. Creation and
 * both reloads differ only in how they choose columns and rows; buildGrid then does the placing
 * from those two values and rowHeight. Each cell's tag carries its position to entryTapped, which
 * passes it to funcEntryActionBlock.
 */
#include "features/home/ZQRHomePageFuncEntryContainerView.h"

#include <algorithm>

#include "features/home/ZQRHomePageFuncEntryCellView.h"
#include "features/home/client/NullableModelList.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::home {

std::shared_ptr<ZQRHomePageFuncEntryContainerView> ZQRHomePageFuncEntryContainerView::initWithFrame(
    uikit::Rect frame, const std::vector<ZQRBannerItemModel>& funcEntry) {
  auto grid = std::make_shared<ZQRHomePageFuncEntryContainerView>(frame);
  grid->backgroundColor = uikit::Color::white();
  // The frame's height at creation becomes the height of one row, and the reloads below build with
  // it unchanged.
  grid->rowHeight = frame.height();
  grid->columns_ = funcEntry.size();
  grid->numberOfRows = funcEntry.empty() ? 0 : 1;
  grid->buildGrid(funcEntry);
  return grid;
}

void ZQRHomePageFuncEntryContainerView::reloadWithFuncs(const ZQRHomePageMainFunctionsModel& funcs) {
  // Takes away the separator lines as well as the cells, since both are plain subviews.
  removeAllSubviews();
  // Only the entries that are there, so that a tag always names the entry
  // of the list the page opens from.
  const std::vector<ZQRBannerItemModel> entries = presentEntries(funcs.funcList).value_or(std::vector<ZQRBannerItemModel>{});
  // Compared as unsigned: a negative count per row puts every entry in one row.
  const auto perRow = static_cast<uint64_t>(funcs.perNumber.value_or(0));
  columns_ = static_cast<size_t>(std::min<uint64_t>(entries.size(), perRow));
  if (entries.empty()) {
    numberOfRows = 0;
  } else if (columns_ == 0) {
    // Reached when the count per row is 0 or missing. One row is counted, and the division below
    // is avoided.
    numberOfRows = 1;
  } else {
    // Rounds up: 10 entries in 4 columns give 13 / 4 = 3 rows.
    numberOfRows = (entries.size() + columns_ - 1) / columns_;
  }
  buildGrid(entries);
}

void ZQRHomePageFuncEntryContainerView::reloadWithDefaultFuncs(const std::vector<ZQRBannerItemModel>& funcs) {
  removeAllSubviews();
  columns_ = kDefaultColumns;
  // The row count is fixed, so entries beyond kDefaultColumns get no cell.
  numberOfRows = 1;
  buildGrid(funcs);
}

void ZQRHomePageFuncEntryContainerView::buildGrid(const std::vector<ZQRBannerItemModel>& entries) {
  const double w = bounds().width();
  const size_t count = entries.size();
  for (size_t i = 0; i < numberOfRows; ++i) {
    for (size_t j = 0; j < columns_; ++j) {
      const size_t k = i * columns_ + j;
      // Ends a last row that is not full: with 10 entries in 4 columns, the third row stops after
      // indexes 8 and 9.
      if (k >= count) break;
      const double width = w / static_cast<double>(columns_);
      auto cell = ZQRHomePageFuncEntryCellView::initWithFrame(
          uikit::Rect{width * static_cast<double>(j), static_cast<double>(i) * rowHeight, width, rowHeight},
          entries[k]);
      cell->tag = static_cast<int64_t>(100 + k);
      auto tap = std::make_shared<uikit::TapGestureRecognizer>();
      // Weak, so that a cell outliving the grid finds nothing to call.
      std::weak_ptr<ZQRHomePageFuncEntryContainerView*> weakSelf = self_;
      tap->addAction([weakSelf](uikit::GestureRecognizer& recognizer) {
        auto self = weakSelf.lock();
        auto view = recognizer.view();
        if (self && view) (*self)->entryTapped(view->tag);
      });
      cell->addGestureRecognizer(tap);
      addSubview(cell);
    }
    // Draws a line only when more entries follow: 8 entries in 4 columns get one after the first
    // row (4 < 8) and none after the second.
    if (columns_ * (i + 1) < count) {
      auto line = std::make_shared<uikit::View>(
          uikit::Rect{15, rowHeight * static_cast<double>(i + 1), w - 30, 0.5});
      line->backgroundColor = uikit::Color::rgb(226, 226, 226);
      addSubview(line);
    }
  }
}

void ZQRHomePageFuncEntryContainerView::entryTapped(int64_t tag) {
  // Passes the tag as it is, still 100 above the index: the third entry reports 102, and the
  // receiver has to take the 100 off.
  if (funcEntryActionBlock) funcEntryActionBlock(tag);
}

}  // namespace qf::home
