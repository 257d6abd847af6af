#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qf::platform {

// One generic-password item. Service, account and access group together
// name it; the rest are its attributes and value.
struct SecureItem {
  std::string service;
  std::string account;
  std::string accessGroup;
  std::string label;
  std::string genericAttribute;
  std::string accessibility;
  std::vector<uint8_t> data;
  std::string description;
  bool operator==(const SecureItem&) const = default;
};

// Selects items; an absent field matches anything.
struct SecureQuery {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> accessGroup;
  std::optional<std::string> genericAttribute;
  std::optional<std::string> accessibility;
};

// The status codes of the phone's keychain that callers test.
inline constexpr int32_t kSecSuccess = 0;
inline constexpr int32_t kSecItemNotFound = -25300;
inline constexpr int32_t kSecDuplicateItem = -25299;
inline constexpr int32_t kSecParam = -50;
inline constexpr int32_t kSecIO = -36;

// Stand-in for the keychain's generic-password items. Items live in one file
// encrypted with AES-256-GCM under a key kept in a separate file (mode 0600);
// both sit in the sandbox's Keychain folder. A changed or damaged file is
// reported, kept aside as "*.corrupt" and the store starts empty. Every
// change is written before the call returns; a change that cannot be written
// is undone and answers kSecIO. Safe to use from any thread.
class SecureItemStore {
 public:
  enum class Storage { File, Memory };

  static SecureItemStore& shared();
  // How shared() keeps its items. Memory keeps them for the life of the
  // process, across simulated restarts, and never touches the disk.
  static void setSharedStorage(Storage storage);
  static Storage sharedStorage();
  // Drops the shared instance; the next shared() reads its storage again.
  static void resetShared();
  // Forgets the items of the in-process storage (a fresh device).
  static void clearMemoryStorage();

  // A store over the two files in `directory` ("items.bin", "items.key").
  static SecureItemStore openDirectory(const std::filesystem::path& directory);
  // A store over the in-process storage.
  static SecureItemStore openMemory();

  SecureItemStore(SecureItemStore&& other) noexcept;
  SecureItemStore(const SecureItemStore&) = delete;
  SecureItemStore& operator=(const SecureItemStore&) = delete;

  // An item without access group goes to defaultAccessGroup(). A second item
  // with the same service, account and group is kSecDuplicateItem.
  int32_t add(const SecureItem& item);
  // The first matching item; `accessGroup` "" matches any group. `out` may
  // be null to test for existence.
  int32_t copy(const std::string& service, const std::string& account, const std::string& accessGroup,
               SecureItem* out) const;
  // Replaces label, generic attribute, accessibility, description and data of
  // every matching item; service, account and group stay.
  int32_t update(const std::string& service, const std::string& account, const std::string& accessGroup,
                 const SecureItem& newValues);
  int32_t remove(const std::string& service, const std::string& account, const std::string& accessGroup);
  // Every item of the service in the order they were added.
  int32_t list(const std::string& service, std::vector<SecureItem>* out) const;

  // Every matching item in the order they were added; kSecItemNotFound when
  // none matches.
  int32_t find(const SecureQuery& query, std::vector<SecureItem>* out) const;
  // Replaces every matching item wholesale (its name included; an empty
  // access group keeps the item's own). kSecDuplicateItem when that would
  // give two items the same name.
  int32_t updateMatching(const SecureQuery& query, const SecureItem& newItem);
  int32_t removeMatching(const SecureQuery& query);

  // "<AppIdentifierPrefix><bundle id>" from the bundle's information dictionary.
  std::string defaultAccessGroup() const;
  // The problem found when the store was opened, if any.
  std::optional<std::string> openProblem() const;

  // Stops writing (the instance of a previous "process").
  void detach();

 private:
  SecureItemStore(Storage storage, std::filesystem::path directory);
  void load();
  std::optional<std::string> persistLocked();
  std::optional<std::vector<uint8_t>> keyLocked(bool create);
  static bool matches(const SecureItem& item, const SecureQuery& query);
  void reportOpenProblem(std::string problem);

  mutable std::mutex mutex_;
  Storage storage_;
  std::filesystem::path directory_;
  std::vector<SecureItem> items_;
  std::optional<std::vector<uint8_t>> key_;
  std::optional<std::string> openProblem_;
  bool attached_ = true;
};

}  // namespace qf::platform
