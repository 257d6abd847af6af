#include "network/ZQRCacheDataManager.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <system_error>

#include "network/DesKeyParts.h"
#include "network/ZQR3Des.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"

namespace qf::network {

namespace fs = std::filesystem;

namespace {

using Bytes = ZQR3Des::Bytes;

// The key parts of the current settings, or nothing when they are unusable.
std::optional<DesKeyParts> keyParts() {
  return desKeyParts(platform::AppSettings::shared().secrets.responseCacheKeyParts,
                     "response cache off: secrets.responseCacheKeyParts is not three texts of 8 ASCII digits");
}

// The only names the cache stores under, and so the only files its clearing
// removes: the folder may be a person's (a cache moved elsewhere and linked).
constexpr std::array<std::string_view, 2> kCacheNames = {ZQRCacheDataManager::kHomeModel,
                                                          ZQRCacheDataManager::kFinderPageModel};

bool isCacheName(std::string_view name) {
  return std::find(kCacheNames.begin(), kCacheNames.end(), name) != kCacheNames.end();
}

// One of the cache's files, or what a write of one cut short left beside it.
bool isCacheFile(std::string_view entry) {
  return isCacheName(entry) || std::any_of(kCacheNames.begin(), kCacheNames.end(), [&](std::string_view name) {
           return platform::AtomicFile::isLeftover(entry, name);
         });
}

fs::path cacheDirectory() { return platform::Sandbox::shared().caches() / "DataCache"; }

std::shared_ptr<platform::ObserverToken>& logoutToken() {
  static std::shared_ptr<platform::ObserverToken> token;
  return token;
}

}  // namespace

void ZQRCacheDataManager::saveData(const nlohmann::json& value, std::string_view name) {
  if (!isCacheName(name) || !(value.is_object() || value.is_array())) return;
  auto key = keyParts();
  if (!key) return;
  try {
    std::error_code ec;
    fs::path dir = cacheDirectory();
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) return;

    std::string text = value.dump(2);  // throws on text that is not UTF-8: not storable
    Bytes plain(text.begin(), text.end());
    auto cipher = ZQR3Des::encryptWithDataKey(plain, key->part1, key->part2, key->part3);
    if (!cipher || cipher->empty()) return;

    // Private like the other local state; written whole or not at all. A
    // cache needs no flush to disk.
    platform::AtomicFile::write(dir / std::string(name),
                                std::string_view(reinterpret_cast<const char*>(cipher->data()), cipher->size()), 0600,
                                false);
  } catch (...) {
    // Saving is best effort: the old file (or none) stays.
  }
}

std::optional<nlohmann::json> ZQRCacheDataManager::loadData(std::string_view name) {
  if (!isCacheName(name)) return std::nullopt;
  auto key = keyParts();
  if (!key) return std::nullopt;
  try {
    fs::path file = cacheDirectory() / std::string(name);
    auto content = platform::AtomicFile::read(file);  // regular files within the local-state limit only
    if (!content) return std::nullopt;
    Bytes cipher(content->begin(), content->end());
    auto plain = ZQR3Des::decryptWithDataKey(cipher, key->part1, key->part2, key->part3);
    if (!plain) return std::nullopt;
    auto value = platform::BoundedJson::parse(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    if (!value || !(value->is_object() || value->is_array())) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

void ZQRCacheDataManager::clearAll() {
  // A folder that is a link is followed: the cache moved elsewhere is still
  // the cache. What stands in it is looked at and removed by its name in
  // that folder, never followed: a link at a cache's name goes, not its
  // target, and a folder at such a name is not the cache's.
  if (auto folder = platform::OwnFolder::open(cacheDirectory(), "", platform::OwnFolder::Open::kExisting)) {
    folder->removeFiles(isCacheFile);
  }
}

void ZQRCacheDataManager::observeLogout() {
  // Replacing the token drops any earlier observation, so there is only ever one.
  logoutToken() = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kLogoutNotification), nullptr, [](const platform::Notification&) { clearAll(); });
}

}  // namespace qf::network
