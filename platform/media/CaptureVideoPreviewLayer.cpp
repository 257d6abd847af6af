/*
 * Builds preview layers as shared pointers, moving the caller's session reference into the new
 * layer.
 */
#include "platform/media/CaptureVideoPreviewLayer.h"

namespace qf::platform::media {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::make(std::shared_ptr<CaptureSession> session) {
  return std::make_shared<CaptureVideoPreviewLayer>(std::move(session));
}

}  // namespace qf::platform::media
