#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace qf::home {

// The Home tab's campaign pictures, up to five, in groups of one, two or
// three tiles; a tap reports the item's index.
class ZQRHomePageActivitiesView : public uikit::View {
 public:
  static constexpr size_t kMaxActivities = 5;
  using ActionBlock = std::function<void(int64_t index)>;

  using View::View;
  // The frame's height is the unit height.
  static std::shared_ptr<ZQRHomePageActivitiesView> initWithFrame(uikit::Rect frame,
                                                                  const std::vector<ZQRBannerItemModel>& activities);
  std::string className() const override { return "ZQRHomePageActivitiesView"; }

  // Drops the groups shown before and builds them again; the owner sizes
  // the view.
  void reloadDataWith(const std::vector<ZQRBannerItemModel>& activities, double viewHeight);

  size_t numberOfActivities = 0;
  ActionBlock activitiesActionBlock;
  double viewHeight = 0;
  const std::vector<std::shared_ptr<uikit::View>>& viewArray() const { return viewArray_; }

 private:
  void buildTiles(const std::vector<ZQRBannerItemModel>& activities);
  void showTile(const std::shared_ptr<uikit::ImageView>& tile, const ZQRBannerItemModel& item, size_t index);
  void tileTapped(int64_t tag);

  std::vector<std::shared_ptr<uikit::View>> viewArray_;
  // What the tiles' recognisers reach this view through: gone with it, even
  // while a tile outlives it.
  std::shared_ptr<ZQRHomePageActivitiesView*> self_ = std::make_shared<ZQRHomePageActivitiesView*>(this);
};

}  // namespace qf::home
