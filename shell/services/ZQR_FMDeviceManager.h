#pragma once

#include <string>

namespace qf::shell {

// The app's only contact with the device-fingerprint SDK: starts it once per
// process with the partner code and hands out its fingerprint unchanged.
class ZQR_FMDeviceManager {
 public:
  static void initFMDeviceManager();
  // "" when the SDK is absent.
  static std::string getDeviceInfoStr();
};

}  // namespace qf::shell
