/*
 * Lays items out as a flow of frames and keeps cells only for the frames that meet the visible
 * bounds. computeLayout asks the data source and delegate for counts and sizes, stores one rect
 * per item in frames_ and sets the content size. tile then matches those rects against the bounds,
 * keeps or requests cells, and moves the leftovers to pool_, where dequeueReusableCell finds them.
 * Scrolling runs tile alone, so changed data shows only after reloadData. Queries answer from
 * frames_ and visible_, not from the data source.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace qf::uikit {

CollectionView::CollectionView(Rect frame) : ScrollView(frame) {}

void CollectionView::setDelegate(std::weak_ptr<Delegate> d) {
  delegate_ = d;
  // The base class keeps its own weak reference for scroll events. A delegate that has already
  // expired locks to null, which leaves the base with an empty one.
  setScrollDelegate(std::weak_ptr<ScrollView::Delegate>(d.lock()));
}

void CollectionView::registerCell(const std::string& identifier,
                                  std::function<std::shared_ptr<CollectionViewCell>()> factory) {
  factories_[identifier] = std::move(factory);
}

// Prefers the cell pooled last and resets it with prepareForReuse; the factory runs only when the
// pool is empty. Returns null if the identifier has neither a pooled cell nor a factory.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier) {
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto c = pool.back();
    pool.pop_back();
    c->prepareForReuse();
    return c;
  }
  if (auto it = factories_.find(identifier); it != factories_.end() && it->second) return it->second();
  return nullptr;
}

int CollectionView::numberOfItems(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(frames_[static_cast<size_t>(section)].size());
}

// Cells go back to the pool before tile runs, so cellForItem can dequeue them at once. visible_
// must be emptied too, or tile would keep the old cells for the same index paths.
void CollectionView::reloadData() {
  assertMainThread("CollectionView::reloadData");
  for (auto& [ip, c] : visible_) {
    c->removeFromSuperview();
    pool_[c->reuseIdentifier()].push_back(c);
  }
  visible_.clear();
  computeLayout();
  tile();
}

// Works in two axes, so one loop serves both directions: c runs across a line and along runs in
// the scroll direction. With a width of 170, no insets, 50-point items and gaps of 10, items stand
// at x 0, 60 and 120; the fourth would end at 230, so it starts a new line at y 60.
void CollectionView::computeLayout() {
  dirty_ = false;
  frames_.clear();
  auto ds = dataSource_.lock();
  auto dg = delegate_.lock();
  bool vertical = scrollDirection == ScrollDirection::Vertical;
  double cross = vertical ? bounds().width() : bounds().height();
  double along = 0;  // position in the scroll direction
  double extent = 0;
  int n = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < n; ++s) {
    std::vector<Rect> items;
    double crossStart = vertical ? sectionInset.left : sectionInset.top;
    double crossEnd = cross - (vertical ? sectionInset.right : sectionInset.bottom);
    along += vertical ? sectionInset.top : sectionInset.left;
    double c = crossStart, lineDepth = 0;
    int count = std::max(0, ds->numberOfItems(*this, s));
    for (int i = 0; i < count; ++i) {
      Size sz = dg ? dg->sizeForItem(*this, {s, i}) : Size{-1, -1};
      // A negative width or height, either one, selects itemSize.
      if (sz.width < 0 || sz.height < 0) sz = itemSize;
      double ic = vertical ? sz.width : sz.height, ia = vertical ? sz.height : sz.width;
      // The first item of a line is never wrapped, so one wider than the line stands alone instead
      // of leaving an empty line before it. The tiny tolerance keeps rounding from wrapping an
      // item that fits exactly.
      if (c > crossStart && c + ic > crossEnd + 1e-9) {
        along += lineDepth + minimumLineSpacing;
        c = crossStart;
        lineDepth = 0;
      }
      items.push_back(vertical ? Rect{c, along, sz.width, sz.height} : Rect{along, c, sz.width, sz.height});
      c += ic + minimumInteritemSpacing;
      lineDepth = std::max(lineDepth, ia);
    }
    // The last line adds its depth but no line spacing; an empty section still takes up its
    // insets.
    along += lineDepth + (vertical ? sectionInset.bottom : sectionInset.right);
    extent = along;
    frames_.push_back(std::move(items));
  }
  setContentSize(vertical ? Size{bounds().width(), extent} : Size{extent, bounds().height()});
}

void CollectionView::tile() {
  // contentOffsetChanged leads back here, so a data source that scrolls inside cellForItem could
  // start a nested pass. The flag turns it away while visible_ and next are half built.
  if (tiling_) return;
  tiling_ = true;
  auto ds = dataSource_.lock();
  Rect visible = bounds();
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> next;
  for (size_t s = 0; s < frames_.size(); ++s) {
    for (size_t i = 0; i < frames_[s].size(); ++i) {
      const Rect& f = frames_[s][i];
      if (!f.intersects(visible)) continue;
      IndexPath ip{static_cast<int>(s), static_cast<int>(i)};
      std::shared_ptr<CollectionViewCell> cell;
      if (auto it = visible_.find(ip); it != visible_.end()) {
        cell = it->second;
        // Taking kept cells out of visible_ means that whatever remains after the loop has left
        // the screen.
        visible_.erase(it);
      } else if (ds) {
        cell = ds->cellForItem(*this, ip);
      }
      // An item without a cell stays blank and is asked for again on the next pass.
      if (!cell) continue;
      cell->setFrame(f);
      if (cell->superview().get() != this) addSubview(cell);
      next[ip] = cell;
    }
  }
  // Pooled after the loop, so cells leaving in this pass serve later requests, not those made
  // above.
  for (auto& [ip, c] : visible_) {
    c->removeFromSuperview();
    pool_[c->reuseIdentifier()].push_back(c);
  }
  visible_ = std::move(next);
  tiling_ = false;
}

void CollectionView::layoutSubviews() {
  if (dirty_) computeLayout();
  tile();
  View::layoutSubviews();
}

std::optional<Rect> CollectionView::rectForItem(IndexPath ip) const {
  if (ip.section < 0 || ip.section >= numberOfSections()) return std::nullopt;
  const auto& items = frames_[static_cast<size_t>(ip.section)];
  if (ip.row < 0 || ip.row >= static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<size_t>(ip.row)];
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> out;
  for (auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

// Each position moves one axis and leaves the other. Bottom for an item ending at y 350 in a view
// 200 high gives offset 150, which is then clamped to the scrollable range.
void CollectionView::scrollToItem(IndexPath ip, ScrollPosition position, bool animated) {
  auto r = rectForItem(ip);
  if (!r) return;
  Point o = contentOffset();
  switch (position) {
    case ScrollPosition::Left: o.x = r->x(); break;
    case ScrollPosition::CenteredHorizontally: o.x = r->midX() - bounds().width() / 2; break;
    case ScrollPosition::Right: o.x = r->maxX() - bounds().width(); break;
    case ScrollPosition::Top: o.y = r->y(); break;
    case ScrollPosition::CenteredVertically: o.y = r->midY() - bounds().height() / 2; break;
    case ScrollPosition::Bottom: o.y = r->maxY() - bounds().height(); break;
  }
  Point mn = minimumOffset(), mx = maximumOffset();
  setContentOffset({std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)}, animated);
}

// Checks the layout, not the cells, so an item off screen can be selected too. keep holds the view
// alive if the delegate's handler drops it.
bool CollectionView::userSelectItem(IndexPath ip) {
  if (!rectForItem(ip)) return false;
  auto keep = sharedView();
  if (auto d = delegate_.lock()) d->didSelectItem(*this, ip);
  return true;
}

void CollectionView::touchesEnded(const std::vector<Touch>& touches) {
  // Read before the base class handles the end of the touch, which may reset it.
  bool dragged = isDragging();
  ScrollView::touchesEnded(touches);
  if (dragged || touches.empty()) return;
  // Climbs from the touched view to the nearest enclosing cell. A cell not in visible_, such as
  // one of a nested collection, ends the search without a selection.
  for (auto v = touches.front().view.lock(); v && v.get() != this; v = v->superview()) {
    if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(v)) {
      for (auto& [ip, c] : visible_) {
        if (c == cell) {
          userSelectItem(ip);
          return;
        }
      }
      return;
    }
  }
}

}  // namespace qf::uikit
