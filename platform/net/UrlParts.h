#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qf::platform {

// What cookies and logs look at in an absolute
// "scheme://[user@]host[:port]/path?query#fragment" address: the scheme and
// the host in lower case (an IPv6 host keeps its brackets, no port), and the
// path without query or fragment ("/" when there is none).
struct UrlParts {
  std::string scheme;
  std::string host;
  std::string path = "/";
};

// Nothing when the address has no scheme or no host.
std::optional<UrlParts> parseUrl(std::string_view url);

}  // namespace qf::platform
