#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qf::platform {

// A blocking HTTP GET for threads that may wait (never the main thread).
// The body comes back whatever the status; a transport failure or time-out
// gives no body and an error code with its description.
class SyncHttpGet {
 public:
  // A longer reply is refused as a transport failure.
  static constexpr size_t kMaxBody = 1 << 20;

  struct Result {
    std::optional<std::string> body;
    long status = 0;
    long errorCode = 0;
    std::string errorText;
  };

  static Result get(const std::string& url, double timeoutSeconds);
};

}  // namespace qf::platform
