#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qf::shell {

// Keeps script patches as delivered (compressed, then enciphered) in the
// caches folder "DataCacheJS" and gives them back as text. Nothing in the
// client runs them: they are stored and read as text only.
class ZQRHotfixPatchManager {
 public:
  using Bytes = std::vector<uint8_t>;

  static void saveJSData(const Bytes& data, const std::string& name);
  // The path of a patch (the folder is made); none when it cannot be.
  static std::optional<std::filesystem::path> getlocalFilePatch(const std::string& name);
  static std::optional<std::string> loadJSData(const std::string& name);
  static void clearJSData();
  // zlib or gzip framing, detected; empty input gives empty output.
  static std::optional<Bytes> uncompressZippedData(const Bytes& data);

  static std::filesystem::path directory();
};

}  // namespace qf::shell
