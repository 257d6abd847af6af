#pragma once

#include <cstdint>
#include <filesystem>

namespace qf::foundation {

// Size of a file in bytes; 0 for a directory, a missing item or any error.
uint64_t getFileSize(const std::filesystem::path& path);
// Sum of the file sizes below the path at any depth. Symbolic links are not
// followed (a link cycle cannot loop) and unreadable items count 0.
uint64_t getDirectorySize(const std::filesystem::path& path);

}  // namespace qf::foundation
