#include "platform/net/CookieJar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <limits>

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

// A name as DNS reads it alike with or without its trailing dot, so that
// "co.uk." is the public suffix it names.
std::string_view withoutTrailingDot(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return name;
}

// Where a Secure cookie may come from and go to. This machine counts, as
// browsers count it: no one on the network stands between the client and a
// peer on its own host.
bool isSecureOrigin(const UrlParts& parts, std::string_view host) {
  if (parts.scheme == "https") return true;
  return host == "localhost" || host == "[::1]" || (isIpAddress(host) && host.starts_with("127."));
}

std::string reversed(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

bool domainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  if (isIpAddress(host)) return false;
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

const psl_ctx_t* publicSuffixList() {
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

// A suffix under which anyone may register names ("com", "co.uk",
// "github.io"): a cookie for it would go to every site beneath.
bool isPublicSuffix(const std::string& domain) {
  const psl_ctx_t* list = publicSuffixList();
  return list && psl_is_public_suffix(list, domain.c_str()) != 0;
}

// The registrable domain a cookie's domain falls under, whose hosts share
// one allowance: a server cannot take more by naming more of its hosts.
std::string siteOf(const std::string& domain) {
  if (isIpAddress(domain)) return domain;
  const psl_ctx_t* list = publicSuffixList();
  const char* site = list ? psl_registrable_domain(list, domain.c_str()) : nullptr;
  return site ? std::string(site) : domain;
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

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  return text.size() >= lowerPrefix.size() &&
         std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
                    [](char p, char t) { return p == std::tolower(static_cast<unsigned char>(t)); });
}

// A server reads "__Secure-" before a name as a promise that a secure origin
// set the cookie, and "__Host-" that its own host did, for all its paths: a
// cookie that breaks the promise is not kept. A nameless cookie's value is
// read as a name by many servers, so it may not start as if it made one.
bool keepsItsPrefix(const Cookie& cookie, bool pathNamed) {
  if (cookie.name.empty()) {
    return !startsWithNoCase(cookie.value, "__secure-") && !startsWithNoCase(cookie.value, "__host-");
  }
  if (startsWithNoCase(cookie.name, "__secure-")) return cookie.secure;
  if (startsWithNoCase(cookie.name, "__host-")) {
    return cookie.secure && cookie.hostOnly && pathNamed && cookie.path == "/";
  }
  return true;
}

// Whole seconds, perhaps below zero; a number past what fits still lies
// before or after any cookie's life, by its sign.
std::optional<double> deltaSeconds(std::string_view value) {
  long long seconds = 0;
  auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (ptr != value.data() + value.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    return static_cast<double>(value.front() == '-' ? std::numeric_limits<long long>::lowest()
                                                    : std::numeric_limits<long long>::max());
  }
  if (ec != std::errc()) return std::nullopt;
  return static_cast<double>(seconds);
}

bool expired(const Cookie& cookie, double now) { return cookie.expires && *cookie.expires <= now; }

bool tooLarge(const Cookie& cookie) {
  return cookie.name.size() + cookie.value.size() > CookieJar::kMaxNameAndValueBytes;
}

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
  const std::string host(withoutTrailingDot(parts->host));
  std::string_view rest = header;
  auto semi = rest.find(';');
  std::string_view pair = trim(rest.substr(0, semi));
  auto eq = pair.find('=');
  if (eq == std::string_view::npos || eq == 0) return;
  Cookie cookie;
  cookie.name = std::string(trim(pair.substr(0, eq)));
  cookie.value = std::string(trim(pair.substr(eq + 1)));
  // Ignored whole, as a browser does, not cut: a cut value is another cookie.
  if (tooLarge(cookie)) return;
  cookie.domain = host;
  cookie.path = defaultPath(parts->path);
  // Of each attribute named more than once, the last one read counts.
  std::optional<double> maxAge, expires;
  std::optional<std::string> domainNamed;
  bool pathNamed = false;
  while (semi != std::string_view::npos) {
    rest = rest.substr(semi + 1);
    semi = rest.find(';');
    std::string_view attribute = trim(rest.substr(0, semi));
    auto aeq = attribute.find('=');
    std::string_view value = aeq == std::string_view::npos ? std::string_view{} : trim(attribute.substr(aeq + 1));
    // As if absent: the cookie stands, with what the other attributes say.
    if (value.size() > kMaxAttributeValueBytes) continue;
    std::string name = lower(trim(attribute.substr(0, aeq)));
    if (name == "domain" && !value.empty()) {
      domainNamed = lower(value);
    } else if (name == "path") {
      pathNamed = true;
      cookie.path = (!value.empty() && value.front() == '/') ? std::string(value) : defaultPath(parts->path);
    } else if (name == "secure") {
      cookie.secure = true;
    } else if (name == "httponly") {
      cookie.httpOnly = true;
    } else if (name == "max-age") {
      if (auto seconds = deltaSeconds(value)) maxAge = now + *seconds;
    } else if (name == "expires") {
      if (auto date = parseHttpDate(value)) expires = date;
    }
  }
  if (domainNamed) {
    std::string_view domain = *domainNamed;
    if (domain.front() == '.') domain.remove_prefix(1);
    domain = withoutTrailingDot(domain);
    if (!domainMatches(host, domain)) return;  // a host may not set cookies for another
    // An address is no suffix anyone registers under, and as a domain it
    // matches only itself: named, it makes a cookie of the domain's kind. A
    // public suffix that is the host's own name leaves the cookie host-only.
    if (isIpAddress(domain) || !isPublicSuffix(std::string(domain))) {
      cookie.domain = std::string(domain);
      cookie.hostOnly = false;
    } else if (domain != host) {
      return;
    }
  }
  if (maxAge) {
    cookie.expires = maxAge;
  } else if (expires) {
    cookie.expires = expires;
  }
  // Anyone on the way can answer for a plain-http address: such a reply may
  // not set a Secure cookie, nor replace, remove or shadow one.
  const bool secureOrigin = isSecureOrigin(*parts, host);
  if (cookie.secure && !secureOrigin) return;
  if (!keepsItsPrefix(cookie, pathNamed)) return;
  std::lock_guard lock(mutex_);
  if (!secureOrigin && overlaysSecure(cookie)) return;
  // An expired cookie only takes its namesake away.
  if (expired(cookie, now)) {
    if (Stored* old = namesake(cookie)) remove(*old);
    return;
  }
  store(std::move(cookie), now);
}

