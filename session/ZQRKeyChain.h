#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/services/KeyChainStore.h"

namespace qf::session {

// One secure item per key holding one archived object (a text or a
// dictionary of texts). The archive is this class's own: nothing else reads
// the items.
class ZQRKeyChain : public shell::KeyChainStore {
 public:
  // Replaces the key's item; a failed write is not reported.
  static void saveObject(const std::string& key, const nlohmann::json& object);
  // The key's object; none when there is no item or it does not decode.
  static std::optional<nlohmann::json> loadObject(const std::string& key);
  static void deleteData(const std::string& key);

  // The shell services' view: text objects only.
  std::optional<std::string> load(const std::string& key) override;
  void save(const std::string& key, const std::string& data) override;
};

}  // namespace qf::session
