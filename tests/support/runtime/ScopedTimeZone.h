#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/runtime/Device.h"

namespace qf::testing {

// Puts the process (TZ) and the phone (Device::timeZoneId) in one zone for
// the scope, and both back afterwards: the runtime fixture sets the phone to
// UTC+8, where a date shown in the wrong zone looks right.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone) : deviceZone_(platform::Device::current().timeZoneId) {
    if (const char* tz = std::getenv("TZ")) processZone_ = tz;
    ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
    platform::Device::current().timeZoneId = zone;
  }
  ~ScopedTimeZone() {
    if (processZone_)
      ::setenv("TZ", processZone_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
    platform::Device::current().timeZoneId = deviceZone_;
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::string deviceZone_;
  std::optional<std::string> processZone_;
};

}  // namespace qf::testing
