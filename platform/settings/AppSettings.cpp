/*
 * Builds the application's settings from built-in defaults and a JSON document, and keeps one
 * shared copy for the process. A load runs from loadFile through fromFile, which reads the bytes,
 * to fromJsonText, which overlays the keys it finds on a default-constructed object, and ends in
 * setShared. A Reader carries the first problem through the whole parse, so a document is taken
 * completely or refused with one message, and a refused one leaves the shared copy as it was. The
 * free functions at the top decide which hosts, ports, paths and URLs are acceptable. toJson goes
 * the other way and masks the secrets unless asked for them.
 */
#include "platform/settings/AppSettings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include <arpa/inet.h>

#include "platform/net/UrlParts.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/RandomSource.h"

namespace qf::platform {
namespace {

using nlohmann::json;

// Takes the place of each value in the "secrets" section when toJson is called without secrets.
constexpr char kRedacted[] = "***";
// Used both for reading the file and for parsing the text, so text handed straight to fromJsonText
// meets the same limit as a file.
constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

// Compares plain character ranges, so the locale has no influence and bytes of multi-byte
// characters never count as letters or digits.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Takes digits only, so signs and blanks are refused. Leading zeros pass as long as the text stays
// within five characters: "00080" is read as 80, while "0" and "65536" are refused.
bool validPort(std::string_view port) {
  // The length limit also keeps std::stoi below from overflowing, as five digits give at most
  // 99999.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) {
    if (!isAsciiDigit(c)) return false;
  }
  const int value = std::stoi(std::string(port));
  return value >= 1 && value <= 65535;
}

// Labels of ASCII letters, digits and "-", none empty, none starting or
// ending in "-", at most 63 characters each and 253 in all.
bool validHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  // Each round checks the label from `start` to the next dot. For "a..b" the second label is empty
  // and the name is refused; a trailing dot fails the same way, because an empty label follows it.
  std::size_t start = 0;
  for (;;) {
    const auto dot = host.find('.', start);
    const auto label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!isAsciiAlnum(c) && c != '-') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Takes the address without its brackets. The copy into a std::string supplies the terminating
// null that inet_pton needs and a string_view does not promise.
bool validIpv6(std::string_view text) {
  in6_addr address{};
  return ::inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

// The cast matters where char is signed: without it the bytes of UTF-8 text would be negative,
// fall below 0x20 and be taken for control characters.
bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// "name", "name:port", "[v6]" or "[v6]:port"; no scheme, path or blanks.
bool validHostPort(std::string_view text, bool* hasPort) {
  *hasPort = false;
  // `hasPort` means something only when the result is true, since it is set before the port itself
  // has been checked.
  std::string_view host = text;
  std::string_view rest;
  // Brackets are handled first because an IPv6 address holds colons itself. In "[::1]:8080" the
  // address is "::1", the rest is ":8080" and the port checked is "8080".
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || !validIpv6(text.substr(1, close - 1))) return false;
    rest = text.substr(close + 1);
    if (rest.empty()) return true;
    if (rest.front() != ':') return false;
    *hasPort = true;
    return validPort(rest.substr(1));
  }
  // Splits at the first colon, so an IPv6 address without brackets is refused: "::1" would leave
  // ":1" as the port, which is not all digits. "name:" is refused too, for its empty port.
  const auto colon = text.find(':');
  if (colon != std::string_view::npos) {
    host = text.substr(0, colon);
    *hasPort = true;
    if (!validPort(text.substr(colon + 1))) return false;
  }
  return validHostName(host);
}

