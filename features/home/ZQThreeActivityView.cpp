/*
 * Lays out three touch-enabled image tiles, building them once and recomputing their frames from
 * the current bounds at every layout pass.
 */
#include "features/home/ZQThreeActivityView.h"

namespace qf::home {

std::shared_ptr<ZQThreeActivityView> ZQThreeActivityView::initWithFrame(uikit::Rect frame) {
  auto group = std::make_shared<ZQThreeActivityView>(frame);
  group->buildTiles();
  return group;
}

void ZQThreeActivityView::buildTiles() {
  backgroundColor = uikit::Color::white();
  firstActivityView = std::make_shared<uikit::ImageView>();
  secondActivityView = std::make_shared<uikit::ImageView>();
  thirdActivityView = std::make_shared<uikit::ImageView>();
  for (const auto& tile : {firstActivityView, secondActivityView, thirdActivityView}) {
    tile->userInteractionEnabled = true;
    addSubview(tile);
  }
  layoutSubviews();
}

void ZQThreeActivityView::layoutSubviews() {
  View::layoutSubviews();
  // One point is kept for the gap: at 375 by 161, half is 187 and stacked is 80, so the right
  // column starts at 188 and the lower tile at 81.
  const double half = (bounds().width() - 1) / 2;
  const double h = bounds().height();
  const double stacked = (h - 1) / 2;
  firstActivityView->setFrame({0, 0, half, h});
  secondActivityView->setFrame({half + 1, 0, half, stacked});
  thirdActivityView->setFrame({half + 1, stacked + 1, half, stacked});
}

}  // namespace qf::home
