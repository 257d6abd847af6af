#include "platform/biometrics/Authenticator.h"

#include <mutex>

#include "platform/runtime/Device.h"
#include "platform/runtime/DispatchQueue.h"

namespace qf::platform::biometrics {
namespace {
std::mutex gMutex;
std::shared_ptr<Authenticator> gInstalled;
}  // namespace

std::shared_ptr<Authenticator> Authenticator::current() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gInstalled) gInstalled = std::make_shared<DeviceAuthenticator>();
  return gInstalled;
}

void Authenticator::install(std::shared_ptr<Authenticator> authenticator) {
  std::lock_guard<std::mutex> lock(gMutex);
  gInstalled = std::move(authenticator);
}

bool DeviceAuthenticator::canEvaluateBiometrics() { return Device::current().biometrics; }

void DeviceAuthenticator::evaluateBiometrics(const std::string&, const std::string&, Reply reply) {
  bool available = canEvaluateBiometrics();
  DispatchQueue::global().async([reply = std::move(reply), available] {
    if (!reply) return;
    // Nothing here can read a finger: with the setting on the owner is
    // never recognised, with it off there is nothing to ask.
    Error error = available ? Error{kAuthenticationFailed, "Application retry limit exceeded."}
                            : Error{kBiometryNotAvailable, "Biometry is not available on this device."};
    reply(false, error);
  });
}

}  // namespace qf::platform::biometrics