// The app's own cookies hold to the same bounds: they go out in the same
// Cookie header, and leave the jar the same way.
void CookieJar::setCookie(Cookie cookie) {
  if (tooLarge(cookie)) return;
  // No address comes with it: what its own fields promise is all there is to
  // check, its path always named.
  if (!keepsItsPrefix(cookie, true)) return;
  const double now = RunLoop::main().wallSeconds();
  std::lock_guard lock(mutex_);
  store(std::move(cookie), now);
}

CookieJar::Stored* CookieJar::namesake(const Cookie& cookie) {
  auto domain = byDomain_.find(cookie.domain);
  if (domain == byDomain_.end()) return nullptr;
  auto found = domain->second.find(Key{cookie.name, cookie.path, cookie.hostOnly});
  return found == domain->second.end() ? nullptr : &found->second;
}

// Whether a Secure cookie of its name stands where `cookie` would go: its
// domain domain-matches the cookie's, or the other way round, and the
// cookie's path falls under its path.
bool CookieJar::overlaysSecure(const Cookie& cookie) const {
  auto named = secureByName_.find(cookie.name);
  if (named == secureByName_.end()) return false;
  const auto& byDomain = named->second;
  const auto covers = [&cookie](const auto& entry) { return pathMatches(cookie.path, entry.second->cookie.path); };
  const auto coveredIn = [&](std::string_view backwards) {
    auto [first, last] = byDomain.equal_range(backwards);
    return std::any_of(first, last, covers);
  };
  const std::string backwards = reversed(cookie.domain);
  if (coveredIn(backwards)) return true;
  if (isIpAddress(cookie.domain)) return false;  // an address matches only itself
  // Each parent domain: written backwards, what comes before a dot.
  for (size_t dot = backwards.find('.'); dot != std::string::npos; dot = backwards.find('.', dot + 1)) {
    if (coveredIn(std::string_view(backwards).substr(0, dot))) return true;
  }
  // Each subdomain: written backwards, what starts with it and a dot.
  const std::string below = backwards + '.';
  for (auto entry = byDomain.lower_bound(below); entry != byDomain.end() && entry->first.starts_with(below); ++entry) {
    if (covers(*entry)) return true;
  }
  return false;
}

