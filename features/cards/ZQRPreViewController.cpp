/*
 * Shows one photo fitted to the screen width in a zoomable scroll view and lets the user delete
 * it. The delete button opens a sheet, and a confirmed choice runs deleteConfirmed, which informs
 * the delegate and then leaves the page. preImage, delegate and tag are supplied from outside, and
 * preImage has to be there before viewDidLoad lays out the picture.
 */
#include "features/cards/ZQRPreViewController.h"

#include <algorithm>

#include "features/cards/deleatePhoto.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace qf::cards {

void ZQRPreViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("预览");
  std::weak_ptr<ZQRPreViewController> weak = std::static_pointer_cast<ZQRPreViewController>(shared_from_this());
  auto deleteButton = configRightBarButtonWithIcon("deleate");
  deleteButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->deleatePhoto();
      },
      uikit::TouchUpInside);
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  scrollView = std::make_shared<uikit::ScrollView>(uikit::Rect{0, 0, w, h});
  double imageHeight = 0;
  // Keeps the proportions: 600 by 800 on a width of 300 gives a height of 400. A missing image or
  // zero width leaves the height at 0 and avoids dividing by zero.
  if (preImage && preImage->size().width > 0) imageHeight = w * preImage->size().height / preImage->size().width;
  // With h = 664 and a height of 400, y is (664 - 64 - 400) / 2 = 100. A picture too tall for that
  // starts at 0 instead of above the top.
  const double y = std::max(0.0, (h - 64 - imageHeight) / 2);
  preImageView = std::make_shared<uikit::ImageView>(uikit::Rect{0, y, w, imageHeight});
  preImageView->setImage(preImage);
  preImageView->userInteractionEnabled = true;
  scrollView->addSubview(preImageView);
  scrollView->setContentSize(preImageView->frame().size);
  scrollView->setScrollDelegate(std::static_pointer_cast<uikit::ScrollView::Delegate>(
      std::static_pointer_cast<ZQRPreViewController>(shared_from_this())));
  scrollView->setMinimumZoomScale(kMinZoom);
  scrollView->setMaximumZoomScale(kMaxZoom);
  view()->addSubview(scrollView);
}

void ZQRPreViewController::deleatePhoto() {
  std::weak_ptr<ZQRPreViewController> weak = std::static_pointer_cast<ZQRPreViewController>(shared_from_this());
  // Only action 2 deletes. The page owns the sheet, so the block holds the page weakly to avoid a
  // cycle.
  sheet = deleatePhoto::initWithAction([weak](int action) {
    auto page = weak.lock();
    if (page && action == 2) page->deleteConfirmed();
  });
  sheet->show();
}

void ZQRPreViewController::deleteConfirmed() {
  // Cleared first, so that the delegate is handed an empty image, which is its sign of deletion.
  preImageView->setImage(nullptr);
  if (auto d = delegate.lock()) d->deleatePhoto(preImageView->image(), tag);
  if (auto nav = navigationController()) nav->pop(true);
}

}  // namespace qf::cards
