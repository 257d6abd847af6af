#include "platform/net/CookieJar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

#include <libpsl.h>

#include "platform/net/ReplyHead.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/RunLoop.h"

namespace qf::platform {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool isIpAddress(std::string_view host) {
  if (!host.empty() && host.front() == '[') return true;
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

bool domainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  if (isIpAddress(host)) return false;
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

// A suffix under which anyone may register names ("com", "co.uk",
// "github.io"): a cookie for it would go to every site beneath.
bool isPublicSuffix(const std::string& domain) {
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list && psl_is_public_suffix(list, domain.c_str()) != 0;
}

bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (requestPath == cookiePath) return true;
  if (requestPath.rfind(cookiePath, 0) != 0) return false;
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string defaultPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return "/";
  auto slash = path.rfind('/');
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::optional<double> parseHttpDate(std::string_view text) {
  static const char* formats[] = {"%a, %d %b %Y %H:%M:%S", "%a, %d-%b-%Y %H:%M:%S", "%a, %d-%b-%y %H:%M:%S",
                                  "%a %b %d %H:%M:%S %Y"};
  std::string value(trim(text));
  for (const char* format : formats) {
    std::tm tm{};
    const char* end = strptime(value.c_str(), format, &tm);
    if (!end) continue;
    if (tm.tm_year < 70) tm.tm_year += 100;
    return static_cast<double>(timegm(&tm));
  }
  return std::nullopt;
}

bool expired(const Cookie& cookie, double now) { return cookie.expires && *cookie.expires <= now; }

}  // namespace

std::shared_ptr<CookieJar> CookieJar::shared() {
  static auto jar = std::make_shared<CookieJar>();
  return jar;
}

void CookieJar::setCookieFromHeader(std::string_view url, std::string_view setCookieValue) {
  setCookieFromHeader(url, setCookieValue, RunLoop::main().wallSeconds());
}

void CookieJar::setCookieFromHeader(std::string_view url, std::string_view header, double now) {
  // The whole line is ignored, attributes included, as a browser does: a
  // value cut at the byte would be another cookie than the server meant.
  if (holdsControlByte(header)) return;
  auto parts = parseUrl(url);
  if (!parts) return;
  std::string_view rest = header;
  auto semi = rest.find(';');
  std::string_view pair = trim(rest.substr(0, semi));
  auto eq = pair.find('=');
  if (eq == std::string_view::npos || eq == 0) return;
  Cookie cookie;
  cookie.name = std::string(trim(pair.substr(0, eq)));
  cookie.value = std::string(trim(pair.substr(eq + 1)));
  cookie.domain = parts->host;
  cookie.path = defaultPath(parts->path);
  std::optional<double> maxAge, expires;
  while (semi != std::string_view::npos) {
    rest = rest.substr(semi + 1);
    semi = rest.find(';');
    std::string_view attribute = trim(rest.substr(0, semi));
    auto aeq = attribute.find('=');
    std::string name = lower(trim(attribute.substr(0, aeq)));
    std::string_view value = aeq == std::string_view::npos ? std::string_view{} : trim(attribute.substr(aeq + 1));
    if (name == "domain" && !value.empty()) {
      std::string domain = lower(value);
      if (domain.front() == '.') domain.erase(0, 1);
      if (!domainMatches(parts->host, domain)) return;  // a host may not set cookies for another
      if (domain == parts->host && (isIpAddress(domain) || isPublicSuffix(domain))) continue;  // stays host-only
      if (isPublicSuffix(domain)) return;
      cookie.domain = domain;
      cookie.hostOnly = false;
    } else if (name == "path") {
      cookie.path = (!value.empty() && value.front() == '/') ? std::string(value) : defaultPath(parts->path);
    } else if (name == "secure") {
      cookie.secure = true;
    } else if (name == "httponly") {
      cookie.httpOnly = true;
    } else if (name == "max-age") {
      long long seconds = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (ec == std::errc() && ptr == value.data() + value.size()) maxAge = now + static_cast<double>(seconds);
    } else if (name == "expires") {
      expires = parseHttpDate(value);
    }
  }
  if (maxAge) {
    cookie.expires = maxAge;
  } else if (expires) {
    cookie.expires = expires;
  }
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const Cookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  if (!expired(cookie, now)) cookies_.push_back(std::move(cookie));
}

void CookieJar::setCookie(Cookie cookie) {
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const Cookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  cookies_.push_back(std::move(cookie));
}

std::vector<Cookie> CookieJar::cookiesForUrl(std::string_view url) const {
  return cookiesForUrl(url, RunLoop::main().wallSeconds());
}

std::vector<Cookie> CookieJar::cookiesForUrl(std::string_view url, double now) const {
  std::vector<Cookie> out;
  auto parts = parseUrl(url);
  if (!parts) return out;
  bool secureScheme = parts->scheme == "https";
  std::lock_guard lock(mutex_);
  for (const auto& c : cookies_) {
    if (expired(c, now)) continue;
    // One set by the app itself is stored as given, but never sent.
    if (holdsControlByte(c.name) || holdsControlByte(c.value)) continue;
    if (c.secure && !secureScheme) continue;
    if (c.hostOnly ? parts->host != c.domain : !domainMatches(parts->host, c.domain)) continue;
    if (!pathMatches(parts->path, c.path)) continue;
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  return out;
}

std::string CookieJar::cookieHeaderForUrl(std::string_view url, double now) const {
  std::string header;
  for (const auto& c : cookiesForUrl(url, now)) {
    if (!header.empty()) header += "; ";
    header += c.name + "=" + c.value;
  }
  return header;
}

std::optional<Cookie> CookieJar::cookieNamed(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (auto it = cookies_.rbegin(); it != cookies_.rend(); ++it) {
    if (it->name == name) return *it;
  }
  return std::nullopt;
}

std::vector<Cookie> CookieJar::allCookies() const {
  std::lock_guard lock(mutex_);
  return cookies_;
}

void CookieJar::removeCookieNamed(std::string_view name) {
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const Cookie& c) { return c.name == name; });
}

void CookieJar::clear() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

}  // namespace qf::platform
