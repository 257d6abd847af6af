#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

// Cookies received in "Set-Cookie" headers. Thread-safe.
class CookieJar {
 public:
  // The process-wide jar the app's backend and account requests share.
  static std::shared_ptr<CookieJar> shared();

  // `now` is wall seconds (RunLoop::main().wallSeconds() when left out).
  void setCookieFromHeader(std::string_view url, std::string_view setCookieValue);
  void setCookieFromHeader(std::string_view url, std::string_view setCookieValue, double now);
  void setCookie(Cookie cookie);

  std::vector<Cookie> cookiesForUrl(std::string_view url) const;
  std::vector<Cookie> cookiesForUrl(std::string_view url, double now) const;
  // "a=1; b=2", or empty when nothing matches.
  std::string cookieHeaderForUrl(std::string_view url, double now) const;

  std::optional<Cookie> cookieNamed(std::string_view name) const;
  std::vector<Cookie> allCookies() const;
  void removeCookieNamed(std::string_view name);
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Cookie> cookies_;
};

}  // namespace qf::platform
