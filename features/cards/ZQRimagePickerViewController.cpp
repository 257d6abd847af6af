/*
 * Shows the saved photos, acts as its own picker delegate and passes the pick on with the slot's
 * tag.
 */
#include "features/cards/ZQRimagePickerViewController.h"

#include "features/cards/ZQRChangeCardMessageVcViewController.h"

namespace qf::cards {

void ZQRimagePickerViewController::viewDidLoad() {
  // Set ahead of the base class's loading, which then already finds the album as its source.
  setSourceType(SourceType::SavedPhotosAlbum);
  ImagePickerController::viewDidLoad();
  delegate = std::static_pointer_cast<platform::media::ImagePickerControllerDelegate>(
      std::static_pointer_cast<ZQRimagePickerViewController>(shared_from_this()));
}

void ZQRimagePickerViewController::imagePickerDidFinishPicking(platform::media::ImagePickerController&,
                                                               const platform::media::PickedMedia& media) {
  if (auto target = delegate1.lock()) target->sendImage(media.originalImage, tag);
  dismiss(true);
}

}  // namespace qf::cards
