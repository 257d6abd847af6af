#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::cards {

class deleatePhoto;

// Told when the user deletes the previewed photo (the image is then none).
class deleatePhotoDelegate {
 public:
  virtual ~deleatePhotoDelegate() = default;
  virtual void deleatePhoto(const std::shared_ptr<uikit::Image>& image, int64_t tag) = 0;
};

// "预览": a photo of a slot, zoomable up to twice its size, with a delete
// button that asks first.
class ZQRPreViewController : public shell::ZQRBaseViewController, public uikit::ScrollView::Delegate {
 public:
  static constexpr double kMinZoom = 1.0;
  static constexpr double kMaxZoom = 2.0;

  std::string className() const override { return "ZQRPreViewController"; }
  void viewDidLoad() override;
  void deleatePhoto();
  std::shared_ptr<uikit::View> viewForZoomingInScrollView(uikit::ScrollView&) override { return preImageView; }

  std::shared_ptr<uikit::Image> preImage;
  std::shared_ptr<uikit::ImageView> preImageView;
  std::shared_ptr<uikit::ScrollView> scrollView;
  std::weak_ptr<deleatePhotoDelegate> delegate;
  int64_t tag = 0;
  std::shared_ptr<cards::deleatePhoto> sheet;

 private:
  void deleteConfirmed();
};

}  // namespace qf::cards
