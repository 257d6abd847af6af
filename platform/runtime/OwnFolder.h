#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::platform {

// A folder of the client's own, reached from a root one step at a time
// without following a link, and the one place that removes, clears or
// changes the mode of what stands in such a folder. Whatever a person put
// there, or made a link to, is never reached: every entry is looked at and
// removed by its name in the opened folder, a link goes as a link, and only
// the names its caller accepts as ones the client gives its files are
// removed.
class OwnFolder {
 public:
  enum class Open {
    kExisting,  // a missing step, or a link at any step, is no folder of the client's
    kCreate,    // missing steps are made (owner-only); a link standing at the last step is
                // replaced by a folder, the link removed as a link and its target untouched
  };

  // `relative` below `root`: the root is the person's choice and may be a
  // link; no step below it is followed. Nothing when a step is missing (for
  // kExisting), a link above the last step, not a folder or unreadable;
  // `error` then says which step and why.
  static std::optional<OwnFolder> open(const std::filesystem::path& root, const std::filesystem::path& relative,
                                       Open how, std::string* error = nullptr);
  // The same below the sandbox's root. A folder named by its whole path
  // (as the sandbox's own folders give it) is taken below the root; one
  // outside the root is no folder of the client's.
  static std::optional<OwnFolder> inSandbox(const std::filesystem::path& folder, Open how,
                                            std::string* error = nullptr);

  OwnFolder(OwnFolder&& other) noexcept;
  OwnFolder& operator=(OwnFolder&& other) noexcept;
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
  ~OwnFolder();

  int descriptor() const { return fd_; }
  // Where it was opened, for a writer that takes a path; a writer that
  // takes it should write by rename.
  const std::filesystem::path& path() const { return path_; }

  // The names standing in the folder now.
  std::vector<std::string> names() const;
  // The file or link at `name`; a folder or anything else there stays.
  bool removeFile(std::string_view name) const;
  // Every file or link whose name `isOwn` accepts; how many went.
  size_t removeFiles(const std::function<bool(std::string_view)>& isOwn) const;
  // A folder at `name` with all it holds, walked by descriptors (links
  // inside removed as links); a file or link at `name` goes as itself. For
  // folders that only the client or its web engine ever write.
  bool removeTree(std::string_view name) const;
  // The folder at `name` only when nothing stands in it; a link there stays.
  bool removeEmptyFolder(std::string_view name) const;
  // Owner-only, through the descriptor, so no link is ever re-moded.
  bool restrictToOwner(mode_t mode = 0700) const;

 private:
  OwnFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace qf::platform
