#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/partners/SecurePasswordField.h"

namespace qf::session::test {

// Stands in for the secure keyboard package: typing goes into a plain
// buffer, the outputs are recognisable transforms of it, and every call the
// client makes is recorded in order.
class SecureFieldDouble : public platform::partners::SecurePasswordField {
 public:
  using SecurePasswordField::SecurePasswordField;

  std::vector<std::string> calls;
  std::string certificate;
  std::string factorText;
  int maxLength = 0;
  int keyOrder = 0;
  bool ownKeyboard = false;
  bool status = true;
  std::string entry;
  // Whether clearing reports a change (components differ).
  bool reportsClear = false;

  void setCertificate(const std::string& base64Der) override {
    calls.push_back("certificate");
    certificate = base64Der;
  }
  void setFactor(const std::string& factor) override {
    calls.push_back("factor");
    factorText = factor;
    if (auto observer = observer_) observer();
  }
  std::string factor() const override { return factorText; }
  void setFactorObserver(std::function<void()> observer) override { observer_ = std::move(observer); }
  void setMaxLength(int length) override {
    calls.push_back("maxLength");
    maxLength = length;
  }
  void setKeyOrderType(int type) override {
    calls.push_back("keyOrder");
    keyOrder = type;
  }
  void setUsesOwnKeyboard(bool on) override {
    calls.push_back("ownKeyboard");
    ownKeyboard = on;
  }
  void setShowsStatus(bool on) override {
    calls.push_back("status");
    status = on;
  }
  void setChangeDelegate(std::weak_ptr<platform::partners::SecurePasswordFieldDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::string encryptedOutput() const override { return "ENC(" + entry + ")"; }
  std::string digestOutput() const override { return "DIG(" + entry + ")"; }
  int inputLength() const override { return static_cast<int>(entry.size()); }
  void clearInput() override {
    entry.clear();
    if (reportsClear) report();
  }

  // The user types (several characters at once when the component batches).
  void typeKeys(const std::string& keys) {
    for (char c : keys) {
      if (static_cast<int>(entry.size()) < maxLength) entry.push_back(c);
    }
    report();
  }
  void deleteKey() {
    if (!entry.empty()) entry.pop_back();
    report();
  }
  void report() {
    if (auto delegate = delegate_.lock()) delegate->secureFieldDidChange(*this);
  }

 private:
  std::function<void()> observer_;
  std::weak_ptr<platform::partners::SecurePasswordFieldDelegate> delegate_;
};

// Installs the double as the component and switches the secure keyboard on;
// both are undone when it goes.
class SecureModeOn {
 public:
  SecureModeOn();
  ~SecureModeOn();
  std::vector<std::shared_ptr<SecureFieldDouble>> made;
};

}  // namespace qf::session::test
