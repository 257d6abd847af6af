#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/home/client/ZQRFinderTopItemModel.h"
#include "platform/ui/CollectionView.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::home {

// Hears which shortcut tile was tapped.
class ZQRFinderTopViewCellDelegate {
 public:
  virtual ~ZQRFinderTopViewCellDelegate() = default;
  virtual void finderTopViewItemTapped(int64_t index) = 0;
};

// The strip of shortcut tiles at the top of the Discover tab. The tiles
// widen to fill the screen when they fit, else keep their width and scroll.
class ZQRFinderTopViewCell : public ui::ZRQBaseTableViewCell,
                             public uikit::CollectionView::DataSource,
                             public uikit::CollectionView::Delegate {
 public:
  static constexpr const char* kIdentifier = "ZQRFinderTopViewCell";
  static double heightForCell() { return 95; }

  ZQRFinderTopViewCell();
  // Makes the views its layout holds.
  void buildViews();
  std::string className() const override { return "ZQRFinderTopViewCell"; }
  // A strip from its layout, its tile layout registered.
  static std::shared_ptr<ZQRFinderTopViewCell> loadFromLayout();

  // The tile list comes as a std::vector<ZQRFinderTopItemModel>.
  void updateDisplay() override;
  // The tile size for n tiles on a screen `screenWidth` wide.
  static uikit::Size itemSize(size_t n, double screenWidth);

  std::shared_ptr<uikit::CollectionView> topViewItems;
  std::weak_ptr<ZQRFinderTopViewCellDelegate> delegate;
  const std::vector<ZQRFinderTopItemModel>& items() const { return items_; }

  int numberOfItems(uikit::CollectionView&, int) override { return static_cast<int>(items_.size()); }
  std::shared_ptr<uikit::CollectionViewCell> cellForItem(uikit::CollectionView& view, uikit::IndexPath indexPath) override;
  uikit::Size sizeForItem(uikit::CollectionView&, uikit::IndexPath) override;
  void didSelectItem(uikit::CollectionView&, uikit::IndexPath indexPath) override;
  void layoutSubviews() override;

 private:
  void attach();
  std::vector<ZQRFinderTopItemModel> items_;
  bool attached_ = false;
};

}  // namespace qf::home
