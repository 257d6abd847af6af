/*
 * Turns a camera into a session input, unless access is barred.
 */
#include "platform/media/CaptureDeviceInput.h"

namespace qf::platform::media {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::make(std::shared_ptr<CaptureDevice> device) {
  if (!device) return nullptr;
  // NotDetermined passes, so an input can exist before the person has answered.
  auto status = CaptureDevice::authorizationStatusForVideo();
  if (status == CaptureDevice::AuthorizationStatus::Restricted || status == CaptureDevice::AuthorizationStatus::Denied)
    return nullptr;
  return std::make_shared<CaptureDeviceInput>(std::move(device));
}

}  // namespace qf::platform::media
