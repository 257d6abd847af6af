#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "shell/services/ZAppender.h"

namespace qf::shell {

// The app's levelled logger (0 Debug, 1 Info, 2 Warn, 3 Error, 4 Fatal):
// messages below `level` are dropped, the others go to the one appender.
// Logging never reports a failure.
class ZLogger {
 public:
  static ZLogger& share();
  // Start-up: the console appender (which writes nothing) at level 0.
  static void config();
  static std::string stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

  void log(int64_t level, const std::string& message);

  int64_t level() const { return level_.load(); }
  void setLevel(int64_t level) { level_.store(level); }
  int64_t showLevel() const { return showLevel_.load(); }
  std::shared_ptr<ZAppender> appender() const;
  void setAppender(std::shared_ptr<ZAppender> appender);

 private:
  std::atomic<int64_t> level_{0};
  std::atomic<int64_t> showLevel_{0};
  mutable std::mutex mutex_;
  std::shared_ptr<ZAppender> appender_;
};

}  // namespace qf::shell
