/*
 * Turns address text into a UrlParts and back, so that comparisons and fetches work from one
 * spelling. parseUrl cleans the text and checks its scheme, then hands the remainder to parseWeb,
 * which normalises each part, or to parseOther, which picks out just host and path. The other
 * routes lead back to it: resolveUrl joins base and reference into an absolute address, and
 * configuredHost puts a scheme before a setting. href is derived from the other fields, so code
 * that changes one must rewrite it, as withScheme and withoutUserInfo do.
 */
#include "platform/net/UrlParts.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qf::platform {
namespace {

// ASCII letters only, so the result does not depend on the process locale.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit, or -1. ipv4Number uses it for decimal and octal too, by comparing the
// value with its base.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Blanks and controls around the address go, tabs and line breaks inside it too.
std::string cleaned(std::string_view url) {
  size_t begin = 0;
  size_t end = url.size();
  while (begin < end && static_cast<unsigned char>(url[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(url[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  // Spaces inside the text stay: a path gets them as "%20", while webHost refuses them in a host.
  for (size_t i = begin; i < end; ++i) {
    if (url[i] != '\t' && url[i] != '\n' && url[i] != '\r') out += url[i];
  }
  return out;
}

// Escapes bytes below lowest, from 0x7f up, or listed in marks. No caller lists "%", so existing
// escapes pass unchanged and encoding twice gives the same text. resolveUrl relies on that when it
// parses a base's encoded parts again.
std::string encoded(std::string_view text, const char* marks, unsigned char lowest) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < lowest || c >= 0x7f || std::strchr(marks, ch) != nullptr) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
  return out;
}

// Valid escapes decoded, anything else kept as written.
std::string decodedEscapes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// One part of a numeric IPv4 host: decimal, "0x" hexadecimal or "0" octal.
std::optional<uint64_t> ipv4Number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  // The prefix picks the base: "010" is 8, "0x10" is 16, and "09" is refused because 9 is no octal
  // digit. A single "0" stays decimal.
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : part) {
    const int digit = hexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Stopping here also keeps the 64-bit value from overflowing on a long run of digits.
    if (value > 0xffffffffULL) return value;  // too large; the caller refuses it
  }
  return value;
}

// There is at least one label, even for empty text, so callers may use back() unchecked. "1.2."
// gives "1", "2" and "".
std::vector<std::string_view> labelsOf(std::string_view host) {
  std::vector<std::string_view> labels;
  size_t start = 0;
  while (true) {
    const size_t dot = host.find('.', start);
    labels.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return labels;
    start = dot + 1;
  }
}

// A host whose last label is a number is an IPv4 address, whichever way its
// numbers are written; anything else is a name.
bool endsInNumber(std::string_view host) {
  auto labels = labelsOf(host);
  // One trailing dot is allowed, so "127.0.0.1." still counts as an address; ipv4Host drops the
  // same label.
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  const std::string_view last = labels.back();
  if (last.empty()) return false;
  bool digits = true;
  for (char c : last) digits = digits && isDigit(c);
  if (digits) return true;
  if (last.size() < 2 || last[0] != '0' || (last[1] != 'x' && last[1] != 'X')) return false;
  for (char c : last.substr(2)) {
    if (hexDigit(c) < 0) return false;
  }
  return true;
}

// Expects a host that endsInNumber accepted. An empty label, as in "1..2", or a label that is no
// number refuses the whole host.
std::optional<std::string> ipv4Host(std::string_view host) {
  auto labels = labelsOf(host);
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  if (labels.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (std::string_view label : labels) {
    // "0x" alone is zero.
    auto number = (label == "0x" || label == "0X") ? std::optional<uint64_t>(0) : ipv4Number(label);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const uint64_t lastLimit = 1ULL << (8 * (5 - numbers.size()));
  if (numbers.back() >= lastLimit) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 0xff) + "." + std::to_string((address >> 16) & 0xff) + "." +
         std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

std::optional<std::string> webHost(std::string_view raw) {
  if (raw.empty()) return std::nullopt;
  if (raw.front() == '[') {
    // Written the one way the system (and so libcurl) writes it, so the host
    // a check reads and the host a fetch connects to are one text.
    if (raw.size() < 3 || raw.back() != ']') return std::nullopt;
    const std::string literal(raw.substr(1, raw.size() - 2));
    in6_addr address{};
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET6, literal.c_str(), &address) != 1) return std::nullopt;
    if (inet_ntop(AF_INET6, &address, text, sizeof text) == nullptr) return std::nullopt;
    return "[" + std::string(text) + "]";
  }
  // Decoding comes before the checks, so an escaped mark or digit is judged as the character it
  // stands for. It runs once: "%2541" becomes "%41", whose remaining "%" is refused below.
  const std::string host = lowered(decodedEscapes(raw));
  if (host.empty()) return std::nullopt;
  for (char ch : host) {
    const auto c = static_cast<unsigned char>(ch);
    // Names outside ASCII would need their international form: refused.
    // The marks are those a fetch would refuse in a host name: refused here
    // rather than at the connection.
    if (c <= 0x20 || c >= 0x7f || std::strchr("!\"#$%&'()*+,/:;<=>?@[\\]^`{|}", ch) != nullptr) return std::nullopt;
  }
  // A host that ends in a number never falls back to being a name: "foo.1" is refused.
  if (endsInNumber(host)) return ipv4Host(host);
  return host;
}

// Escaped dots count as dots, in either letter case, because encoded leaves "%2e" as it was.
bool isDotSegment(std::string_view segment, bool twoDots) {
  const std::string lower = lowered(segment);
  if (!twoDots) return lower == "." || lower == "%2e";
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// The path with "." and ".." segments resolved, as browsers send it.
std::string resolvedPath(std::string_view path) {
  std::vector<std::string_view> out;
  // The path must begin with "/", which parseWeb ensures; scanning starts after it.
  size_t start = 1;
  // The "<=" lets a path ending in "/" yield a last empty segment, which keeps its final slash.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const bool last = slash == std::string_view::npos;
    if (isDotSegment(segment, true)) {
      // A ".." at the root is dropped, so a path cannot climb above "/".
      if (!out.empty()) out.pop_back();
      // A final dot segment names a directory, so an empty segment keeps the slash: "/a/b/.."
      // becomes "/a/", not "/a".
      if (last) out.emplace_back();
    } else if (isDotSegment(segment, false)) {
      if (last) out.emplace_back();
    } else {
      out.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }
  std::string resolved;
  for (std::string_view segment : out) {
    resolved += '/';
    resolved += segment;
  }
  return resolved.empty() ? "/" : resolved;
}

// An empty but present query or fragment still writes its "?" or "#"; an absent one writes
// nothing.
std::string writtenWeb(const UrlParts& parts) {
  return parts.scheme + "://" + (parts.userInfo.empty() ? "" : parts.userInfo + "@") + parts.hostAndPort() +
         parts.path + (parts.query ? "?" + *parts.query : "") + (parts.fragment ? "#" + *parts.fragment : "");
}

std::optional<UrlParts> parseWeb(UrlParts parts, std::string_view rest) {
  // Any run of slashes and backslashes leads to the authority.
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  const size_t authorityEnd = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  // Splitting at the last "@" leaves earlier ones in the user info, where they are escaped:
  // "a@b@host" gives "a%40b" and the host "host".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view info = authority.substr(0, at);
    const size_t colon = info.find(':');
    const char* marks = "\"#<>?`{}/:;=@[\\]^|";
    parts.userInfo = encoded(info.substr(0, colon), marks, 0x21);
    if (colon != std::string_view::npos) parts.userInfo += ":" + encoded(info.substr(colon + 1), marks, 0x21);
    if (parts.userInfo == ":") parts.userInfo.clear();
    authority = authority.substr(at + 1);
  }
  if (authority.empty()) return std::nullopt;
  std::string_view hostText = authority;
  std::string_view portText;
  size_t hostEnd = 0;
  if (authority.front() == '[') {
    hostEnd = authority.find(']');
    if (hostEnd == std::string_view::npos) return std::nullopt;
    ++hostEnd;
  }
  // The search starts after the closing bracket, so the colons inside an IPv6 host are not taken
  // for the port's.
  const size_t colon = authority.find(':', hostEnd);
  if (colon != std::string_view::npos) {
    hostText = authority.substr(0, colon);
    portText = authority.substr(colon + 1);
  } else if (hostEnd != 0 && hostEnd != authority.size()) {
    return std::nullopt;  // text after an IPv6 host that is no port
  }
  auto host = webHost(hostText);
  if (!host) return std::nullopt;
  parts.host = *host;
  if (!portText.empty()) {
    // The length check keeps the int from overflowing. It counts leading zeros too, so "000080" is
    // refused; an empty port, as in "host:", means the default.
    if (portText.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : portText) {
      if (!isDigit(c)) return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    if (port != (parts.scheme == "https" ? 443 : 80)) parts.port = port;
  }
  std::string_view pathText = rest.substr(0, rest.find_first_of("?#"));
  // What is left is empty or starts with "?" or "#".
  rest.remove_prefix(pathText.size());
  std::string path(pathText);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // An empty path becomes "/", giving resolvedPath the leading slash it needs.
  parts.path = resolvedPath(encoded(path.empty() ? "/" : path, "\"<>`{}", 0x21));
  if (!rest.empty() && rest.front() == '?') {
    const size_t hash = rest.find('#');
    // The count is hash - 1 because the copy starts after the "?": in "?a=1#x" the hash is at 4
    // and three characters are taken.
    parts.query = encoded(rest.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1),
                          "\"<>'", 0x21);
    rest = hash == std::string_view::npos ? std::string_view() : rest.substr(hash);
  }
  if (!rest.empty() && rest.front() == '#') parts.fragment = encoded(rest.substr(1), "\"<>`", 0x21);
  parts.href = writtenWeb(parts);
  return parts;
}

// Another scheme: only "scheme://host..." has a host, read as written.
std::optional<UrlParts> parseOther(UrlParts parts, std::string_view rest, std::string href) {
  // An address such as "mailto:name" has no authority and is refused.
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  const size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    parts.host = lowered(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
  } else {
    // The port is cut off but not stored, so hostAndPort gives the host alone for these schemes.
    parts.host = lowered(authority.substr(0, authority.find(':')));
  }
  if (parts.host.empty()) return std::nullopt;
  // Dot segments and escapes stay as written here; query and fragment remain only in href.
  if (authorityEnd != std::string_view::npos && rest[authorityEnd] == '/') {
    std::string_view path = rest.substr(authorityEnd);
    parts.path = std::string(path.substr(0, path.find_first_of("?#")));
  }
  parts.href = std::move(href);
  return parts;
}

}  // namespace

std::string urlScheme(std::string_view url) {
  std::string scheme;
  size_t i = 0;
  while (i < url.size() && static_cast<unsigned char>(url[i]) <= 0x20) ++i;
  for (; i < url.size(); ++i) {
    const char c = url[i];
    // Skipped inside the scheme too, so "java\tscript:" reads as "javascript", the same scheme
    // parseUrl finds after cleaning.
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') return scheme;
    // Digits and these marks may not come first. Any other character before the colon, such as
    // "/", means there is no scheme.
    const bool other = !scheme.empty() && (isDigit(c) || c == '+' || c == '-' || c == '.');
    if (!isAlpha(c) && !other) return {};
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return {};
}

std::optional<UrlParts> resolveUrl(const UrlParts& base, std::string_view reference) {
  const std::string text = cleaned(reference);
  const std::string scheme = urlScheme(text);
  // With a base that is not http(s), only an absolute reference can be read.
  if (!base.isWeb() || (!scheme.empty() && scheme != base.scheme)) return parseUrl(text);
  // The base's own scheme written before a reference leaves it relative
  // ("https:/path", "https:page"), unless two slashes follow.
  std::string_view rest = text;
  if (!scheme.empty()) rest.remove_prefix(text.find(':') + 1);
  const auto slash = [](char c) { return c == '/' || c == '\\'; };
  // Tested before the single slash, since "//other/x" names a new host while "/x" stays on the
  // base's.
  if (rest.size() >= 2 && slash(rest[0]) && slash(rest[1])) return parseUrl(base.scheme + ":" + std::string(rest));
  const std::string origin =
      base.scheme + "://" + (base.userInfo.empty() ? "" : base.userInfo + "@") + base.hostAndPort();
  const std::string query = base.query ? "?" + *base.query : "";
  if (!rest.empty() && slash(rest[0])) return parseUrl(origin + std::string(rest));
  // An empty reference gives the base address without its fragment.
  if (rest.empty()) return parseUrl(origin + base.path + query);
  if (rest[0] == '?') return parseUrl(origin + base.path + std::string(rest));
  if (rest[0] == '#') return parseUrl(origin + base.path + query + std::string(rest));
  // The reference replaces what follows the last slash: "../x" against "/a/b/c" makes "/a/b/../x",
  // which parseUrl resolves to "/a/x".
  return parseUrl(origin + base.path.substr(0, base.path.rfind('/') + 1) + std::string(rest));
}

std::string UrlParts::hostAndPort() const { return port ? host + ":" + std::to_string(*port) : host; }

UrlParts UrlParts::withScheme(std::string_view webScheme) const {
  if (!isWeb() || !isWebScheme(webScheme)) return *this;
  UrlParts parts = *this;
  parts.scheme = std::string(webScheme);
  // An http address on port 443 loses the port when it becomes https; 8080 stays. Without a port,
  // the address moves to the new scheme's default.
  if (parts.port == (parts.scheme == "https" ? 443 : 80)) parts.port.reset();
  parts.href = writtenWeb(parts);
  return parts;
}

UrlParts UrlParts::withoutUserInfo() const {
  if (!isWeb()) return *this;
  UrlParts parts = *this;
  parts.userInfo.clear();
  // Without this rewrite href would still carry the user info.
  parts.href = writtenWeb(parts);
  return parts;
}

// The scheme is there only to make the text parse; a port in the setting is checked, then left out
// of the result.
std::string configuredHost(std::string_view configured) {
  if (configured.empty()) return {};
  const auto address = parseUrl("https://" + std::string(configured));
  return address ? address->host : std::string();
}

std::optional<UrlParts> parseUrl(std::string_view url) {
  const std::string text = cleaned(url);
  const size_t colon = text.find(':');
  // A colon was found, so the text is not empty and text[0] exists.
  if (colon == std::string::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
  for (size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = lowered(std::string_view(text).substr(0, colon));
  // This view points into text, which must outlive the parsing; the parts keep their own copies.
  const std::string_view rest = std::string_view(text).substr(colon + 1);
  if (parts.isWeb()) return parseWeb(std::move(parts), rest);
  return parseOther(std::move(parts), rest, text);
}

}  // namespace qf::platform
