/*
 * Reads whole files with a size limit and replaces them through a temporary sibling that is
 * renamed over the target. read() and readAt() differ in how they open the file and share
 * readOpened(); write() and writeAt() share replaceIn(). create() builds on write() but publishes
 * with a hard link, which refuses an existing name. The names made here are the ones isLeftover()
 * and isAside() recognise, so a change to either side must be made to both.
 */
#include "platform/runtime/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/crypto/Crypto.h"

namespace qf::platform {

namespace {

// Reads errno, so it has to run before any cleanup call such as close() or unlinkat() can change
// it.
std::string errnoText(const std::string& what, const std::string& shown) {
  return what + " " + shown + ": " + std::strerror(errno);
}

std::optional<std::filesystem::path> freeAsideName(const std::filesystem::path& path) {
  std::error_code ec;
  auto candidate = std::filesystem::path(path.string() + ".corrupt");
  // For "a.json" this tries "a.json.corrupt", then "a.json.2.corrupt" and so on up to
  // "a.json.999.corrupt".
  for (int n = 2; std::filesystem::exists(candidate, ec) && n < 1000; ++n) {
    candidate = std::filesystem::path(path.string() + "." + std::to_string(n) + ".corrupt");
  }
  // The loop also ends at its limit, when the last candidate may be taken; giving up then keeps
  // the earlier copies.
  if (std::filesystem::exists(candidate, ec)) return std::nullopt;
  return candidate;
}

// The suffixes write() and create() add to a name: one or more of
// ".tmp-" or ".new-" and eight lower-case hex digits.
bool isTemporarySuffix(std::string_view rest) {
  // One group is 13 characters. A create() cut off inside its write() leaves two groups, such as
  // ".new-1a2b3c4d.tmp-5e6f7a8b", which is 26 long and passes group by group.
  constexpr std::size_t kGroup = 5 + 8;
  if (rest.empty() || rest.size() % kGroup != 0) return false;
  for (; !rest.empty(); rest.remove_prefix(kGroup)) {
    if (rest.substr(0, 5) != ".tmp-" && rest.substr(0, 5) != ".new-") return false;
    for (char c : rest.substr(5, 8)) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
  }
  return true;
}

// A single name inside a folder, never a path that leaves it.
bool isPlainName(std::string_view name) {
  // A NUL would cut the name short once it is passed on as a C string, so another file than the
  // one checked would be opened.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The whole of the open file `fd`, which it closes; `shown` names it in errors.
std::optional<std::string> readOpened(int fd, const std::string& shown, std::string* error, std::size_t maxBytes,
                                      AtomicFile::ReadProblem* problem) {
  using ReadProblem = AtomicFile::ReadProblem;
  // Callers build the message before this runs, so the close() here cannot disturb the errno it
  // describes.
  auto fail = [&](ReadProblem kind, std::string message) -> std::optional<std::string> {
    ::close(fd);
    if (problem) *problem = kind;
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the file read even if the name
  // changes meanwhile.
  if (::fstat(fd, &info) != 0) return fail(ReadProblem::Unreadable, errnoText("cannot read", shown));
  if (!S_ISREG(info.st_mode)) return fail(ReadProblem::NotRegularFile, shown + " is not a regular file");
  auto tooLarge = [&] {
    return fail(ReadProblem::TooLarge, shown + " is larger than the limit of " + std::to_string(maxBytes) + " bytes");
  };
  // Refuses by size before any byte is read; a file of exactly maxBytes passes.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
  std::string content;
  char buffer[8192];
  for (;;) {
    // A read may return less than the buffer holds, so only 0 counts as the end of the file.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadProblem::Unreadable, errnoText("cannot read", shown));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
    if (content.size() > maxBytes) return tooLarge();  // grew while being read
  }
  ::close(fd);
  return content;
}

// Writes `content` under a fresh temporary name in `folder` and renames it
// over `name` there; `shown` names the file in errors.
std::optional<std::string> replaceIn(int folder, std::string_view name, const std::string& shown,
                                     std::string_view content, int mode, bool durable) {
  // Placed in the target's own folder, because a rename cannot cross filesystems. Four random
  // bytes give eight hex digits, as in "a.json.tmp-1a2b3c4d".
  const std::string temp = std::string(name) + ".tmp-" + crypto::toHex(crypto::randomBytes(4));
  // Adds only the suffix to `shown`, so an error keeps the full path when the caller gave one.
  const std::string tempShown = shown + temp.substr(name.size());
  // O_EXCL: a link put at the temporary name is never followed either.
  int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errnoText("cannot create", tempShown);
  ::fchmod(fd, static_cast<mode_t>(mode));  // the umask must not widen or narrow it
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto message = errnoText("cannot write", tempShown);
      ::close(fd);
      ::unlinkat(folder, temp.c_str(), 0);
      return message;
    }
    // A write may take only part of the data: if 4096 of 10000 bytes were taken, the next round
    // starts at byte 4096 with 5904 left.
    data += n;
    left -= static_cast<size_t>(n);
  }
  // The content must be on the disk before the rename; otherwise a power loss could leave the
  // final name on an incomplete file.
  bool synced = !durable || ::fsync(fd) == 0;
  // Closed even when the flush failed, so the descriptor is not leaked; some filesystems report a
  // failed write only at this point.
  bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    auto message = errnoText("cannot flush", tempShown);
    ::unlinkat(folder, temp.c_str(), 0);
    return message;
  }
  const std::string target(name);
  // Swaps the name in one step. A link at the target name is itself replaced; the file it points
  // to is not touched.
  if (::renameat(folder, temp.c_str(), folder, target.c_str()) != 0) {
    auto message = errnoText("cannot replace", shown);
    ::unlinkat(folder, temp.c_str(), 0);
    return message;
  }
  // The rename is durable only once the folder holding the name is flushed.
  if (durable) ::fsync(folder);
  return std::nullopt;
}

}  // namespace

