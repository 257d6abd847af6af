#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace qf::platform {

// A blocking HTTP GET for threads that may wait (never the main thread).
// The body comes back whatever the status from 200 on; a transport failure
// or time-out gives no body and an error code with its description, and so
// do a reply cut short (its head or its body), which is never followed as a
// redirect, and a final status under 200. The address and every redirect's
// Location (from the final head, never from an interim head or a chunked
// body's trailer) are read as the transport reads them (parseUrl,
// resolveUrl); a redirect from https to http, or past kMaxRedirects, fails.
class SyncHttpGet {
 public:
  // A longer reply is refused as a transport failure.
  static constexpr size_t kMaxBody = 1 << 20;
  static constexpr int kMaxRedirects = 5;

  struct Result {
    std::optional<std::string> body;
    long status = 0;
    long errorCode = 0;
    std::string errorText;
  };

  // The time-out bounds the whole fetch, redirects included.
  static Result get(const std::string& url, double timeoutSeconds);

  // Certificates trusted instead of the system's (none: the system's).
  static void setTrustedCaBundle(std::optional<std::filesystem::path> bundle);
};

}  // namespace qf::platform
