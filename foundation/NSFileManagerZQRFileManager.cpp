/*
 * Measures disk usage, with the directory walk handing each entry to the single-file function,
 * which counts regular files alone.
 */
#include "foundation/NSFileManagerZQRFileManager.h"

#include <system_error>

namespace qf::foundation {

namespace fs = std::filesystem;

uint64_t getFileSize(const fs::path& path) {
  std::error_code ec;
  // Looks at the link itself, so a link to a file counts 0.
  auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return 0;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

uint64_t getDirectorySize(const fs::path& path) {
  std::error_code ec;
  uint64_t total = 0;
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A failed step ends the walk and keeps the total so far.
    if (ec) break;
    total += getFileSize(it->path());
  }
  return total;
}

}  // namespace qf::foundation
