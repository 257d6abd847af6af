/*
 * Arranges campaign pictures in tile groups and reports taps on them. initWithFrame and
 * reloadDataWith both store the capped count and the height, then hand over to buildTiles, which
 * picks the groups by count and passes each tile to showTile. The tile's tag carries the item
 * index to tileTapped, which calls activitiesActionBlock.
 */
#include "features/home/ZQRHomePageActivitiesView.h"

#include <algorithm>

#include "features/home/ZQROneActivityView.h"
#include "features/home/ZQThreeActivityView.h"
#include "features/home/ZQTowActivityView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::home {

using uikit::Rect;

std::shared_ptr<ZQRHomePageActivitiesView> ZQRHomePageActivitiesView::initWithFrame(
    Rect frame, const std::vector<ZQRBannerItemModel>& activities) {
  auto view = std::make_shared<ZQRHomePageActivitiesView>(frame);
  // Items past the fifth are ignored: seven activities give a count of 5.
  view->numberOfActivities = std::min(activities.size(), kMaxActivities);
  view->viewHeight = frame.height();
  view->buildTiles(activities);
  return view;
}

void ZQRHomePageActivitiesView::reloadDataWith(const std::vector<ZQRBannerItemModel>& activities, double height) {
  // The list is the way to reach the old groups, so they leave the view before it is cleared.
  for (const auto& group : viewArray_) group->removeFromSuperview();
  viewArray_.clear();
  numberOfActivities = std::min(activities.size(), kMaxActivities);
  viewHeight = height;
  buildTiles(activities);
}

void ZQRHomePageActivitiesView::buildTiles(const std::vector<ZQRBannerItemModel>& activities) {
  const double w = bounds().width();
  // One unit is 80 points on a width of 375 and grows with the width, to 88.32 on 414. Only the
  // two-row layouts use it; they ignore viewHeight.
  const double unit = w * 80 / 375;
  // Filled in the order of the activities, so position i here belongs to activities[i].
  std::vector<std::shared_ptr<uikit::ImageView>> tiles;
  auto add = [this](const std::shared_ptr<uikit::View>& group) {
    addSubview(group);
    viewArray_.push_back(group);
  };
  auto three = [&](Rect frame) {
    auto group = ZQThreeActivityView::initWithFrame(frame);
    add(group);
    tiles.insert(tiles.end(), {group->firstActivityView, group->secondActivityView, group->thirdActivityView});
  };
  auto two = [&](Rect frame) {
    auto group = ZQTowActivityView::initWithFrame(frame);
    add(group);
    tiles.insert(tiles.end(), {group->firstActivityView, group->secondActivityView});
  };
  auto one = [&](Rect frame) {
    auto group = ZQROneActivityView::initWithFrame(frame);
    add(group);
    tiles.push_back(group->activityView);
  };
  // The count is capped at 5, so the default case means no activities and builds nothing.
  switch (numberOfActivities) {
    case 1:
      one({0, 0, w, viewHeight});
      break;
    case 2:
      two({0, 0, w, viewHeight});
      break;
    case 3:
      three({0, 0, w, viewHeight});
      break;
    case 4:
      // On a width of 375 the upper group takes 0 to 160, a one-point gap follows, and the lower
      // tile takes 161 to 241.
      three({0, 0, w, 2 * unit});
      one({0, 2 * unit + 1, w, unit});
      break;
    case 5:
      three({0, 0, w, 2 * unit});
      two({0, 2 * unit + 1, w, unit});
      break;
    default:
      break;
  }
  // Each case collects exactly as many tiles as the count, such as 3 + 2 for five, so the index
  // stays inside activities.
  for (size_t i = 0; i < tiles.size(); ++i) showTile(tiles[i], activities[i], i);
}

void ZQRHomePageActivitiesView::showTile(const std::shared_ptr<uikit::ImageView>& tile,
                                         const ZQRBannerItemModel& item, size_t index) {
  tile->tag = static_cast<int64_t>(100 + index);
  if (!item.pic.empty()) uikit::ImageLoader::shared().loadImage(tile, item.pic, nullptr, nullptr);
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // The capture must stay weak. A strong one would keep the pointer cell alive with the tile, and
  // the lock would then succeed after this view is gone.
  std::weak_ptr<ZQRHomePageActivitiesView*> weakSelf = self_;
  tap->addAction([weakSelf](uikit::GestureRecognizer& recognizer) {
    auto self = weakSelf.lock();
    auto view = recognizer.view();
    if (self && view) (*self)->tileTapped(view->tag);
  });
  tile->addGestureRecognizer(tap);
}

void ZQRHomePageActivitiesView::tileTapped(int64_t tag) {
  if (activitiesActionBlock) activitiesActionBlock(tag - 100);
}

}  // namespace qf::home
