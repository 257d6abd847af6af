/*
 * Filters messages by level and forwards the rest to one replaceable appender. The levels are
 * atomics, the appender pointer is guarded by a mutex, and without an appender messages are
 * dropped.
 */
#include "shell/services/ZLogger.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "shell/services/ZConsoleAppender.h"

namespace qf::shell {

ZLogger& ZLogger::share() {
  static ZLogger logger;
  return logger;
}

void ZLogger::config() {
  auto& logger = share();
  logger.setAppender(std::make_shared<ZConsoleAppender>(std::make_shared<ZLayout>()));
  logger.setLevel(0);
}

std::string ZLogger::stringWithFormat(const char* format, ...) {
  if (!format) return {};
  va_list args;
  va_start(args, format);
  // Measuring consumes a va_list, hence the copy. "id=%d" with 42 needs 5 characters, so the
  // buffer has 6 with the terminator.
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
  return out;
}

void ZLogger::log(int64_t level, const std::string& message) {
  // Recorded before the filter, so showLevel() reflects dropped messages too.
  showLevel_.store(level);
  // Compared as unsigned numbers: a negative level counts as very high.
  if (static_cast<uint64_t>(level) < static_cast<uint64_t>(level_.load())) return;
  // The mutex is already released here, and `target` keeps the appender alive if setAppender
  // replaces it.
  if (auto target = appender()) target->handleMessage(message, level);
}

std::shared_ptr<ZAppender> ZLogger::appender() const {
  std::lock_guard lock(mutex_);
  return appender_;
}

void ZLogger::setAppender(std::shared_ptr<ZAppender> appender) {
  std::lock_guard lock(mutex_);
  appender_ = std::move(appender);
}

}  // namespace qf::shell
