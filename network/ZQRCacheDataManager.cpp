#include "network/ZQRCacheDataManager.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "network/DesKeyParts.h"
#include "network/ZQR3Des.h"
#include "platform/runtime/NotificationCenter.h"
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

bool isSafeName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  return true;
}

fs::path cacheDirectory() { return platform::Sandbox::shared().caches() / "DataCache"; }

std::shared_ptr<platform::ObserverToken>& logoutToken() {
  static std::shared_ptr<platform::ObserverToken> token;
  return token;
}

}  // namespace

void ZQRCacheDataManager::saveData(const nlohmann::json& value, std::string_view name) {
  if (!isSafeName(name) || !(value.is_object() || value.is_array())) return;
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

    fs::path target = dir / std::string(name);
    fs::path temporary = dir / ("." + std::string(name) + ".tmp");
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(cipher->data()), static_cast<std::streamsize>(cipher->size()));
      out.flush();
      if (!out) {
        out.close();
        fs::remove(temporary, ec);
        return;
      }
    }
    fs::rename(temporary, target, ec);
    if (ec) fs::remove(temporary, ec);
  } catch (...) {
    // Saving is best effort: the old file (or none) stays.
  }
}

std::optional<nlohmann::json> ZQRCacheDataManager::loadData(std::string_view name) {
  if (!isSafeName(name)) return std::nullopt;
  auto key = keyParts();
  if (!key) return std::nullopt;
  try {
    fs::path file = cacheDirectory() / std::string(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes cipher((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto plain = ZQR3Des::decryptWithDataKey(cipher, key->part1, key->part2, key->part3);
    if (!plain) return std::nullopt;
    auto value = nlohmann::json::parse(plain->begin(), plain->end(), nullptr, false);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

void ZQRCacheDataManager::clearAll() {
  // Entries are listed first so that removing them cannot disturb the walk.
  std::vector<fs::path> entries;
  std::error_code ec;
  fs::directory_iterator it(cacheDirectory(), ec);
  if (ec) return;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  for (const auto& entry : entries) {
    std::error_code removeError;
    fs::remove_all(entry, removeError);
  }
}

void ZQRCacheDataManager::observeLogout() {
  // Replacing the token drops any earlier observation, so there is only ever one.
  logoutToken() = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kLogoutNotification), nullptr, [](const platform::Notification&) { clearAll(); });
}

}  // namespace qf::network
