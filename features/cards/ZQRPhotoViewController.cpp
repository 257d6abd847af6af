/*
 * Runs a camera page on a capture session: it shows the live picture, takes a JPEG still and
 * passes the confirmed image to its delegate. viewDidLoad builds the session first, then the bars
 * and gestures, and the session runs only between viewWillAppear and viewDidDisappear. A shot
 * travels from didClickPhotoBtn through an asynchronous capture to captured on the main queue,
 * then to ZQRacceptViewController, and comes back through photoCapViewController. The flash,
 * camera and zoom handlers share device, videoInput, isClickFlashBtn and the two scale fields, so
 * these must stay in step with what is on screen.
 */
#include "features/cards/ZQRPhotoViewController.h"

#include "features/cards/ZQRChangeCardMessageVcViewController.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/CaptureVideoPreviewLayer.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/MCAlertView.h"

namespace qf::cards {

using platform::media::CaptureConnection;
using platform::media::CaptureDevice;
using uikit::Color;
using uikit::Rect;

namespace {

// Registers the top bar's layout during static initialisation, so that setUpUI can load it by
// name. The comma expression exists to give the registration call a bool to initialise.
[[maybe_unused]] const bool layoutRegisteredPhotoTopView =
    (uikit::LayoutResources::registerLayout(ZQRPhotoViewController::kTopViewLayout,
                                            &ZQRPhotoViewController::buildTopView),
     true);

// An empty title or image name leaves that part of the button unset: the flash button has only an
// image, the three mode buttons only a title.
std::shared_ptr<uikit::Button> topBarButton(Rect frame, const std::string& title, const std::string& image) {
  auto button = std::make_shared<uikit::Button>(frame);
  if (!title.empty()) {
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->titleLabel()->font = uikit::Font::system(14);
  }
  if (!image.empty()) button->setBackgroundImage(uikit::Image::named(image));
  return button;
}

using FlashMode = CaptureDevice::FlashMode;

}  // namespace

// Builds the 44-point top bar and publishes its buttons twice, by name in the load and directly in
// the page's fields when the owner is this kind of page.
uikit::LayoutLoad ZQRPhotoViewController::buildTopView(const std::shared_ptr<uikit::Responder>& owner) {
  uikit::LayoutLoad load;
  const double w = uikit::Screen::width();
  auto bar = std::make_shared<uikit::View>(Rect{0, 0, w, 44});
  bar->backgroundColor = Color::black();
  auto flash = topBarButton({14, 10, 24, 24}, "", "shandian-closed");
  auto autoMode = topBarButton({60, 10, 40, 24}, "自动", "");
  auto on = topBarButton({110, 10, 40, 24}, "打开", "");
  auto off = topBarButton({160, 10, 40, 24}, "关闭", "");
  auto change = topBarButton({w - 50, 7, 36, 30}, "", "icon-oval");
  for (const auto& b : {flash, autoMode, on, off, change}) bar->addSubview(b);
  load.topLevelObjects = {bar};
  load.connect("flashBtn", flash);
  load.connect("autoBtn", autoMode);
  load.connect("openBtn", on);
  load.connect("closeBtn", off);
  load.connect("changePhotoBtn", change);
  // These fields are weak, so the buttons live through the bar that contains them. With another
  // owner the cast gives null and the buttons are reachable only through the load.
  if (auto page = std::dynamic_pointer_cast<ZQRPhotoViewController>(owner)) {
    page->flashBtn = flash;
    page->autoBtn = autoMode;
    page->openBtn = on;
    page->closeBtn = off;
    page->changePhotoBtn = change;
  }
  return load;
}

ZQRPhotoViewController::ZQRPhotoViewController() = default;
ZQRPhotoViewController::~ZQRPhotoViewController() = default;

void ZQRPhotoViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  isUsingFrontFacingCamera = false;
  // The preview layer has to go into the view before setUpUI adds the bars, so that the bars lie
  // over the picture. The permission check comes last and its result is not used, so the page is
  // built even when access is refused.
  initAVCaptureSession();
  setUpUI();
  cameraGranted();
}

