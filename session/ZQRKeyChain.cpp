/*
 * Stores small JSON values as secure items, with the key serving as both service and account.
 * Saving wraps the value in a one-element array and writes its text as bytes; loading parses under
 * a size limit and unwraps it. The text methods go through the object methods, so both share one
 * format.
 */
#include "session/ZQRKeyChain.h"

#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SecureItemStore.h"

namespace qf::session {

namespace {

constexpr const char* kAccessibility = "kSecAttrAccessibleAfterFirstUnlock";
// The objects kept here are a few short texts.
constexpr std::size_t kMaxArchiveBytes = 64 * 1024;

}  // namespace

void ZQRKeyChain::saveObject(const std::string& key, const nlohmann::json& object) {
  auto& store = platform::SecureItemStore::shared();
  // The old item goes first, so add() meets no item with the same service and account.
  store.remove(key, key, "");
  platform::SecureItem item;
  item.service = key;
  item.account = key;
  item.accessibility = kAccessibility;
  // The wrapper gives loadObject() a shape to check: the text abc is stored as ["abc"].
  std::string archive = nlohmann::json::array({object}).dump();
  item.data.assign(archive.begin(), archive.end());
  store.add(item);
}

std::optional<nlohmann::json> ZQRKeyChain::loadObject(const std::string& key) {
  platform::SecureItem item;
  if (platform::SecureItemStore::shared().copy(key, key, "", &item) != platform::kSecSuccess) return std::nullopt;
  platform::BoundedJson::Options options;
  options.maxBytes = kMaxArchiveBytes;
  auto archive = platform::BoundedJson::parse(
      std::string_view(reinterpret_cast<const char*>(item.data.data()), item.data.size()), options);
  if (!archive || !archive->is_array() || archive->size() != 1) {
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              "The secure item \"" + key + "\" does not decode and is treated as absent");
    return std::nullopt;
  }
  return (*archive)[0];
}

void ZQRKeyChain::deleteData(const std::string& key) { platform::SecureItemStore::shared().remove(key, key, ""); }

std::optional<std::string> ZQRKeyChain::load(const std::string& key) {
  auto object = loadObject(key);
  // A key that holds a dictionary reads as absent here, not as an error.
  if (!object || !object->is_string()) return std::nullopt;
  return object->get<std::string>();
}

void ZQRKeyChain::save(const std::string& key, const std::string& data) { saveObject(key, nlohmann::json(data)); }

}  // namespace qf::session
