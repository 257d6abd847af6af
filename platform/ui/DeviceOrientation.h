#pragma once

namespace qf::uikit {

// How the person holds the phone, numbered as the phone numbers it.
enum class DeviceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6
};

}  // namespace qf::uikit
