/*
 * Holds one process-wide store behind a mutex; until another is installed, loads find nothing and
 * saves are dropped.
 */
#include "shell/services/KeyChainStore.h"

#include <mutex>

namespace qf::shell {

std::optional<std::string> KeyChainStore::load(const std::string&) { return std::nullopt; }
void KeyChainStore::save(const std::string&, const std::string&) {}

namespace {

std::mutex& storeMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<KeyChainStore>& installedStore() {
  static std::shared_ptr<KeyChainStore> store = std::make_shared<KeyChainStore>();
  return store;
}

}  // namespace

void setKeyChainStore(std::shared_ptr<KeyChainStore> store) {
  std::lock_guard lock(storeMutex());
  installedStore() = store ? std::move(store) : std::make_shared<KeyChainStore>();
}

// The caller gets its own reference, so a store replaced meanwhile stays alive until that use
// ends.
std::shared_ptr<KeyChainStore> keyChainStore() {
  std::lock_guard lock(storeMutex());
  return installedStore();
}

}  // namespace qf::shell
