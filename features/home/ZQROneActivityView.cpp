/*
 * Shows one image tile that takes touches and is resized to the view's whole bounds at every
 * layout pass.
 */
#include "features/home/ZQROneActivityView.h"

namespace qf::home {

std::shared_ptr<ZQROneActivityView> ZQROneActivityView::initWithFrame(uikit::Rect frame) {
  auto group = std::make_shared<ZQROneActivityView>(frame);
  group->buildTiles();
  return group;
}

void ZQROneActivityView::buildTiles() {
  backgroundColor = uikit::Color::white();
  activityView = std::make_shared<uikit::ImageView>();
  activityView->userInteractionEnabled = true;
  addSubview(activityView);
  // Comes last because layoutSubviews dereferences the tile, which must exist by then.
  layoutSubviews();
}

void ZQROneActivityView::layoutSubviews() {
  View::layoutSubviews();
  activityView->setFrame({0, 0, bounds().width(), bounds().height()});
}

}  // namespace qf::home
