/*
 * Drives a simulated camera from device to delivered picture: a device is wrapped in an input,
 * input and output join a session, and the output's connection is then used to request a still.
 * The devices, the access status and the chosen picture are static state shared by all sessions,
 * and a restart resets them. Stills arrive later on a background queue, so the tests request one,
 * advance the clock and then read what was recorded. Further tests cover the flash lock, the
 * counting of session changes, the zoom factor and the point conversion of the preview layer.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/CaptureVideoPreviewLayer.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/DispatchQueue.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform::media {
namespace {

using Position = CaptureDevice::Position;
using FlashMode = CaptureDevice::FlashMode;
using Status = CaptureDevice::AuthorizationStatus;

class CaptureTest : public qf::testing::RuntimeFixture {
 protected:
  std::filesystem::path writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto path = sandboxRoot() / name;
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::vector<uint8_t> png(int w, int h) {
    return ImageCodec().encodePNG(*uikit::Image::solid(uikit::Color::rgb(200, 10, 10), {double(w), double(h)}));
  }
  // A running session with the default camera and a JPEG still output.
  struct Rig {
    std::shared_ptr<CaptureSession> session = CaptureSession::make();
    std::shared_ptr<CaptureStillImageOutput> output = CaptureStillImageOutput::make();
  };
  // Input and output are added before the start, because changes to a running session outside a
  // configuration are counted as unbatched. The checks are EXPECT since ASSERT cannot be used in a
  // function that returns a value.
  Rig runningRig() {
    Rig rig;
    EXPECT_TRUE(rig.session->addInput(CaptureDeviceInput::make(CaptureDevice::defaultVideoDevice())));
    EXPECT_TRUE(rig.session->addOutput(rig.output));
    rig.session->startRunning();
    return rig;
  }
  struct Delivery {
    int calls = 0;
    // Starts as true, so a test expecting a background queue cannot pass unless the callback
    // really ran.
    bool onMain = true;
    std::shared_ptr<const CaptureStillImageOutput::SampleBuffer> buffer;
    std::string error;
  };
  std::shared_ptr<Delivery> capture(CaptureStillImageOutput& output,
                                    std::shared_ptr<CaptureConnection> connection = nullptr) {
    // The callback owns a share of the record, so it can still write there after the caller has
    // dropped the returned pointer.
    auto d = std::make_shared<Delivery>();
    // A null connection stands for the output's own one; a test passes another only to see it
    // refused.
    output.captureStillImageAsynchronously(connection ? connection : output.connectionForVideo(),
                                           [d](auto buffer, const std::string& error) {
                                             ++d->calls;
                                             d->onMain = DispatchQueue::isMainQueue();
                                             d->buffer = buffer;
                                             d->error = error;
                                           });
    EXPECT_EQ(d->calls, 0) << "never inside the call";
    return d;
  }
};

TEST_F(CaptureTest, ThePhoneHasOneBackCameraWithoutFlashUntilATestChangesItAndARestartPutsItBack) {
  auto devices = CaptureDevice::videoDevices();
  ASSERT_EQ(devices.size(), 1u);
  ASSERT_TRUE(devices[0]);
  EXPECT_EQ(devices[0], CaptureDevice::defaultVideoDevice());
  EXPECT_EQ(devices[0]->position(), Position::Back);
  EXPECT_FALSE(devices[0]->hasFlash());
  EXPECT_EQ(CaptureDevice::authorizationStatusForVideo(), Status::NotDetermined);

  // Each of the three static settings is moved away from its default, so that the checks after the
  // restart prove a reset.
  CaptureDevice::setVideoDevices({CaptureDevice::make(Position::Front, true)});
  CaptureDevice::setAuthorizationStatusForVideo(Status::Denied);
  CaptureStillImageOutput::setStillImageBytes({1, 2, 3});
  restart();
  ASSERT_EQ(CaptureDevice::videoDevices().size(), 1u);
  EXPECT_EQ(CaptureDevice::defaultVideoDevice()->position(), Position::Back);
  EXPECT_EQ(CaptureDevice::authorizationStatusForVideo(), Status::NotDetermined);
  EXPECT_FALSE(CaptureStillImageOutput::stillImageBytes());

  // With no camera the default device is null, and a null device in turn gives a null input, so
  // the failure passes down the chain without a crash.
  CaptureDevice::setVideoDevices({});
  EXPECT_FALSE(CaptureDevice::defaultVideoDevice());
  EXPECT_FALSE(CaptureDeviceInput::make(nullptr));
}

TEST_F(CaptureTest, FlashModesChangeOnlyUnderTheLockAndOnlyOnACameraWithFlash) {
  struct Case {
    bool hasFlash;
    bool locked;
    FlashMode wanted;
    FlashMode after;
  } cases[] = {
      {true, true, FlashMode::Auto, FlashMode::Auto},  {true, true, FlashMode::On, FlashMode::On},
      {true, false, FlashMode::On, FlashMode::Off},    {false, true, FlashMode::On, FlashMode::Off},
      {false, true, FlashMode::Auto, FlashMode::Off},  {false, true, FlashMode::Off, FlashMode::Off},
  };
  for (const auto& c : cases) {
    auto device = CaptureDevice::make(Position::Back, c.hasFlash);
    if (c.locked) {
      ASSERT_TRUE(device->lockForConfiguration());
    }
    // The expected return value follows from the row: true exactly when the mode ends up as the
    // wanted one. For On without the lock, after is Off, so false is expected.
    EXPECT_EQ(device->setFlashMode(c.wanted), c.after == c.wanted) << c.hasFlash << c.locked;
    EXPECT_EQ(device->flashMode(), c.after) << c.hasFlash << c.locked;
    // An attempt without the lock is counted even though it changed nothing.
    EXPECT_EQ(device->unlockedChanges(), c.locked ? 0 : 1);
  }
  auto device = CaptureDevice::make(Position::Back, true);
  ASSERT_TRUE(device->lockForConfiguration());
  // The lock is not recursive: a second request fails even from the same caller, until it is
  // released.
  EXPECT_FALSE(device->lockForConfiguration()) << "one holder at a time";
  device->unlockForConfiguration();
  EXPECT_FALSE(device->isLockedForConfiguration());
  EXPECT_TRUE(device->lockForConfiguration());
}

TEST_F(CaptureTest, ACameraInputNeedsAccessThatIsNotRefused) {
  struct Case {
    Status status;
    // Access that has not been asked for yet still yields an input; only Restricted and Denied
    // prevent it.
    bool input;
  } cases[] = {{Status::NotDetermined, true}, {Status::Authorized, true}, {Status::Restricted, false}, {Status::Denied, false}};
  for (const auto& c : cases) {
    CaptureDevice::setAuthorizationStatusForVideo(c.status);
    auto input = CaptureDeviceInput::make(CaptureDevice::defaultVideoDevice());
    EXPECT_EQ(bool(input), c.input) << int(c.status);
    if (input) {
      EXPECT_EQ(input->device(), CaptureDevice::defaultVideoDevice());
    }
  }
}

TEST_F(CaptureTest, TheSessionTakesOneCameraAndEachOutputOnceAndCountsItsConfigurations) {
  auto back = CaptureDevice::make(Position::Back, false);
  auto front = CaptureDevice::make(Position::Front, true);
  auto session = CaptureSession::make();
  auto backInput = CaptureDeviceInput::make(back);
  auto frontInput = CaptureDeviceInput::make(front);
  EXPECT_FALSE(session->canAddInput(nullptr));
  ASSERT_TRUE(session->addInput(backInput));
  EXPECT_FALSE(session->canAddInput(backInput));
  EXPECT_FALSE(session->addInput(frontInput)) << "one camera at a time";

  auto output = CaptureStillImageOutput::make();
  EXPECT_FALSE(output->connectionForVideo()) << "no connection outside a session";
  ASSERT_TRUE(session->addOutput(output));
  // The connection comes into being when the output joins a session, and it is gone again after
  // removeOutput below.
  auto connection = output->connectionForVideo();
  ASSERT_TRUE(connection);
  EXPECT_FALSE(session->canAddOutput(output));
  EXPECT_FALSE(CaptureSession::make()->canAddOutput(output)) << "an output belongs to one session";

  session->startRunning();
  EXPECT_TRUE(session->isRunning());
  // The switch of cameras: one transaction, nested begins counting once.
  session->beginConfiguration();
  session->beginConfiguration();
  // The old camera has to leave first, since the session refuses a second input.
  session->removeInput(backInput);
  ASSERT_TRUE(session->addInput(frontInput));
  // Two begins are open, so this commit only brings the depth from 2 to 1 and the session is still
  // configuring.
  session->commitConfiguration();
  EXPECT_TRUE(session->isConfiguring());
  session->commitConfiguration();
  // A third commit has no matching begin and is ignored: the count below stays at 1.
  session->commitConfiguration();
  EXPECT_EQ(session->committedConfigurations(), 1);
  // The session was running during the swap, but both changes lay between begin and commit.
  EXPECT_EQ(session->unbatchedChanges(), 0);
  ASSERT_EQ(session->inputs().size(), 1u);
  EXPECT_EQ(session->inputs()[0]->device(), front);

  session->removeInput(frontInput);
  EXPECT_EQ(session->unbatchedChanges(), 1) << "a change to a running session outside a configuration";
  session->stopRunning();
  session->removeOutput(output);
  // The output was removed after stopRunning, and changes to a stopped session are not counted, so
  // the value remains 1.
  EXPECT_EQ(session->unbatchedChanges(), 1);
  EXPECT_FALSE(output->connectionForVideo());
  EXPECT_TRUE(CaptureSession::make()->addOutput(output)) << "free again";
}

TEST_F(CaptureTest, TheConnectionKeepsItsFactorBetweenOneAndItsMaximum) {
  CaptureConnection connection;
  EXPECT_EQ(connection.videoMaxScaleAndCropFactor(), CaptureConnection::kDefaultMaxScaleAndCropFactor);
  struct Case {
    // One connection serves all rows, so each row sets the maximum before the factor. A request of
    // 3.0 under 2.5 becomes 2.5, and 0.5 is raised to 1.0. A maximum of 0.5 cannot push the factor
    // below 1 either.
    double maximum, wanted, factor;
  } cases[] = {{2.5, 2.0, 2.0}, {2.5, 3.0, 2.5}, {2.5, 0.5, 1.0}, {0.5, 1.0, 1.0}};
  for (const auto& c : cases) {
    connection.setVideoMaxScaleAndCropFactor(c.maximum);
    connection.setVideoScaleAndCropFactor(c.wanted);
    EXPECT_DOUBLE_EQ(connection.videoScaleAndCropFactor(), c.factor) << c.maximum << " " << c.wanted;
  }
  connection.setVideoMaxScaleAndCropFactor(4);
  connection.setVideoScaleAndCropFactor(3);
  // The factor is not set again here: lowering the maximum must itself bring the stored 3 down to
  // 2.
  connection.setVideoMaxScaleAndCropFactor(2);
  EXPECT_DOUBLE_EQ(connection.videoScaleAndCropFactor(), 2) << "a lower limit lowers the factor";
}

TEST_F(CaptureTest, AStillDeliversTheChosenPictureAsJpegOnABackgroundQueue) {
  auto rig = runningRig();
  // A PNG is chosen on purpose, so that the JPEG checked below can only come from a conversion.
  ASSERT_TRUE(CaptureStillImageOutput::setStillImageFile(writeFile("doc.png", png(60, 40))));
  auto connection = rig.output->connectionForVideo();
  connection->setVideoOrientation(CaptureConnection::VideoOrientation::LandscapeLeft);
  connection->setVideoScaleAndCropFactor(1.0);
  auto d = capture(*rig.output);
  // Lets the simulated clock reach the delivery; until then the callback has not run.
  advance(0.1);
  ASSERT_EQ(d->calls, 1);
  EXPECT_FALSE(d->onMain) << "as on the phone, not on the main queue";
  ASSERT_TRUE(d->buffer) << d->error;
  auto jpeg = CaptureStillImageOutput::jpegStillImageDataRepresentation(*d->buffer);
  // Guards the two index reads that follow. FF D8 is the marker that opens every JPEG stream.
  ASSERT_GE(jpeg.size(), 3u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  auto image = ImageCodec::shared().decode(jpeg);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 60);
  ASSERT_EQ(rig.output->captures().size(), 1u);
  EXPECT_EQ(rig.output->captures()[0].orientation, CaptureConnection::VideoOrientation::LandscapeLeft);
  // Pins the numeric value too, so reordering the enumerators is noticed.
  EXPECT_EQ(int(rig.output->captures()[0].orientation), 4);
  EXPECT_DOUBLE_EQ(rig.output->captures()[0].scaleAndCropFactor, 1.0);

  // Later stills see the same picture until it changes.
  EXPECT_TRUE(capture(*rig.output)->calls == 0);
  // Nothing here holds the second record any more, only the pending callback; the output's own
  // list of captures shows that the still was taken.
  advance(0.1);
  EXPECT_EQ(rig.output->captures().size(), 2u);
  EXPECT_TRUE(rig.output->captures()[1].delivered);
}

TEST_F(CaptureTest, AStillDeliversNoBufferWhenThereIsNothingToTakeItWith) {
  // Each row takes away exactly one condition and leaves the other four in place, so a buffer that
  // arrives points to the check that was skipped.
  struct Case {
    const char* what;
    bool chosen, running, input, ownConnection, enabled;
  } cases[] = {
      {"nothing chosen", false, true, true, true, true},  {"session stopped", true, false, true, true, true},
      {"no camera input", true, true, false, true, true}, {"another connection", true, true, true, false, true},
      {"connection disabled", true, true, true, true, false},
  };
  for (const auto& c : cases) {
    // The chosen picture is static and would otherwise carry over from the previous row.
    CaptureStillImageOutput::clearStillImage();
    // Just the start and end markers of a JPEG; no row should get as far as delivering them.
    if (c.chosen) CaptureStillImageOutput::setStillImageBytes({0xFF, 0xD8, 0xFF, 0xD9});
    Rig rig;
    if (c.input) rig.session->addInput(CaptureDeviceInput::make(CaptureDevice::defaultVideoDevice()));
    rig.session->addOutput(rig.output);
    if (c.running) rig.session->startRunning();
    // The output has its connection even when the session is stopped or lacks a camera, so it can
    // be used here in every row.
    rig.output->connectionForVideo()->enabled = c.enabled;
    auto d = capture(*rig.output, c.ownConnection ? nullptr : std::make_shared<CaptureConnection>());
    advance(0.1);
    // Failure is reported through the same callback, once, with no buffer and a text.
    EXPECT_EQ(d->calls, 1) << c.what;
    EXPECT_FALSE(d->buffer) << c.what;
    EXPECT_FALSE(d->error.empty()) << c.what;
  }
}

TEST_F(CaptureTest, AChosenFileIsTakenAsJpegAsItIsOrUnchangedWhenItIsNoPicture) {
  std::vector<uint8_t> jpeg = ImageCodec().encodeJPEG(*uikit::Image::solid(uikit::Color::white(), {10, 10}), 0.8);
  ASSERT_TRUE(CaptureStillImageOutput::setStillImageFile(writeFile("a.jpg", jpeg)));
  // Equal bytes show that a JPEG is not encoded a second time, which would lose quality.
  EXPECT_EQ(CaptureStillImageOutput::stillImageBytes(), jpeg);
  std::vector<uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  ASSERT_TRUE(CaptureStillImageOutput::setStillImageFile(writeFile("b.jpg", garbage)));
  EXPECT_EQ(CaptureStillImageOutput::stillImageBytes(), garbage) << "a still that will not decode";
  EXPECT_FALSE(CaptureStillImageOutput::setStillImageFile(sandboxRoot() / "missing.png"));
  // A directory is refused in the same way as a missing file.
  EXPECT_FALSE(CaptureStillImageOutput::setStillImageFile(sandboxRoot()));
  EXPECT_EQ(CaptureStillImageOutput::stillImageBytes(), garbage) << "a failed choice changes nothing";
}

TEST_F(CaptureTest, ThePreviewLayerShowsItsSessionAndConvertsPointsThroughItsSuperlayers) {
  auto session = CaptureSession::make();
  auto preview = CaptureVideoPreviewLayer::make(session);
  EXPECT_EQ(preview->session(), session);
  EXPECT_EQ(preview->videoGravity, CaptureVideoPreviewLayer::kVideoGravityResizeAspect);
  EXPECT_EQ(preview->className(), "CaptureVideoPreviewLayer");

  auto root = std::make_shared<uikit::Layer>();
  root->frame = {0, 0, 375, 667};
  auto holder = std::make_shared<uikit::Layer>();
  holder->frame = {10, 20, 300, 300};
  root->addSublayer(holder);
  holder->addSublayer(preview);
  preview->frame = {5, 5, 100, 50};
  // The scale plays no part in the conversions expected below; only the frame origins count.
  preview->transform = uikit::Transform::scale(2, 2);
  // The point goes from root to holder, (20-10, 30-20), and on to the preview, (10-5, 10-5),
  // giving (5, 5).
  uikit::Point inPreview = preview->convertPointFrom({20, 30}, root.get());
  EXPECT_EQ(inPreview.x, 5);
  EXPECT_EQ(inPreview.y, 5);
  EXPECT_TRUE(preview->containsPoint(inPreview));
  EXPECT_EQ(preview->convertPointFrom({0, 0}, holder.get()).x, -5);
  EXPECT_FALSE(preview->containsPoint(preview->convertPointFrom({0, 0}, holder.get())));
  // The layer is 100 wide and covers x from 0 up to but not including 100.
  EXPECT_FALSE(preview->containsPoint({100, 10})) << "the far edge is outside";
  // The opposite direction adds the origins: 1 + 5 + 10 = 16.
  EXPECT_EQ(root->convertPointFrom({1, 2}, preview.get()).x, 16);
}

}  // namespace
}  // namespace qf::platform::media
