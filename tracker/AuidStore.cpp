/*
 * Keeps the device identifier in a single keychain item, found by a fixed service and account.
 * Changing either constant would make an identifier stored earlier unreachable.
 */
#include "tracker/AuidStore.h"

#include "platform/runtime/SecureItemStore.h"

namespace qf::tracker {
namespace {

constexpr const char* kService = "com.quor.olvantracker";
constexpr const char* kAccount = "auid";

class KeychainAuidStore : public AuidStore {
 public:
  std::optional<std::string> read() override {
    platform::SecureItem item;
    // Every failure, not just a missing item, reads as no identifier.
    if (platform::SecureItemStore::shared().copy(kService, kAccount, "", &item) != platform::kSecSuccess) {
      return std::nullopt;
    }
    // The bytes are returned unchecked, so an empty item gives an empty string rather than none.
    return std::string(item.data.begin(), item.data.end());
  }

  bool write(const std::string& auid) override {
    platform::SecureItem item;
    item.service = kService;
    item.account = kAccount;
    item.data.assign(auid.begin(), auid.end());
    auto& store = platform::SecureItemStore::shared();
    // Adding comes first; the update runs only when the store reports a duplicate, and its status
    // then decides the result.
    int32_t status = store.add(item);
    // An item that exists but holds nothing usable is replaced.
    if (status == platform::kSecDuplicateItem) status = store.update(kService, kAccount, "", item);
    return status == platform::kSecSuccess;
  }
};

}  // namespace

std::shared_ptr<AuidStore> AuidStore::keychain() { return std::make_shared<KeychainAuidStore>(); }

}  // namespace qf::tracker
