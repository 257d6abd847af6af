#include "platform/web/WKFrameInfo.h"

#include <cctype>
#include <charconv>

#include "platform/net/UrlParts.h"

namespace qf::uikit {

WKSecurityOrigin WKFrameInfo::originOf(const std::string& url) {
  WKSecurityOrigin origin;
  // A web document's origin is where it was fetched from.
  if (const auto address = platform::parseUrl(url); address && address->isWeb()) {
    origin.protocol = address->scheme;
    origin.host = address->host;
    origin.port = address->port.value_or(0);
    return origin;
  }
  auto colon = url.find(':');
  if (colon == std::string::npos) return origin;
  for (size_t i = 0; i < colon; ++i) origin.protocol += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  if (url.compare(colon, 3, "://") != 0) return origin;
  size_t start = colon + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  auto portColon = authority.rfind(':');
  if (portColon != std::string::npos && authority.find(']', portColon) == std::string::npos) {
    int port = 0;
    const char* first = authority.data() + portColon + 1;
    const char* last = authority.data() + authority.size();
    if (std::from_chars(first, last, port).ptr == last && port > 0 && port < 65536) origin.port = port;
    authority.resize(portColon);
  }
  for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  origin.host = authority;
  return origin;
}

}  // namespace qf::uikit
