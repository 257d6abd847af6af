#include "shell/services/ZQRHotfixPatchManager.h"

#include <zlib.h>

#include <fstream>
#include <system_error>

#include "network/DesKeyParts.h"
#include "network/ZQR3Des.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"

namespace qf::shell {
namespace fs = std::filesystem;
namespace {

// Patches come from the server in small files; anything larger is not one.
constexpr std::uintmax_t kMaxPatchFile = 8u << 20;
constexpr size_t kMaxInflated = 32u << 20;

std::optional<network::DesKeyParts> keyParts() {
  return network::desKeyParts(platform::AppSettings::shared().secrets.scriptPatchKeyParts,
                              "script-patch store off: secrets.scriptPatchKeyParts is not three texts of 8 ASCII digits");
}

// A plain file name: never a path out of the store.
bool isSafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Below the sandbox's root, where Sandbox::caches() is.
constexpr const char* kCachesRelative = "Library/Caches";
constexpr const char* kFolderName = "DataCacheJS";

fs::path relativeDirectory() { return fs::path(kCachesRelative) / kFolderName; }

// A link at the folder's name is replaced by a folder of the client's, so
// patches are never written into a folder it points to.
bool makeDirectory() {
  return platform::OwnFolder::inSandbox(relativeDirectory(), platform::OwnFolder::Open::kCreate).has_value();
}

}  // namespace

fs::path ZQRHotfixPatchManager::directory() { return platform::Sandbox::shared().caches() / kFolderName; }

void ZQRHotfixPatchManager::saveJSData(const Bytes& data, const std::string& name) {
  if (data.empty() || !isSafeName(name) || !keyParts()) return;
  if (!makeDirectory()) return;
  platform::AtomicFile::write(directory() / name,
                              std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), 0600, false);
}

std::optional<fs::path> ZQRHotfixPatchManager::getlocalFilePatch(const std::string& name) {
  if (!isSafeName(name) || !makeDirectory()) return std::nullopt;
  return directory() / name;
}

std::optional<std::string> ZQRHotfixPatchManager::loadJSData(const std::string& name) {
  if (!isSafeName(name)) return std::nullopt;
  auto key = keyParts();
  if (!key) return std::nullopt;
  const fs::path path = directory() / name;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec || size == 0 || size > kMaxPatchFile) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  Bytes enciphered((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return std::nullopt;
  auto compressed = network::ZQR3Des::decryptWithDataKey(enciphered, key->part1, key->part2, key->part3);
  if (!compressed) return std::nullopt;
  auto plain = uncompressZippedData(*compressed);
  if (!plain) return std::nullopt;
  return std::string(plain->begin(), plain->end());
}

void ZQRHotfixPatchManager::clearJSData() {
  // Every patch the store wrote, and what a write cut short left beside one
  // (itself a plain name), links at those names as links; then the folder,
  // if nothing else stands in it. A link at the folder's name is left as it
  // is, never followed.
  using platform::OwnFolder;
  if (auto folder = OwnFolder::inSandbox(relativeDirectory(), OwnFolder::Open::kExisting)) {
    folder->removeFiles([](std::string_view entry) { return isSafeName(std::string(entry)); });
  }
  if (auto caches = OwnFolder::inSandbox(kCachesRelative, OwnFolder::Open::kExisting)) {
    caches->removeEmptyFolder(kFolderName);
  }
}

std::optional<ZQRHotfixPatchManager::Bytes> ZQRHotfixPatchManager::uncompressZippedData(const Bytes& data) {
  if (data.empty()) return data;
  const size_t half = data.size() / 2;
  Bytes out(data.size() + half);
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  // 15 window bits, +32: zlib or gzip header detected.
  if (inflateInit2(&stream, 47) != Z_OK) return std::nullopt;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.total_out >= out.size()) {
      if (out.size() >= kMaxInflated) break;
      out.resize(out.size() + std::max<size_t>(half, 1));
    }
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    status = inflate(&stream, Z_SYNC_FLUSH);
  }
  const bool ended = status == Z_STREAM_END;
  const size_t produced = stream.total_out;
  if (inflateEnd(&stream) != Z_OK || !ended) return std::nullopt;
  out.resize(produced);
  return out;
}

}  // namespace qf::shell
