#pragma once

#include <memory>

#include "platform/media/CaptureDevice.h"

namespace qf::platform::media {

// What a capture session reads pictures from: one camera.
class CaptureDeviceInput {
 public:
  // None when there is no device or the app may not use the camera
  // (restricted or denied).
  static std::shared_ptr<CaptureDeviceInput> make(std::shared_ptr<CaptureDevice> device);
  const std::shared_ptr<CaptureDevice>& device() const { return device_; }

  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

 private:
  std::shared_ptr<CaptureDevice> device_;
};

}  // namespace qf::platform::media