void ZQRPhotoViewController::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  if (session) session->startRunning();
}

void ZQRPhotoViewController::viewDidDisappear(bool animated) {
  ZQRBaseViewController::viewDidDisappear(animated);
  if (session) session->stopRunning();
}

// Creates the capture objects that the other methods rely on. The output and preview layer are
// made whether or not a camera input could be added.
void ZQRPhotoViewController::initAVCaptureSession() {
  session = platform::media::CaptureSession::make();
  device = CaptureDevice::defaultVideoDevice();
  if (device && device->lockForConfiguration()) {
    // The device may be configured only while its lock is held. Off matches the "shandian-closed"
    // image with which the top bar starts.
    device->setFlashMode(FlashMode::Off);
    device->unlockForConfiguration();
  }
  videoInput = platform::media::CaptureDeviceInput::make(device);
  stillImageOutput = platform::media::CaptureStillImageOutput::make();
  // The still must arrive as JPEG, because didClickPhotoBtn asks for the JPEG representation of
  // the buffer.
  stillImageOutput->outputSettings = {{platform::media::CaptureStillImageOutput::kVideoCodecKey,
                                       platform::media::CaptureStillImageOutput::kVideoCodecJPEG}};
  if (videoInput && session->canAddInput(videoInput)) session->addInput(videoInput);
  if (session->canAddOutput(stillImageOutput)) session->addOutput(stillImageOutput);
  preViewLayer = platform::media::CaptureVideoPreviewLayer::make(session);
  // Fits the whole picture inside the frame without cropping it, so black background may show
  // beside or above it.
  preViewLayer->videoGravity = platform::media::CaptureVideoPreviewLayer::kVideoGravityResizeAspect;
  preViewLayer->frame = Rect{0, 0, uikit::Screen::width(), uikit::Screen::height()};
  view()->layer()->addSublayer(preViewLayer);
}

void ZQRPhotoViewController::setUpUI() {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  // The actions hold the page weakly. The page owns the buttons and the recognizer, so a strong
  // capture would form a cycle and keep the page alive after it is closed.
  std::weak_ptr<ZQRPhotoViewController> weak = self();
  auto bottomBar = std::make_shared<uikit::View>(Rect{0, h - 123, w, 123});
  bottomBar->backgroundColor = Color::black();
  view()->addSubview(bottomBar);
  photoBtn = std::make_shared<uikit::Button>(Rect{(w - 66) / 2, 43, 66, 66});
  photoBtn->setBackgroundImage(uikit::Image::named("camare-button-sel"));
  photoBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->didClickPhotoBtn();
      },
      uikit::TouchUpInside);
  bottomBar->addSubview(photoBtn);
  cancelBtn = std::make_shared<uikit::Button>(Rect{14.5, 63.5, 40, 25});
  cancelBtn->setTitle("取消");
  cancelBtn->setTitleColor(Color::white());
  cancelBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->didClickCancelBtn();
      },
      uikit::TouchUpInside);
  bottomBar->addSubview(cancelBtn);
  // Passing this page as owner lets buildTopView fill the weak button fields, and topView_ then
  // keeps the bar with its buttons alive.
  auto top = uikit::LayoutResources::load(kTopViewLayout, shared_from_this());
  topView_ = top.last();
  if (topView_) {
    topView_->setFrame({0, 0, w, 44});
    view()->addSubview(topView_);
  }
  // Both calls must follow the layout load: before it the weak button fields are empty, and the
  // wiring would silently skip them.
  handleFlashBtn();
  handleChangePhotoBtn();
  view()->backgroundColor = Color::black();
  pinch = std::make_shared<uikit::PinchGestureRecognizer>();
  // The delegate link makes gestureRecognizerShouldBegin run, which records the zoom from which a
  // new pinch starts.
  pinch->setDelegate(std::static_pointer_cast<uikit::GestureRecognizer::Delegate>(self()));
  pinch->addAction([weak](uikit::GestureRecognizer& recognizer) {
    if (auto page = weak.lock()) page->handlePinchGesture(static_cast<uikit::PinchGestureRecognizer&>(recognizer));
  });
  view()->addGestureRecognizer(pinch);
  isUsingFrontFacingCamera = false;
}

