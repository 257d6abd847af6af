#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qf::shell {

// The keychain items the shell services keep (the device identifier). The
// session subsystem sits above these services and implements it; the default
// keeps nothing, so until it is installed a new identifier is made each start.
struct KeyChainStore {
  virtual ~KeyChainStore() = default;
  // The text stored under `key`, none when there is no item.
  virtual std::optional<std::string> load(const std::string& key);
  // Replaces the item under `key`.
  virtual void save(const std::string& key, const std::string& data);
};

// Installs the app's store; nullptr restores the default.
void setKeyChainStore(std::shared_ptr<KeyChainStore> store);
std::shared_ptr<KeyChainStore> keyChainStore();

}  // namespace qf::shell
