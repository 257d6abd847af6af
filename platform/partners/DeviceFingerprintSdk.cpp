/*
 * Holds one process-wide SDK pointer behind a mutex; install replaces it and installed copies it
 * out.
 */
#include "platform/partners/DeviceFingerprintSdk.h"

#include <mutex>

namespace qf::platform::partners {
namespace {
std::mutex gFingerprintMutex;
std::shared_ptr<DeviceFingerprintSdk> gFingerprintSdk;  // absent
}  // namespace

// The copy keeps its object alive after a later install.
std::shared_ptr<DeviceFingerprintSdk> DeviceFingerprintSdk::installed() {
  std::lock_guard lock(gFingerprintMutex);
  return gFingerprintSdk;
}

void DeviceFingerprintSdk::install(std::shared_ptr<DeviceFingerprintSdk> sdk) {
  std::lock_guard lock(gFingerprintMutex);
  gFingerprintSdk = std::move(sdk);
}

}  // namespace qf::platform::partners
