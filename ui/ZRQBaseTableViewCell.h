#pragma once

#include <any>
#include <memory>
#include <optional>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace qf::ui {

// What every table cell of the app has: zero layout margins (made so once
// this target is linked, and by installZeroLayoutMargins()), and its table.
std::shared_ptr<uikit::TableView> superTableView(const uikit::TableViewCell& cell);
std::shared_ptr<uikit::TableView::Delegate> tableViewDelegate(const uikit::TableViewCell& cell);
void installZeroLayoutMargins();

// The base of the feature list cells: a page hands it the row's object and
// index path, and the subclass shows them in updateDisplay(). Optional
// hairlines at the top (first row only) and the bottom.
class ZRQBaseTableViewCell : public uikit::TableViewCell {
 public:
  explicit ZRQBaseTableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
  std::string className() const override { return "ZRQBaseTableViewCell"; }

  std::any dataInfo;
  std::optional<uikit::IndexPath> indexPath;
  std::shared_ptr<uikit::Label> topLine;
  std::shared_ptr<uikit::Label> separatorLine;

  void initWithData(std::any data, uikit::IndexPath indexPath);
  virtual void updateDisplay() {}

  static double heightForCell() { return 44.0; }
  static double heightForCellWithData(const std::any&, int64_t type) { return 44.0; }

  void initTopLine() { initTopLineWithEdgeInsets({}); }
  void initTopLineWithEdgeInsets(uikit::EdgeInsets insets);
  void initSeparatorLine() { initSeparatorLineWithEdgeInsets({}); }
  void initSeparatorLineWithEdgeInsets(uikit::EdgeInsets insets);
  void initBottomLineWithEdgeInsets(uikit::EdgeInsets insets) { initSeparatorLineWithEdgeInsets(insets); }

  // The nearest enclosing scroll view that is not inside another cell.
  std::shared_ptr<uikit::ScrollView> nearsetScrollView() const;

  // Cells from a layout: white content and no selection style.
  void awakeFromNib();

 private:
  std::shared_ptr<uikit::Label> makeLine(uikit::EdgeInsets insets, uikit::LayoutAttribute edge);
};

// The one row the fixed-term list shows when it has no product.
class ZQRSolidNoneTableViewCell : public ZRQBaseTableViewCell {
 public:
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRSolidNoneTableViewCell"; }
  static double heightForCell() { return 300.0; }
};

class ZQRVcCell : public uikit::CollectionViewCell {
 public:
  using uikit::CollectionViewCell::CollectionViewCell;
  std::string className() const override { return "ZQRVcCell"; }
};

}  // namespace qf::ui
