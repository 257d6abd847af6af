/*
 * Keeps small secret items in memory and writes the whole set back after each change, either to an
 * AES-GCM encrypted file or to an in-process string. Opening a store loads and checks that set; a
 * file that cannot be used is moved aside, or the store is detached so that it saves nothing over
 * it. Changes run under the store's mutex: edit the list, persist it, and restore the earlier list
 * if persisting fails. The shared store is built on first use, and a reset detaches and retires it
 * so that the next use loads again.
 */
#include "platform/runtime/SecureItemStore.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/crypto/Crypto.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"

namespace qf::platform {

namespace {

// A data file is these 5 bytes, a 12-byte IV, then the sealed bytes, which include the GCM tag.
// Changing any of these sizes makes existing files unreadable.
constexpr char kMagic[] = {'Q', 'F', 'K', 'S', 1};
constexpr size_t kMagicSize = sizeof kMagic;
constexpr size_t kIvSize = 12;
constexpr size_t kKeySize = 32;
constexpr const char* kDataFile = "items.bin";
constexpr const char* kKeyFile = "items.key";

std::mutex g_sharedMutex;
std::unique_ptr<SecureItemStore> g_shared;
// Retired stores are kept alive because callers may still hold references returned by shared().
std::vector<std::unique_ptr<SecureItemStore>> g_retiredStores;
// Guarded by g_sharedMutex, and read when the shared store is next built.
SecureItemStore::Storage g_sharedStorage = SecureItemStore::Storage::File;

// The in-process storage: what a file would hold, before encryption.
std::mutex g_memoryMutex;
// Lives outside the stores, so a new Memory store finds what an earlier one saved, as after a
// simulated restart.
std::optional<std::string> g_memoryBlob;

// Item data may be arbitrary bytes, which a JSON string cannot carry, so it is written as base64.
nlohmann::json toJson(const std::vector<SecureItem>& items) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& item : items) {
    list.push_back({{"service", item.service},
                    {"account", item.account},
                    {"accessGroup", item.accessGroup},
                    {"label", item.label},
                    {"genericAttribute", item.genericAttribute},
                    {"accessibility", item.accessibility},
                    {"description", item.description},
                    {"data", crypto::base64Encode(item.data)}});
  }
  return {{"items", std::move(list)}};
}

// All or nothing: one malformed entry rejects the whole text, so a caller never mistakes a partial
// list for the full one. An empty list is valid and differs from nullopt.
std::optional<std::vector<SecureItem>> fromJson(const std::string& text) {
  auto parsed = BoundedJson::parse(text);
  if (!parsed) return std::nullopt;
  const auto& document = *parsed;
  if (!document.is_object() || !document.contains("items") || !document.at("items").is_array()) {
    return std::nullopt;
  }
  std::vector<SecureItem> items;
  for (const auto& entry : document.at("items")) {
    if (!entry.is_object()) return std::nullopt;
    SecureItem item;
    // Every text field must be present and a string, even when empty. A field added here therefore
    // makes files written without it unreadable.
    for (auto [field, name] : {std::pair{&item.service, "service"}, {&item.account, "account"},
                               {&item.accessGroup, "accessGroup"}, {&item.label, "label"},
                               {&item.genericAttribute, "genericAttribute"}, {&item.accessibility, "accessibility"},
                               {&item.description, "description"}}) {
      auto it = entry.find(name);
      if (it == entry.end() || !it->is_string()) return std::nullopt;
      *field = it->get<std::string>();
    }
    auto data = entry.find("data");
    if (data == entry.end() || !data->is_string()) return std::nullopt;
    auto bytes = crypto::base64Decode(data->get<std::string>());
    if (!bytes) return std::nullopt;
    item.data = std::move(*bytes);
    // Keeps names unique, as add() and updateMatching() do. Of two entries with the same service,
    // account and access group, the first is kept and the later one dropped.
    bool duplicate = std::any_of(items.begin(), items.end(), [&](const SecureItem& other) {
      return other.service == item.service && other.account == item.account && other.accessGroup == item.accessGroup;
    });
    if (!duplicate) items.push_back(std::move(item));
  }
  return items;
}

