/*
 * Builds a view that covers its own bounds with the portrait launch image.
 */
#include "shell/startup/ZQRLaunchView.h"

#include "ui/categories/UIImageLaunchImage.h"

namespace qf::shell {

// The image view is sized from `bounds()`, so the frame has to be set before `awakeFromNib` runs.
std::shared_ptr<ZQRLaunchView> ZQRLaunchView::make(const uikit::Rect& frame) {
  auto view = std::make_shared<ZQRLaunchView>(frame);
  view->awakeFromNib();
  return view;
}

void ZQRLaunchView::awakeFromNib() {
  backgroundView_ = std::make_shared<uikit::ImageView>(bounds());
  addSubview(backgroundView_);
  backgroundView_->setImage(uikit::imageLaunchImageForOrientation(false));
}

}  // namespace qf::shell