// Returns false only after putting up the alert. True does not prove access: it is also returned
// while the user has not been asked yet, and for a refusal where no settings URL is offered.
bool ZQRPhotoViewController::cameraGranted() {
  const auto status = CaptureDevice::authorizationStatusForVideo();
  const bool refused = status == CaptureDevice::AuthorizationStatus::Restricted ||
                       status == CaptureDevice::AuthorizationStatus::Denied;
  if (!refused || !uikit::Application::shared().offersSettingsURL) return true;
  auto alert = ui::MCAlertView::initWithTitle(kDeniedTitle, kDeniedMessage, "取消", {"开启相机"});
  alert->showWithCompletionBlock([](int index) {
    // Index 1 is the "开启相机" choice; another index just closes the question.
    if (index == 1) uikit::Application::shared().openURL(uikit::Application::kOpenSettingsURLString);
  });
  return false;
}

// Shows or hides the three mode buttons together and skips one that no longer exists. It leaves
// isClickFlashBtn alone, so callers set that flag themselves.
void ZQRPhotoViewController::setFlashOptionsHidden(bool hidden) {
  for (const auto& option : {autoBtn, openBtn, closeBtn})
    if (auto b = option.lock()) b->hidden = hidden;
}

void ZQRPhotoViewController::handleFlashBtn() {
  isClickFlashBtn = true;
  setFlashOptionsHidden(true);
  std::weak_ptr<ZQRPhotoViewController> weak = self();
  // Ties a button to a member function without arguments. A missing button is passed over, so the
  // page still works if the top bar could not be loaded.
  auto wire = [&](const std::weak_ptr<uikit::Button>& button, void (ZQRPhotoViewController::*action)()) {
    if (auto b = button.lock()) {
      b->addAction(
          [weak, action](uikit::Control&) {
            if (auto page = weak.lock()) ((*page).*action)();
          },
          uikit::TouchUpInside);
    }
  };
  wire(flashBtn, &ZQRPhotoViewController::didClickFlashBtn);
  // The options answer only while shown: hidden buttons take no touches.
  wire(autoBtn, &ZQRPhotoViewController::didClickAutoBtn);
  wire(openBtn, &ZQRPhotoViewController::didClickOpenBtn);
  wire(closeBtn, &ZQRPhotoViewController::didClickCloseBtn);
}

void ZQRPhotoViewController::handleChangePhotoBtn() {
  std::weak_ptr<ZQRPhotoViewController> weak = self();
  if (auto b = changePhotoBtn.lock()) {
    b->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->didClickChangPhoto();
        },
        uikit::TouchUpInside);
  }
}

// Toggles the mode buttons. isClickFlashBtn is true while they are hidden: the first tap finds
// true, shows them and sets false; the second finds false, hides them and sets true. Neither
// branch changes the device's flash mode.
void ZQRPhotoViewController::didClickFlashBtn() {
  auto flash = flashBtn.lock();
  if (!isClickFlashBtn) {
    if (flash) flash->setBackgroundImage(uikit::Image::named("shandian-closed"));
    setFlashOptionsHidden(true);
    isClickFlashBtn = true;
    return;
  }
  if (flash) flash->setBackgroundImage(uikit::Image::named("shandian-open"));
  if (auto off = closeBtn.lock()) off->setTitleColor(Color::rgb(255, 204, 0));
  setFlashOptionsHidden(false);
  isClickFlashBtn = false;
}

