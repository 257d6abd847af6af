#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace qf::platform::media {

class ImagePickerController;

// What a finished pick hands over.
struct PickedMedia {
  std::string mediaType;                       // "public.image", "public.movie", ...
  std::shared_ptr<uikit::Image> originalImage;  // null when the file could not be read as a picture
  std::shared_ptr<uikit::Image> editedImage;    // the crop; the whole picture here
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerDidFinishPicking(ImagePickerController& picker, const PickedMedia& media) = 0;
  // Without an answer of its own the picker goes away, as the phone's does.
  virtual void imagePickerDidCancel(ImagePickerController& picker);
};

// The system picker screen. The camera source is unavailable unless a test
// makes it available (the phone's camera is CaptureDevice's); the photo
// library's screen waits until a person (a test or a driver script) picks a
// file or cancels. The delegate decides whether the screen goes away.
class ImagePickerController : public uikit::ViewController {
 public:
  enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
  static constexpr const char* kImageType = "public.image";

  static bool isSourceTypeAvailable(SourceType source);
  // Every process starts with the camera unavailable and the albums
  // available.
  static void setSourceTypeAvailable(SourceType source, bool available);
  // None when the source is not available.
  static std::shared_ptr<ImagePickerController> make(SourceType source);
  std::string className() const override { return "ImagePickerController"; }

  SourceType sourceType() const { return source_; }
  // An unavailable source is refused (false) and the source stays.
  bool setSourceType(SourceType source);
  // The picker on screen that a person would act on (the last one shown),
  // or none.
  static std::shared_ptr<ImagePickerController> showingPicker();
  bool allowsEditing = false;
  std::weak_ptr<ImagePickerControllerDelegate> delegate;

  // The person picks the file with the media type; the picture is decoded
  // with the shared codec. False when the screen is not showing.
  bool pickFile(const std::filesystem::path& file, const std::string& mediaType = kImageType);
  // The person taps Cancel; with no delegate the picker goes away.
  bool cancel();

  void viewDidLoad() override;
  const std::shared_ptr<uikit::Button>& cancelButton() const { return cancelButton_; }

 private:
  bool showing();
  SourceType source_ = SourceType::PhotoLibrary;
  std::shared_ptr<uikit::Button> cancelButton_;
  std::shared_ptr<uikit::Label> titleLabel_;
};

}  // namespace qf::platform::media