// These three fields are an item's identity; two items that differ in label or data alone count as
// duplicates.
bool sameName(const SecureItem& a, const SecureItem& b) {
  return a.service == b.service && a.account == b.account && a.accessGroup == b.accessGroup;
}

}  // namespace

// The store is built and loaded with g_sharedMutex held. Loading may report a problem, so a report
// sink that calls shared() at that moment would deadlock.
SecureItemStore& SecureItemStore::shared() {
  std::lock_guard lock(g_sharedMutex);
  if (!g_shared) {
    g_shared.reset(new SecureItemStore(g_sharedStorage, g_sharedStorage == Storage::File
                                                            ? Sandbox::shared().keychain()
                                                            : std::filesystem::path()));
  }
  return *g_shared;
}

// The inner scope frees the mutex before resetShared() locks it again; std::mutex is not
// recursive.
void SecureItemStore::setSharedStorage(Storage storage) {
  {
    std::lock_guard lock(g_sharedMutex);
    g_sharedStorage = storage;
  }
  resetShared();
}

SecureItemStore::Storage SecureItemStore::sharedStorage() {
  std::lock_guard lock(g_sharedMutex);
  return g_sharedStorage;
}

void SecureItemStore::resetShared() {
  std::lock_guard lock(g_sharedMutex);
  if (!g_shared) return;
  // A reference held by code of the previous "process" stays valid but
  // writes nothing any more.
  g_shared->detach();
  // Leaves g_shared empty, so the next shared() builds a new store from what was last saved.
  g_retiredStores.push_back(std::move(g_shared));
}

void SecureItemStore::clearMemoryStorage() {
  std::lock_guard lock(g_memoryMutex);
  g_memoryBlob.reset();
}

SecureItemStore SecureItemStore::openDirectory(const std::filesystem::path& directory) {
  return SecureItemStore(Storage::File, directory);
}

SecureItemStore SecureItemStore::openMemory() { return SecureItemStore(Storage::Memory, {}); }

SecureItemStore::SecureItemStore(Storage storage, std::filesystem::path directory)
    : storage_(storage), directory_(std::move(directory)) {
  load();
}

// A mutex cannot be moved, so this store gets its own and the other's is locked while its fields
// are taken.
SecureItemStore::SecureItemStore(SecureItemStore&& other) noexcept {
  std::lock_guard lock(other.mutex_);
  storage_ = other.storage_;
  directory_ = std::move(other.directory_);
  items_ = std::move(other.items_);
  key_ = std::move(other.key_);
  openProblem_ = std::move(other.openProblem_);
  attached_ = other.attached_;
  // The emptied source must not save any more, or it would overwrite the items that now belong to
  // this store.
  other.attached_ = false;
}

// The text goes out as a report and is also kept, so openProblem() can tell later why the store
// started empty.
void SecureItemStore::reportOpenProblem(std::string problem) {
  Runtime::report(Runtime::Severity::Error, "secure item store: " + problem);
  openProblem_ = std::move(problem);
}

