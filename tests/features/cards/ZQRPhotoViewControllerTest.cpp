/*
 * Checks the in-app camera that the photo page presents when a person chooses to take a picture.
 * Its preview and still output hang on a capture session that runs only while the camera page
 * itself is visible; a shot opens a confirmation page, which either hands the image to the slot
 * that asked or returns to the camera. Devices, permission and the still to deliver are
 * process-wide settings of the media layer, so they are set before the camera is opened and reset
 * around each test. Captures finish in their own time, which is why shots wait in real time.
 */
#include "features/cards/ZQRPhotoViewController.h"

#include <gtest/gtest.h>

#include "features/cards/ZQRacceptViewController.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/CaptureVideoPreviewLayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/PhotosFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "ui/LongPressButton.h"

namespace qf::cards {
namespace {

using Page = ZQRChangeCardMessageVcViewController;
using platform::media::CaptureDevice;
using platform::media::CaptureStillImageOutput;
using Orientation = platform::media::CaptureConnection::VideoOrientation;
using FlashMode = CaptureDevice::FlashMode;
using uikit::driver::ScreenDriver;

// Opens the photo page for each test and reaches the camera through its source sheet, so the
// slot's tag travels the same way as in use.
class CameraPageTest : public test::PhotosFixture {
 protected:
  // Devices and the still image outlive a single test, so both are reset before the page opens.
  void SetUp() override {
    PhotosFixture::SetUp();
    CaptureDevice::resetToDefaults();
    CaptureStillImageOutput::clearStillImage();
    page = open();
  }
  // Restores the shared device, still and orientation settings, then releases the camera before
  // the page that presents it and both before the base fixture.
  void TearDown() override {
    CaptureDevice::resetToDefaults();
    CaptureStillImageOutput::clearStillImage();
    uikit::Application::shared().deviceOrientation = uikit::DeviceOrientation::Portrait;
    camera.reset();
    page.reset();
    PhotosFixture::TearDown();
  }
  // An assertion in a helper leaves only the helper, so the calling test goes on even if no camera
  // came up.
  void openCamera(int64_t tag = Page::kFirstTag) {
    tap(slot(page, tag));
    finish();
    tapText("拍照");
    finish();
    camera = std::dynamic_pointer_cast<ZQRPhotoViewController>(page->presentedViewController());
    ASSERT_TRUE(camera);
  }
  // The shutter; true once the confirmation page is up. A shot expected to
  // show it waits as long as a loaded machine needs; one expected to show
  // nothing gets a short real pause in which a wrong page would show.
  bool shoot(bool pageExpected = true) {
    tap(camera->photoBtn);
    // finish() alone does not wait for a capture, so this keeps polling until something is
    // presented or the limit runs out.
    qf::testing::pumpUntil([&] { return camera->presentedViewController() != nullptr; }, pageExpected ? 120 : 2);
    finish();
    return std::dynamic_pointer_cast<ZQRacceptViewController>(camera->presentedViewController()) != nullptr;
  }
  // The page's views own its buttons and the page keeps weak pointers; the result is null once a
  // button is gone.
  std::shared_ptr<uikit::Button> button(const std::weak_ptr<uikit::Button>& b) { return b.lock(); }
  std::shared_ptr<Page> page;
  std::shared_ptr<ZQRPhotoViewController> camera;
};

// The session must not keep running behind the confirmation page, and it has to start again when
// the person comes back to retake the picture.
TEST_F(CameraPageTest, OpeningSetsUpTheBackCameraAndTheSessionRunsOnlyWhileVisible) {
  openCamera();
  auto back = CaptureDevice::defaultVideoDevice();
  ASSERT_EQ(camera->session->inputs().size(), 1u);
  EXPECT_EQ(camera->session->inputs()[0]->device(), back);
  ASSERT_EQ(camera->session->outputs().size(), 1u);
  EXPECT_EQ(camera->stillImageOutput->outputSettings.at(CaptureStillImageOutput::kVideoCodecKey),
            CaptureStillImageOutput::kVideoCodecJPEG);
  EXPECT_EQ(back->flashMode(), FlashMode::Off);
  // The preview is a sublayer of the page's own layer, not a separate view.
  EXPECT_EQ(camera->preViewLayer->superlayer(), camera->view()->layer());
  EXPECT_TRUE(camera->session->isRunning());
  // Chooses the file the next capture will deliver; without one, a shot leads to no confirmation
  // page.
  CaptureStillImageOutput::setStillImageFile(dir / "card.jpg");
  ASSERT_TRUE(shoot());
  EXPECT_FALSE(camera->session->isRunning());
  tapText("重拍");
  finish();
  EXPECT_FALSE(camera->presentedViewController());
  EXPECT_TRUE(camera->session->isRunning());
}

// Only an explicit refusal, by the person or by a restriction on the device, brings up the alert.
// An undecided state does not count as a refusal.
TEST_F(CameraPageTest, RefusedAccessAsksToOpenTheSettings) {
  struct Case {
    const char* name;
    CaptureDevice::AuthorizationStatus status;
    bool alert;
  };
  const std::vector<Case> cases{{"denied", CaptureDevice::AuthorizationStatus::Denied, true},
                                {"restricted", CaptureDevice::AuthorizationStatus::Restricted, true},
                                {"not determined", CaptureDevice::AuthorizationStatus::NotDetermined, false},
                                {"authorised", CaptureDevice::AuthorizationStatus::Authorized, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureDevice::setAuthorizationStatusForVideo(c.status);
    // Both answers run for each status, so the camera is opened eight times; where no alert is
    // expected, the answer is simply not used.
    for (const char* answer : {"取消", "开启相机"}) {
      // The list of opened URLs grows over the whole run, so only the increase since this point is
      // compared.
      const size_t opened = uikit::Application::shared().openedURLs().size();
      openCamera();
      EXPECT_EQ(!ScreenDriver::findByText(ZQRPhotoViewController::kDeniedTitle).empty(), c.alert);
      if (c.alert) {
        EXPECT_FALSE(ScreenDriver::findByText(ZQRPhotoViewController::kDeniedMessage).empty());
        ASSERT_TRUE(ScreenDriver::tapAlertButton(answer).ok);
        finish();
        const auto& urls = uikit::Application::shared().openedURLs();
        EXPECT_EQ(urls.size() - opened, std::string(answer) == "开启相机" ? 1u : 0u);
        if (urls.size() > opened) {
          EXPECT_EQ(urls.back(), uikit::Application::kOpenSettingsURLString);
        }
      }
      // Reached after either answer too: dismissing the alert leaves the camera page up, and it
      // still has to be closed by its own button.
      tap(camera->cancelBtn);
      finish();
      EXPECT_FALSE(page->presentedViewController());
    }
  }
}

// Walks through the flash row as one sequence. Auto and on leave the row open, while off or a
// second tap on the icon closes it.
TEST_F(CameraPageTest, FlashOptionsOpenCloseAndSetTheCameraInUse) {
  auto flashy = CaptureDevice::make(CaptureDevice::Position::Back, true, "back");
  // Set before the camera opens, because the page takes its device when it is set up.
  CaptureDevice::setVideoDevices({flashy});
  openCamera();
  auto options = [&] {
    return !button(camera->autoBtn)->hidden && !button(camera->openBtn)->hidden && !button(camera->closeBtn)->hidden;
  };
  // The button is a pointer to a member of the page, so the table can be written without locking
  // any button until its step runs.
  struct Step {
    const char* name;
    std::weak_ptr<uikit::Button> ZQRPhotoViewController::*tapped;
    bool shown;
    FlashMode mode;
  };
  // Opening and closing the row by the icon leaves the flash mode alone; only the three options
  // change it.
  const std::vector<Step> steps{
      {"open the row", &ZQRPhotoViewController::flashBtn, true, FlashMode::Off},
      {"auto", &ZQRPhotoViewController::autoBtn, true, FlashMode::Auto},
      {"on", &ZQRPhotoViewController::openBtn, true, FlashMode::On},
      {"auto again", &ZQRPhotoViewController::autoBtn, true, FlashMode::Auto},
      {"off closes", &ZQRPhotoViewController::closeBtn, false, FlashMode::Off},
      {"open again", &ZQRPhotoViewController::flashBtn, true, FlashMode::Off},
      {"close by the icon", &ZQRPhotoViewController::flashBtn, false, FlashMode::Off},
  };
  EXPECT_FALSE(options());
  EXPECT_TRUE(camera->isClickFlashBtn);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    tap(button((*camera).*(s.tapped)));
    finish();
    EXPECT_EQ(options(), s.shown);
    // The flag runs opposite to the row: true means that the options are closed and the next tap
    // will open them.
    EXPECT_EQ(camera->isClickFlashBtn, !s.shown);
    EXPECT_EQ(flashy->flashMode(), s.mode);
    auto icon = button(camera->flashBtn)->backgroundImageForState(0);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name(), s.shown ? "shandian-open" : "shandian-closed");
    if (s.shown) {
      EXPECT_EQ(button(camera->closeBtn)->titleColorForState(0), uikit::Color::rgb(255, 204, 0));
    }
  }
  // A capture device may be changed only while locked for configuration. The lock must be released
  // afterwards, and no change may have been made outside it.
  EXPECT_FALSE(flashy->isLockedForConfiguration());
  EXPECT_EQ(flashy->unlockedChanges(), 0);
}

// Setting an unsupported flash mode is an error in the capture framework, so the page has to leave
// such a device untouched. The default back camera used here has no flash.
TEST_F(CameraPageTest, ACameraWithoutFlashStaysOff) {
  openCamera();
  auto back = CaptureDevice::defaultVideoDevice();
  ASSERT_FALSE(back->hasFlash());
  tap(button(camera->flashBtn));
  for (auto option : {camera->autoBtn, camera->openBtn}) {
    tap(button(option));
    EXPECT_EQ(back->flashMode(), FlashMode::Off);
  }
  EXPECT_EQ(back->unlockedChanges(), 0);
}

// Switching replaces the session's input instead of adding one, and later flash choices must go to
// the new device.
TEST_F(CameraPageTest, TheSwitchMovesThePipelineAndTheFlashToTheOtherCamera) {
  openCamera();
  // With no front camera nothing changes.
  tap(button(camera->changePhotoBtn));
  finish();
  EXPECT_FALSE(camera->isUsingFrontFacingCamera);
  // No second camera means no configuration is even begun, so nothing is committed.
  EXPECT_EQ(camera->session->committedConfigurations(), 0);
  // The open page still works with the old device list; it is closed so that the next one is set
  // up with both cameras.
  tap(camera->cancelBtn);
  finish();

  auto back = CaptureDevice::make(CaptureDevice::Position::Back, true, "back");
  auto front = CaptureDevice::make(CaptureDevice::Position::Front, true, "front");
  CaptureDevice::setVideoDevices({back, front});
  openCamera();
  tap(button(camera->changePhotoBtn));
  finish();
  EXPECT_TRUE(camera->isUsingFrontFacingCamera);
  // Removing the old input and adding the new one belong to a single committed batch, so the
  // session never settles without an input.
  EXPECT_EQ(camera->session->committedConfigurations(), 1);
  EXPECT_EQ(camera->session->unbatchedChanges(), 0);
  ASSERT_EQ(camera->session->inputs().size(), 1u);
  EXPECT_EQ(camera->session->inputs()[0]->device(), front);
  EXPECT_EQ(camera->device, front);
  tap(button(camera->flashBtn));
  tap(button(camera->openBtn));
  EXPECT_EQ(front->flashMode(), FlashMode::On);
  // The back camera keeps its own mode; turning the flash on for the front one must not carry
  // over.
  EXPECT_EQ(back->flashMode(), FlashMode::Off);
  tap(button(camera->changePhotoBtn));
  finish();
  EXPECT_FALSE(camera->isUsingFrontFacingCamera);
  EXPECT_EQ(camera->session->inputs()[0]->device(), back);
}

// The scale is kept between 1 and the limit reported by the still output's connection, lowered
// here to 2.5.
TEST_F(CameraPageTest, PinchZoomsThePreviewWithinItsLimits) {
  openCamera();
  auto connection = camera->stillImageOutput->connectionForVideo();
  ASSERT_TRUE(connection);
  connection->setVideoMaxScaleAndCropFactor(2.5);
  struct Step {
    const char* name;
    double pinch;
    double scale;
  };
  // Each pinch starts from where the last one left the preview.
  // ("a little more" reads 1.2 from a fresh start, 2.4 from the last scale.)
  const std::vector<Step> steps{{"double", 2.0, 2.0},    {"a little more", 1.2, 2.4}, {"halve", 0.5, 1.2},
                                {"below one", 0.5, 1.0}, {"beyond the maximum", 3.0, 2.5}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    auto pinched = ScreenDriver::pinch(camera->view(), s.pinch);
    ASSERT_TRUE(pinched.ok) << pinched.error;
    finish();
    EXPECT_NEAR(camera->effectiveScale, s.scale, 1e-9);
    EXPECT_EQ(camera->preViewLayer->transform, uikit::Transform::scale(camera->effectiveScale, camera->effectiveScale));
  }
  // A finger outside the preview changes nothing.
  camera->preViewLayer->frame = uikit::Rect{0, 100, camera->view()->bounds().width(), 200};
  // The preview now covers heights 100 to 300, so the finger at 150 is inside and the one at 400
  // is outside; one stray finger is enough to ignore the pinch.
  ASSERT_TRUE(ScreenDriver::pinch(camera->view(), 0.5, std::pair{uikit::Point{100, 150}, uikit::Point{200, 400}}).ok);
  finish();
  // Had the pinch counted, the scale would have become 2.5 * 0.5 = 1.25.
  EXPECT_DOUBLE_EQ(camera->effectiveScale, 2.5);
  // The still is taken unzoomed.
  CaptureStillImageOutput::setStillImageFile(dir / "card.jpg");
  ASSERT_TRUE(shoot());
  // The zoom belongs to the preview alone: it still stands at 2.5 while the capture is taken at 1.
  EXPECT_EQ(camera->stillImageOutput->captures().back().scaleAndCropFactor, 1.0);
}

// Runs from no still, through good stills in several orientations, to a still that cannot be
// decoded. Only the good ones may open the confirmation page.
TEST_F(CameraPageTest, TheShutterTurnsTheStillWithThePhoneAndConfirmsAChosenImage) {
  openCamera();
  // Nothing before the camera: nothing happens.
  tap(camera->photoBtn);
  // Waits for the capture itself, as there is no page to wait for.
  qf::testing::pumpUntil([&] { return !camera->stillImageOutput->captures().empty(); });
  finish();
  EXPECT_FALSE(camera->presentedViewController());
  CaptureStillImageOutput::setStillImageFile(dir / "card.jpg");
  struct Case {
    uikit::DeviceOrientation held;
    Orientation video;
  };
  // Lying flat says nothing about which way is up, so it counts as portrait. It follows the
  // landscape case, which shows that the earlier turn is not carried over.
  const std::vector<Case> cases{{uikit::DeviceOrientation::Portrait, Orientation::Portrait},
                                {uikit::DeviceOrientation::LandscapeRight, static_cast<Orientation>(4)},
                                {uikit::DeviceOrientation::FaceUp, Orientation::Portrait}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.held));
    uikit::Application::shared().deviceOrientation = c.held;
    ASSERT_TRUE(shoot());
    EXPECT_EQ(camera->stillImageOutput->captures().back().orientation, c.video);
    auto accept = std::dynamic_pointer_cast<ZQRacceptViewController>(camera->presentedViewController());
    ASSERT_TRUE(accept && accept->image);
    // The confirmation page shows the very image the camera page keeps, not a second decoded copy.
    EXPECT_EQ(accept->image, camera->cacheImage);
    EXPECT_EQ(accept->image->pixelWidth(), 1200);
    tapText("重拍");
    finish();
  }
  // Bytes that do not decode show nothing; the person can shoot again.
  CaptureStillImageOutput::setStillImageFile(dir / "bad.jpg");
  // The previous confirmation was dismissed by the retake, so a page found here could only come
  // from this shot.
  EXPECT_FALSE(shoot(false));
}

