/*
 * Resolves the backend hosts and switches of the run from one set of fields guarded by a mutex.
 * Loading takes the settings' values and wipes the overrides in memory and in the user defaults;
 * afterwards a host lookup prefers the override of the current environment and falls back to the
 * built-in host. Developer builds can also change the fields directly, or store a text and read it
 * back into them. The mutex is not recursive, so methods that call other locking methods must not
 * hold it while doing so.
 */
#include "shell/services/ZQRConstant.h"

#include <array>

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"

namespace qf::shell {
namespace {

// Indexed by environment number, in the same order as the cases of builtInHost() and the override
// arrays: 2 is "pre_produce_ads" here and hosts.preProduction there. Reordering one alone would
// pair a host with the wrong environment.
constexpr std::array<const char*, 4> kAdsKeys{"dev_ads", "test_ads", "pre_produce_ads", "produce_ads"};
constexpr std::array<const char*, 4> kH5Keys{"dev_h5", "test_h5", "pre_produce_h5", "produce_h5"};

// Guards each index into the four-element arrays; `config` itself may hold any int.
bool validEnvironment(int environment) { return environment >= 0 && environment <= 3; }

const std::string& builtInHost(int environment) {
  const auto& hosts = platform::AppSettings::shared().hosts;
  // Static because the function returns a reference, which must outlive the call in the default
  // case too.
  static const std::string none;
  switch (environment) {
    case 0: return hosts.development;
    case 1: return hosts.test;
    case 2: return hosts.preProduction;
    case 3: return hosts.production;
    default: return none;
  }
}

// A missing key or a value of another type, such as the number 1, leaves the field as it was.
void handleBool(bool* field, const char* key, const nlohmann::json& dic) {
  const auto it = dic.find(key);
  if (it != dic.end() && it->is_boolean()) *field = it->get<bool>();
}

}  // namespace

std::shared_ptr<ZQRConstant> ZQRConstant::share() {
  static std::shared_ptr<ZQRConstant> instance = [] {
    auto made = std::make_shared<ZQRConstant>();
    // The hook holds a weak reference, so registering it does not extend the instance's life.
    std::weak_ptr<ZQRConstant> weak = made;
    // Same object across a simulated restart, so an installed seam stays valid.
    platform::Runtime::addRestartHook("shell.ZQRConstant", [weak] {
      if (auto self = weak.lock()) self->load();
    });
    return made;
  }();
  return instance;
}

ZQRConstant::ZQRConstant() { load(); }

void ZQRConstant::load() {
  const auto& settings = platform::AppSettings::shared();
  {
    // This scope must end before clear(), which locks the same mutex.
    std::lock_guard lock(mutex_);
    f_.config = settings.environment;
    f_.certificate = settings.https;
    f_.safe = false;
    f_.wkwebview = true;
    f_.chatWkwebview = true;
  }
  // Runs before the stored dictionary is read and removes its key, so a choice saved by cache() is
  // not carried into this load.
  clear();
  auto stored = platform::UserDefaults::standard().dictionaryForKey(kAdrsConfig);
  if (!stored || !stored->is_object()) return;
  std::lock_guard lock(mutex_);
  if (auto it = stored->find("config"); it != stored->end() && it->is_number_integer()) f_.config = it->get<int>();
  handleBool(&f_.certificate, "certificate", *stored);
  handleBool(&f_.safe, "safe", *stored);
  handleBool(&f_.wkwebview, "wkwebview", *stored);
}

// Drops the overrides only; the environment and the switches keep their values. Hosts fall back to
// the built-in ones from here on.
void ZQRConstant::clear() {
  {
    std::lock_guard lock(mutex_);
    for (auto& o : f_.ads) o.reset();
    for (auto& o : f_.h5) o.reset();
    f_.ssl.reset();
  }
  auto& defaults = platform::UserDefaults::standard();
  defaults.removeObjectForKey(kAdrsConfig);
  for (const char* key : kAdsKeys) defaults.removeObjectForKey(key);
  for (const char* key : kH5Keys) defaults.removeObjectForKey(key);
  defaults.removeObjectForKey(kSslAds);
  defaults.synchronize();
  buy::ZQRBasicParamsModel::removeStrs();
}

// Only texts that are present replace a field; a missing key leaves the override in memory
// untouched, so this cannot remove one. The lock may span the reads because readTxtWithKey() does
// not take it.
void ZQRConstant::reloadTxts() {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < 4; ++i) {
    if (auto v = readTxtWithKey(kAdsKeys[i])) f_.ads[i] = v;
    if (auto v = readTxtWithKey(kH5Keys[i])) f_.h5[i] = v;
  }
  if (auto v = readTxtWithKey(kSslAds)) f_.ssl = v;
}

std::optional<std::string> ZQRConstant::readTxtWithKey(const std::string& key) {
  return platform::UserDefaults::standard().stringForKey(key);
}

