#pragma once

// What the client builds in but a deployment must be able to change: hosts,
// switches and the built-in secrets. Loaded once at start from an optional
// JSON file; every key is optional and keeps its built-in value when absent.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::platform {

struct EnvironmentHosts {
  std::string development;
  std::string test;
  std::string preProduction;
  std::string production;
};

struct CollectorHosts {
  std::string home;
  std::string hongKong;
  std::string india;
  std::string russia;
  std::string us;
};

// Seconds.
struct CollectorTimeouts {
  double connect = 10;
  double send = 10;
  double read = 10;
};

struct AppSecrets {
  // Three texts of 8 ASCII digits; joined they form the response cache key.
  std::array<std::string, 3> responseCacheKeyParts;
  // Salt of the account service's signed header; 40 ASCII letters and digits.
  std::string accountTokenSalt;
  // App secrets of the share service's WeChat and Weibo platforms.
  std::string wechatAppSecret;
  std::string weiboAppSecret;
  // Three texts of 8 ASCII digits; joined they form the script-patch store key.
  std::array<std::string, 3> scriptPatchKeyParts;
  // Signs document-photo upload addresses; 32 lower-case hex characters
  // agreed with the file server.
  std::string fileUploadSignKey;
};

// Whether `key` has the form of secrets.fileUploadSignKey: exactly 32
// lower-case hexadecimal characters.
bool isFileUploadSignKey(std::string_view key);

// The share service's platform ids; an empty id leaves its platform out.
struct ShareSettings {
  std::string wechatAppId;
  std::string qqAppId;
  std::string weiboAppKey;
  std::string redirectUrl;       // WeChat and QQ
  std::string weiboRedirectUrl;
};

// The account service's SSO web hosts the web-session synchroniser loads its
// set-status page from: the primary one when the web pages' address
// contains `domainText` (any case; an empty text matches nothing), else the
// secondary one. A host left unset is `accountServiceWebHost`.
struct SsoWebSettings {
  std::optional<std::string> primaryHost;
  std::optional<std::string> secondaryHost;
  std::string domainText;
};

class AppSettings {
 public:
  // Built-in values.
  AppSettings();

  int environment = 3;  // 0 development, 1 test, 2 pre-production, 3 production
  EnvironmentHosts hosts;
  // The value in effect: a file's `false` only reaches it in developer builds.
  bool https = true;
  std::string pinnedCertificate;  // relative: a bundle resource; absolute: a file
  std::map<std::string, std::string> hostPins;
  std::string developerTestUrl;
  // REST path (relative to the REST host) of the transfer asset query; empty:
  // the query is not sent and fails.
  std::string transferAssetPath;
  std::string accountService;  // always ends in "/"
  std::string accountServiceWebHost;
  // The account centre's web host (host with optional port).
  std::string accountCentreHost;
  std::string wechatApiHost;
  // The account kit's service hotline, dialled through a "tel:" address.
  std::string accountKitHotline;
  std::string webUserAgent;
  std::string fileServer;
  // The customer-service chat server used when the user info names none.
  std::string chatBaseUrl;
  // host:port, an IPv6 address in brackets ("[::1]:80"); port 80 when the
  // file gives none. The same form for each of collectorHosts.
  std::string collector;
  CollectorHosts collectorHosts;
  CollectorTimeouts collectorTimeouts;
  std::string collectorConfigUrl;
  double collectorConfigTimeout = 10;
  std::vector<std::string> trustedHosts;
  // App key of the share service, also the push client's.
  std::string pushAppKey;
  // The secure password keyboard's certificate: base64 of its DER form, no
  // line breaks; empty when the deployment has none.
  std::string secureKeyboardCertificate;
  // Seeds the random choices pages make (RandomSource) when these settings
  // take effect; none: the system's generator.
  std::optional<uint64_t> randomSeed;
  // How much longer than a page script's or a coupon rule's time limit the
  // client waits for its script host before it ends the host.
  std::chrono::milliseconds scriptHostGrace{250};
  // How long a new script host may take to answer its first frame before
  // its page or count fails as having no host.
  std::chrono::milliseconds scriptHostStart{5000};
  // How long a script's `idle` waits with nothing arriving or going out for
  // the requests still in flight before it gives up: longer than any
  // request's time-out, so only a transfer the client forgot to bound
  // reaches it.
  std::chrono::seconds idleQuietLimit{300};
  // How long a script's `idle` waits for requests in flight at all, however
  // they move: a server that trickles for ever cannot hold a script.
  std::chrono::seconds idleLimit{600};
  // Where the client's clock starts, in seconds since 1970 (UTC); the file
  // gives it as "2026-12-15T02:00:00Z". None: the system's time.
  std::optional<int64_t> clockStart;
  // That form of a time, and its reading (none for any other text).
  static std::string clockText(int64_t epochSeconds);
  static std::optional<int64_t> parseClockText(std::string_view text);
  ShareSettings share;
  SsoWebSettings ssoWeb;
  AppSecrets secrets;

  // Notes for the person starting the client (a setting that was ignored),
  // never holding a secret.
  std::vector<std::string> warnings;

  // REST and web host of the configured environment ("" outside 0 to 3).
  std::string restHost() const;
  std::string webHost() const;
  // The SSO web hosts in effect.
  std::string ssoPrimaryHost() const { return ssoWeb.primaryHost.value_or(accountServiceWebHost); }
  std::string ssoSecondaryHost() const { return ssoWeb.secondaryHost.value_or(accountServiceWebHost); }
  static const char* environmentName(int environment);

  // Whether requests use https with pinning, given the configured value and
  // the kind of build: plain http is reserved to developer builds.
  static bool httpsInEffect(bool configured, bool developerToolsBuild);
  static constexpr bool kDeveloperToolsBuild =
#ifdef QORFINITY_DEVELOPER_TOOLS
      true;
#else
      false;
#endif

  // Parses a settings document. `source` names it in error messages. Error
  // messages name the offending key and never quote a value.
  static std::variant<AppSettings, std::string> fromJsonText(std::string_view text, std::string_view source,
                                                             bool developerToolsBuild = kDeveloperToolsBuild);
  static std::variant<AppSettings, std::string> fromFile(const std::filesystem::path& path,
                                                         bool developerToolsBuild = kDeveloperToolsBuild);

  // The settings as a JSON document in the file's form, secrets replaced by
  // "***" unless asked for.
  nlohmann::json toJson(bool withSecrets = false) const;

  // The process-wide settings (built-in values until something is loaded);
  // setting them seeds RandomSource with randomSeed.
  // They are set at start-up (or by a test) before other threads read them;
  // the reference stays valid, its contents change with setShared().
  static const AppSettings& shared();
  static void setShared(AppSettings settings);
  // Loads the file into the shared settings; on error the shared settings
  // stay as they were and the message is returned.
  static std::optional<std::string> loadFile(const std::filesystem::path& path);
};

}  // namespace qf::platform