// Uses the second slot, so that a photo delivered to a fixed first slot would be noticed.
TEST_F(CameraPageTest, UsePhotoFillsTheSlotAndCancelHandsNothingBack) {
  openCamera(Page::kSecondTag);
  tap(camera->cancelBtn);
  finish();
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_FALSE(filled(page, Page::kSecondTag));

  CaptureStillImageOutput::setStillImageFile(dir / "card.jpg");
  openCamera(Page::kSecondTag);
  ASSERT_TRUE(shoot());
  tapText("使用照片");
  finish();
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_TRUE(filled(page, Page::kSecondTag));
  // The page keeps the picture both in its own field and in the slot's view, and the two must be
  // the same image.
  EXPECT_EQ(page->imageReceiveSecond, page->acceptSecondImageView->image());
  EXPECT_FALSE(page->imageReceiveFirst);
  // A camera photo and an album photo together enable the button.
  albumInto(page, Page::kFirstTag, "id.png");
  // The button depends only on both slots being filled, whichever source the photos came from.
  EXPECT_TRUE(page->nextBtn->enabled());
}

// The capture is started and the page cancelled at once, so the result arrives when there is no
// camera page left to show it.
TEST_F(CameraPageTest, ACaptureAfterThePageHasGoneDoesNothing) {
  CaptureStillImageOutput::setStillImageFile(dir / "card.jpg");
  openCamera();
  std::weak_ptr<ZQRPhotoViewController> weak = camera;
  // Keeps the output alive after the page is released, so the pending capture is not simply lost
  // with it.
  auto output = camera->stillImageOutput;
  tap(camera->photoBtn);
  tap(camera->cancelBtn);
  camera.reset();
  // The condition is never true, so this waits out its full limit and gives the late capture time
  // to arrive.
  qf::testing::pumpUntil([&] { return false; }, 0.3);
  finish();
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_FALSE(filled(page, Page::kFirstTag));
}

}  // namespace
}  // namespace qf::cards