// Sets a flash mode if the current one passes the allowed test. With Off set, "打开" passes and
// switches to On; pressed again, On fails the test and nothing is written. The parameter is a
// plain function pointer, so the lambdas given to it cannot capture anything.
void ZQRPhotoViewController::changeFlash(bool (*allowed)(int mode), int mode) {
  if (!device || !device->lockForConfiguration()) return;
  if (device->hasFlash() && allowed(static_cast<int>(device->flashMode()))) device->setFlashMode(static_cast<FlashMode>(mode));
  // Reached whether or not the mode was changed, so a lock that was obtained is also given back.
  device->unlockForConfiguration();
}

// Accepts Off and On as starting modes, so choosing Auto twice writes it once. The mode buttons
// stay visible afterwards.
void ZQRPhotoViewController::didClickAutoBtn() {
  changeFlash([](int m) { return m == static_cast<int>(FlashMode::Off) || m == static_cast<int>(FlashMode::On); },
              static_cast<int>(FlashMode::Auto));
}

void ZQRPhotoViewController::didClickOpenBtn() {
  changeFlash([](int m) { return m == static_cast<int>(FlashMode::Off) || m == static_cast<int>(FlashMode::Auto); },
              static_cast<int>(FlashMode::On));
}

// Unlike the other two choices, this one also folds the mode buttons away. It does so before
// changeFlash, so the bar is reset even if there is no device or its lock is refused.
void ZQRPhotoViewController::didClickCloseBtn() {
  setFlashOptionsHidden(true);
  if (auto flash = flashBtn.lock()) flash->setBackgroundImage(uikit::Image::named("shandian-closed"));
  isClickFlashBtn = true;
  changeFlash([](int m) { return m == static_cast<int>(FlashMode::Auto) || m == static_cast<int>(FlashMode::On); },
              static_cast<int>(FlashMode::Off));
}

// Swaps the session's input for the first camera on the opposite side. If there is no such camera
// or no input can be made for it, the method returns before the session is touched.
void ZQRPhotoViewController::didClickChangPhoto() {
  const auto wanted = isUsingFrontFacingCamera ? CaptureDevice::Position::Back : CaptureDevice::Position::Front;
  std::shared_ptr<CaptureDevice> next;
  for (const auto& candidate : CaptureDevice::videoDevices()) {
    if (candidate->position() == wanted) {
      next = candidate;
      break;
    }
  }
  if (!next) return;
  auto input = platform::media::CaptureDeviceInput::make(next);
  if (!input) return;
  // The removal and the addition are grouped so that the running session takes them over as one
  // change.
  session->beginConfiguration();
  // The loop walks a copy of the inputs, since removing from the session while iterating its own
  // list could invalidate the iteration.
  for (auto old : std::vector(session->inputs())) session->removeInput(old);
  const bool added = session->addInput(input);
  session->commitConfiguration();
  if (!added) return;
  // Flash settings must reach the camera in use.
  device = next;
  videoInput = input;
  // Flipped only after the new input was accepted, because the next tap derives the wanted side
  // from this flag.
  isUsingFrontFacingCamera = !isUsingFrontFacingCamera;
}

// A recognizer's scale counts from 1 for a new pinch, so the zoom reached earlier is saved here as
// its starting factor. Other gestures are allowed too but leave that factor alone.
bool ZQRPhotoViewController::gestureRecognizerShouldBegin(uikit::GestureRecognizer& recognizer) {
  if (dynamic_cast<uikit::PinchGestureRecognizer*>(&recognizer)) beginGestureScale = effectiveScale;
  return true;
}

