#include "platform/partners/DeviceFingerprintSdk.h"

#include <mutex>

namespace qf::platform::partners {
namespace {
std::mutex gMutex;
std::shared_ptr<DeviceFingerprintSdk> gSdk;  // absent
}  // namespace

std::shared_ptr<DeviceFingerprintSdk> DeviceFingerprintSdk::installed() {
  std::lock_guard lock(gMutex);
  return gSdk;
}

void DeviceFingerprintSdk::install(std::shared_ptr<DeviceFingerprintSdk> sdk) {
  std::lock_guard lock(gMutex);
  gSdk = std::move(sdk);
}

}  // namespace qf::platform::partners
