/*
 * Holds the source that tells the network layer about the user, with one mutex around swap and
 * lookup. Before an install, and again after null, the base class answers for a logged-out user:
 * false, an empty token and an empty user id.
 */
#include "network/SessionSource.h"

#include <mutex>

namespace qf::network {

bool SessionSource::isUserLogin() const { return false; }
std::string SessionSource::ssoToken() const { return {}; }
std::string SessionSource::userId() const { return {}; }

namespace {

std::mutex& sourceMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<SessionSource>& installedSource() {
  static std::shared_ptr<SessionSource> source = std::make_shared<SessionSource>();
  return source;
}

}  // namespace

void setSessionSource(std::shared_ptr<SessionSource> source) {
  std::lock_guard lock(sourceMutex());
  installedSource() = source ? std::move(source) : std::make_shared<SessionSource>();
}

SessionSource& sessionSource() {
  std::lock_guard lock(sourceMutex());
  // The installed source lives until replaced; callers use it synchronously.
  return *installedSource();
}

}  // namespace qf::network
