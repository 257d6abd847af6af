#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qf::platform::media {

// A camera of the phone. The phone's cameras are a shared, settable list:
// on this machine it holds one back camera without flash, and tests replace
// it (a front camera, a flash). Whether the app may use the camera is a
// shared, settable status too. Both go back to these defaults on every new
// process start.
class CaptureDevice {
 public:
  enum class Position { Unspecified, Back, Front };
  enum class FlashMode { Off, On, Auto };
  enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

  // A camera that belongs to no list yet (tests put it in one).
  static std::shared_ptr<CaptureDevice> make(Position position, bool hasFlash, std::string name = {});

  // The cameras, back first; the default video device is the first one.
  static std::vector<std::shared_ptr<CaptureDevice>> videoDevices();
  static std::shared_ptr<CaptureDevice> defaultVideoDevice();
  static void setVideoDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);

  // Whether the person let the app use the camera.
  static AuthorizationStatus authorizationStatusForVideo();
  static void setAuthorizationStatusForVideo(AuthorizationStatus status);

  // The cameras and status of a fresh process.
  static void resetToDefaults();

  Position position() const { return position_; }
  const std::string& localizedName() const { return name_; }
  bool hasFlash() const { return hasFlash_; }
  // Off on a device without flash; the other modes then are not supported.
  bool isFlashModeSupported(FlashMode mode) const { return hasFlash_ || mode == FlashMode::Off; }
  FlashMode flashMode() const { return flashMode_; }
  // Changes the mode only while the device is locked for configuration and
  // the mode is supported; false otherwise.
  bool setFlashMode(FlashMode mode);

  // One holder at a time: false when already locked.
  bool lockForConfiguration();
  void unlockForConfiguration();
  bool isLockedForConfiguration() const { return locked_; }
  // How many settings were refused for want of the lock (a fault in the
  // caller).
  int unlockedChanges() const { return unlockedChanges_; }

  CaptureDevice(Position position, bool hasFlash, std::string name);

 private:
  Position position_;
  bool hasFlash_;
  std::string name_;
  FlashMode flashMode_ = FlashMode::Off;
  bool locked_ = false;
  int unlockedChanges_ = 0;
};

}  // namespace qf::platform::media
