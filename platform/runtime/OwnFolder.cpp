#include "platform/runtime/OwnFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/runtime/Sandbox.h"

namespace qf::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Deeper than anything the client or its web engine makes; a deeper tree is
// left as it is rather than walked without end.
constexpr int kMaxTreeDepth = 64;

void fail(std::string* error, const std::filesystem::path& at, std::string_view why) {
  if (error) *error = at.string() + ": " + std::string(why);
}

bool isOneName(const std::filesystem::path& step) {
  const auto text = step.string();
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

// The entries of an open folder, listed whole before any is removed so that
// removing cannot disturb the walk.
std::vector<std::string> listed(int fd) {
  std::vector<std::string> names;
  const int copy = ::dup(fd);
  if (copy < 0) return names;
  DIR* listing = ::fdopendir(copy);
  if (!listing) {
    ::close(copy);
    return names;
  }
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

bool removeEntry(int parent, const std::string& name, int depth) {
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT;
  if (depth >= kMaxTreeDepth) return false;
  const int fd = ::openat(parent, name.c_str(), kFolderFlags);
  if (fd < 0) return false;
  bool all = true;
  for (const auto& inner : listed(fd)) all = removeEntry(fd, inner, depth + 1) && all;
  ::close(fd);
  return all && (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// One step down from `parent`, never through a link.
int openStep(int parent, const std::string& name, bool last, OwnFolder::Open how) {
  int fd = ::openat(parent, name.c_str(), kFolderFlags);
  if (fd >= 0 || how != OwnFolder::Open::kCreate) return fd;
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // A link at the client's own name is not the client's folder: it goes,
    // as a link, and a folder of the client's takes its name.
    if (!last || !S_ISLNK(st.st_mode)) return -1;
    if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) return -1;
  } else if (errno != ENOENT) {
    return -1;
  }
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  fd = ::openat(parent, name.c_str(), kFolderFlags);
  // The umask must not widen or narrow it; made here, so the client's own.
  if (fd >= 0) ::fchmod(fd, 0700);
  return fd;
}

}  // namespace

std::optional<OwnFolder> OwnFolder::open(const std::filesystem::path& root, const std::filesystem::path& relative,
                                         Open how, std::string* error) {
  if (how == Open::kCreate) {
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
  }
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    fail(error, root, std::strerror(errno));
    return std::nullopt;
  }
  std::filesystem::path at = root;
  std::vector<std::string> steps;
  for (const auto& step : relative) {
    if (!isOneName(step)) {
      ::close(fd);
      fail(error, root / relative, "not a plain name below the root");
      return std::nullopt;
    }
    steps.push_back(step.string());
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    at /= steps[i];
    const int next = openStep(fd, steps[i], i + 1 == steps.size(), how);
    const int cause = errno;
    ::close(fd);
    if (next < 0) {
      fail(error, at, cause == ELOOP || cause == ENOTDIR ? "a link or not a folder" : std::strerror(cause));
      return std::nullopt;
    }
    fd = next;
  }
  return OwnFolder(fd, std::move(at));
}

std::optional<OwnFolder> OwnFolder::inSandbox(const std::filesystem::path& folder, Open how, std::string* error) {
  const auto root = Sandbox::shared().root();
  if (!folder.is_absolute()) return open(root, folder, how, error);
  // Outside the root this begins with "..", which no step may be.
  const auto relative = folder.lexically_normal().lexically_relative(root.lexically_normal());
  if (relative.empty()) {
    fail(error, folder, "not below the sandbox's root");
    return std::nullopt;
  }
  return open(root, relative, how, error);
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

OwnFolder::~OwnFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> OwnFolder::names() const { return listed(fd_); }

bool OwnFolder::removeFile(std::string_view name) const {
  const std::string entry(name);
  if (!isOneName(entry)) return false;
  struct stat st {};
  if (::fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  return ::unlinkat(fd_, entry.c_str(), 0) == 0;
}

size_t OwnFolder::removeFiles(const std::function<bool(std::string_view)>& isOwn) const {
  size_t removed = 0;
  for (const auto& name : listed(fd_)) {
    if (isOwn(name) && removeFile(name)) ++removed;
  }
  return removed;
}

bool OwnFolder::removeTree(std::string_view name) const {
  const std::string entry(name);
  return isOneName(entry) && removeEntry(fd_, entry, 0);
}

bool OwnFolder::removeEmptyFolder(std::string_view name) const {
  const std::string entry(name);
  // Removing a folder never follows a link at its name, nor empties it.
  return isOneName(entry) && ::unlinkat(fd_, entry.c_str(), AT_REMOVEDIR) == 0;
}

bool OwnFolder::restrictToOwner(mode_t mode) const { return ::fchmod(fd_, mode) == 0; }

}  // namespace qf::platform
