/*
 * A scrolling view that asks a data source for its items and a delegate for their sizes, holding
 * both weakly. An owner registers cell factories, sets the data source and the layout fields, and
 * calls reloadData; cellForItem can then take its cells from dequeueReusableCell. The public
 * layout fields are plain values, read when the layout is computed: on the first layout pass and
 * on each reloadData.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace qf::uikit {

// Items in a flow: along lines in the scroll direction's cross axis,
// wrapping when a line is full; sections follow each other. Only visible
// items have cells (reused by identifier), as in TableView.
class CollectionView : public ScrollView {
 public:
  enum class ScrollDirection { Vertical, Horizontal };
  enum class ScrollPosition { Left, CenteredHorizontally, Right, Top, CenteredVertically, Bottom };

  class DataSource {
   public:
    virtual ~DataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    // A null result leaves the item's place empty.
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath indexPath) = 0;
  };
  // Extends the scroll delegate, so one object receives both item and scroll callbacks.
  class Delegate : public ScrollView::Delegate {
   public:
    // A negative width means "use itemSize".
    virtual Size sizeForItem(CollectionView&, IndexPath) { return {-1, -1}; }
    virtual void didSelectItem(CollectionView&, IndexPath) {}
  };

  explicit CollectionView(Rect frame = {});
  std::string className() const override { return "CollectionView"; }

  void setDataSource(std::weak_ptr<DataSource> d) { dataSource_ = std::move(d); }
  void setDelegate(std::weak_ptr<Delegate> d);

  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  Size itemSize{50, 50};
  // Between lines, in the scroll direction. Both spacings are used exactly as given: room left
  // over in a line stays at its end.
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  // Applied around each section, so one section's bottom inset and the next one's top inset add
  // up.
  EdgeInsets sectionInset;

  void registerCell(const std::string& identifier, std::function<std::shared_ptr<CollectionViewCell>()> factory);
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier);
  void reloadData();
  // Counts the sections of the last computed layout, hence 0 before the first.
  int numberOfSections() const { return static_cast<int>(frames_.size()); }
  int numberOfItems(int section) const;
  std::optional<Rect> rectForItem(IndexPath ip) const;
  std::shared_ptr<CollectionViewCell> cellForItem(IndexPath ip) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  void scrollToItem(IndexPath ip, ScrollPosition position, bool animated);
  bool userSelectItem(IndexPath ip);

  void layoutSubviews() override;
  void touchesEnded(const std::vector<Touch>& touches) override;

 protected:
  // Scrolling changes which frames are visible, not the frames, so no new layout is needed.
  void contentOffsetChanged() override { tile(); }

 private:
  void computeLayout();
  void tile();
  std::weak_ptr<DataSource> dataSource_;
  std::weak_ptr<Delegate> delegate_;
  // Indexed by section, then row, in content coordinates.
  std::vector<std::vector<Rect>> frames_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  // Detached cells by reuse identifier, owned here until dequeued.
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
  std::map<std::string, std::function<std::shared_ptr<CollectionViewCell>()>> factories_;
  // Starts true so that the first layout pass computes frames even without a reloadData.
  bool dirty_ = true;
  bool tiling_ = false;
};

}  // namespace qf::uikit
