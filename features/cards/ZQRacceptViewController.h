#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {
class Button;
class ImageView;
}  // namespace qf::uikit

namespace qf::cards {

class ZQRacceptViewController;

// Told when the person keeps the photo he has just taken.
class RACustomCameraControllerDelegate {
 public:
  virtual ~RACustomCameraControllerDelegate() = default;
  virtual void photoCapViewController(ZQRacceptViewController& page, const std::shared_ptr<uikit::Image>& image) = 0;
};

// Shows the shot with "重拍" (back to the live camera) and "使用照片".
class ZQRacceptViewController : public uikit::ViewController {
 public:
  std::string className() const override { return "ZQRacceptViewController"; }
  void viewDidLoad() override;
  void setUpUI();
  void didClickusePhotoBtn();
  void didClickReTakePhotoBtn();

  std::shared_ptr<uikit::Image> image;
  std::weak_ptr<RACustomCameraControllerDelegate> delegate;
  std::shared_ptr<uikit::ImageView> photo;
  std::shared_ptr<uikit::Button> reTakeBtn;
  std::shared_ptr<uikit::Button> useBtn;
};

}  // namespace qf::cards
