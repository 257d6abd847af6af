#pragma once

#include "platform/net/HttpTransport.h"

namespace qf::testing {

// Another default time-out for the requests that name none, while this
// lives: a short one shows a silent server's end within a case.
class ScopedTransportTimeout {
 public:
  explicit ScopedTransportTimeout(double seconds) { platform::HttpTransport::setDefaultTimeoutInterval(seconds); }
  ~ScopedTransportTimeout() {
    platform::HttpTransport::setDefaultTimeoutInterval(platform::HttpTransport::kDefaultTimeoutInterval);
  }
  ScopedTransportTimeout(const ScopedTransportTimeout&) = delete;
  ScopedTransportTimeout& operator=(const ScopedTransportTimeout&) = delete;
};

}  // namespace qf::testing
