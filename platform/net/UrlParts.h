#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qf::platform {

// One reading of an absolute address, the one every host test and every
// fetch uses. http and https addresses are read the way browsers read them:
// tabs and line breaks dropped, leading and trailing blanks trimmed, a
// backslash read as "/", the user info ending at the last "@" of the
// authority, the host percent-decoded, lower-cased and checked (an IPv4
// address in any of its numeric spellings written in dotted decimal, an IPv6
// address in its shortest form, a name with a mark no fetch takes refused), the
// default port dropped, and what may not stand in a request line
// percent-encoded. Other schemes keep their text; only a "scheme://host"
// form gives them a host.
struct UrlParts {
  std::string scheme;    // lower case
  std::string userInfo;  // "user[:password]", as written (encoded)
  std::string host;      // lower case; an IPv6 host keeps its brackets
  std::optional<int> port;  // none: the scheme's default
  std::string path = "/";   // without query or fragment
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#"
  // The address written back from the parts: what a fetch is handed.
  std::string href;

  static bool isWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }
  bool isWeb() const { return isWebScheme(scheme); }
  // "host" or "host:port" when the port is not the default one.
  std::string hostAndPort() const;

  // An http(s) address written again under the other web scheme (a port
  // that is the new scheme's default dropped), or without its user info;
  // every other part as it was. Another scheme's address is returned as it is.
  UrlParts withScheme(std::string_view webScheme) const;
  UrlParts withoutUserInfo() const;
};

// The scheme of an absolute address as browsers read it (blanks before it,
// tabs and line breaks inside it ignored), lower-cased; "" when the text
// starts with no scheme.
std::string urlScheme(std::string_view url);

// Nothing when the address cannot be read: no scheme, an http(s) address
// without a usable host or port, or another scheme's "scheme://" form
// without a host.
std::optional<UrlParts> parseUrl(std::string_view url);

// A reference (a redirect's Location, a link) read against an http(s) base
// as browsers resolve it: an absolute address as parseUrl reads it; a
// reference starting with two slashes or backslashes in any mix, or with
// the base's scheme and two of them, names a new host under the base's
// scheme; anything else keeps the base's host and port. Nothing when the
// result cannot be read.
std::optional<UrlParts> resolveUrl(const UrlParts& base, std::string_view reference);

// A host given in the settings ("host", "host:port", "[v6]:port") read as an
// address's host is read, so both sides of a comparison are written alike;
// "" when it cannot be read.
std::string configuredHost(std::string_view configured);

}  // namespace qf::platform
