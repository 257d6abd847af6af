/*
 * Lays out sections of rows from a data source and keeps cells just for the rows that cross the
 * visible bounds. computeLayout asks for counts, heights, headers and footers and stores their
 * positions in sections_; tile then matches visible_ against the bounds, taking new cells from the
 * data source and returning leftovers to pool_. Updates carry visible_ and selected_ over to the
 * new index paths and lay out again, so the data source must already hold the new contents when
 * they are called. Taps arrive through touchesEnded and end in the delegate's didSelectRow.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Control.h"
#include "platform/ui/MainThread.h"

namespace qf::uikit {

TableView::TableView(Rect frame, Style style) : ScrollView(frame), style_(style) {
  alwaysBounceVertical = true;
  if (style == Style::Grouped) backgroundColor = Color::rgb(239, 239, 244);
}

void TableView::setDelegate(std::weak_ptr<Delegate> d) {
  delegate_ = d;
  setScrollDelegate(std::weak_ptr<ScrollView::Delegate>(d.lock()));
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(v);
  if (tableHeader_) addSubview(tableHeader_);
  // The sections' positions depend on the header's height, so a full layout is due; it waits for
  // the next layoutSubviews.
  dirty_ = true;
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(v);
  if (tableFooter_) addSubview(tableFooter_);
  dirty_ = true;
  setNeedsLayout();
}

void TableView::registerCell(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory) {
  factories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  // Pooled cells are reset with prepareForReuse; one fresh from a factory is not. With an empty
  // pool and no factory under this identifier the result is null.
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  if (auto it = factories_.find(identifier); it != factories_.end() && it->second) return it->second();
  return nullptr;
}

int TableView::numberOfRows(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(sections_[static_cast<size_t>(section)].rowY.size());
}

void TableView::reloadData() {
  assertMainThread("TableView::reloadData");
  dirty_ = true;
  // Cells go to the pool before tile runs, so the data source can dequeue them again for the rows
  // it is asked for.
  for (auto& [ip, cell] : visible_) {
    cell->removeFromSuperview();
    pool_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
  if (selected_) selected_.reset();
  computeLayout();
  tile();
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  assertMainThread("TableView::deleteRows");
  deletions_.push_back({rows, animation});
  // Rows of one section shift up by the number of deleted rows above them.
  auto shifted = [&rows](IndexPath ip) -> std::optional<IndexPath> {
    // Deleting rows 1 and 3 takes row 4 to 2 and leaves row 0 at 0, while row 3 itself yields
    // nullopt. Each path should be listed once, as above counts entries.
    int above = 0;
    for (const auto& d : rows) {
      if (d.section != ip.section) continue;
      if (d.row == ip.row) return std::nullopt;
      if (d.row < ip.row) ++above;
    }
    return IndexPath{ip.section, ip.row - above};
  };
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  for (auto& [ip, cell] : visible_) {
    if (auto to = shifted(ip)) {
      // A surviving cell keeps its object under the new path, so tile repositions it without
      // asking the data source again.
      kept[*to] = cell;
    } else {
      cell->removeFromSuperview();
      pool_[cell->reuseIdentifier()].push_back(cell);
    }
  }
  visible_ = std::move(kept);
  if (selected_) selected_ = shifted(*selected_);
  computeLayout();
  tile();
}

void TableView::insertRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  assertMainThread("TableView::insertRows");
  insertions_.push_back({rows, animation});
  if (!laidOut_) {
    // Never laid out: there is no old count to hold the update against.
    computeLayout();
    tile();
    return;
  }
  std::vector<size_t> before;
  for (const auto& s : sections_) before.push_back(s.rowY.size());
  // New rows take their places; every old row at or below one moves down.
  std::vector<IndexPath> sorted = rows;
  // The rows are final positions, so they must be applied in ascending order: inserting 1 and 3
  // takes old row 2 to 3 and then to 4, whereas trying 3 first would stop at 3.
  std::sort(sorted.begin(), sorted.end());
  auto moved = [&sorted](IndexPath ip) {
    int row = ip.row;
    for (const auto& n : sorted) {
      if (n.section == ip.section && n.row <= row) ++row;
    }
    return IndexPath{ip.section, row};
  };
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  for (auto& [ip, cell] : visible_) kept[moved(ip)] = cell;
  visible_ = std::move(kept);
  if (selected_) selected_ = moved(*selected_);
  computeLayout();
  for (size_t s = 0; s < sections_.size(); ++s) {
    size_t added = 0;
    for (const auto& n : rows) added += n.section == static_cast<int>(s) ? 1 : 0;
    const size_t old = s < before.size() ? before[s] : 0;
    // Five old rows and two inserted ones must give seven, and no section may appear that was not
    // there before. A mismatch aborts before tile asks for cells at paths that do not fit.
    if (sections_[s].rowY.size() != old + added || s >= before.size()) {
      std::fprintf(stderr,
                   "TableView::insertRows: section %zu has %zu rows after inserting %zu into %zu; the data source "
                   "and the update disagree\n",
                   s, sections_[s].rowY.size(), added, old);
      std::abort();
    }
  }
  tile();
}

void TableView::insertSections(const std::vector<int>& sections, RowAnimation animation) {
  assertMainThread("TableView::insertSections");
  sectionInsertions_.push_back({sections, animation});
  if (!laidOut_) {
    computeLayout();
    tile();
    return;
  }
  const size_t before = sections_.size();
  std::vector<int> sorted = sections;
  std::sort(sorted.begin(), sorted.end());
  auto moved = [&sorted](IndexPath ip) {
    int section = ip.section;
    for (int n : sorted) {
      if (n <= section) ++section;
    }
    return IndexPath{section, ip.row};
  };
  // Appended sections leave existing index paths alone, so visible_ and selected_ need no
  // remapping. A section count that does not fit makes this return false, and the full path below
  // then reports it.
  if (appendSections(sorted)) {
    tile();
    return;
  }
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  for (auto& [ip, cell] : visible_) kept[moved(ip)] = cell;
  visible_ = std::move(kept);
  if (selected_) selected_ = moved(*selected_);
  computeLayout();
  if (sections_.size() != before + sections.size()) {
    std::fprintf(stderr,
                 "TableView::insertSections: %zu sections after inserting %zu into %zu; the data source and the "
                 "update disagree\n",
                 sections_.size(), sections.size(), before);
    std::abort();
  }
  tile();
}

void TableView::reloadSection(int section, RowAnimation animation) {
  assertMainThread("TableView::reloadSection");
  sectionReloads_.push_back({section, animation});
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (it->first.section == section) {
      it->second->removeFromSuperview();
      pool_[it->second->reuseIdentifier()].push_back(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  if (selected_ && selected_->section == section) selected_.reset();
  computeLayout();
  tile();
}

// Stacks one section downwards from y and returns its geometry. With y = 100, a 20-point header
// and two 44-point rows, the rows start at 120 and 164 and the footer at 208. ds and dg may be
// null, which gives no rows, no views and the default heights.
TableView::Section TableView::layoutSection(DataSource* ds, Delegate* dg, int s, double y, double w) {
  Section sec;
  sec.header = dg ? dg->viewForHeader(*this, s) : nullptr;
  double hh = dg ? dg->heightForHeader(*this, s) : -1;
  // A negative height means no answer: the section then gets the larger of the default and the
  // view's own height. Zero is a real answer and collapses the header.
  sec.headerH = hh >= 0 ? hh : (sec.header ? std::max(sectionHeaderHeight, sec.header->frame().height()) : sectionHeaderHeight);
  sec.headerY = y;
  y += sec.headerH;
  int rows = ds ? std::max(0, ds->numberOfRows(*this, s)) : 0;
  for (int r = 0; r < rows; ++r) {
    double h = dg ? dg->heightForRow(*this, {s, r}) : -1;
    if (h < 0) h = rowHeight;
    sec.rowY.push_back(y);
    sec.rowH.push_back(h);
    y += h;
  }
  sec.footer = dg ? dg->viewForFooter(*this, s) : nullptr;
  double fh = dg ? dg->heightForFooter(*this, s) : -1;
  sec.footerH = fh >= 0 ? fh : (sec.footer ? std::max(sectionFooterHeight, sec.footer->frame().height()) : sectionFooterHeight);
  sec.footerY = y;
  if (sec.header) {
    sec.header->setFrame({0, sec.headerY, w, sec.headerH});
    addSubview(sec.header);
  }
  if (sec.footer) {
    sec.footer->setFrame({0, sec.footerY, w, sec.footerH});
    addSubview(sec.footer);
  }
  return sec;
}

double TableView::sectionsEnd() const {
  // With no sections yet, the first one starts below the table header, which computeLayout places
  // at the top.
  if (!sections_.empty()) return sections_.back().footerY + sections_.back().footerH;
  return tableHeader_ ? tableHeader_->frame().height() : 0;
}

void TableView::placeTableFooter() {
  const double w = bounds().width();
  double y = sectionsEnd();
  if (tableFooter_) {
    tableFooter_->setFrame({0, y, w, tableFooter_->frame().height()});
    y += tableFooter_->frame().height();
  }
  setContentSize({w, y});
}

void TableView::computeLayout() {
  // Cleared before the callbacks run, so a table header or footer changed by one of them marks the
  // layout as stale again.
  dirty_ = false;
  laidOut_ = true;
  for (auto& s : sections_) {
    if (s.header) s.header->removeFromSuperview();
    if (s.footer) s.footer->removeFromSuperview();
  }
  sections_.clear();
  double w = bounds().width();
  if (tableHeader_) tableHeader_->setFrame({0, 0, w, tableHeader_->frame().height()});
  auto ds = dataSource_.lock();
  auto dg = delegate_.lock();
  int n = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < n; ++s) sections_.push_back(layoutSection(ds.get(), dg.get(), s, sectionsEnd(), w));
  placeTableFooter();
}

bool TableView::appendSections(const std::vector<int>& sorted) {
  // Sections added after the last one leave every laid-out one where it is:
  // only the new ones are asked for, whatever the table's length.
  const int before = numberOfSections();
  // With three sections, 3 and 4 qualify when the data source reports five; 3 and 5 do not. A
  // stale layout is refused because the new sections would be stacked on old positions.
  if (dirty_ || sorted.empty() || sorted.front() != before) return false;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i] != before + static_cast<int>(i)) return false;
  }
  auto ds = dataSource_.lock();
  auto dg = delegate_.lock();
  if (!ds || ds->numberOfSections(*this) != before + static_cast<int>(sorted.size())) return false;
  for (int s : sorted) sections_.push_back(layoutSection(ds.get(), dg.get(), s, sectionsEnd(), bounds().width()));
  placeTableFooter();
  return true;
}

void TableView::tile() {
  // The callbacks below can lead back here through a layout, and a nested run would change
  // visible_ in the middle of the loop.
  if (tiling_) return;
  tiling_ = true;
  auto ds = dataSource_.lock();
  auto dg = delegate_.lock();
  Rect visible = bounds();
  std::map<IndexPath, std::shared_ptr<TableViewCell>> next;
  // Sections lie top to bottom: the visible ones are found by their place,
  // not by walking a long table from its top.
  auto first = std::partition_point(sections_.begin(), sections_.end(), [&visible](const Section& sec) {
    return sec.footerY + sec.footerH <= visible.minY();
  });
  for (int s = static_cast<int>(first - sections_.begin()); s < numberOfSections(); ++s) {
    const auto& sec = sections_[static_cast<size_t>(s)];
    if (sec.headerY >= visible.maxY()) break;
    for (size_t r = 0; r < sec.rowY.size(); ++r) {
      IndexPath ip{s, static_cast<int>(r)};
      Rect f{0, sec.rowY[r], bounds().width(), sec.rowH[r]};
      // Touching an edge is not enough, and rows of zero height never get a cell.
      bool shows = f.maxY() > visible.minY() && f.minY() < visible.maxY() && f.height() > 0;
      if (!shows) continue;
      auto it = visible_.find(ip);
      std::shared_ptr<TableViewCell> cell;
      if (it != visible_.end()) {
        cell = it->second;
        // Cells still needed move to next, so whatever remains in visible_ after the loop has gone
        // out of sight.
        visible_.erase(it);
      } else if (ds) {
        cell = ds->cellForRow(*this, ip);
        if (!cell) continue;
        // Restores the selection on a cell that scrolls back in, before the delegate sees it.
        cell->setSelected(selected_ && *selected_ == ip);
        if (dg) dg->willDisplayCell(*this, *cell, ip);
      }
      if (!cell) continue;
      cell->setFrame(f);
      if (cell->superview().get() != this) insertSubview(cell, 0);
      next[ip] = cell;
    }
  }
  for (auto& [ip, cell] : visible_) {
    cell->removeFromSuperview();
    pool_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_ = std::move(next);
  tiling_ = false;
}

void TableView::layoutSubviews() {
  if (dirty_) computeLayout();
  tile();
  View::layoutSubviews();
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (auto& [ip, c] : visible_) {
    if (c.get() == cell) return ip;
  }
  return std::nullopt;
}

std::optional<Rect> TableView::rectForRow(IndexPath ip) const {
  if (ip.section < 0 || ip.section >= numberOfSections()) return std::nullopt;
  const auto& sec = sections_[static_cast<size_t>(ip.section)];
  if (ip.row < 0 || ip.row >= static_cast<int>(sec.rowY.size())) return std::nullopt;
  return Rect{0, sec.rowY[static_cast<size_t>(ip.row)], bounds().width(), sec.rowH[static_cast<size_t>(ip.row)]};
}

std::shared_ptr<View> TableView::headerView(int section) const {
  if (section < 0 || section >= numberOfSections()) return nullptr;
  return sections_[static_cast<size_t>(section)].header;
}

std::shared_ptr<View> TableView::footerView(int section) const {
  if (section < 0 || section >= numberOfSections()) return nullptr;
  return sections_[static_cast<size_t>(section)].footer;
}

void TableView::selectRow(IndexPath ip, bool) {
  // An invalid path leaves the old selection in place. A row without a cell is just recorded, and
  // tile marks its cell later. The delegate is not told; userSelectRow does that.
  if (!rectForRow(ip)) return;
  if (selected_) {
    if (auto c = cellForRow(*selected_)) c->setSelected(false);
  }
  selected_ = ip;
  if (auto c = cellForRow(ip)) c->setSelected(true);
}

void TableView::deselectRow(IndexPath ip, bool animated) {
  if (auto c = cellForRow(ip)) c->setSelected(false, animated);
  if (selected_ && *selected_ == ip) selected_.reset();
}

void TableView::scrollToRow(IndexPath ip, ScrollPosition position, bool animated) {
  auto r = rectForRow(ip);
  if (!r) return;
  double y = r->y();
  // For a row at 900, 44 high, in a 400-point view, Middle gives 922 - 200 = 722 and Bottom 944 -
  // 400 = 544; otherwise y stays 900.
  if (position == ScrollPosition::Middle) y = r->midY() - bounds().height() / 2;
  if (position == ScrollPosition::Bottom) y = r->maxY() - bounds().height();
  if (position == ScrollPosition::None) return scrollRectToVisible(*r, animated);
  Point mn = minimumOffset(), mx = maximumOffset();
  setContentOffset({contentOffset().x, std::clamp(y, mn.y, mx.y)}, animated);
}

bool TableView::userSelectRow(IndexPath ip) {
  if (!allowsSelection || !rectForRow(ip)) return false;
  // didSelectRow may release the table, so it is kept alive until the return.
  auto keep = sharedView();
  selectRow(ip, false);
  if (auto d = delegate_.lock()) d->didSelectRow(*this, ip);
  return true;
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
  // Read first, since the base class handling can end the drag.
  bool dragged = isDragging();
  ScrollView::touchesEnded(touches);
  if (dragged || touches.empty()) return;
  auto v = touches.front().view.lock();
  // Climbs from the touched view to the nearest cell, so a tap on a label inside a cell selects
  // its row; a tap on a header reaches the table and selects nothing.
  for (; v && v.get() != this; v = v->superview()) {
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(v)) {
      if (auto ip = indexPathForCell(cell.get())) userSelectRow(*ip);
      return;
    }
  }
}

}  // namespace qf::uikit
