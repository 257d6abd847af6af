/*
 * Keeps one process-wide record of the cameras and the permission status, which the static methods
 * read and replace. Each camera carries its own flash mode and configuration lock, and a flash
 * change must come between lockForConfiguration and unlockForConfiguration.
 */
#include "platform/media/CaptureDevice.h"

#include <mutex>

#include "platform/runtime/Runtime.h"

namespace qf::platform::media {

namespace {

struct CameraHardware {
  std::vector<std::shared_ptr<CaptureDevice>> devices;
  CaptureDevice::AuthorizationStatus status = CaptureDevice::AuthorizationStatus::NotDetermined;
};

// Builds a new camera on each call, so a reset also drops the old one's flash mode, lock and count
// of refusals.
std::vector<std::shared_ptr<CaptureDevice>> builtInCameras() {
  return {CaptureDevice::make(CaptureDevice::Position::Back, false, "Back Camera")};
}

CameraHardware& cameraHardware() {
  // The first use also registers the restart hook. That hook comes back into this function through
  // resetToDefaults, so it must not run until this initialiser has finished.
  static CameraHardware hardware = [] {
    Runtime::addRestartHook("platform.media.camera", [] { CaptureDevice::resetToDefaults(); });
    return CameraHardware{builtInCameras(), CaptureDevice::AuthorizationStatus::NotDetermined};
  }();
  return hardware;
}

}  // namespace

CaptureDevice::CaptureDevice(Position position, bool hasFlash, std::string name)
    : position_(position), hasFlash_(hasFlash), name_(std::move(name)) {}

std::shared_ptr<CaptureDevice> CaptureDevice::make(Position position, bool hasFlash, std::string name) {
  return std::make_shared<CaptureDevice>(position, hasFlash, std::move(name));
}

// Returns a copy of the list, but the cameras in it are shared.
std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::videoDevices() { return cameraHardware().devices; }

std::shared_ptr<CaptureDevice> CaptureDevice::defaultVideoDevice() {
  // Takes the first entry whatever its position, so the order given to setVideoDevices decides the
  // default.
  auto& devices = cameraHardware().devices;
  return devices.empty() ? nullptr : devices.front();
}

void CaptureDevice::setVideoDevices(std::vector<std::shared_ptr<CaptureDevice>> devices) {
  cameraHardware().devices = std::move(devices);
}

CaptureDevice::AuthorizationStatus CaptureDevice::authorizationStatusForVideo() { return cameraHardware().status; }

void CaptureDevice::setAuthorizationStatusForVideo(AuthorizationStatus status) { cameraHardware().status = status; }

void CaptureDevice::resetToDefaults() {
  auto& hardware = cameraHardware();
  hardware.devices = builtInCameras();
  hardware.status = AuthorizationStatus::NotDetermined;
}

bool CaptureDevice::setFlashMode(FlashMode mode) {
  // The lock is checked before support, so only a missing lock is counted; an unsupported mode
  // under the lock just returns false.
  if (!locked_) {
    ++unlockedChanges_;
    return false;
  }
  if (!isFlashModeSupported(mode)) return false;
  flashMode_ = mode;
  return true;
}

bool CaptureDevice::lockForConfiguration() {
  // The lock does not nest: a second call fails even for the present holder.
  if (locked_) return false;
  locked_ = true;
  return true;
}

void CaptureDevice::unlockForConfiguration() { locked_ = false; }

}  // namespace qf::platform::media
