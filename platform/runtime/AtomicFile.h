#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qf::platform {

// Whole-file reads and crash-safe replacement of small state files.
class AtomicFile {
 public:
  enum class ReadProblem { None, Missing, Unreadable, NotRegularFile, TooLarge };
  // Local state files (user defaults, the secure store) are far below this.
  static constexpr std::size_t kMaxStateFileBytes = 32 * 1024 * 1024;

  // The whole file; nullopt when it does not exist or cannot be read (`error`
  // then says which, and stays empty for a missing file). Only regular files
  // are read, so a device, FIFO or directory never hangs or floods the
  // caller; a file over `maxBytes` is refused.
  static std::optional<std::string> read(const std::filesystem::path& path, std::string* error = nullptr,
                                         std::size_t maxBytes = kMaxStateFileBytes,
                                         ReadProblem* problem = nullptr);

  // The same for the file `name` in the open folder `folder`, taken without
  // following a link: a link at the name reads as no regular file.
  static std::optional<std::string> readAt(int folder, std::string_view name, std::string* error = nullptr,
                                           std::size_t maxBytes = kMaxStateFileBytes, ReadProblem* problem = nullptr);

  // Writes a temporary file beside `path` with the given mode and renames it
  // over `path`, so readers (and the next process, should this one die) see
  // the old or the new content, never a mix. `durable` also flushes it to the
  // disk first, to survive a power loss, at the price of a slow write.
  // Returns an error message or nullopt.
  static std::optional<std::string> write(const std::filesystem::path& path, std::string_view content,
                                          int mode = 0600, bool durable = true);
  // The same for the file `name` in the open folder `folder`: the file lands
  // in that very folder even when its path has since been moved or replaced
  // by a link, so a folder opened without following a link stays the one
  // written. `name` is a single name, never a path.
  static std::optional<std::string> writeAt(int folder, std::string_view name, std::string_view content,
                                            int mode = 0600, bool durable = true);

  // Makes a new file at `path`, durably, only when no file has that name;
  // the error is "exists" when one has.
  static std::optional<std::string> create(const std::filesystem::path& path, std::string_view content,
                                           int mode = 0600);

  // Removes what a write or create cut off by the end of the process left
  // beside `path` ("<name>.tmp-1a2b3c4d", "<name>.new-…" and its "….tmp-…"),
  // which nothing else would ever read or remove. A store calls it as it
  // opens, before it writes; files of any other name stay.
  static void removeLeftovers(const std::filesystem::path& path);
  // Whether `entry`, a name in the same folder, is one such leftover of a
  // file named `name`.
  static bool isLeftover(std::string_view entry, std::string_view name);

  // Renames a damaged file to "<name>.corrupt" (or "<name>.<n>.corrupt" when
  // that is taken) so that it is kept, not overwritten. Returns the new path.
  static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);
  // The same, but leaves the original in place.
  static std::optional<std::filesystem::path> copyAside(const std::filesystem::path& path);
  // Whether `entry`, a name in the same folder, is one those give a file
  // named `name`.
  static bool isAside(std::string_view entry, std::string_view name);
};

}  // namespace qf::platform
