#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

// The device-fingerprint SDK that risk control reads. It does not exist on
// Linux: none is installed, and the fingerprint is then "".
namespace qf::platform::partners {

class DeviceFingerprintSdk {
 public:
  virtual ~DeviceFingerprintSdk() = default;
  virtual void initWithOptions(const nlohmann::json& options) = 0;
  virtual std::string getDeviceInfo() = 0;

  static std::shared_ptr<DeviceFingerprintSdk> installed();
  static void install(std::shared_ptr<DeviceFingerprintSdk> sdk);
};

}  // namespace qf::platform::partners
