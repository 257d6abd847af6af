#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace qf::fuzz {

// The runtime a fuzz target runs in: a fresh temporary sandbox, the source
// tree's bundle, a virtual main loop and reports kept quiet (a damaged file is
// the normal case here). Made once per process under $TMPDIR; it is removed
// when the process ends through exit(). Returns the sandbox root.
const std::filesystem::path& fuzzSandbox();

// Writes `bytes` to `file` as they are (folders made as needed).
void writeFile(const std::filesystem::path& file, std::string_view bytes);

inline std::string_view textOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qf::fuzz
