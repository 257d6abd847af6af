#pragma once

#include <cstddef>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf::platform {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, no leading dot
  bool hostOnly = true;
  std::string path = "/";
  bool secure = false;
  // Kept from page scripts ("document.cookie").
  bool httpOnly = false;
  std::optional<double> expires;  // wall seconds since the epoch; none: session cookie
};

// Cookies received in "Set-Cookie" headers, within the bounds a browser
// keeps, so that no server can make the jar, or a later request, grow
// without end. Thread-safe.
//
// A Secure cookie comes only from a secure origin: https, or this machine
// (127.0.0.0/8, ::1, "localhost"), as browsers take it, since no one on
// the network stands between the client and its own host; it goes only to
// one too. A cookie from any other origin never replaces, removes or
// shadows a Secure one of its name whose domain covers or lies under its
// own and whose path holds its own. A Domain attribute and a request's host
// are read without one trailing dot ("example.com." is "example.com").
//
// A name beginning "__Secure-" in any case is kept only Secure; "__Host-"
// only Secure, host-only and with "Path=/" named; and a nameless cookie
// whose value begins either way is not kept.
//
// A cookie replaces or removes only the one of its name, domain and path
// that is of its kind: host-only, or set for the domain with its subdomains.
class CookieJar {
 public:
  // A cookie whose name and value together are longer is ignored, whoever
  // sets it; a Set-Cookie attribute whose value is longer is ignored alone.
  static constexpr size_t kMaxNameAndValueBytes = 4096;
  static constexpr size_t kMaxAttributeValueBytes = 1024;
  // Kept per site (a registrable domain with all its hosts: "example.com"
  // for "a.example.com" too) and in all. Past either, one already expired
  // goes first, then the non-Secure cookie set, sent or read longest ago,
  // then the Secure one: a flood from a plain-http host of the site never
  // pushes out its Secure session.
  static constexpr size_t kMaxPerSite = 180;
  static constexpr size_t kMaxCookies = 3000;
  // What one Cookie header carries at most, which any server and the
  // transport take: what does not fit is left out, never the request.
  static constexpr size_t kMaxSentCookies = 150;
  static constexpr size_t kMaxSentBytes = 8192;

  CookieJar() = default;
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // The process-wide jar the app's backend and account requests share.
  static std::shared_ptr<CookieJar> shared();

  // `now` is wall seconds (RunLoop::main().wallSeconds() when left out).
  void setCookieFromHeader(std::string_view url, std::string_view setCookieValue);
  void setCookieFromHeader(std::string_view url, std::string_view setCookieValue, double now);
  // The app's own: no server set it, so it may be Secure and may replace a
  // Secure one. A prefixed name still needs the fields its prefix asks for.
  void setCookie(Cookie cookie);

  std::vector<Cookie> cookiesForUrl(std::string_view url) const;
  std::vector<Cookie> cookiesForUrl(std::string_view url, double now) const;
  // "a=1; b=2", or empty when nothing matches: longer paths first, then the
  // one created first (a replaced cookie keeps its place), as many as fit
  // the bounds above. Those sent count as used.
  std::string cookieHeaderForUrl(std::string_view url, double now);
  // What a page's script at `url` reads ("document.cookie"): those a
  // request carries, HttpOnly ones left out, without the bounds of a
  // header. Those read count as used.
  std::vector<Cookie> cookiesForPageScript(std::string_view url);
  std::vector<Cookie> cookiesForPageScript(std::string_view url, double now);

  // The one of that name created last.
  std::optional<Cookie> cookieNamed(std::string_view name) const;
  // In the order they were created.
  std::vector<Cookie> allCookies() const;
  void removeCookieNamed(std::string_view name);
  void clear();

 private:
  struct Site;
  struct Stored {
    Cookie cookie;
    Site* site = nullptr;
    uint64_t created = 0;
    uint64_t lastUsed = 0;
  };
  // Secure or not, then when last used: the order cookies are evicted in,
  // the non-Secure least recently used first.
  using EvictionKey = std::pair<bool, uint64_t>;
  static EvictionKey evictionKey(const Stored& stored) { return {stored.cookie.secure, stored.lastUsed}; }
  struct Site {
    std::string name;
    std::map<EvictionKey, Stored*> byEviction;
  };
  // With the domain, what a later cookie replaces: a host's own cookie and
  // one of the same name and path its site sets for all its hosts are two.
  struct Key {
    std::string name;
    std::string path;
    bool hostOnly = true;
    auto operator<=>(const Key&) const = default;
  };

  void store(Cookie cookie, double now);
  Stored* namesake(const Cookie& cookie);
  bool overlaysSecure(const Cookie& cookie) const;
  void remove(Stored& stored);
  void touch(Stored& stored);
  void evictFrom(Site& site, double now);
  std::vector<const Stored*> matching(std::string_view url, double now) const;

  mutable std::mutex mutex_;
  // Looked up by the domain a request's host and its parents name, then by
  // name, path and kind: no lookup walks the whole jar.
  std::unordered_map<std::string, std::map<Key, Stored>> byDomain_;
  // Secure cookies by name, then by domain written backwards
  // ("moc.elpmaxe.a"), so that those of a domain's parents and of its
  // subdomains are each one lookup or one range.
  std::unordered_map<std::string, std::multimap<std::string, Stored*, std::less<>>> secureByName_;
  std::unordered_map<std::string, Site> sites_;
  std::map<EvictionKey, Stored*> byEviction_;
  std::set<std::pair<double, Stored*>> byExpiry_;  // soonest first
  size_t count_ = 0;
  uint64_t lastCreated_ = 0;
  uint64_t lastUse_ = 0;
};

}  // namespace qf::platform
