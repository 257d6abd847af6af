/*
 * Centres an arrow image in the header during layout, creating its view lazily through the virtual
 * arrowView().
 */
#include "platform/ui/refresh/RefreshNormalHeader.h"

namespace qf::uikit {

std::shared_ptr<ImageView> RefreshNormalHeader::arrowView() {
  if (!arrow_) {
    arrow_ = std::make_shared<ImageView>();
    addSubview(arrow_);
  }
  return arrow_;
}

void RefreshNormalHeader::placeSubviews() {
  RefreshHeader::placeSubviews();
  auto arrow = arrowView();
  if (!arrow->image()) return;
  Size s = arrow->image()->size();
  // Beside a visible title the centre shifts 36 left: a width of 320 gives 124.
  double cx = stateLabel()->hidden ? bounds().width() * 0.5 : bounds().width() * 0.5 - 36;
  arrow->setFrame({cx - s.width / 2, bounds().height() * 0.5 - s.height / 2, s.width, s.height});
}

}  // namespace qf::uikit