// Runs from the constructor, before another thread can know the store, so it takes no store lock.
// On each failure the items stay empty.
void SecureItemStore::load() {
  if (storage_ == Storage::Memory) {
    std::lock_guard lock(g_memoryMutex);
    if (!g_memoryBlob) return;
    auto items = fromJson(*g_memoryBlob);
    if (items) items_ = std::move(*items);
    return;
  }

  // A leftover may hold items the store has since removed (an old session
  // after a logout).
  AtomicFile::removeLeftovers(directory_ / kDataFile);
  AtomicFile::removeLeftovers(directory_ / kKeyFile);
  auto dataPath = directory_ / kDataFile;
  auto keyPath = directory_ / kKeyFile;
  std::string readError;
  auto blob = AtomicFile::read(dataPath, &readError);
  if (!blob) {
    // An empty error text together with no content means the file does not exist, which is normal
    // on first use. Any text means it exists but could not be read.
    if (readError.empty()) return;  // nothing stored yet
    auto aside = AtomicFile::moveAside(dataPath);
    if (!aside) attached_ = false;  // never overwrite what could not be read
    reportOpenProblem(readError + "; starting empty" +
                      (aside ? ", the file is kept as " + aside->string() : ", changes will not be saved"));
    return;
  }

  // After a successful move the store stays attached and the next change writes a new file. If the
  // move fails, detaching leaves the old file as it is.
  auto setAside = [&](const std::string& why) {
    auto aside = AtomicFile::moveAside(dataPath);
    if (!aside) attached_ = false;
    reportOpenProblem(dataPath.string() + " " + why + "; starting empty" +
                      (aside ? ", the file is kept as " + aside->string() : ", changes will not be saved"));
  };

  std::string keyError;
  auto keyText = AtomicFile::read(keyPath, &keyError);
  if (!keyText) {
    // With the key missing, the store can go on and make a new key at the next save. With the key
    // unreadable, it is detached below.
    setAside(keyError.empty() ? "cannot be decrypted: its key file " + keyPath.string() + " is missing"
                              : "cannot be decrypted: " + keyError);
    if (!keyError.empty()) attached_ = false;  // keep the unreadable key as it is
    return;
  }
  if (keyText->size() != kKeySize) {
    // The damaged key is moved away too, because keyLocked() creates a key exclusively and needs
    // the name free.
    auto keyAside = AtomicFile::moveAside(keyPath);
    if (!keyAside) attached_ = false;
    setAside("cannot be decrypted: its key file " + keyPath.string() + " is damaged");
    return;
  }
  key_ = std::vector<uint8_t>(keyText->begin(), keyText->end());

  // The size is tested first, so that the comparison and the slices below stay inside the blob.
  // The IV is bytes 5 to 16, and the sealed part starts at byte 17.
  if (blob->size() < kMagicSize + kIvSize + crypto::kGcmTagSize ||
      !std::equal(kMagic, kMagic + kMagicSize, blob->begin())) {
    setAside("is not a secure item store file");
    return;
  }
  std::vector<uint8_t> iv(blob->begin() + kMagicSize, blob->begin() + kMagicSize + kIvSize);
  std::vector<uint8_t> sealed(blob->begin() + kMagicSize + kIvSize, blob->end());
  // GCM checks the tag while decrypting, so a changed byte or a wrong key gives no result rather
  // than garbage. key_ stays set, and a later save reuses it.
  auto plain = crypto::aes256GcmDecrypt(*key_, iv, sealed);
  if (!plain) {
    setAside("failed its integrity check (changed or damaged)");
    return;
  }
  auto items = fromJson(std::string(plain->begin(), plain->end()));
  if (!items) {
    setAside("holds no readable items");
    return;
  }
  items_ = std::move(*items);
}

// The caller holds mutex_. Looks for the key in memory, then on disk, and makes one only when
// `create` is set.
std::optional<std::vector<uint8_t>> SecureItemStore::keyLocked(bool create) {
  if (key_) return key_;
  auto keyPath = directory_ / kKeyFile;
  std::string error;
  auto text = AtomicFile::read(keyPath, &error);
  if (text && text->size() == kKeySize) {
    key_ = std::vector<uint8_t>(text->begin(), text->end());
    return key_;
  }
  // A key file that exists but cannot be read is never replaced, since the key in it may still be
  // good.
  if (!create || !error.empty()) return std::nullopt;
  if (text) AtomicFile::moveAside(keyPath);  // damaged, and no data depends on it
  auto key = crypto::randomBytes(kKeySize);
  if (key.size() != kKeySize) return std::nullopt;
  // Created exclusively: when another start made a key first, that one is
  // the key and this one is dropped.
  if (auto failed = AtomicFile::create(keyPath, std::string(key.begin(), key.end()), 0600)) {
    if (*failed != "exists") return std::nullopt;
    auto theirs = AtomicFile::read(keyPath);
    if (!theirs || theirs->size() != kKeySize) return std::nullopt;
    // Both sides must use the key that is on disk; data sealed with the dropped one could not be
    // opened after a restart.
    key.assign(theirs->begin(), theirs->end());
  }
  key_ = std::move(key);
  return key_;
}

