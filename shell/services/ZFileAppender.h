#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "shell/services/ZAppender.h"

namespace qf::platform {
class DispatchQueue;
}

namespace qf::shell {

// Keeps a small log file, "Documents/log.text" (owner-only): entries are
// appended on a background queue in order, and the entry that takes the file
// past `threshold` thousand bytes is the last before the file is removed.
class ZFileAppender : public ZAppender {
 public:
  explicit ZFileAppender(std::shared_ptr<ZLayout> layout);
  ~ZFileAppender() override;

  void handleMessage(const std::string& message, int64_t level) override;
  // YES removes an existing file; NO does nothing.
  void uploadLog(bool remove);

  double threshold() const { return threshold_.load(); }
  void setThreshold(double threshold) { threshold_.store(threshold); }

  static std::filesystem::path logPath();

 private:
  static void append(const std::string& entry, double limit);
  static void removeLog();

  std::atomic<double> threshold_{6.0};
  std::shared_ptr<platform::DispatchQueue> queue_;
};

}  // namespace qf::shell
