#include "shell/services/ZFileAppender.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/Sandbox.h"

namespace qf::shell {
namespace {

constexpr char kFileStart[] = "日志文件";
// In Documents, below the sandbox's root.
constexpr const char* kFolder = "Documents";
constexpr const char* kFileName = "log.text";

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ZFileAppender::ZFileAppender(std::shared_ptr<ZLayout> layout)
    : ZAppender(std::move(layout)), queue_(platform::DispatchQueue::makeSerial("com.qorfinity.logger.file")) {
  queue_->async([] { removeLog(); });
}

ZFileAppender::~ZFileAppender() { queue_.reset(); }

std::filesystem::path ZFileAppender::logPath() { return platform::Sandbox::shared().documents() / kFileName; }

void ZFileAppender::handleMessage(const std::string& message, int64_t level) {
  auto current = layout();
  if (!current) return;
  std::string entry = current->strOfhandledMessage(message, level);
  // The task holds what it needs, so an appender may go while it waits.
  queue_->async([entry = std::move(entry), limit = threshold() * 1000] { append(entry, limit); });
}

void ZFileAppender::append(const std::string& entry, double limit) {
  const std::string path = logPath().string();
  // Log files are the user's: readable by the owner only.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    bool ok = writeAll(fd, kFileStart);
    ::close(fd);
    if (!ok) return;
  } else if (errno != EEXIST) {
    return;
  }
  fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  writeAll(fd, entry);
  ::close(fd);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (!ec && static_cast<double>(size) > limit) removeLog();
}

void ZFileAppender::uploadLog(bool remove) {
  if (remove) removeLog();
}

void ZFileAppender::removeLog() {
  // By its name in a Documents of the client's: never a log.text in a folder
  // a link at Documents points to.
  if (auto folder = platform::OwnFolder::inSandbox(kFolder, platform::OwnFolder::Open::kExisting)) {
    folder->removeFile(kFileName);
  }
}

}  // namespace qf::shell
