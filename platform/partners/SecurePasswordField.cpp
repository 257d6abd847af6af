#include "platform/partners/SecurePasswordField.h"

#include <mutex>

namespace qf::platform::partners {
namespace {
std::mutex gMutex;
SecurePasswordField::Maker gMaker;  // absent
}  // namespace

SecurePasswordField::Maker SecurePasswordField::installed() {
  std::lock_guard lock(gMutex);
  return gMaker;
}

void SecurePasswordField::install(Maker maker) {
  std::lock_guard lock(gMutex);
  gMaker = std::move(maker);
}

}  // namespace qf::platform::partners