void CookieJar::store(Cookie cookie, double now) {
  // A renewed cookie keeps its creation, and with it its place in a
  // request's header, however many were set since.
  uint64_t created = 0;
  if (Stored* old = namesake(cookie)) {
    created = old->created;
    remove(*old);
  } else {
    created = ++lastCreated_;
  }
  auto& domain = byDomain_[cookie.domain];
  Key key{cookie.name, cookie.path, cookie.hostOnly};
  std::string siteName = siteOf(cookie.domain);
  Site& site = sites_[siteName];
  if (site.name.empty()) site.name = std::move(siteName);
  Stored& stored = domain.emplace(std::move(key), Stored{std::move(cookie), &site, created, ++lastUse_}).first->second;
  site.byEviction.emplace(evictionKey(stored), &stored);
  byEviction_.emplace(evictionKey(stored), &stored);
  if (stored.cookie.expires) byExpiry_.emplace(*stored.cookie.expires, &stored);
  if (stored.cookie.secure) secureByName_[stored.cookie.name].emplace(reversed(stored.cookie.domain), &stored);
  ++count_;
  evictFrom(site, now);
  while (count_ > kMaxCookies) {
    auto soonest = byExpiry_.begin();
    remove(soonest != byExpiry_.end() && soonest->first <= now ? *soonest->second : *byEviction_.begin()->second);
  }
}

void CookieJar::evictFrom(Site& site, double now) {
  while (site.byEviction.size() > kMaxPerSite) {
    // A site holds few enough that looking through them costs nothing the
    // jar's size decides.
    auto victim = std::find_if(site.byEviction.begin(), site.byEviction.end(),
                               [now](const auto& entry) { return expired(entry.second->cookie, now); });
    remove(victim != site.byEviction.end() ? *victim->second : *site.byEviction.begin()->second);
  }
}

void CookieJar::remove(Stored& stored) {
  byEviction_.erase(evictionKey(stored));
  if (stored.cookie.expires) byExpiry_.erase({*stored.cookie.expires, &stored});
  if (stored.cookie.secure) {
    auto named = secureByName_.find(stored.cookie.name);
    auto [first, last] = named->second.equal_range(reversed(stored.cookie.domain));
    auto entry = std::find_if(first, last, [&stored](const auto& e) { return e.second == &stored; });
    named->second.erase(entry);
    if (named->second.empty()) secureByName_.erase(named);
  }
  Site* site = stored.site;
  site->byEviction.erase(evictionKey(stored));
  if (site->byEviction.empty()) sites_.erase(std::string(site->name));  // a key apart from the node it frees
  --count_;
  auto domain = byDomain_.find(stored.cookie.domain);
  domain->second.erase(Key{stored.cookie.name, stored.cookie.path, stored.cookie.hostOnly});
  if (domain->second.empty()) byDomain_.erase(domain);
}

void CookieJar::touch(Stored& stored) {
  byEviction_.erase(evictionKey(stored));
  stored.site->byEviction.erase(evictionKey(stored));
  stored.lastUsed = ++lastUse_;
  byEviction_.emplace(evictionKey(stored), &stored);
  stored.site->byEviction.emplace(evictionKey(stored), &stored);
}