// The caller holds mutex_; g_memoryMutex is taken after it, never before. Returns nothing on
// success, else the error text, on which the caller must undo its change.
std::optional<std::string> SecureItemStore::persistLocked() {
  // Counts as success, so a detached store goes on working in memory and its callers see no error.
  if (!attached_) return std::nullopt;
  auto plain = toJson(items_).dump();
  if (storage_ == Storage::Memory) {
    std::lock_guard lock(g_memoryMutex);
    g_memoryBlob = std::move(plain);
    return std::nullopt;
  }
  auto key = keyLocked(true);
  if (!key) return "cannot create the key file in " + directory_.string();
  // A fresh IV for each save: reusing one with the same key would break GCM's secrecy and its
  // integrity check.
  auto iv = crypto::randomBytes(kIvSize);
  auto sealed = crypto::aes256GcmEncrypt(*key, iv, std::vector<uint8_t>(plain.begin(), plain.end()));
  // Checked before the write, so a failed encryption leaves the previous file in place.
  if (iv.size() != kIvSize || !sealed) return std::string("encryption failed");
  std::string blob(kMagic, kMagicSize);
  blob.append(iv.begin(), iv.end());
  blob.append(sealed->begin(), sealed->end());
  return AtomicFile::write(directory_ / kDataFile, blob, 0600);
}

// An unset field matches anything, so an empty query matches every item. Label, description and
// data take no part in the search.
bool SecureItemStore::matches(const SecureItem& item, const SecureQuery& query) {
  return (!query.service || *query.service == item.service) && (!query.account || *query.account == item.account) &&
         (!query.accessGroup || *query.accessGroup == item.accessGroup) &&
         (!query.genericAttribute || *query.genericAttribute == item.genericAttribute) &&
         (!query.accessibility || *query.accessibility == item.accessibility);
}

// A prefix that is not a string counts as empty. With prefix "T1." and identifier "demo" the group
// is "T1.demo".
std::string SecureItemStore::defaultAccessGroup() const {
  auto prefix = Bundle::main().infoValue("AppIdentifierPrefix");
  return (prefix.is_string() ? prefix.get<std::string>() : std::string()) + Bundle::main().bundleIdentifier();
}

std::optional<std::string> SecureItemStore::openProblem() const {
  std::lock_guard lock(mutex_);
  return openProblem_;
}

void SecureItemStore::detach() {
  std::lock_guard lock(mutex_);
  attached_ = false;
}

int32_t SecureItemStore::add(const SecureItem& item) {
  SecureItem stored = item;
  // The group is filled in before the duplicate check, so an item added without a group clashes
  // with one that names the default group.
  if (stored.accessGroup.empty()) stored.accessGroup = defaultAccessGroup();
  std::lock_guard lock(mutex_);
  if (std::any_of(items_.begin(), items_.end(), [&](const SecureItem& other) { return sameName(other, stored); })) {
    return kSecDuplicateItem;
  }
  items_.push_back(std::move(stored));
  if (auto error = persistLocked()) {
    // The lock has been held since the push, so the last element is still the new item.
    items_.pop_back();
    Runtime::report(Runtime::Severity::Error, "secure item store: item not added: " + *error);
    return kSecIO;
  }
  return kSecSuccess;
}

// With an empty group, items in all groups are considered and the first in stored order wins. A
// null `out` just tests for existence, and `out` is left untouched when nothing matches.
int32_t SecureItemStore::copy(const std::string& service, const std::string& account, const std::string& accessGroup,
                              SecureItem* out) const {
  SecureQuery query{service, account, std::nullopt, std::nullopt, std::nullopt};
  if (!accessGroup.empty()) query.accessGroup = accessGroup;
  std::lock_guard lock(mutex_);
  for (const auto& item : items_) {
    if (!matches(item, query)) continue;
    if (out) *out = item;
    return kSecSuccess;
  }
  return kSecItemNotFound;
}

