/*
 * Drives an image picker through a shown window and checks what its delegate hears, when it goes
 * away and which sources it accepts. The fixture shows a root controller and writes a small PNG;
 * tests present a picker on that root, let time advance, then pick a file or cancel. Results are
 * read from the recording delegate and from whatever the root still presents. Source availability
 * is static state shared by all pickers, and a restart resets it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/media/ImageCodec.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::platform::media {
namespace {

using uikit::driver::ScreenDriver;

// Keeps every pick in order and counts cancels. It takes the picker down on cancel but leaves it
// up after a pick, so one presented picker can deliver several files in a row.
struct Recorder : ImagePickerControllerDelegate {
  void imagePickerDidFinishPicking(ImagePickerController& picker, const PickedMedia& media) override {
    picks.push_back(media);
  }
  void imagePickerDidCancel(ImagePickerController& picker) override {
    ++cancels;
    picker.dismiss(false);
  }
  std::vector<PickedMedia> picks;
  int cancels = 0;
};

class ImagePickerControllerTest : public uikit::test::UiFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the window and the sandbox folder below rely on the fixture.
    UiFixture::SetUp();
    root = std::make_shared<uikit::ViewController>();
    window = showWindow(root);
    file = sandboxRoot() / "pick.png";
    // The width of 8 is what the pick test later looks for to know that this file was decoded.
    auto bytes = ImageCodec().encodePNG(*uikit::Image::solid(uikit::Color::rgb(1, 2, 3), {8, 6}));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  std::shared_ptr<ImagePickerController> present() {
    auto picker = ImagePickerController::make(ImagePickerController::SourceType::PhotoLibrary);
    picker->delegate = recorder;
    root->present(picker, false);
    // Time advances before the picker is handed back, so callers get one that is already showing
    // and will accept picks.
    advance(1);
    return picker;
  }
  std::shared_ptr<uikit::ViewController> root;
  std::shared_ptr<uikit::Window> window;
  // The test framework builds a new fixture for each test, so every test starts with no picks and
  // no cancels.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::filesystem::path file;
};

TEST_F(ImagePickerControllerTest, TheCameraSourceIsOffUntilATestTurnsItOnAndARestartTurnsItOff) {
  using Source = ImagePickerController::SourceType;
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
  // Asking for an unavailable source gives a null picker, not one that falls back to another
  // source.
  EXPECT_FALSE(ImagePickerController::make(Source::Camera));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::SavedPhotosAlbum));

  ImagePickerController::setSourceTypeAvailable(Source::Camera, true);
  auto picker = ImagePickerController::make(Source::Camera);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), Source::Camera);
  restart();
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
  // The picker from before the restart is still held here. Having been made for the camera gives
  // it no lasting right to it: availability is checked again on each change, and a refused change
  // leaves the source as it was.
  EXPECT_TRUE(picker->setSourceType(Source::PhotoLibrary));
  EXPECT_FALSE(picker->setSourceType(Source::Camera)) << "an unavailable source is refused";
  EXPECT_EQ(picker->sourceType(), Source::PhotoLibrary);
}

// A picker of the app's own that picks its album when it loads.
class AlbumPicker : public ImagePickerController {
 public:
  void viewDidLoad() override {
    ImagePickerController::viewDidLoad();
    // The camera is off unless a test turns it on, so this call returns false and the flag becomes
    // true. The flag starts false, so a load that never ran would fail the test as well.
    refusedCamera = !setSourceType(SourceType::Camera);
    setSourceType(SourceType::SavedPhotosAlbum);
  }
  bool refusedCamera = false;
};

TEST_F(ImagePickerControllerTest, ASubclassSetsItsSourceAndTheShowingPickerIsFound) {
  EXPECT_FALSE(ImagePickerController::showingPicker());
  auto picker = std::make_shared<AlbumPicker>();
  // Nothing has loaded the view yet, so this is still the default source; the album is chosen only
  // once the picker is presented.
  EXPECT_EQ(picker->sourceType(), ImagePickerController::SourceType::PhotoLibrary);
  root->present(picker, false);
  advance(1);
  EXPECT_TRUE(picker->refusedCamera);
  EXPECT_EQ(picker->sourceType(), ImagePickerController::SourceType::SavedPhotosAlbum);
  EXPECT_FALSE(ScreenDriver::findByText("时刻").empty()) << ScreenDriver::dump();
  EXPECT_EQ(ImagePickerController::showingPicker(), picker);

  // With no delegate of its own, cancel takes the picker away as the
  // phone's does.
  ASSERT_TRUE(ScreenDriver::tap("取消")) << ScreenDriver::dump();
  advance(1);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(ImagePickerController::showingPicker());
}

// Overrides only the pick callback, leaving the cancel one as inherited.
struct SilentOnCancel : ImagePickerControllerDelegate {
  void imagePickerDidFinishPicking(ImagePickerController&, const PickedMedia&) override {}
};

TEST_F(ImagePickerControllerTest, ADelegateThatAddsNothingToCancelLetsThePickerGo) {
  auto silent = std::make_shared<SilentOnCancel>();
  auto picker = ImagePickerController::make(ImagePickerController::SourceType::SavedPhotosAlbum);
  picker->delegate = silent;
  root->present(picker, false);
  advance(1);
  // Cancels by a direct call instead of a tap; true means the picker was showing and took it.
  ASSERT_TRUE(picker->cancel());
  advance(1);
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ImagePickerControllerTest, APickedFileReachesTheDelegateDecoded) {
  auto picker = present();
  ASSERT_TRUE(picker->pickFile(file));
  // Guards the indexing below. Each later pick appends one entry, so the movie is at index 1 and
  // the missing file at index 2.
  ASSERT_EQ(recorder->picks.size(), 1u);
  EXPECT_EQ(recorder->picks[0].mediaType, "public.image");
  ASSERT_TRUE(recorder->picks[0].editedImage);
  EXPECT_EQ(recorder->picks[0].editedImage->pixelWidth(), 8);

  // The same PNG under a movie type: the declared type, not the content, decides whether an image
  // is decoded.
  ASSERT_TRUE(picker->pickFile(file, "public.movie"));
  EXPECT_FALSE(recorder->picks[1].editedImage);
  // A file that cannot be read still counts as a pick. The delegate is told, with the default type
  // and a null image, so delegates must check the image before using it.
  ASSERT_TRUE(picker->pickFile(sandboxRoot() / "missing.png"));
  EXPECT_EQ(recorder->picks[2].mediaType, "public.image");
  EXPECT_FALSE(recorder->picks[2].editedImage);
  EXPECT_EQ(root->presentedViewController(), picker) << "the delegate decides when it goes";
}

TEST_F(ImagePickerControllerTest, CancelIsTappedAndOnlyAShowingPickerAnswers) {
  auto picker = present();
  ASSERT_TRUE(ScreenDriver::tap("取消")) << ScreenDriver::dump();
  advance(1);
  EXPECT_EQ(recorder->cancels, 1);
  EXPECT_FALSE(root->presentedViewController());
  // The test still owns the picker, but it no longer shows, so both calls are refused.
  EXPECT_FALSE(picker->pickFile(file));
  EXPECT_FALSE(picker->cancel());
}

}  // namespace
}  // namespace qf::platform::media
