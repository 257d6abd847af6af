#include "platform/media/ImagePickerController.h"

#include "platform/media/ImageCodec.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace qf::platform::media {

bool ImagePickerController::isSourceTypeAvailable(SourceType source) { return source != SourceType::Camera; }

std::shared_ptr<ImagePickerController> ImagePickerController::make(SourceType source) {
  if (!isSourceTypeAvailable(source)) return nullptr;
  auto picker = std::make_shared<ImagePickerController>();
  picker->source_ = source;
  return picker;
}

void ImagePickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  double w = uikit::Screen::width();
  view()->backgroundColor = uikit::Color::white();
  auto title = std::make_shared<uikit::Label>(uikit::Rect{0, 20, w, 44});
  title->textAlignment = uikit::TextAlignment::Center;
  title->setText(source_ == SourceType::SavedPhotosAlbum ? "Moments" : "Photos");
  view()->addSubview(title);
  cancelButton_ = std::make_shared<uikit::Button>(uikit::Rect{w - 80, 20, 72, 44});
  cancelButton_->setTitle("Cancel");
  cancelButton_->accessibilityIdentifier = "imagePickerCancel";
  std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(sharedController());
  cancelButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->cancel(); }, uikit::TouchUpInside);
  view()->addSubview(cancelButton_);
}

bool ImagePickerController::showing() { return isViewLoaded() && view()->window() != nullptr; }

bool ImagePickerController::pickFile(const std::filesystem::path& file, const std::string& mediaType) {
  if (!showing()) return false;
  PickedMedia media;
  media.mediaType = mediaType;
  if (mediaType == kImageType) {
    media.originalImage = ImageCodec::shared().decodeFile(file);
    media.editedImage = media.originalImage;
  }
  auto keep = sharedController();
  if (auto d = delegate.lock()) d->imagePickerDidFinishPicking(*this, media);
  return true;
}

bool ImagePickerController::cancel() {
  if (!showing()) return false;
  auto keep = sharedController();
  if (auto d = delegate.lock()) d->imagePickerDidCancel(*this);
  return true;
}

}  // namespace qf::platform::media
