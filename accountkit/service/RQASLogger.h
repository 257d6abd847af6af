#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qf::accountkit {

enum RQASLogType : unsigned { RQASLogTypeVerbose = 1, RQASLogTypeInfo = 2, RQASLogTypeWarning = 4, RQASLogTypeError = 8 };

// The kit's logger. The mask is process-wide; 0 means "not set" and becomes
// 14 at the first log call. Callers pass finished messages: they redact
// tokens, queries and passwords before logging.
class RQASLogger {
 public:
  using Sink = std::function<void(const std::string& line)>;

  static void setLogType(unsigned mask);
  static unsigned logType();
  static void logWithType(unsigned type, std::string_view message);

  // Which of the logged types reach the sink (all unless set): the host
  // keeps the kit's per-request info lines off a user's terminal.
  static void setShownTypes(unsigned mask);

  // Where lines go; by default the process's standard error (the system log
  // of this platform). Passing an empty sink restores the default.
  static void setSink(Sink sink);
};

}  // namespace qf::accountkit
