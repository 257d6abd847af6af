#include "platform/web/WKFrameInfo.h"

#include "platform/net/UrlParts.h"

namespace qf::uikit {

WKSecurityOrigin WKFrameInfo::originOf(const std::string& url) {
  WKSecurityOrigin origin;
  const std::string scheme = platform::urlScheme(url);
  const auto address = platform::parseUrl(url);
  if (scheme == "http" || scheme == "https") {
    // A web document's origin is where it was fetched from; an address no
    // fetch could use has none.
    if (!address) return origin;
    origin.protocol = address->scheme;
    origin.host = address->host;
    origin.port = address->port.value_or(0);
    return origin;
  }
  origin.protocol = scheme;
  if (address) origin.host = address->host;
  return origin;
}

}  // namespace qf::uikit
