#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qf::tracker {

// Where the device identifier lives between runs: the keychain in the app.
class AuidStore {
 public:
  virtual ~AuidStore() = default;
  // The stored identifier, or nothing when there is none or it cannot be read.
  virtual std::optional<std::string> read() = 0;
  // True when the identifier is now stored.
  virtual bool write(const std::string& auid) = 0;

  // The keychain item (service "com.quor.olvantracker", account "auid").
  static std::shared_ptr<AuidStore> keychain();
};

}  // namespace qf::tracker