// Writes a snapshot taken under the lock, which is released before the user defaults are touched.
// The chat switch and the host overrides are not part of it.
void ZQRConstant::cache() {
  nlohmann::json dic;
  {
    std::lock_guard lock(mutex_);
    // Stored as an unsigned number, as the environment has always been kept.
    dic = {{"config", static_cast<uint64_t>(static_cast<int64_t>(f_.config))},
           {"certificate", f_.certificate},
           {"safe", f_.safe},
           {"wkwebview", f_.wkwebview}};
  }
  auto& defaults = platform::UserDefaults::standard();
  defaults.setDictionary(kAdrsConfig, dic);
  defaults.synchronize();
}

// For environment 1 with `web` set, h5[1] wins if it has a value, even an empty text; otherwise
// hosts.test is used, the same built-in host as for REST. An environment outside 0 to 3 gives an
// empty host.
std::string ZQRConstant::hostOf(bool web) const {
  std::lock_guard lock(mutex_);
  if (!validEnvironment(f_.config)) return "";
  const auto& override = (web ? f_.h5 : f_.ads)[f_.config];
  return override ? *override : builtInHost(f_.config);
}

std::string ZQRConstant::rest_server_URL() const { return hostOf(false); }
std::string ZQRConstant::h5_server_URL() const { return hostOf(true); }

std::string ZQRConstant::h5_server_base_URL(bool developerToolsBuild) const {
  // The request core's rule: plain http only where a developer build allows it.
  bool secure = platform::AppSettings::httpsInEffect(bool_auth_ssl_certificate(), developerToolsBuild);
  // With an empty host the result is the bare scheme.
  return std::string(secure ? "https://" : "http://") + h5_server_URL();
}

bool ZQRConstant::usingWKWebView() const {
  return bool_wkwebview() && platform::ClassRegistry::shared().isRegistered("WKWebsiteDataStore");
}

int ZQRConstant::config() const { return read(&Fields::config); }

bool ZQRConstant::bool_auth_ssl_certificate() const { return read(&Fields::certificate); }

bool ZQRConstant::bool_safe() const { return read(&Fields::safe); }

bool ZQRConstant::bool_wkwebview() const { return read(&Fields::wkwebview); }

bool ZQRConstant::bool_chat_wkwebview() const { return read(&Fields::chatWkwebview); }

// None means either no override or an environment out of range; the caller cannot tell which.
std::optional<std::string> ZQRConstant::ads(int environment) const {
  std::lock_guard lock(mutex_);
  return validEnvironment(environment) ? f_.ads[environment] : std::nullopt;
}

std::optional<std::string> ZQRConstant::h5(int environment) const {
  std::lock_guard lock(mutex_);
  return validEnvironment(environment) ? f_.h5[environment] : std::nullopt;
}

std::optional<std::string> ZQRConstant::ads_ssl() const {
  std::lock_guard lock(mutex_);
  return f_.ssl;
}

#ifdef QORFINITY_DEVELOPER_TOOLS
// Not range-checked: a value such as 4 is kept, and the host lookups then return an empty text.
void ZQRConstant::setConfig(int config) { write(&Fields::config, config); }

void ZQRConstant::setBool_auth_ssl_certificate(bool on) { write(&Fields::certificate, on); }

void ZQRConstant::setBool_safe(bool on) { write(&Fields::safe, on); }

void ZQRConstant::setBool_wkwebview(bool on) { write(&Fields::wkwebview, on); }

void ZQRConstant::setBool_chat_wkwebview(bool on) { write(&Fields::chatWkwebview, on); }

void ZQRConstant::setAds(int environment, std::optional<std::string> host) {
  std::lock_guard lock(mutex_);
  if (validEnvironment(environment)) f_.ads[environment] = std::move(host);
}

void ZQRConstant::setH5(int environment, std::optional<std::string> host) {
  std::lock_guard lock(mutex_);
  if (validEnvironment(environment)) f_.h5[environment] = std::move(host);
}

void ZQRConstant::setAds_ssl(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  f_.ssl = std::move(text);
}

// `ssl` takes precedence and `h5` is then ignored. Otherwise the current environment picks the
// key: 1 with `h5` set stores under "test_h5". Out of range, nothing is stored.
void ZQRConstant::cacheTxt(const std::string& text, bool ssl, bool h5) {
  const char* key = nullptr;
  if (ssl) {
    key = kSslAds;
  } else {
    int environment = config();
    if (!validEnvironment(environment)) return;
    key = (h5 ? kH5Keys : kAdsKeys)[environment];
  }
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(key, text);
  defaults.synchronize();
  // Reads back every stored text, not just this one, so an override set only in memory is replaced
  // where its key has a stored text.
  reloadTxts();
}
#endif

}  // namespace qf::shell