// A path under the REST host: empty, or segments of URL path characters
// with no "." or ".." segment, no leading "/", scheme, query or fragment.
bool validRestPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '/') return false;
  size_t start = 0;
  // The condition admits start == size, so a path ending in "/" gets one last, empty segment.
  // "transfer/asset/" gives "transfer", "asset" and "", and all three pass.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment == "." || segment == "..") return false;
    for (char c : segment) {
      // "%" is not in the set, so a dot segment cannot be written in percent-encoded form either.
      if (!isAsciiAlnum(c) && c != '-' && c != '_' && c != '.' && c != '~') return false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

// An address every fetch takes as written: read by parseUrl, the reading
// every fetch uses, spelled with "http://" or "https://", without blanks,
// controls or user info (which no request sends).
bool validHttpUrl(std::string_view url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  const auto address = platform::parseUrl(url);
  return address && address->isWeb() && !address->host.empty() && address->userInfo.empty();
}

// Expects a value that validHostPort accepts, since only its `hasPort` result is used. "a.example"
// becomes "a.example:80" and "[::1]" becomes "[::1]:80"; a value that already has a port comes
// back unchanged, so a second call does no harm.
std::string withPort80(const std::string& hostPort) {
  bool hasPort = false;
  validHostPort(hostPort, &hasPort);
  return hasPort ? hostPort : hostPort + ":80";
}

// Key names come from the file, so they are printed escaped.
std::string keyName(std::string_view key) { return "\"" + printableText(key) + "\""; }

// Walks one JSON object, reading the keys it knows and refusing the others.
// The first problem wins; messages name the key path, never the value.
class Reader {
 public:
  // The source text starts every message, so the user can tell which document was refused.
  explicit Reader(std::string source) : source_(std::move(source)) {}

  bool failed() const { return error_.has_value(); }
  const std::optional<std::string>& error() const { return error_; }

  // Later problems are dropped. This lets fromJsonText run on after a failure without overwriting
  // the message that explains it.
  void fail(const std::string& message) {
    if (!error_) error_ = source_ + ": " + message;
  }

  // Fails on a key that is not in `known`.
  bool checkKeys(const json& object, const std::string& prefix, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
      bool found = false;
      // `key` is a std::string, so this compares the text and not the pointers.
      for (const char* k : known) found = found || key == k;
      if (!found) {
        fail("unknown key " + keyName(prefix + key));
        return false;
      }
    }
    return true;
  }

  // Returns null both for a missing key and for a value of the wrong type; only the second records
  // a failure. The pointer refers into `parent` and is valid only while that document lives.
  const json* object(const json& parent, const char* key, const std::string& path) {
    const auto it = parent.find(key);
    if (it == parent.end()) return nullptr;
    if (!it->is_object()) {
      fail(keyName(path) + " must be an object");
      return nullptr;
    }
    return &*it;
  }

  // Empty when the key is missing, when the value is not a string, or when an earlier problem was
  // recorded. The readers built on it then leave their target alone, which is how a default
  // survives. A JSON null counts as present and is refused.
  std::optional<std::string> string(const json& parent, const char* key, const std::string& path) {
    const auto it = parent.find(key);
    if (it == parent.end() || failed()) return std::nullopt;
    if (!it->is_string()) {
      fail(keyName(path) + " must be a string");
      return std::nullopt;
    }
    return it->get<std::string>();
  }

  // Writes `out` only after the check has passed, as the other readers do. The text is stored as
  // written, without adding a port.
  void hostPort(const json& parent, const char* key, const std::string& path, std::string* out) {
    auto value = string(parent, key, path);
    if (!value) return;
    bool hasPort = false;
    if (!validHostPort(*value, &hasPort)) {
      fail(keyName(path) + " must be a host name with an optional :port, without scheme or path");
      return;
    }
    *out = *value;
  }

  // `allowEmpty` is for settings where an empty text is a legal value; it is then stored and
  // replaces the default. Without it an empty text fails as a bad URL.
  void url(const json& parent, const char* key, const std::string& path, std::string* out, bool allowEmpty) {
    auto value = string(parent, key, path);
    if (!value) return;
    if (value->empty() && allowEmpty) {
      *out = *value;
      return;
    }
    if (!validHttpUrl(*value)) {
      fail(keyName(path) + " must be an http:// or https:// URL with a host");
      return;
    }
    *out = *value;
  }

  // Takes any string, including an empty one or one with control characters; a caller that needs
  // more has to check afterwards.
  void text(const json& parent, const char* key, const std::string& path, std::string* out) {
    if (auto value = string(parent, key, path)) *out = *value;
  }

  // A header value or host: a control character would split or end it.
  void singleLine(const json& parent, const char* key, const std::string& path, std::string* out) {
    auto value = string(parent, key, path);
    if (!value) return;
    if (hasControlCharacter(*value)) {
      fail(keyName(path) + " must not contain control characters");
      return;
    }
    *out = *value;
  }

  // Goes into a "tel:" address: digits with the usual separators only.
  void telephoneNumber(const json& parent, const char* key, const std::string& path, std::string* out) {
    auto value = string(parent, key, path);
    if (!value) return;
    // The first test asks for at least one digit, so a text made only of separators such as "+-"
    // is refused. The second refuses every character outside the list.
    if (value->find_first_of("0123456789") == std::string::npos ||
        value->find_first_not_of("0123456789+-() ") != std::string::npos) {
      fail(keyName(path) + " must be a telephone number (digits, \"+\", \"-\", spaces, brackets)");
      return;
    }
    *out = *value;
  }

  // Accepts whole numbers and fractions, such as 0.5. Zero is refused and 3600 is the largest
  // value taken.
  void seconds(const json& parent, const char* key, const std::string& path, double* out) {
    const auto it = parent.find(key);
    if (it == parent.end() || failed()) return;
    // The type test has to come first, because get<double>() throws on a string, array or object.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= 0 ||
        it->get<double>() > 3600) {
      fail(keyName(path) + " must be a number of seconds above 0 and at most 3600");
      return;
    }
    *out = it->get<double>();
  }

 private:
  std::string source_;
  std::optional<std::string> error_;
};

