#include "platform/net/ReplyHead.h"

#include <algorithm>
#include <cctype>

namespace qf::platform {

bool isStatusLine(std::string_view line) { return line.rfind("HTTP/", 0) == 0; }

bool isHeadEnd(std::string_view line) { return line == "\r\n" || line == "\n"; }

std::optional<HeaderField> headerField(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  return HeaderField{line.substr(0, colon), value};
}

bool sameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace qf::platform
