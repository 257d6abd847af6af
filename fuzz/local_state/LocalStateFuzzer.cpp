// The files of local state another run or a person may have damaged: the user
// defaults file and the secure item store. The first byte picks the file and
// how the rest reaches it: as the file itself, or (for the store) sealed with
// its key the way the store writes it, so that the items inside are parsed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/support/FuzzSandbox.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/runtime/UserDefaults.h"

namespace fs = std::filesystem;
using namespace qf::platform;

namespace {

const std::vector<uint8_t> kKey(32, 0x5a);

std::string sealed(std::string_view plain) {
  const std::vector<uint8_t> iv(12, 0x07);
  auto cipher = crypto::aes256GcmEncrypt(kKey, iv, std::vector<uint8_t>(plain.begin(), plain.end()));
  std::string out = std::string("QFKS\x01", 5) + std::string(iv.begin(), iv.end());
  if (cipher) out.append(cipher->begin(), cipher->end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& root = qf::fuzz::fuzzSandbox();
  if (size == 0) return 0;
  const std::string_view bytes = qf::fuzz::textOf(data + 1, size - 1);
  const fs::path dir = root / "state";
  std::error_code ec;
  fs::remove_all(dir, ec);  // a damaged file is moved aside beside it: start clean
  switch (data[0] % 3) {
    case 0: {
      const fs::path file = dir / "defaults.json";
      qf::fuzz::writeFile(file, bytes);
      UserDefaults defaults(file);
      (void)defaults.stringForKey("name");
      (void)defaults.dictionaryForKey("name");
      // What was read is written back with the next change.
      defaults.setBool("fuzz", true);
      (void)defaults.synchronize();
      break;
    }
    case 1:
    case 2: {
      qf::fuzz::writeFile(dir / "items.key", std::string_view(reinterpret_cast<const char*>(kKey.data()), kKey.size()));
      qf::fuzz::writeFile(dir / "items.bin", data[0] % 3 == 1 ? std::string(bytes) : sealed(bytes));
      auto store = SecureItemStore::openDirectory(dir);
      std::vector<SecureItem> items;
      (void)store.find(SecureQuery{}, &items);
      // What was read is written back with the next change.
      (void)store.remove("fuzz", "fuzz", "");
      break;
    }
  }
  return 0;
}
