/*
 * Holds the process-wide avatar source behind a mutex.
 */
#include "network/AccountAvatarSource.h"

#include <mutex>

namespace qf::network {

namespace {

std::mutex& avatarMutex() {
  static std::mutex m;
  return m;
}

// Call only with avatarMutex() held; the pointer itself has no other guard.
std::shared_ptr<AccountAvatarSource>& installedAvatar() {
  static std::shared_ptr<AccountAvatarSource> source = std::make_shared<AccountAvatarSource>();
  return source;
}

}  // namespace

void setAccountAvatarSource(std::shared_ptr<AccountAvatarSource> source) {
  std::lock_guard lock(avatarMutex());
  // Null puts the default source back, whose avatar200() is empty, so the slot never holds null.
  installedAvatar() = source ? std::move(source) : std::make_shared<AccountAvatarSource>();
}

AccountAvatarSource& accountAvatarSource() {
  std::lock_guard lock(avatarMutex());
  return *installedAvatar();
}

}  // namespace qf::network
