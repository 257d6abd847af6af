/*
 * Keeps three pay parameters, each of which a stored value may replace. The getters go through
 * withOverride, which can write the field it reads; that is why the fields are mutable and the
 * getters const. The cache methods write field and store together, while removeStrs clears the
 * store only.
 */
#include "features/buy/models/ZQRBasicParamsModel.h"

#include "model/ZQRModelMap.h"
#include "platform/runtime/UserDefaults.h"

namespace qf::buy {
namespace {

// The overrides redirect payments, so only builds with the developer page
// (their only writer) read them; there a stored value replaces the field and
// stays in it after the override is gone.
std::string withOverride(const char* key, std::optional<std::string>& value) {
#if QORFINITY_DEVELOPER_TOOLS
  // Without a stored value the field keeps what the mapping or a cache method gave it.
  if (auto stored = platform::UserDefaults::standard().stringForKey(key)) value = *stored;
#else
  (void)key;
#endif
  // A field with no value reads as empty text here, so this result can't tell "not given" from
  // "given but empty".
  return value.value_or(std::string());
}

void storeOverride(const char* key, const std::string& value) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(key, value);
  defaults.synchronize();
}

}  // namespace

std::string ZQRBasicParamsModel::serverURL() const { return withOverride(kUrlKey, serverURL_); }
std::string ZQRBasicParamsModel::partnerId() const { return withOverride(kPartnerIdKey, partnerId_); }
std::string ZQRBasicParamsModel::appId() const { return withOverride(kAppIdKey, appId_); }

std::optional<std::string> ZQRBasicParamsModel::partnerIdIfGiven() const {
  // Called only for its effect on the field; its return value would turn none into an empty
  // string.
  withOverride(kPartnerIdKey, partnerId_);
  return partnerId_;
}

void ZQRBasicParamsModel::cacheUrl(const std::string& url) {
  // The field is set as well as the store, so the new value also holds in builds that don't read
  // overrides.
  serverURL_ = url;
  storeOverride(kUrlKey, url);
}

void ZQRBasicParamsModel::cachePartnerId(const std::string& partnerId) {
  partnerId_ = partnerId;
  storeOverride(kPartnerIdKey, partnerId);
}

void ZQRBasicParamsModel::cacheAppId(const std::string& appId) {
  appId_ = appId;
  storeOverride(kAppIdKey, appId);
}

void ZQRBasicParamsModel::removeStrs() {
  auto& defaults = platform::UserDefaults::standard();
  for (const char* key : {kUrlKey, kPartnerIdKey, kAppIdKey}) defaults.removeObjectForKey(key);
  defaults.synchronize();
}

void ZQRBasicParamsModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("serverURL", serverURL_);
  map.field("partnerId", partnerId_);
  map.field("appId", appId_);
}

}  // namespace qf::buy
