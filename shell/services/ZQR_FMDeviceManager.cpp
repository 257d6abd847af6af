/*
 * Starts the installed device-fingerprint SDK at most once between process restarts and reads its
 * fingerprint on request; a read does not trigger the start.
 */
#include "shell/services/ZQR_FMDeviceManager.h"

#include <atomic>

#include "platform/partners/DeviceFingerprintSdk.h"
#include "platform/runtime/Runtime.h"

namespace qf::shell {
namespace {

std::atomic<bool>& started() {
  // The initialiser runs on the first call, so the restart hook is registered once.
  static std::atomic<bool> flag = [] {
    // A new process start has not started the SDK yet.
    platform::Runtime::addRestartHook("shell.ZQR_FMDeviceManager", [] { started().store(false); });
    return false;
  }();
  return flag;
}

}  // namespace

void ZQR_FMDeviceManager::initFMDeviceManager() {
  // Only one of several concurrent callers gets past the exchange.
  if (started().exchange(true)) return;
  if (auto sdk = platform::partners::DeviceFingerprintSdk::installed()) sdk->initWithOptions({{"partner", "keyuan"}});
}

std::string ZQR_FMDeviceManager::getDeviceInfoStr() {
  auto sdk = platform::partners::DeviceFingerprintSdk::installed();
  return sdk ? sdk->getDeviceInfo() : std::string();
}

}  // namespace qf::shell
