#include "platform/net/UrlParts.h"

#include <algorithm>
#include <cctype>

namespace qf::platform {

std::optional<UrlParts> parseUrl(std::string_view url) {
  auto lowered = [](std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  };
  auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  UrlParts parts;
  parts.scheme = lowered(url.substr(0, schemeEnd));
  std::string_view rest = url.substr(schemeEnd + 3);
  auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    parts.host = lowered(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
  } else {
    parts.host = lowered(authority.substr(0, authority.find(':')));
  }
  if (authorityEnd != std::string_view::npos && rest[authorityEnd] == '/') {
    std::string_view path = rest.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));
    parts.path = std::string(path);
  }
  if (parts.host.empty()) return std::nullopt;
  return parts;
}

}  // namespace qf::platform