// Three texts of exactly 8 ASCII digits, joined later into a 3DES key.
void keyParts(Reader& r, const json& secrets, const char* key, std::array<std::string, 3>* out) {
  const auto it = secrets.find(key);
  if (it == secrets.end() || r.failed()) return;
  // The size is settled before any element is indexed, and `ok` stops the loop at the first bad
  // part.
  bool ok = it->is_array() && it->size() == 3;
  for (std::size_t i = 0; ok && i < 3; ++i) {
    const json& part = (*it)[i];
    ok = part.is_string() && part.get<std::string>().size() == 8;
    // Iterates over an empty string when the part is already refused, because reading a non-string
    // as text would throw and end in the general message instead of the one below.
    for (char c : ok ? part.get<std::string>() : std::string()) ok = ok && isAsciiDigit(c);
  }
  if (!ok) {
    r.fail(keyName(std::string("secrets.") + key) + " must be three texts of exactly 8 ASCII digits");
    return;
  }
  // Copies only after all three parts have passed, so `out` never holds a mix of old and new
  // parts.
  for (std::size_t i = 0; i < 3; ++i) (*out)[i] = (*it)[i].get<std::string>();
}

// A function-local static is built on first use, and that is thread-safe, so the mutex also works
// for code that runs during static initialisation.
std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

// Starts out with the constructor's defaults, so shared() has settings to give before any file has
// been loaded. Call it with sharedMutex() held, as both users below do.
AppSettings& sharedStorage() {
  static AppSettings settings;
  return settings;
}

}  // namespace

