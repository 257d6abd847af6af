/*
 * Holds the one process-wide maker of secure password fields under a mutex; installed() hands out
 * a copy, empty until install() supplies one.
 */
#include "platform/partners/SecurePasswordField.h"

#include <mutex>

namespace qf::platform::partners {
namespace {
std::mutex gPasswordFieldMutex;
SecurePasswordField::Maker gMaker;  // absent
}  // namespace

SecurePasswordField::Maker SecurePasswordField::installed() {
  std::lock_guard lock(gPasswordFieldMutex);
  return gMaker;
}

void SecurePasswordField::install(Maker maker) {
  std::lock_guard lock(gPasswordFieldMutex);
  gMaker = std::move(maker);
}

}  // namespace qf::platform::partners
