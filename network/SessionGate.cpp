/*
 * Holds the one installed session gate behind a mutex, starting with the base class.
 */
#include "network/SessionGate.h"

#include <mutex>

namespace qf::network {

namespace {

std::mutex& seamMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<SessionGate>& installedGate() {
  static std::shared_ptr<SessionGate> gate = std::make_shared<SessionGate>();
  return gate;
}

}  // namespace

void setSessionGate(std::shared_ptr<SessionGate> gate) {
  std::lock_guard lock(seamMutex());
  // If this was its last owner, the replaced gate is destroyed here under the lock, so its
  // destructor must not call these functions.
  installedGate() = gate ? std::move(gate) : std::make_shared<SessionGate>();
}

SessionGate& sessionGate() {
  std::lock_guard lock(seamMutex());
  return *installedGate();
}

}  // namespace qf::network