// Unlike readAt(), this follows a link at the path, so a link to a regular file is read.
std::optional<std::string> AtomicFile::read(const std::filesystem::path& path, std::string* error,
                                            std::size_t maxBytes, ReadProblem* problem) {
  if (error) error->clear();
  if (problem) *problem = ReadProblem::None;
  // Non-blocking, so that opening a FIFO without a writer returns at once.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const bool missing = errno == ENOENT;
    if (problem) *problem = missing ? ReadProblem::Missing : ReadProblem::Unreadable;
    if (error && !missing) *error = errnoText("cannot open", path.string());
    return std::nullopt;
  }
  return readOpened(fd, path.string(), error, maxBytes, problem);
}

std::optional<std::string> AtomicFile::readAt(int folder, std::string_view name, std::string* error,
                                              std::size_t maxBytes, ReadProblem* problem) {
  if (error) error->clear();
  if (problem) *problem = ReadProblem::None;
  const std::string shown(name);
  if (!isPlainName(name)) {
    if (problem) *problem = ReadProblem::Unreadable;
    if (error) *error = "\"" + shown + "\" is not a name inside a folder";
    return std::nullopt;
  }
  int fd = ::openat(folder, shown.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    const int why = errno;
    // O_NOFOLLOW makes openat() fail with ELOOP on a link, which is reported like any other file
    // that is not regular.
    const ReadProblem kind = why == ENOENT ? ReadProblem::Missing
                             : why == ELOOP ? ReadProblem::NotRegularFile
                                            : ReadProblem::Unreadable;
    if (problem) *problem = kind;
    if (error && kind == ReadProblem::NotRegularFile) *error = shown + " is not a regular file";
    if (error && kind == ReadProblem::Unreadable) *error = errnoText("cannot open", shown);
    return std::nullopt;
  }
  return readOpened(fd, shown, error, maxBytes, problem);
}

