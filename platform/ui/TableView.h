#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace qf::uikit {

// Rows in sections, laid out top to bottom: table header view, then per
// section its header view, rows and footer view, then the table footer
// view. Only the rows inside the visible bounds have cells; a cell that
// scrolls out goes to the reuse pool of its identifier. reloadData() lays
// the rows out at once. A tap on a row (not a drag, not a control inside
// it) selects it and tells the delegate.
class TableView : public ScrollView {
 public:
  enum class Style { Plain, Grouped };
  enum class ScrollPosition { None, Top, Middle, Bottom };
  enum class RowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
  // One deleteRows call as a test reads it back.
  struct RowDeletion {
    std::vector<IndexPath> rows;
    RowAnimation animation = RowAnimation::Automatic;
  };
  // One insertRows call as a test reads it back.
  using RowInsertion = RowDeletion;
  // One insertSections call as a test reads it back.
  struct SectionInsertion {
    std::vector<int> sections;
    RowAnimation animation = RowAnimation::Automatic;
  };
  // One reloadSection call as a test reads it back.
  struct SectionReload {
    int section = 0;
    RowAnimation animation = RowAnimation::Automatic;
  };
  static constexpr double kDefaultRowHeight = 44;

  class DataSource {
   public:
    virtual ~DataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath indexPath) = 0;
  };

  // Heights: a negative answer means "use the table's own value".
  class Delegate : public ScrollView::Delegate {
   public:
    virtual double heightForRow(TableView&, IndexPath) { return -1; }
    virtual double heightForHeader(TableView&, int section) { return -1; }
    virtual double heightForFooter(TableView&, int section) { return -1; }
    virtual std::shared_ptr<View> viewForHeader(TableView&, int section) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView&, int section) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
  };

  explicit TableView(Rect frame = {}, Style style = Style::Plain);
  std::string className() const override { return "TableView"; }
  Style style() const { return style_; }

  void setDataSource(std::weak_ptr<DataSource> d) { dataSource_ = std::move(d); }
  void setDelegate(std::weak_ptr<Delegate> d);
  std::shared_ptr<DataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }

  double rowHeight = kDefaultRowHeight;
  double sectionHeaderHeight = 0;
  double sectionFooterHeight = 0;
  bool allowsSelection = true;
  std::optional<Color> separatorColor;
  bool separatorNone = false;
  void setTableHeaderView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
  void setTableFooterView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }

  void registerCell(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);
  // A pooled cell of that identifier, else a new one from its registered
  // factory, else nothing.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

  void reloadData();
  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRows(int section) const;
  std::shared_ptr<TableViewCell> cellForRow(IndexPath ip) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  std::optional<Rect> rectForRow(IndexPath ip) const;
  std::shared_ptr<View> headerView(int section) const;
  std::shared_ptr<View> footerView(int section) const;

  // Takes the rows out after the data source has dropped them: their cells
  // go back to the pool and the rows below move up. The animation is only
  // recorded.
  void deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  const std::vector<RowDeletion>& rowDeletions() const { return deletions_; }
  // Adds rows after the data source has added them, as one batch: the rows
  // at and below each new one move down. A section whose row count is then
  // not its old count plus the rows inserted into it is a programming error:
  // the process stops, as the phone's table would crash.
  void insertRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  const std::vector<RowInsertion>& rowInsertions() const { return insertions_; }
  // Adds whole sections after the data source has added them, as one
  // batch: the sections at and after each new one move down. A table whose
  // section count is then not its old count plus the sections inserted is a
  // programming error and stops the process, as insertRows does.
  void insertSections(const std::vector<int>& sections, RowAnimation animation);
  const std::vector<SectionInsertion>& sectionInsertions() const { return sectionInsertions_; }
  // Asks the data source again for one section's rows; their cells go back to
  // the pool. The animation is only recorded.
  void reloadSection(int section, RowAnimation animation);
  const std::vector<SectionReload>& sectionReloads() const { return sectionReloads_; }

  void selectRow(IndexPath ip, bool animated);
  void deselectRow(IndexPath ip, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void scrollToRow(IndexPath ip, ScrollPosition position, bool animated);
  // What a tap on the row does (selection and the delegate's didSelectRow).
  bool userSelectRow(IndexPath ip);

  void layoutSubviews() override;
  void touchesEnded(const std::vector<Touch>& touches) override;

 protected:
  void contentOffsetChanged() override { tile(); }

 private:
  struct Section {
    double headerY = 0, headerH = 0, footerY = 0, footerH = 0;
    std::vector<double> rowY, rowH;
    std::shared_ptr<View> header, footer;
  };
  void computeLayout();
  // One section laid out from `y` down; its header and footer views added.
  Section layoutSection(DataSource* ds, Delegate* dg, int section, double y, double width);
  // Where the last section ends (the table header's end when there is none).
  double sectionsEnd() const;
  // The table footer below the sections, and the content size.
  void placeTableFooter();
  // Lays out sections inserted after the last one alone; false when the
  // insertion is not such an append and the whole table is laid out.
  bool appendSections(const std::vector<int>& sorted);
  void tile();
  Style style_;
  std::weak_ptr<DataSource> dataSource_;
  std::weak_ptr<Delegate> delegate_;
  std::shared_ptr<View> tableHeader_, tableFooter_;
  std::vector<Section> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> factories_;
  std::optional<IndexPath> selected_;
  std::vector<RowDeletion> deletions_;
  std::vector<RowInsertion> insertions_;
  std::vector<SectionReload> sectionReloads_;
  std::vector<SectionInsertion> sectionInsertions_;
  bool dirty_ = true;
  bool laidOut_ = false;
  bool tiling_ = false;
};

}  // namespace qf::uikit
