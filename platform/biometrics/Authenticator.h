#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qf::platform::biometrics {

// The device's fingerprint (or face) check for the owner. Policy 1: the
// owner with biometrics only, no device passcode.
class Authenticator {
 public:
  // Codes of a failed evaluation.
  enum ErrorCode : int {
    kAuthenticationFailed = -1,
    kUserCancel = -2,
    kUserFallback = -3,
    kSystemCancel = -4,
    kPasscodeNotSet = -5,
    kBiometryNotAvailable = -6,
    kBiometryNotEnrolled = -7,
    kBiometryLockout = -8,
  };
  struct Error {
    int code = kAuthenticationFailed;
    std::string description;
  };
  // Success, or the error that ended the evaluation.
  using Reply = std::function<void(bool success, const std::optional<Error>& error)>;

  virtual ~Authenticator() = default;

  // Whether an evaluation could succeed at this moment (hardware present,
  // enrolled, not locked out).
  virtual bool canEvaluateBiometrics() = 0;
  // Asks the owner; `fallbackTitle` empty shows no password button. The
  // reply comes once, on a background queue.
  virtual void evaluateBiometrics(const std::string& reason, const std::string& fallbackTitle, Reply reply) = 0;

  // The authenticator in use: the built-in one unless another was installed.
  static std::shared_ptr<Authenticator> current();
  // Replaces it (a port with real hardware, tests with a double); none puts
  // the built-in one back.
  static void install(std::shared_ptr<Authenticator> authenticator);
};

// Linux has no biometric hardware: "possible" is the device's setting
// (`platform::Device::biometrics`), and every evaluation fails.
class DeviceAuthenticator : public Authenticator {
 public:
  bool canEvaluateBiometrics() override;
  void evaluateBiometrics(const std::string& reason, const std::string& fallbackTitle, Reply reply) override;
};

}  // namespace qf::platform::biometrics
