/*
 * Runs the picker as a screen with only a title and a Cancel button, the choice itself coming in
 * through pickFile or cancel. Loading the view enters the picker in a process-wide list, from
 * which showingPicker finds the one to act on. Both actions work only while the view is in a
 * window, and leave the outcome to the delegate if there is one. The source flags live beside that
 * list, and a restart resets them together.
 */
#include "platform/media/ImagePickerController.h"

#include <vector>

#include "platform/media/ImageCodec.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ToolkitText.h"

namespace qf::platform::media {

namespace {

struct PickerSources {
  bool camera = false;
  bool photoLibrary = true;
  bool savedPhotosAlbum = true;
  // Pickers that have been loaded, oldest first.
  std::vector<std::weak_ptr<ImagePickerController>> loaded;
};

// The hook assigns a whole new struct, so the flags return to their defaults and the list of
// pickers empties in one step.
PickerSources& pickerSources() {
  static PickerSources sources = [] {
    Runtime::addRestartHook("platform.media.picker", [] { pickerSources() = PickerSources{}; });
    return PickerSources{};
  }();
  return sources;
}

// Returns a reference, so that reading and setting availability share one mapping. PhotoLibrary
// leaves the switch for the last return.
bool& sourceFlag(ImagePickerController::SourceType source) {
  auto& s = pickerSources();
  switch (source) {
    case ImagePickerController::SourceType::Camera: return s.camera;
    case ImagePickerController::SourceType::SavedPhotosAlbum: return s.savedPhotosAlbum;
    case ImagePickerController::SourceType::PhotoLibrary: break;
  }
  return s.photoLibrary;
}

std::string pickerTitle(ImagePickerController::SourceType source) {
  switch (source) {
    case ImagePickerController::SourceType::Camera: return uikit::ToolkitText::localized("Camera");
    case ImagePickerController::SourceType::SavedPhotosAlbum: return uikit::ToolkitText::localized("Moments");
    case ImagePickerController::SourceType::PhotoLibrary: break;
  }
  return uikit::ToolkitText::localized("Photos");
}

}  // namespace

void ImagePickerControllerDelegate::imagePickerDidCancel(ImagePickerController& picker) { picker.dismiss(true); }

bool ImagePickerController::isSourceTypeAvailable(SourceType source) { return sourceFlag(source); }

void ImagePickerController::setSourceTypeAvailable(SourceType source, bool available) {
  sourceFlag(source) = available;
}

std::shared_ptr<ImagePickerController> ImagePickerController::make(SourceType source) {
  if (!isSourceTypeAvailable(source)) return nullptr;
  auto picker = std::make_shared<ImagePickerController>();
  picker->source_ = source;
  return picker;
}

bool ImagePickerController::setSourceType(SourceType source) {
  if (!isSourceTypeAvailable(source)) return false;
  source_ = source;
  // The label exists only once the view has loaded; before that, viewDidLoad will take the title
  // from source_.
  if (titleLabel_) titleLabel_->setText(pickerTitle(source_));
  return true;
}

std::shared_ptr<ImagePickerController> ImagePickerController::showingPicker() {
  auto& loaded = pickerSources().loaded;
  // The list holds weak references and keeps no picker alive, so the entries of destroyed ones are
  // cleared out here.
  std::erase_if(loaded, [](const auto& weak) { return weak.expired(); });
  // Walks from the newest loaded back, so of two pickers in a window the later one is chosen.
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
    auto picker = it->lock();
    if (picker && picker->showing()) return picker;
  }
  return nullptr;
}

void ImagePickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  double w = uikit::Screen::width();
  view()->backgroundColor = uikit::Color::white();
  titleLabel_ = std::make_shared<uikit::Label>(uikit::Rect{0, 20, w, 44});
  titleLabel_->textAlignment = uikit::TextAlignment::Center;
  titleLabel_->setText(pickerTitle(source_));
  view()->addSubview(titleLabel_);
  cancelButton_ = std::make_shared<uikit::Button>(uikit::Rect{w - 80, 20, 72, 44});
  cancelButton_->setTitle(uikit::ToolkitText::localized("Cancel"));
  cancelButton_->accessibilityIdentifier = "imagePickerCancel";
  // The picker owns the button and the button its action; a strong reference here would close the
  // circle and keep the picker alive for good.
  std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(sharedController());
  cancelButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->cancel(); }, uikit::TouchUpInside);
  view()->addSubview(cancelButton_);
  pickerSources().loaded.push_back(weak);
}

// A picker whose view was never loaded is answered before view() is called.
bool ImagePickerController::showing() { return isViewLoaded() && view()->window() != nullptr; }

bool ImagePickerController::pickFile(const std::filesystem::path& file, const std::string& mediaType) {
  if (!showing()) return false;
  PickedMedia media;
  media.mediaType = mediaType;
  // For other media types the file is not opened and both images stay null. A picture that fails
  // to decode is also passed on as null, and the pick still counts as made.
  if (mediaType == kImageType) {
    media.originalImage = ImageCodec::shared().decodeFile(file);
    media.editedImage = media.originalImage;
  }
  // The delegate may let go of the last other reference to the picker during the call; this one
  // keeps it alive until the method returns.
  auto keep = sharedController();
  if (auto d = delegate.lock()) d->imagePickerDidFinishPicking(*this, media);
  return true;
}

bool ImagePickerController::cancel() {
  if (!showing()) return false;
  auto keep = sharedController();
  if (auto d = delegate.lock()) {
    // A delegate that does not override this gets the base version, which dismisses the picker
    // just as the branch without a delegate does.
    d->imagePickerDidCancel(*this);
  } else {
    dismiss(true);
  }
  return true;
}

}  // namespace qf::platform::media