void ZQRPhotoViewController::handlePinchGesture(uikit::PinchGestureRecognizer& recognizer) {
  if (!preViewLayer) return;
  auto superlayer = preViewLayer->superlayer();
  // A single finger outside the picture cancels this update and keeps the zoom as it was. The
  // layer sits directly in the view's layer, so view coordinates serve as superlayer coordinates
  // for the conversion.
  for (size_t i = 0; i < recognizer.numberOfTouches(); ++i) {
    const auto inView = recognizer.locationOfTouch(i, view().get());
    const auto inLayer = preViewLayer->convertPointFrom(inView, superlayer.get());
    if (!preViewLayer->containsPoint(inLayer)) return;
  }
  // Starting at 2.0, a pinch of 1.5 gives 3.0, which a connection limit of 2.5 would cut to 2.5. A
  // pinch of 0.4 gives 0.8 and is raised to 1.0, so the preview never shrinks below its normal
  // size.
  double scale = beginGestureScale * recognizer.scale();
  if (scale < 1.0) scale = 1.0;
  if (auto connection = stillImageOutput->connectionForVideo())
    scale = std::min(scale, connection->videoMaxScaleAndCropFactor());
  // Stores the limited value, not the raw product, so the next pinch starts from what is visible.
  effectiveScale = scale;
  std::weak_ptr<platform::media::CaptureVideoPreviewLayer> layer = preViewLayer;
  uikit::ViewAnimation::animate(kPinchSeconds, [layer, scale] {
    if (auto l = layer.lock()) l->transform = uikit::Transform::scale(scale, scale);
  });
}

CaptureConnection::VideoOrientation ZQRPhotoViewController::avOrientationForDeviceOrientation(
    uikit::DeviceOrientation orientation) {
  const int n = static_cast<int>(orientation);
  // Face up, face down and unknown have no video orientation of their own.
  if (n < 1 || n > 4) return CaptureConnection::VideoOrientation::Portrait;
  return static_cast<CaptureConnection::VideoOrientation>(n);
}

// Takes one still. Without a video connection, for example when the session has no camera input,
// the tap has no effect.
void ZQRPhotoViewController::didClickPhotoBtn() {
  auto connection = stillImageOutput->connectionForVideo();
  if (!connection) return;
  connection->setVideoOrientation(avOrientationForDeviceOrientation(uikit::Application::shared().deviceOrientation));
  // The still is taken at factor 1.0 whatever effectiveScale says: pinching enlarges the preview,
  // not the photo.
  connection->setVideoScaleAndCropFactor(1.0);
  std::weak_ptr<ZQRPhotoViewController> weak = self();
  stillImageOutput->captureStillImageAsynchronously(
      connection, [weak](std::shared_ptr<const platform::media::CaptureStillImageOutput::SampleBuffer> buffer,
                         const std::string&) {
        // A capture that failed delivers no buffer; it ends here and the live page stays ready for
        // another tap.
        if (!buffer) return;
        auto jpeg = platform::media::CaptureStillImageOutput::jpegStillImageDataRepresentation(*buffer);
        // Images and pages belong to the main queue; a page gone by then does nothing.
        platform::RunLoop::main().post([weak, jpeg = std::move(jpeg)] {
          if (auto page = weak.lock()) page->captured(jpeg);
        });
      });
}

// Opens the confirmation page for a decoded shot. Several quick taps can deliver several shots,
// and the check for a presented page keeps a second confirmation from being opened over the first.
// An undecodable shot clears cacheImage and opens nothing.
void ZQRPhotoViewController::captured(const std::vector<uint8_t>& jpeg) {
  auto image = platform::media::ImageCodec::shared().decode(jpeg, 1.0);
  cacheImage = image;
  if (!image || presentedViewController()) return;
  auto accept = std::make_shared<ZQRacceptViewController>();
  accept->image = cacheImage;
  accept->delegate = std::static_pointer_cast<RACustomCameraControllerDelegate>(self());
  present(accept, true);
}

void ZQRPhotoViewController::didClickCancelBtn() { dismiss(true); }

// Called by the confirmation page. The image is forwarded with this page's own tag, so the
// delegate can tell which request it answers; if the delegate is gone, the image is dropped. This
// method does not close the page.
void ZQRPhotoViewController::photoCapViewController(ZQRacceptViewController&,
                                                    const std::shared_ptr<uikit::Image>& image) {
  if (auto d = delegate.lock()) d->photoCapViewController(*this, image, tag);
}

}  // namespace qf::cards
