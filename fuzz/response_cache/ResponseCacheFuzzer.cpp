// A response cache file: the first byte picks whether the rest is the file
// itself or the text inside it, sealed with the configured key as saving does
// (so that the decrypted text is parsed).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSandbox.h"
#include "network/DesKeyParts.h"
#include "network/ZQR3Des.h"
#include "network/ZQRCacheDataManager.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"

using namespace qf::network;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  if (size == 0) return 0;
  static const auto key = desKeyParts(qf::platform::AppSettings::shared().secrets.responseCacheKeyParts, "fuzz");
  if (!key) return 0;
  ZQR3Des::Bytes file(data + 1, data + size);
  if (data[0] & 1) {
    auto sealed = ZQR3Des::encryptWithDataKey(file, key->part1, key->part2, key->part3);
    if (!sealed) return 0;
    file = std::move(*sealed);
  }
  const auto path = qf::platform::Sandbox::shared().caches() / "DataCache" / std::string(ZQRCacheDataManager::kHomeModel);
  qf::fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  auto value = ZQRCacheDataManager::loadData(ZQRCacheDataManager::kHomeModel);
  // A page shows what it loaded and saves the next reply over it.
  if (value) ZQRCacheDataManager::saveData(*value, ZQRCacheDataManager::kHomeModel);
  return 0;
}