// Capital letters are refused: the key has to be 32 characters from 0-9 and a-f.
bool isFileUploadSignKey(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    if (!isAsciiDigit(c) && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

// These values hold for each key the document leaves out. The defaults under `secrets` have the
// shape that fromJsonText demands of replacements, so code that relies on those lengths works with
// either.
AppSettings::AppSettings() {
  hosts = {"dev.qorfinity.example", "test.qorfinity.example", "pre.qorfinity.example", "www.qorfinity.example"};
  pinnedCertificate = "Attachments/qu.der";
  accountService = "https://passport.qorfinity.example/";
  accountServiceWebHost = "passport-web.qorfinity.example";
  accountCentreHost = "account.qorfinity.example";
  accountKitHotline = "400-000-0000";
  webUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 10_3 like Mac OS X) AppleWebKit/603.1.30 (KHTML, like Gecko) "
      "Mobile/14E277";
  fileServer = "https://files.qorfinity.example";
  chatBaseUrl = "http://chat.qorfinity.example:8080";
  collector = "collector.qorfinity.example:80";
  // Copies the text of `collector` as it is now, so the line above must stay first. A later change
  // to `collector` does not reach these five; fromJsonText fills them again itself.
  collectorHosts = {collector, collector, collector, collector, collector};
  collectorConfigUrl = "http://collector.qorfinity.example/olvan_home/config/query";
  secrets.responseCacheKeyParts = {"48207316", "95130742", "27684059"};
  secrets.accountTokenSalt = "ReplaceWithTheAccountServiceSalt00000000";
  secrets.scriptPatchKeyParts = {"61842079", "30571846", "92748153"};
  secrets.fileUploadSignKey = "6e1d5cd48b83a5b7e70639db4df7bcf6";
}

// An environment outside 0 to 3 gives an empty host. fromJsonText refuses such numbers, but the
// member can also be set in other ways.
std::string AppSettings::restHost() const {
  switch (environment) {
    case 0: return hosts.development;
    case 1: return hosts.test;
    case 2: return hosts.preProduction;
    case 3: return hosts.production;
    default: return "";
  }
}

// The web host follows the REST host, so choosing an environment or changing its host moves both.
std::string AppSettings::webHost() const { return restHost(); }

const char* AppSettings::environmentName(int environment) {
  switch (environment) {
    case 0: return "development";
    case 1: return "test";
    case 2: return "pre-production";
    case 3: return "production";
    default: return "unknown";
  }
}

// Plain http results only when the setting is false and the build is a developer tools build; the
// other three combinations give true.
bool AppSettings::httpsInEffect(bool configured, bool developerToolsBuild) {
  return configured || !developerToolsBuild;
}

// Returns either complete settings or one message that starts with `source`. Keys that are absent
// keep their defaults, and an unknown key is an error, so a misspelt name cannot pass unnoticed.
std::variant<AppSettings, std::string> AppSettings::fromJsonText(std::string_view text, std::string_view source,
                                                                 bool developerToolsBuild) {
  try {
    std::string problem;
    auto parsed = BoundedJson::parse(text, {kMaxSettingsBytes, true}, &problem);
    if (!parsed) return std::string(source) + ": " + problem;
    const json& doc = *parsed;
    if (!doc.is_object()) return std::string(source) + ": the settings must be a JSON object";

    AppSettings s;
    Reader r{std::string(source)};
    // The result can be ignored here because the failure stays in `r` and is returned at the end.
    // A new top-level setting must be added to this list, or documents that use it are refused.
    r.checkKeys(doc,
                "",
                {"environment", "hosts", "https", "pinnedCertificate", "hostPins", "developerTestUrl",
                 "transferAssetPath",
                 "accountService", "accountServiceWebHost", "accountCentreHost", "accountKitHotline", "wechatApiHost", "webUserAgent", "fileServer", "chatBaseUrl",
                 "collector", "collectorHosts", "collectorTimeouts", "collectorConfigUrl",
                 "collectorConfigTimeout", "trustedHosts", "pushAppKey", "share", "ssoWeb", "secrets",
                 "secureKeyboardCertificate", "randomSeed", "scriptHostGraceMs", "scriptHostStartMs",
                 "idleQuietSeconds", "idleLimitSeconds", "clockStart"});

    if (auto it = doc.find("environment"); it != doc.end() && !r.failed()) {
      // 2.0 is refused because it is not stored as an integer. A number too large for int64_t
      // wraps to a negative one, so 18446744073709551615 reads as -1 and fails the range test.
      if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 3) {
        r.fail("\"environment\" must be an integer from 0 to 3");
      } else {
        s.environment = it->get<int>();
      }
    }

    if (const json* hosts = r.object(doc, "hosts", "hosts")) {
      if (r.checkKeys(*hosts, "hosts.", {"development", "test", "preProduction", "production"})) {
        r.hostPort(*hosts, "development", "hosts.development", &s.hosts.development);
        r.hostPort(*hosts, "test", "hosts.test", &s.hosts.test);
        r.hostPort(*hosts, "preProduction", "hosts.preProduction", &s.hosts.preProduction);
        r.hostPort(*hosts, "production", "hosts.production", &s.hosts.production);
      }
    }

    if (auto it = doc.find("https"); it != doc.end() && !r.failed()) {
      if (!it->is_boolean()) {
        r.fail("\"https\" must be true or false");
      } else {
        const bool configured = it->get<bool>();
        s.https = httpsInEffect(configured, developerToolsBuild);
        // The two differ only when false was asked for outside a developer build. That is a
        // warning and not an error, so the same file loads in both kinds of build.
        if (configured != s.https) {
          s.warnings.push_back("\"https\": false is ignored outside developer builds; https with pinning stays on");
        }
      }
    }

    if (auto value = r.string(doc, "pinnedCertificate", "pinnedCertificate")) {
      if (value->empty()) {
        r.fail("\"pinnedCertificate\" must not be empty");
      } else {
        s.pinnedCertificate = *value;
      }
    }

    if (const json* pins = r.object(doc, "hostPins", "hostPins")) {
      for (const auto& [host, path] : pins->items()) {
        bool hasPort = false;
        // A key with a port is refused, so a pin is given for the host as a whole.
        if (!validHostPort(host, &hasPort) || hasPort) {
          r.fail("\"hostPins\" keys must be host names without port");
        } else if (!path.is_string() || path.get<std::string>().empty()) {
          r.fail(keyName("hostPins." + host) + " must be the path of a DER certificate");
        } else {
          s.hostPins[host] = path.get<std::string>();
        }
        // Stops at the first bad entry. Pins stored before it do not matter, because `s` is
        // dropped when the reader has failed.
        if (r.failed()) break;
      }
    }

    r.url(doc, "developerTestUrl", "developerTestUrl", &s.developerTestUrl, true);
    r.singleLine(doc, "transferAssetPath", "transferAssetPath", &s.transferAssetPath);
    // Runs on the value now in `s`, so a default is checked as well when the key is absent.
    if (!r.failed() && !validRestPath(s.transferAssetPath)) {
      r.fail("\"transferAssetPath\" must be a path on the REST host, such as \"transfer/asset/\"");
    }
    r.url(doc, "accountService", "accountService", &s.accountService, false);
    if (!s.accountService.empty() && s.accountService.back() != '/') s.accountService += '/';
    r.singleLine(doc, "accountServiceWebHost", "accountServiceWebHost", &s.accountServiceWebHost);
    r.singleLine(doc, "accountCentreHost", "accountCentreHost", &s.accountCentreHost);
    r.singleLine(doc, "wechatApiHost", "wechatApiHost", &s.wechatApiHost);
    r.telephoneNumber(doc, "accountKitHotline", "accountKitHotline", &s.accountKitHotline);
    r.singleLine(doc, "webUserAgent", "webUserAgent", &s.webUserAgent);
    r.url(doc, "fileServer", "fileServer", &s.fileServer, false);
    r.url(doc, "chatBaseUrl", "chatBaseUrl", &s.chatBaseUrl, false);

    // The order of the collector steps matters. A given "collector" first replaces all five
    // regional hosts, and "collectorHosts" then overrides single ones. With "c.example" as
    // collector and "us.example:8080" for "us", the US host is us.example:8080 and the other four
    // are c.example:80.
    const bool collectorGiven = doc.contains("collector");
    r.hostPort(doc, "collector", "collector", &s.collector);
    s.collector = withPort80(s.collector);
    if (collectorGiven) s.collectorHosts = {s.collector, s.collector, s.collector, s.collector, s.collector};
    if (const json* ch = r.object(doc, "collectorHosts", "collectorHosts")) {
      if (r.checkKeys(*ch, "collectorHosts.", {"home", "hongKong", "india", "russia", "us"})) {
        r.hostPort(*ch, "home", "collectorHosts.home", &s.collectorHosts.home);
        r.hostPort(*ch, "hongKong", "collectorHosts.hongKong", &s.collectorHosts.hongKong);
        r.hostPort(*ch, "india", "collectorHosts.india", &s.collectorHosts.india);
        r.hostPort(*ch, "russia", "collectorHosts.russia", &s.collectorHosts.russia);
        r.hostPort(*ch, "us", "collectorHosts.us", &s.collectorHosts.us);
      }
    }
    // Regional hosts from the document may lack a port, so it is added here; those copied from
    // `collector` already have one and stay as they are.
    for (std::string* h : {&s.collectorHosts.home, &s.collectorHosts.hongKong, &s.collectorHosts.india,
                           &s.collectorHosts.russia, &s.collectorHosts.us}) {
      *h = withPort80(*h);
    }
    if (const json* ct = r.object(doc, "collectorTimeouts", "collectorTimeouts")) {
      if (r.checkKeys(*ct, "collectorTimeouts.", {"connect", "send", "read"})) {
        r.seconds(*ct, "connect", "collectorTimeouts.connect", &s.collectorTimeouts.connect);
        r.seconds(*ct, "send", "collectorTimeouts.send", &s.collectorTimeouts.send);
        r.seconds(*ct, "read", "collectorTimeouts.read", &s.collectorTimeouts.read);
      }
    }
    r.url(doc, "collectorConfigUrl", "collectorConfigUrl", &s.collectorConfigUrl, false);
    r.seconds(doc, "collectorConfigTimeout", "collectorConfigTimeout", &s.collectorConfigTimeout);

    if (auto it = doc.find("trustedHosts"); it != doc.end() && !r.failed()) {
      if (!it->is_array()) {
        r.fail("\"trustedHosts\" must be an array of host names");
      } else {
        // The given list replaces the default one instead of adding to it, so an empty array
        // leaves no trusted hosts. Unlike the keys of "hostPins", entries may carry a port.
        s.trustedHosts.clear();
        for (const auto& host : *it) {
          bool hasPort = false;
          if (!host.is_string() || !validHostPort(host.get<std::string>(), &hasPort)) {
            r.fail("\"trustedHosts\" must be an array of host names");
            break;
          }
          s.trustedHosts.push_back(host.get<std::string>());
        }
      }
    }

    r.text(doc, "pushAppKey", "pushAppKey", &s.pushAppKey);
    r.text(doc, "secureKeyboardCertificate", "secureKeyboardCertificate", &s.secureKeyboardCertificate);
    // Checks the characters only and does not decode the text. An empty text passes.
    if (!r.failed() && s.secureKeyboardCertificate.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") != std::string::npos)
      r.fail("\"secureKeyboardCertificate\" must be base64 text without line breaks");
    if (auto it = doc.find("randomSeed"); it != doc.end() && !r.failed()) {
      // The parser stores whole numbers without a minus sign as unsigned, so this one test refuses
      // -1, 1.5 and text, and still leaves the full 64-bit range.
      if (!it->is_number_unsigned()) {
        r.fail("\"randomSeed\" must be a whole number from 0 to 18446744073709551615");
      } else {
        s.randomSeed = it->get<uint64_t>();
      }
    }
    if (auto it = doc.find("scriptHostGraceMs"); it != doc.end() && !r.failed()) {
      // Zero is allowed for the grace time, whereas the start time below must be at least 100. The
      // type test comes first so that the reads after it cannot throw.
      if (!it->is_number_unsigned() || it->get<uint64_t>() > 60000) {
        r.fail("\"scriptHostGraceMs\" must be a whole number of milliseconds from 0 to 60000");
      } else {
        s.scriptHostGrace = std::chrono::milliseconds(it->get<uint64_t>());
      }
    }
    if (auto it = doc.find("scriptHostStartMs"); it != doc.end() && !r.failed()) {
      if (!it->is_number_unsigned() || it->get<uint64_t>() < 100 || it->get<uint64_t>() > 60000) {
        r.fail("\"scriptHostStartMs\" must be a whole number of milliseconds from 100 to 60000");
      } else {
        s.scriptHostStart = std::chrono::milliseconds(it->get<uint64_t>());
      }
    }
    if (auto it = doc.find("idleQuietSeconds"); it != doc.end() && !r.failed()) {
      // The two idle limits are checked on their own, each from one second to one day; they are
      // not compared with each other.
      if (!it->is_number_unsigned() || it->get<uint64_t>() < 1 || it->get<uint64_t>() > 86400) {
        r.fail("\"idleQuietSeconds\" must be a whole number of seconds from 1 to 86400");
      } else {
        s.idleQuietLimit = std::chrono::seconds(it->get<uint64_t>());
      }
    }
    if (auto it = doc.find("idleLimitSeconds"); it != doc.end() && !r.failed()) {
      if (!it->is_number_unsigned() || it->get<uint64_t>() < 1 || it->get<uint64_t>() > 86400) {
        r.fail("\"idleLimitSeconds\" must be a whole number of seconds from 1 to 86400");
      } else {
        s.idleLimit = std::chrono::seconds(it->get<uint64_t>());
      }
    }
    if (auto it = doc.find("clockStart"); it != doc.end() && !r.failed()) {
      // A value that is not a string is treated like a text that does not parse, so both get the
      // same message.
      const auto start = it->is_string() ? parseClockText(it->get<std::string>()) : std::nullopt;
      if (!start) {
        r.fail("\"clockStart\" must be a time in UTC written as 2026-12-15T02:00:00Z, from 1970 to 9999");
      } else {
        s.clockStart = *start;
      }
    }
    if (const json* share = r.object(doc, "share", "share")) {
      if (r.checkKeys(*share, "share.", {"wechatAppId", "qqAppId", "weiboAppKey", "redirectUrl", "weiboRedirectUrl"})) {
        r.text(*share, "wechatAppId", "share.wechatAppId", &s.share.wechatAppId);
        r.text(*share, "qqAppId", "share.qqAppId", &s.share.qqAppId);
        r.text(*share, "weiboAppKey", "share.weiboAppKey", &s.share.weiboAppKey);
        r.url(*share, "redirectUrl", "share.redirectUrl", &s.share.redirectUrl, true);
        r.url(*share, "weiboRedirectUrl", "share.weiboRedirectUrl", &s.share.weiboRedirectUrl, true);
      }
    }

    if (const json* sso = r.object(doc, "ssoWeb", "ssoWeb")) {
      if (r.checkKeys(*sso, "ssoWeb.", {"primaryHost", "secondaryHost", "domainText"})) {
        // Checked where they are used: a bad host only stops the synchroniser.
        for (auto [key, slot] : {std::pair{"primaryHost", &s.ssoWeb.primaryHost},
                                 std::pair{"secondaryHost", &s.ssoWeb.secondaryHost}}) {
          // Leaves the slot untouched when the key is absent, while a key that is present with an
          // empty text still overwrites it. Going through `value` is what keeps these two cases
          // apart.
          if (!sso->contains(key)) continue;
          std::string value;
          r.singleLine(*sso, key, std::string("ssoWeb.") + key, &value);
          *slot = value;
        }
        r.singleLine(*sso, "domainText", "ssoWeb.domainText", &s.ssoWeb.domainText);
      }
    }

    if (const json* sec = r.object(doc, "secrets", "secrets")) {
      // Messages for this section name the key and the expected form but not the value, so a
      // mistyped secret does not turn up in an error text.
      if (r.checkKeys(*sec, "secrets.",
                      {"responseCacheKeyParts", "accountTokenSalt", "wechatAppSecret", "weiboAppSecret",
                       "scriptPatchKeyParts", "fileUploadSignKey"})) {
        keyParts(r, *sec, "responseCacheKeyParts", &s.secrets.responseCacheKeyParts);
        keyParts(r, *sec, "scriptPatchKeyParts", &s.secrets.scriptPatchKeyParts);
        r.text(*sec, "wechatAppSecret", "secrets.wechatAppSecret", &s.secrets.wechatAppSecret);
        r.text(*sec, "weiboAppSecret", "secrets.weiboAppSecret", &s.secrets.weiboAppSecret);
        if (auto it = sec->find("accountTokenSalt"); it != sec->end() && !r.failed()) {
          bool ok = it->is_string() && it->get<std::string>().size() == 40;
          // As in keyParts, a value of the wrong type or length is replaced by an empty string
          // here, so that reading it as text cannot throw.
          for (char c : ok ? it->get<std::string>() : std::string()) ok = ok && isAsciiAlnum(c);
          if (!ok) {
            r.fail("\"secrets.accountTokenSalt\" must be exactly 40 ASCII letters and digits");
          } else {
            s.secrets.accountTokenSalt = it->get<std::string>();
          }
        }
        if (auto it = sec->find("fileUploadSignKey"); it != sec->end() && !r.failed()) {
          if (!it->is_string() || !isFileUploadSignKey(it->get<std::string>())) {
            r.fail("\"secrets.fileUploadSignKey\" must be exactly 32 lower-case hexadecimal characters");
          } else {
            s.secrets.fileUploadSignKey = it->get<std::string>();
          }
        }
      }
    }

    // The single point where a recorded problem becomes the result. The sections above do not
    // return on failure, so nothing may use `s` before this test.
    if (r.failed()) return *r.error();
    return s;
  } catch (const std::exception&) {
    // Reached when a library call above throws. The exception's own text is left out of the
    // message.
    return std::string(source) + ": the settings could not be read";
  }
}

std::variant<AppSettings, std::string> AppSettings::fromFile(const std::filesystem::path& path,
                                                             bool developerToolsBuild) {
  std::string error;
  AtomicFile::ReadProblem problem = AtomicFile::ReadProblem::None;
  auto content = AtomicFile::read(path, &error, kMaxSettingsBytes, &problem);
  if (!content) {
    const std::string name = "settings file " + path.string();
    // Each known problem gets fixed wording with the path in front; the sizes and reasons are
    // spelled out for the person who has to correct the file.
    switch (problem) {
      case AtomicFile::ReadProblem::NotRegularFile:
        return "cannot read " + name + ": it is not a regular file (a directory, device or pipe)";
      case AtomicFile::ReadProblem::TooLarge:
        return "cannot read " + name + ": it is larger than the limit of " + std::to_string(kMaxSettingsBytes) +
               " bytes";
      case AtomicFile::ReadProblem::Missing: return "cannot read " + name + ": " + std::strerror(ENOENT);
      // Keeps only what follows the last ": ", so that the path is not repeated: "open /a:
      // Permission denied" would leave "Permission denied".
      default: return "cannot read " + name + ": " + error.substr(error.rfind(": ") + 2);
    }
  }
  return fromJsonText(*content, "settings file " + path.string(), developerToolsBuild);
}

// Writes the values in effect and not the text that was loaded: "https" is the result of
// httpsInEffect, the collectors carry their ports, and the defaults are included.
nlohmann::json AppSettings::toJson(bool withSecrets) const {
  // Created explicitly as an object, so that without pins the output is {} and not null.
  json pins = json::object();
  for (const auto& [host, path] : hostPins) pins[host] = path;
  json cacheParts = json::array();
  // Masks each part separately, so the output keeps its three-element form with or without
  // secrets.
  for (const auto& part : secrets.responseCacheKeyParts) cacheParts.push_back(withSecrets ? part : kRedacted);
  json patchParts = json::array();
  for (const auto& part : secrets.scriptPatchKeyParts) patchParts.push_back(withSecrets ? part : kRedacted);
  // Masks an empty value as well, so the output does not tell whether a secret has been set.
  auto secret = [&](const std::string& value) { return withSecrets ? value : std::string(kRedacted); };
  // The library turns a braced list into an object only if every element is a pair that starts
  // with a string. One entry of another form would turn the whole document into an array.
  json doc{
      {"environment", environment},
      {"hosts",
       {{"development", hosts.development},
        {"test", hosts.test},
        {"preProduction", hosts.preProduction},
        {"production", hosts.production}}},
      {"https", https},
      {"pinnedCertificate", pinnedCertificate},
      {"hostPins", pins},
      {"developerTestUrl", developerTestUrl},
      {"transferAssetPath", transferAssetPath},
      {"accountService", accountService},
      {"accountServiceWebHost", accountServiceWebHost},
      {"accountCentreHost", accountCentreHost},
      {"accountKitHotline", accountKitHotline},
      {"wechatApiHost", wechatApiHost},
      {"webUserAgent", webUserAgent},
      {"fileServer", fileServer},
      {"chatBaseUrl", chatBaseUrl},
      {"collector", collector},
      {"collectorHosts",
       {{"home", collectorHosts.home},
        {"hongKong", collectorHosts.hongKong},
        {"india", collectorHosts.india},
        {"russia", collectorHosts.russia},
        {"us", collectorHosts.us}}},
      {"collectorTimeouts",
       {{"connect", collectorTimeouts.connect},
        {"send", collectorTimeouts.send},
        {"read", collectorTimeouts.read}}},
      {"collectorConfigUrl", collectorConfigUrl},
      {"collectorConfigTimeout", collectorConfigTimeout},
      {"trustedHosts", trustedHosts},
      {"pushAppKey", pushAppKey},
      {"secureKeyboardCertificate", secureKeyboardCertificate},
      {"share",
       {{"wechatAppId", share.wechatAppId},
        {"qqAppId", share.qqAppId},
        {"weiboAppKey", share.weiboAppKey},
        {"redirectUrl", share.redirectUrl},
        {"weiboRedirectUrl", share.weiboRedirectUrl}}},
      {"ssoWeb",
       {{"primaryHost", ssoPrimaryHost()}, {"secondaryHost", ssoSecondaryHost()}, {"domainText", ssoWeb.domainText}}},
      {"secrets",
       {{"responseCacheKeyParts", cacheParts},
        {"accountTokenSalt", secret(secrets.accountTokenSalt)},
        {"wechatAppSecret", secret(secrets.wechatAppSecret)},
        {"weiboAppSecret", secret(secrets.weiboAppSecret)},
        {"scriptPatchKeyParts", patchParts},
        {"fileUploadSignKey", secret(secrets.fileUploadSignKey)}}},
  };
  // Written only when set, so a missing key in the output means that no fixed seed or start time
  // is in use.
  if (randomSeed) doc["randomSeed"] = *randomSeed;
  if (clockStart) doc["clockStart"] = clockText(*clockStart);
  // count() gives the bare number in the member's own unit. The key names are right only as long
  // as the first two members count milliseconds and the last two count seconds.
  doc["scriptHostGraceMs"] = scriptHostGrace.count();
  doc["scriptHostStartMs"] = scriptHostStart.count();
  doc["idleQuietSeconds"] = idleQuietLimit.count();
  doc["idleLimitSeconds"] = idleLimit.count();
  return doc;
}

// Always works in UTC, so the machine's time zone has no effect; 0 gives 1970-01-01T00:00:00Z. For
// four-digit years this is the form that parseClockText reads.
std::string AppSettings::clockText(int64_t epochSeconds) {
  const std::time_t at = static_cast<std::time_t>(epochSeconds);
  std::tm utc{};
  ::gmtime_r(&at, &utc);
  // A four-digit year needs 20 characters and the terminating null, which fits well.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::optional<int64_t> AppSettings::parseClockText(std::string_view text) {
  // Exactly YYYY-MM-DDTHH:MM:SSZ; a date that does not exist (02-30) is
  // refused rather than carried into the next month.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // "d" in the shape stands for any digit, and any other character must match exactly. After
    // this loop number() can subtract '0' without further checks.
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  auto number = [&](size_t at, size_t length) {
    int value = 0;
    for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  std::tm utc{};
  // struct tm counts years from 1900 and months from 0, so 2026-12 is stored as 126 and 11.
  utc.tm_year = number(0, 4) - 1900;
  utc.tm_mon = number(5, 2) - 1;
  utc.tm_mday = number(8, 2);
  utc.tm_hour = number(11, 2);
  utc.tm_min = number(14, 2);
  utc.tm_sec = number(17, 2);
  if (utc.tm_year < 70) return std::nullopt;
  // timegm normalises its argument in place, so the requested fields have to be copied before the
  // call.
  const std::tm asked = utc;
  const std::time_t at = ::timegm(&utc);
  // A field that changed was out of range. 2026-02-30 comes back as 2 March, so the month is 2
  // instead of 1 and the text is refused. Hour 24 and second 60 are carried over and refused in
  // the same way.
  if (utc.tm_year != asked.tm_year || utc.tm_mon != asked.tm_mon || utc.tm_mday != asked.tm_mday ||
      utc.tm_hour != asked.tm_hour || utc.tm_min != asked.tm_min || utc.tm_sec != asked.tm_sec) {
    return std::nullopt;
  }
  return static_cast<int64_t>(at);
}

const AppSettings& AppSettings::shared() {
  std::lock_guard lock(sharedMutex());
  return sharedStorage();
}

// Seeds the random source under the same lock that guards the replacement, so two callers cannot
// leave the seed of one with the settings of the other. The seed is passed on even when none is
// set.
void AppSettings::setShared(AppSettings settings) {
  std::lock_guard lock(sharedMutex());
  RandomSource::seed(settings.randomSeed);
  sharedStorage() = std::move(settings);
}

// Returns the message on failure and nothing on success, so a result that tests true means an
// error. The shared settings are replaced only after the whole file has been accepted.
std::optional<std::string> AppSettings::loadFile(const std::filesystem::path& path) {
  auto result = fromFile(path);
  if (auto* error = std::get_if<std::string>(&result)) return *error;
  setShared(std::move(std::get<AppSettings>(result)));
  return std::nullopt;
}

}  // namespace qf::platform
