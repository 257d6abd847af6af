#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextField.h"

// The secure password keyboard package: a text field with its own keyboard
// that encrypts what is typed with the deployment's certificate and a factor
// the server issues, so that the app never sees the digits. It does not
// exist on Linux: no maker is installed, and the component is then absent.
namespace qf::platform::partners {

class SecurePasswordField;

// What the field reports after every change of its content.
class SecurePasswordFieldDelegate {
 public:
  virtual ~SecurePasswordFieldDelegate() = default;
  virtual void secureFieldDidChange(SecurePasswordField& field) = 0;
};

class SecurePasswordField : public uikit::TextField {
 public:
  using uikit::TextField::TextField;
  std::string className() const override { return "SecurePasswordField"; }

  // The base64 text of the deployment's DER certificate.
  virtual void setCertificate(const std::string& base64Der) = 0;
  // The server factor; every change is told to the factor observer.
  virtual void setFactor(const std::string& factor) = 0;
  virtual std::string factor() const = 0;
  virtual void setFactorObserver(std::function<void()> observer) = 0;

  virtual void setMaxLength(int length) = 0;
  // 1: the package's fixed key order.
  virtual void setKeyOrderType(int type) = 0;
  virtual void setUsesOwnKeyboard(bool on) = 0;
  virtual void setShowsStatus(bool on) = 0;
  virtual void setChangeDelegate(std::weak_ptr<SecurePasswordFieldDelegate> delegate) = 0;

  // The package's output forms: the encrypted entry (form 4 with argument
  // 2), the digest of the entry (form 2) and the current length (form 3).
  virtual std::string encryptedOutput() const = 0;
  virtual std::string digestOutput() const = 0;
  virtual int inputLength() const = 0;
  // Empties the entry.
  virtual void clearInput() = 0;

  using Maker = std::function<std::shared_ptr<SecurePasswordField>(uikit::Rect frame)>;
  // The maker of the installed component; none when it is absent.
  static Maker installed();
  static void install(Maker maker);
};

}  // namespace qf::platform::partners
