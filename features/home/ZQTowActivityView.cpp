/*
 * Lays out two touch-enabled image tiles of equal size, building them once and recomputing their
 * frames from the current bounds at every layout pass.
 */
#include "features/home/ZQTowActivityView.h"

namespace qf::home {

std::shared_ptr<ZQTowActivityView> ZQTowActivityView::initWithFrame(uikit::Rect frame) {
  auto group = std::make_shared<ZQTowActivityView>(frame);
  group->buildTiles();
  return group;
}

void ZQTowActivityView::buildTiles() {
  backgroundColor = uikit::Color::white();
  firstActivityView = std::make_shared<uikit::ImageView>();
  secondActivityView = std::make_shared<uikit::ImageView>();
  for (const auto& tile : {firstActivityView, secondActivityView}) {
    tile->userInteractionEnabled = true;
    addSubview(tile);
  }
  layoutSubviews();
}

void ZQTowActivityView::layoutSubviews() {
  View::layoutSubviews();
  // One point goes to the gap: at width 375 each tile is 187 wide and the second runs from 188 to
  // 375.
  const double half = (bounds().width() - 1) / 2;
  const double h = bounds().height();
  firstActivityView->setFrame({0, 0, half, h});
  secondActivityView->setFrame({half + 1, 0, half, h});
}

}  // namespace qf::home
