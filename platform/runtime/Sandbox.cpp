#include "platform/runtime/Sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/runtime/OwnFolder.h"

namespace qf::platform {

Sandbox& Sandbox::shared() {
  // Never destroyed: the tracker's queues may still save a message while
  // the process exits, and must find their folders then.
  static auto* instance = new Sandbox();
  return *instance;
}

std::filesystem::path Sandbox::defaultRoot() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "qorfinity";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "qorfinity";
  }
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : tmp) / "qorfinity";
}

void Sandbox::setRoot(const std::filesystem::path& root) {
  std::lock_guard lock(mutex_);
  std::error_code ec;
  auto absolute = std::filesystem::absolute(root, ec);
  root_ = ec ? root : absolute;
}

std::filesystem::path Sandbox::root() const {
  std::lock_guard lock(mutex_);
  return root_.empty() ? defaultRoot() : root_;
}

std::filesystem::path Sandbox::folder(const std::filesystem::path& relative) const {
  auto path = root();
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The app's own folders are the owner's alone, whatever the umask; one that
  // cannot be made is reported by whoever writes into it. The mode is set
  // through a descriptor, so a link put at the name meanwhile is never
  // re-moded.
  for (const auto& part : relative) {
    path /= part;
    if (::mkdir(path.c_str(), 0700) != 0) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    ::fchmod(fd, 0700);
    ::close(fd);
  }
  return path;
}

std::filesystem::path Sandbox::documents() const { return folder("Documents"); }
std::filesystem::path Sandbox::library() const { return folder("Library"); }
std::filesystem::path Sandbox::caches() const { return folder("Library/Caches"); }
std::filesystem::path Sandbox::preferences() const { return folder("Library/Preferences"); }
std::filesystem::path Sandbox::temporary() const { return folder("tmp"); }

std::filesystem::path Sandbox::keychain() const {
  auto path = folder("Keychain");
  if (auto own = OwnFolder::open(root(), "Keychain", OwnFolder::Open::kExisting)) own->restrictToOwner();
  return path;
}

}  // namespace qf::platform
