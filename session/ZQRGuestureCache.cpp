/*
 * Keeps a gesture digest for each account and one count of wrong drawings for the device.
 * cachePath, getPath and removePath load the whole dictionary through loadStore and work on the
 * entry under the logged-in user's uid; the two that change it write the whole dictionary back, so
 * the entries of other accounts survive. The count lives apart in user defaults and is not tied to
 * an account.
 */
#include "session/ZQRGuestureCache.h"

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "foundation/NSStringMD5.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "session/ZQRKeyChain.h"

namespace qf::session {

namespace {

// An empty uid stands for nobody logged in; the callers then leave the entries alone.
std::string currentUid() {
  auto& kit = accountkit::RQASUserManager::defaultUserManager();
  auto user = kit.isUserLogin() ? kit.currentUser() : nullptr;
  return user ? user->uid : "";
}

// A dictionary of digests; anything else stored there does not decode.
bool isDigestDictionary(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  for (const auto& entry : value) {
    if (!entry.is_string()) return false;
  }
  return true;
}

void warnUndecodable(const char* what) {
  platform::Runtime::report(platform::Runtime::Severity::Warning,
                            std::string("The stored gesture ") + what + " does not decode; the user sets a new gesture");
}

// The stored dictionary, moving an old installation's "pathInfo" into the
// secure store when there is no usable item.
std::optional<nlohmann::json> loadStore() {
  auto& defaults = platform::UserDefaults::standard();
  auto stored = ZQRKeyChain::loadObject(ZQRGuestureCache::kStoreKey);
  if (stored && isDigestDictionary(*stored)) {
    // A leftover beside the item would keep digests of short paths in the
    // clear; nothing reads it, so it goes unread.
    if (defaults.typeForKey(ZQRGuestureCache::kLegacyKey)) defaults.removeObjectForKey(ZQRGuestureCache::kLegacyKey);
    return stored;
  }
  if (stored) warnUndecodable("item");
  if (!defaults.typeForKey(ZQRGuestureCache::kLegacyKey)) return std::nullopt;
  auto legacy = defaults.dictionaryForKey(ZQRGuestureCache::kLegacyKey);
  // Removed before it is checked, so a record that does not decode is reported once and not again
  // on the next load.
  defaults.removeObjectForKey(ZQRGuestureCache::kLegacyKey);
  defaults.synchronize();
  if (!legacy || !isDigestDictionary(*legacy)) {
    warnUndecodable("record of the older version");
    return std::nullopt;
  }
  ZQRKeyChain::saveObject(ZQRGuestureCache::kStoreKey, *legacy);
  return legacy;
}

}  // namespace

void ZQRGuestureCache::cachePath(const std::string& path) {
  std::string uid = currentUid();
  if (uid.empty()) return;
  // With no usable record this starts from an empty dictionary, and the save below then replaces
  // an item that did not decode.
  auto dic = loadStore().value_or(nlohmann::json::object());
  dic[uid] = foundation::md532BitUpper(path);
  ZQRKeyChain::saveObject(kStoreKey, dic);
}

std::optional<std::string> ZQRGuestureCache::getPath() {
  // Loaded before the uid is checked, so an old record is moved even when nobody is logged in.
  auto dic = loadStore();
  std::string uid = currentUid();
  if (!dic || uid.empty()) return std::nullopt;
  auto it = dic->find(uid);
  if (it == dic->end()) return std::nullopt;
  // loadStore returns only dictionaries whose values are strings, so this conversion cannot fail.
  return it->get<std::string>();
}

void ZQRGuestureCache::removePath() {
  auto dic = loadStore();
  std::string uid = currentUid();
  if (!dic || uid.empty() || !dic->contains(uid)) return;
  dic->erase(uid);
  ZQRKeyChain::saveObject(kStoreKey, *dic);
}

void ZQRGuestureCache::cacheCount(int64_t count) {
  auto& defaults = platform::UserDefaults::standard();
  // Stored in user defaults so that the count carries over to the next start of the app.
  defaults.setInteger(kWrongCountKey, count);
  defaults.synchronize();
}

int64_t ZQRGuestureCache::wrongGesCount() {
  return platform::UserDefaults::standard().integerForKey(kWrongCountKey).value_or(0);
}

void ZQRGuestureCache::clearErrorCount() {
  auto& defaults = platform::UserDefaults::standard();
  defaults.removeObjectForKey(kWrongCountKey);
  defaults.synchronize();
}

}  // namespace qf::session