std::vector<const CookieJar::Stored*> CookieJar::matching(std::string_view url, double now) const {
  std::vector<const Stored*> out;
  auto parts = parseUrl(url);
  if (!parts) return out;
  const std::string host(withoutTrailingDot(parts->host));
  const bool secureOrigin = isSecureOrigin(*parts, host);
  // The host itself, then each parent domain a cookie may name.
  std::vector<std::string_view> domains{host};
  if (!isIpAddress(host)) {
    for (size_t dot = host.find('.'); dot != std::string::npos; dot = host.find('.', dot + 1)) {
      domains.push_back(std::string_view(host).substr(dot + 1));
    }
  }
  for (std::string_view name : domains) {
    auto domain = byDomain_.find(std::string(name));
    if (domain == byDomain_.end()) continue;
    for (const auto& [key, stored] : domain->second) {
      const Cookie& c = stored.cookie;
      if (expired(c, now)) continue;
      // One set by the app itself is stored as given, but never sent.
      if (holdsControlByte(c.name) || holdsControlByte(c.value)) continue;
      if (c.secure && !secureOrigin) continue;
      if (c.hostOnly ? host != c.domain : !domainMatches(host, c.domain)) continue;
      if (!pathMatches(parts->path, c.path)) continue;
      out.push_back(&stored);
    }
  }
  std::sort(out.begin(), out.end(), [](const Stored* a, const Stored* b) {
    if (a->cookie.path.size() != b->cookie.path.size()) return a->cookie.path.size() > b->cookie.path.size();
    return a->created < b->created;
  });
  return out;
}

std::vector<Cookie> CookieJar::cookiesForUrl(std::string_view url) const {
  return cookiesForUrl(url, RunLoop::main().wallSeconds());
}

std::vector<Cookie> CookieJar::cookiesForUrl(std::string_view url, double now) const {
  std::lock_guard lock(mutex_);
  std::vector<Cookie> out;
  for (const Stored* stored : matching(url, now)) out.push_back(stored->cookie);
  return out;
}

std::string CookieJar::cookieHeaderForUrl(std::string_view url, double now) {
  std::lock_guard lock(mutex_);
  std::string header;
  size_t sent = 0;
  for (const Stored* stored : matching(url, now)) {
    if (sent == kMaxSentCookies) break;
    const Cookie& c = stored->cookie;
    const size_t grows = (header.empty() ? 0 : 2) + c.name.size() + 1 + c.value.size();
    // A smaller one further on may still fit.
    if (header.size() + grows > kMaxSentBytes) continue;
    if (!header.empty()) header += "; ";
    header += c.name + "=" + c.value;
    ++sent;
    touch(const_cast<Stored&>(*stored));
  }
  return header;
}

std::vector<Cookie> CookieJar::cookiesForPageScript(std::string_view url) {
  return cookiesForPageScript(url, RunLoop::main().wallSeconds());
}

std::vector<Cookie> CookieJar::cookiesForPageScript(std::string_view url, double now) {
  std::lock_guard lock(mutex_);
  std::vector<Cookie> out;
  for (const Stored* stored : matching(url, now)) {
    if (stored->cookie.httpOnly) continue;
    out.push_back(stored->cookie);
    touch(const_cast<Stored&>(*stored));
  }
  return out;
}

std::optional<Cookie> CookieJar::cookieNamed(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Stored* latest = nullptr;
  for (const auto& [domain, named] : byDomain_) {
    for (const auto& [key, stored] : named) {
      if (key.name == name && (!latest || stored.created > latest->created)) latest = &stored;
    }
  }
  if (!latest) return std::nullopt;
  return latest->cookie;
}

std::vector<Cookie> CookieJar::allCookies() const {
  std::lock_guard lock(mutex_);
  std::vector<const Stored*> all;
  all.reserve(count_);
  for (const auto& [domain, named] : byDomain_) {
    for (const auto& [key, stored] : named) all.push_back(&stored);
  }
  std::sort(all.begin(), all.end(), [](const Stored* a, const Stored* b) { return a->created < b->created; });
  std::vector<Cookie> out;
  out.reserve(all.size());
  for (const Stored* stored : all) out.push_back(stored->cookie);
  return out;
}

void CookieJar::removeCookieNamed(std::string_view name) {
  std::lock_guard lock(mutex_);
  std::vector<Stored*> named;
  for (auto& [domain, cookies] : byDomain_) {
    for (auto& [key, stored] : cookies) {
      if (key.name == name) named.push_back(&stored);
    }
  }
  for (Stored* stored : named) remove(*stored);
}

void CookieJar::clear() {
  std::lock_guard lock(mutex_);
  byEviction_.clear();
  byExpiry_.clear();
  secureByName_.clear();
  sites_.clear();
  byDomain_.clear();
  count_ = 0;
}

}  // namespace qf::platform
