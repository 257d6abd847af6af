/*
 * Declares the camera page together with the state its handlers share. The page acts as delegate
 * in two directions: for the confirmation page, whose image it receives, and for its pinch
 * recognizer. Whoever opens it sets delegate and tag before a photo is confirmed, and the capture
 * objects exist only after viewDidLoad has run.
 */
#pragma once

#include <memory>
#include <string>

#include "features/cards/ZQRacceptViewController.h"
#include "platform/media/CaptureConnection.h"
#include "platform/ui/DeviceOrientation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutResources.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::platform::media {
class CaptureDevice;
class CaptureDeviceInput;
class CaptureSession;
class CaptureStillImageOutput;
class CaptureVideoPreviewLayer;
}  // namespace qf::platform::media
namespace qf::uikit {
class Button;
class PinchGestureRecognizer;
}  // namespace qf::uikit

namespace qf::cards {

class ZQRPhotoViewControllerDelegate;

// The document camera: live picture, flash modes, front and back camera,
// pinch zoom of the preview and the shutter; a shot is confirmed on its own
// page and handed back with the slot's tag.
class ZQRPhotoViewController : public shell::ZQRBaseViewController,
                               public RACustomCameraControllerDelegate,
                               public uikit::GestureRecognizer::Delegate {
 public:
  // Key under which the top bar is both registered and loaded, so the two uses must agree.
  static constexpr const char* kTopViewLayout = "photoTopView";
  static constexpr const char* kDeniedTitle = "相机权限未开启";
  static constexpr const char* kDeniedMessage = "请在系统设置中开启相机权限以进行相关操作";
  // Duration of the preview animation started by a pinch update.
  static constexpr double kPinchSeconds = 0.025;

  ZQRPhotoViewController();
  ~ZQRPhotoViewController() override;
  std::string className() const override { return "ZQRPhotoViewController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void initAVCaptureSession();
  void setUpUI();
  bool cameraGranted();
  void handleFlashBtn();
  void handleChangePhotoBtn();
  void didClickFlashBtn();
  void didClickAutoBtn();
  void didClickOpenBtn();
  void didClickCloseBtn();
  void didClickChangPhoto();
  void didClickPhotoBtn();
  void handlePinchGesture(uikit::PinchGestureRecognizer& recognizer);
  bool gestureRecognizerShouldBegin(uikit::GestureRecognizer& recognizer) override;
  static platform::media::CaptureConnection::VideoOrientation avOrientationForDeviceOrientation(
      uikit::DeviceOrientation orientation);
  void didClickCancelBtn();
  void photoCapViewController(ZQRacceptViewController& page, const std::shared_ptr<uikit::Image>& image) override;

  static uikit::LayoutLoad buildTopView(const std::shared_ptr<uikit::Responder>& owner);

  // Held weakly, so the page does not keep its opener alive; a delegate that has gone simply
  // receives nothing.
  std::weak_ptr<ZQRPhotoViewControllerDelegate> delegate;
  // Not interpreted here, only returned to the delegate with the image.
  int64_t tag = 0;
  std::shared_ptr<platform::media::CaptureSession> session;
  // The camera that flash changes go to. It must be replaced together with videoInput when the
  // camera is switched.
  std::shared_ptr<platform::media::CaptureDevice> device;
  std::shared_ptr<platform::media::CaptureDeviceInput> videoInput;
  std::shared_ptr<platform::media::CaptureStillImageOutput> stillImageOutput;
  std::shared_ptr<platform::media::CaptureVideoPreviewLayer> preViewLayer;
  // Last decoded shot, or null if the last decoding failed.
  std::shared_ptr<uikit::Image> cacheImage;
  bool isUsingFrontFacingCamera = false;
  // True while the flash mode buttons are hidden, which makes the next tap on the flash button
  // show them.
  bool isClickFlashBtn = true;
  // Current preview zoom, at least 1.0. beginGestureScale is its value when the latest pinch
  // began.
  double effectiveScale = 1.0;
  double beginGestureScale = 1.0;
  // Empty until the top bar is loaded, hence the lock and null check before use.
  std::weak_ptr<uikit::Button> flashBtn, autoBtn, openBtn, closeBtn, changePhotoBtn;
  std::shared_ptr<uikit::Button> photoBtn;
  std::shared_ptr<uikit::Button> cancelBtn;
  std::shared_ptr<uikit::PinchGestureRecognizer> pinch;

 private:
  // Works only while a shared_ptr owns the page, so it must not be called from the constructor.
  std::shared_ptr<ZQRPhotoViewController> self() {
    return std::static_pointer_cast<ZQRPhotoViewController>(shared_from_this());
  }
  void setFlashOptionsHidden(bool hidden);
  void changeFlash(bool (*allowed)(int mode), int mode);
  void captured(const std::vector<uint8_t>& jpeg);
  std::shared_ptr<uikit::View> topView_;
};

}  // namespace qf::cards
