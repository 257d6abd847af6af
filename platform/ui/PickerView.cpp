/*
 * Models a wheel picker with one selected row per component, drawn as a band across the middle.
 * reloadAllComponents caches the row counts from the data source, and the other methods check
 * their indexes against that cache, so it has to run again when the data changes. Geometry goes
 * from frameOfComponent and rowsNearBand to pointOfRow, which the text and description queries
 * build on. Touches are gathered in turn_ and become a selection when the finger lifts, through
 * userSelectRow, which tells the delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/DumpText.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace qf::uikit {

int PickerView::numberOfRows(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  return rows_[static_cast<size_t>(component)];
}

// Earlier selections survive if they still fit: row 4 becomes 2 when three rows are left. An empty
// component holds -1, which turns into 0 once it has rows. Without a data source there are no
// components.
void PickerView::reloadAllComponents() {
  auto ds = dataSource_.lock();
  int n = ds ? std::max(0, ds->numberOfComponents(*this)) : 0;
  rows_.assign(static_cast<size_t>(n), 0);
  selected_.resize(static_cast<size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    rows_[static_cast<size_t>(c)] = std::max(0, ds->numberOfRows(*this, c));
    auto& sel = selected_[static_cast<size_t>(c)];
    sel = rows_[static_cast<size_t>(c)] == 0 ? -1 : std::clamp(sel, 0, rows_[static_cast<size_t>(c)] - 1);
  }
}

// Clamps a row out of range and does not call the delegate; userSelectRow refuses such a row and
// does call it.
void PickerView::selectRow(int row, int component, bool) {
  assertMainThread("PickerView::selectRow");
  if (component < 0 || component >= numberOfComponents()) return;
  int rows = rows_[static_cast<size_t>(component)];
  selected_[static_cast<size_t>(component)] = rows == 0 ? -1 : std::clamp(row, 0, rows - 1);
}

int PickerView::selectedRow(int component) const {
  if (component < 0 || component >= numberOfComponents()) return -1;
  return selected_[static_cast<size_t>(component)];
}

std::string PickerView::titleFor(int row, int component) {
  auto d = delegate_.lock();
  return d ? d->titleForRow(*this, row, component) : std::string{};
}

double PickerView::rowHeight(int component) {
  auto d = delegate_.lock();
  return d ? d->rowHeight(*this, component) : kDefaultRowHeight;
}

double PickerView::Delegate::widthForComponent(PickerView& picker, int) {
  return picker.bounds().width() / std::max(1, picker.numberOfComponents());
}

double PickerView::widthForComponent(int component) {
  auto d = delegate_.lock();
  if (d) return d->widthForComponent(*this, component);
  return bounds().width() / std::max(1, numberOfComponents());
}

// Text from a delegate's row view wins if that view is a Label; with another kind of view, or
// none, the plain title is used.
std::string PickerView::shownTitleFor(int row, int component) {
  if (auto label = std::dynamic_pointer_cast<Label>(viewFor(row, component))) return label->text();
  return titleFor(row, component);
}

std::shared_ptr<View> PickerView::viewFor(int row, int component) {
  if (component < 0 || component >= numberOfComponents() || row < 0 || row >= numberOfRows(component)) return nullptr;
  auto d = delegate_.lock();
  return d ? d->viewForRow(*this, row, component) : nullptr;
}

bool PickerView::userSelectRow(int row, int component) {
  if (component < 0 || component >= numberOfComponents() || row < 0 || row >= numberOfRows(component)) return false;
  // The delegate may drop the last outside reference to this picker during the callback; this one
  // keeps it alive until the return.
  auto keep = sharedView();
  // Stored before the callback, so a delegate that asks for selectedRow gets the new row.
  selectRow(row, component);
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
  return true;
}

// Components are packed side by side and centred as a group. In a 320 wide picker with widths 100
// and 120 the group is 220 wide and starts at 50, so component 1 spans 150 to 270. Negative widths
// count as 0.
Rect PickerView::frameOfComponent(int component) {
  double total = 0, x = 0;
  for (int c = 0; c < numberOfComponents(); ++c) {
    double w = std::max(0.0, widthForComponent(c));
    if (c < component) x += w;
    total += w;
  }
  double left = (bounds().width() - total) / 2;
  double width = component >= 0 && component < numberOfComponents() ? std::max(0.0, widthForComponent(component)) : 0;
  return {bounds().x() + left + x, bounds().y(), width, bounds().height()};
}

// Lists the rows whose middle lies within the picker, edges included. A height of 216 with rows of
// 32 gives 3.375, so 3 rows either side: with row 1 of 10 selected, rows 0 to 4. The tiny addition
// keeps an exact quotient from being floored one too low by rounding.
std::vector<int> PickerView::rowsNearBand(int component) {
  std::vector<int> out;
  int selected = selectedRow(component);
  double height = rowHeight(component);
  // Written as a negation so that a NaN height is refused as well.
  if (selected < 0 || !(height > 0)) return out;
  // Row k away from the band has its middle k heights from the picker's.
  int reach = static_cast<int>(std::floor(bounds().height() / 2 / height + 1e-9));
  for (int r = std::max(0, selected - reach); r <= std::min(numberOfRows(component) - 1, selected + reach); ++r) {
    out.push_back(r);
  }
  return out;
}

std::vector<int> PickerView::rowsReached(int component, const Reachable& reachable) {
  std::vector<int> out;
  for (int r : rowsNearBand(component)) {
    // An empty filter accepts every row near the band.
    if (auto at = pointOfRow(r, component); at && (!reachable || reachable(*at))) out.push_back(r);
  }
  return out;
}

// The selected row sits at the middle: with row 2 selected and a height of 32, row 4 is 64 below
// it. Rows too far from the band have no point.
std::optional<Point> PickerView::pointOfRow(int row, int component) {
  auto near = rowsNearBand(component);
  if (std::find(near.begin(), near.end(), row) == near.end()) return std::nullopt;
  const double fromBand = (row - selectedRow(component)) * rowHeight(component);
  return Point{frameOfComponent(component).midX(), bounds().midY() + fromBand};
}

int PickerView::componentAt(Point p) {
  if (!bounds().contains(p)) return -1;
  for (int c = 0; c < numberOfComponents(); ++c) {
    const Rect f = frameOfComponent(c);
    // The right edge is excluded, so a point on a shared border belongs to the component on the
    // right.
    if (p.x >= f.minX() && p.x < f.maxX()) return c;
  }
  return -1;
}

void PickerView::touchesBegan(const std::vector<Touch>& touches) {
  if (touches.empty()) return;
  Point p = touches.front().locationIn(this);
  // Recorded even when the touch misses all components (-1); touchesEnded then ignores it.
  turn_ = Turn{componentAt(p), p, false};
}

void PickerView::touchesMoved(const std::vector<Touch>& touches) {
  if (!turn_ || touches.empty()) return;
  Point p = touches.front().locationIn(this);
  // Once set, dragging stays set, so a finger that returns to its start does not count as a tap.
  if (std::hypot(p.x - turn_->start.x, p.y - turn_->start.y) > ScrollView::kDragSlop) turn_->dragging = true;
}

void PickerView::touchesEnded(const std::vector<Touch>& touches) {
  // Copied and cleared first, so every early return below leaves no old turn behind.
  auto turn = turn_;
  turn_.reset();
  if (!turn || turn->component < 0 || touches.empty()) return;
  const int c = turn->component, rows = numberOfRows(c), selected = selectedRow(c);
  const double height = rowHeight(c);
  if (rows == 0 || selected < 0 || !(height > 0)) return;
  Point p = touches.front().locationIn(this);
  int row;
  // With row 3 selected and rows of 32, a drag of 70 upwards rounds to 2 rows and gives row 5; a
  // tap 40 below the middle rounds to 1 and gives row 4.
  if (turn->dragging) {
    // Rows move with the finger; the wheel stops at its first and last rows.
    row = std::clamp(selected + static_cast<int>(std::lround((turn->start.y - p.y) / height)), 0, rows - 1);
  } else {
    // A tap on a row turns it into the band; a tap beyond the rows does nothing.
    row = selected + static_cast<int>(std::lround((p.y - bounds().midY()) / height));
    if (row < 0 || row >= rows) return;
  }
  // Ending on the row already selected does not call the delegate.
  if (row != selected) userSelectRow(row, c);
}

void PickerView::touchesCancelled(const std::vector<Touch>&) { turn_.reset(); }

std::string PickerView::describeContent() const { return describeContent(nullptr); }

std::vector<std::string> PickerView::visibleTexts() const { return visibleTexts(nullptr); }

std::optional<Point> PickerView::pointOfText(const std::string& text) const { return pointOfText(text, nullptr); }

std::string PickerView::describeContent(const Reachable& reachable) const {
  // The delegate's methods take a non-const picker, so the title lookups are not const either.
  auto self = const_cast<PickerView*>(this);
  std::string s = "selected=[";
  for (int c = 0; c < numberOfComponents(); ++c) {
    // The selected part ignores the filter; only the rows part is limited to what can be reached.
    int r = selectedRow(c);
    s += c ? "," : "";
    s += dumpQuote(r < 0 ? "" : self->shownTitleFor(r, c));
  }
  s += "] rows=[";
  for (int c = 0; c < numberOfComponents(); ++c) {
    s += c ? ",[" : "[";
    bool first = true;
    for (int r : self->rowsReached(c, reachable)) {
      s += first ? "" : ",";
      first = false;
      s += dumpQuote(self->shownTitleFor(r, c));
      if (r == selectedRow(c)) s += "(selected)";
    }
    s += "]";
  }
  return s + "]";
}

std::vector<std::string> PickerView::visibleTexts(const Reachable& reachable) const {
  auto self = const_cast<PickerView*>(this);
  // Collected once, then walked twice: band rows of all components come first, then the others.
  // With a and b (selected) beside x (selected) and y, the result is b, x, a, y.
  std::vector<std::vector<int>> rows;
  for (int c = 0; c < numberOfComponents(); ++c) rows.push_back(self->rowsReached(c, reachable));
  std::vector<std::string> out;
  for (int c = 0; c < numberOfComponents(); ++c) {
    for (int r : rows[static_cast<size_t>(c)]) {
      if (r == selectedRow(c)) out.push_back(self->shownTitleFor(r, c));
    }
  }
  for (int c = 0; c < numberOfComponents(); ++c) {
    for (int r : rows[static_cast<size_t>(c)]) {
      if (r != selectedRow(c)) out.push_back(self->shownTitleFor(r, c));
    }
  }
  return out;
}

std::optional<Point> PickerView::pointOfText(const std::string& text, const Reachable& reachable) const {
  auto self = const_cast<PickerView*>(this);
  std::vector<std::vector<int>> rows;
  for (int c = 0; c < numberOfComponents(); ++c) rows.push_back(self->rowsReached(c, reachable));
  // The band's rows first: a text shown there is already chosen.
  for (int c = 0; c < numberOfComponents(); ++c) {
    for (int r : rows[static_cast<size_t>(c)]) {
      if (r == selectedRow(c) && self->shownTitleFor(r, c) == text) return self->pointOfRow(r, c);
    }
  }
  // Reached when no band row matched. The first match counts, by component from the left and then
  // from the top row down.
  for (int c = 0; c < numberOfComponents(); ++c) {
    for (int r : rows[static_cast<size_t>(c)]) {
      if (self->shownTitleFor(r, c) == text) return self->pointOfRow(r, c);
    }
  }
  return std::nullopt;
}

}  // namespace qf::uikit
