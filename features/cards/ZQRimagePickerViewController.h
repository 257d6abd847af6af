#pragma once

#include <memory>
#include <string>

#include "platform/media/ImagePickerController.h"

namespace qf::cards {

class sendImageDelegate;

// The saved-photos album for one photo slot: the picked photo goes to
// `delegate1` with the slot's tag and the picker goes away. Cancelling is
// left to the platform picker.
class ZQRimagePickerViewController : public platform::media::ImagePickerController,
                                     public platform::media::ImagePickerControllerDelegate {
 public:
  std::string className() const override { return "ZQRimagePickerViewController"; }
  void viewDidLoad() override;
  void imagePickerDidFinishPicking(platform::media::ImagePickerController& picker,
                                   const platform::media::PickedMedia& media) override;

  std::weak_ptr<sendImageDelegate> delegate1;
  int64_t tag = 0;
};

}  // namespace qf::cards