// Changes every match, which can be several when the group is empty. Service, account and group
// are left alone, so no duplicate names can arise and no check for them is needed.
int32_t SecureItemStore::update(const std::string& service, const std::string& account,
                                const std::string& accessGroup, const SecureItem& newValues) {
  SecureQuery query{service, account, std::nullopt, std::nullopt, std::nullopt};
  if (!accessGroup.empty()) query.accessGroup = accessGroup;
  std::lock_guard lock(mutex_);
  auto backup = items_;
  bool found = false;
  for (auto& item : items_) {
    if (!matches(item, query)) continue;
    found = true;
    item.label = newValues.label;
    item.genericAttribute = newValues.genericAttribute;
    item.accessibility = newValues.accessibility;
    item.description = newValues.description;
    item.data = newValues.data;
  }
  if (!found) return kSecItemNotFound;
  if (auto error = persistLocked()) {
    items_ = std::move(backup);
    Runtime::report(Runtime::Severity::Error, "secure item store: item not updated: " + *error);
    return kSecIO;
  }
  return kSecSuccess;
}

// An empty group removes the item from all groups, not just the default one.
int32_t SecureItemStore::remove(const std::string& service, const std::string& account,
                                const std::string& accessGroup) {
  SecureQuery query{service, account, std::nullopt, std::nullopt, std::nullopt};
  if (!accessGroup.empty()) query.accessGroup = accessGroup;
  return removeMatching(query);
}

int32_t SecureItemStore::list(const std::string& service, std::vector<SecureItem>* out) const {
  // find() accepts a null `out`, but a listing without a place for its result is refused.
  if (!out) return kSecParam;
  return find(SecureQuery{service, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, out);
}

int32_t SecureItemStore::find(const SecureQuery& query, std::vector<SecureItem>* out) const {
  std::lock_guard lock(mutex_);
  // Cleared before the search, so earlier contents are gone even when the result is
  // kSecItemNotFound.
  if (out) out->clear();
  bool found = false;
  for (const auto& item : items_) {
    if (!matches(item, query)) continue;
    found = true;
    if (out) out->push_back(item);
  }
  return found ? kSecSuccess : kSecItemNotFound;
}

// Replaces whole items, service and account included, unlike update(). An empty group in `newItem`
// keeps each item's own.
int32_t SecureItemStore::updateMatching(const SecureQuery& query, const SecureItem& newItem) {
  std::lock_guard lock(mutex_);
  auto backup = items_;
  // Positions are gathered first, so a query without matches returns before anything changes.
  std::vector<size_t> hits;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (matches(items_[i], query)) hits.push_back(i);
  }
  if (hits.empty()) return kSecItemNotFound;
  for (size_t i : hits) {
    std::string group = newItem.accessGroup.empty() ? items_[i].accessGroup : newItem.accessGroup;
    items_[i] = newItem;
    items_[i].accessGroup = std::move(group);
  }
  // Renaming can make names collide. If a query by service hits accounts "a" and "b" in one group
  // and the new account is "c", both become "c"; the whole change is then undone.
  for (size_t i = 0; i < items_.size(); ++i) {
    for (size_t j = i + 1; j < items_.size(); ++j) {
      if (sameName(items_[i], items_[j])) {
        items_ = std::move(backup);
        return kSecDuplicateItem;
      }
    }
  }
  if (auto error = persistLocked()) {
    items_ = std::move(backup);
    Runtime::report(Runtime::Severity::Error, "secure item store: item not updated: " + *error);
    return kSecIO;
  }
  return kSecSuccess;
}

int32_t SecureItemStore::removeMatching(const SecureQuery& query) {
  std::lock_guard lock(mutex_);
  // Copied before remove_if, which already moves elements around; the old order could not be
  // rebuilt afterwards.
  auto backup = items_;
  auto end = std::remove_if(items_.begin(), items_.end(), [&](const SecureItem& item) { return matches(item, query); });
  // Nothing matched, so the list is unchanged and there is nothing to save or restore.
  if (end == items_.end()) return kSecItemNotFound;
  items_.erase(end, items_.end());
  if (auto error = persistLocked()) {
    // The items come back in memory because the saved copy still holds them; otherwise they would
    // reappear at the next load.
    items_ = std::move(backup);
    Runtime::report(Runtime::Severity::Error, "secure item store: item not deleted: " + *error);
    return kSecIO;
  }
  return kSecSuccess;
}

}  // namespace qf::platform