// The rename is durable only once the folder holding the name is flushed.
static void syncFolderOf(const std::filesystem::path& path) {
  // A bare name such as "a.json" has no parent part and lies in the current folder.
  auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<std::string> AtomicFile::write(const std::filesystem::path& path, std::string_view content, int mode,
                                             bool durable) {
  std::error_code ec;
  // A failure is not examined here; it shows when the folder cannot be opened below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const auto folderPath = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errnoText("cannot create", path.string());
  auto error = replaceIn(folder, path.filename().string(), path.string(), content, mode, durable);
  ::close(folder);
  return error;
}

std::optional<std::string> AtomicFile::writeAt(int folder, std::string_view name, std::string_view content, int mode,
                                               bool durable) {
  if (!isPlainName(name)) return "\"" + std::string(name) + "\" is not a name inside a folder";
  return replaceIn(folder, name, std::string(name), content, mode, durable);
}

std::optional<std::string> AtomicFile::create(const std::filesystem::path& path, std::string_view content, int mode) {
  // Written whole under a temporary name, then linked in place: link() fails
  // when the name exists, so two writers cannot both publish.
  auto temp = std::filesystem::path(path.string() + ".new-" + crypto::toHex(crypto::randomBytes(4)));
  if (auto error = write(temp, content, mode)) return error;
  // Gives the finished file a second name, so removing the temporary one afterwards leaves the
  // content at `path`.
  int linked = ::link(temp.c_str(), path.c_str());
  // Saved because unlink() may change errno, and put back below for errnoText().
  int error = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    errno = error;
    return error == EEXIST ? std::string("exists") : errnoText("cannot create", path.string());
  }
  // write() flushed the folder before the link existed, so the new name needs a flush of its own.
  syncFolderOf(path);
  return std::nullopt;
}

void AtomicFile::removeLeftovers(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path ending in a slash has no file name, and an empty name would match an entry such as
  // ".tmp-1a2b3c4d".
  if (name.empty()) return;
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isLeftover(it->path().filename().string(), name)) continue;
    // Kept apart from `ec`, which ends the loop, so trouble with one entry does not stop the
    // cleaning of the others.
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::error_code removeEc;
    std::filesystem::remove(it->path(), removeEc);
  }
}

bool AtomicFile::isLeftover(std::string_view entry, std::string_view name) {
  // The entry must be longer than the name, so the file itself is not a leftover.
  return entry.size() > name.size() && entry.starts_with(name) && isTemporarySuffix(entry.substr(name.size()));
}

bool AtomicFile::isAside(std::string_view entry, std::string_view name) {
  constexpr std::string_view kAside = ".corrupt";
  // The length test keeps name and ending from overlapping: for the name "a.corrupt", the entry
  // "a.corrupt" has 9 characters where 17 are needed. Without it the subtraction below would wrap
  // around.
  if (entry.size() < name.size() + kAside.size() || !entry.starts_with(name) || !entry.ends_with(kAside)) {
    return false;
  }
  // "" for the first one set aside, ".<n>" for a later one.
  const std::string_view between = entry.substr(name.size(), entry.size() - name.size() - kAside.size());
  // For "a.json", the entry "a.json.2.corrupt" leaves ".2" and passes; "a.json.old.corrupt" leaves
  // ".old" and "a.json..corrupt" leaves ".", and both fail.
  return between.empty() || (between.size() > 1 && between[0] == '.' &&
                              std::all_of(between.begin() + 1, between.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

std::optional<std::filesystem::path> AtomicFile::moveAside(const std::filesystem::path& path) {
  auto target = freeAsideName(path);
  if (!target) return std::nullopt;
  std::error_code ec;
  std::filesystem::rename(path, *target, ec);
  // A failed rename leaves the damaged file at its old path, so none means that nothing was moved.
  if (ec) return std::nullopt;
  return target;
}

std::optional<std::filesystem::path> AtomicFile::copyAside(const std::filesystem::path& path) {
  auto target = freeAsideName(path);
  if (!target) return std::nullopt;
  std::error_code ec;
  // Without copy options an existing target is an error, so a name taken since the check is not
  // overwritten.
  std::filesystem::copy_file(path, *target, ec);
  if (ec) return std::nullopt;
  return target;
}

}  // namespace qf::platform
