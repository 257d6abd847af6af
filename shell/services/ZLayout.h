#pragma once

#include <cstdint>
#include <string>

namespace qf::shell {

// Formats a log entry: header naming the level, the message, a footer with
// the time in Beijing.
class ZLayout {
 public:
  virtual ~ZLayout() = default;

  std::string contentType() const { return "NSString"; }
  // "Debug" … "Fatal"; "" for any other value.
  static std::string levelStr(int64_t level);
  // The level of the message the shared logger is handling.
  std::string levelStr() const;
  std::string header(int64_t level) const;
  std::string footer() const;
  std::string strOfhandledMessage(const std::string& message, int64_t level) const;
};

}  // namespace qf::shell
