/*
 * Installs a factory that builds a SecureFieldDouble for each requested field and keeps it in
 * `made` for the test; the factory captures this object, so destruction uninstalls it.
 */
#include "tests/session/security/SecureFieldDouble.h"

#include "shell/services/ZQRConstant.h"

namespace qf::session::test {

SecureModeOn::SecureModeOn() {
  platform::partners::SecurePasswordField::install([this](uikit::Rect frame) {
    auto field = std::make_shared<SecureFieldDouble>(frame);
    made.push_back(field);
    return field;
  });
  shell::ZQRConstant::share()->setBool_safe(true);
}

SecureModeOn::~SecureModeOn() {
  shell::ZQRConstant::share()->setBool_safe(false);
  platform::partners::SecurePasswordField::install(nullptr);
}

}  // namespace qf::session::test
