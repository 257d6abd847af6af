#include "accountkit/service/RQASUserManager.h"

#include <cstring>

#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASToastView.h"
#include "accountkit/service/RQASUserManagerState.h"
#include "accountkit/service/RQASWebSSOHandler.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/net/PercentEncoding.h"

namespace qf::accountkit {
namespace {

std::mutex gSharedMutex;
std::shared_ptr<RQASUserManager> gShared;

constexpr const char* kUserAgentKey = "UserAgent";
constexpr const char* kUserAgentToken = " quor.loginsdk.ios";

std::string normalisedLanguage(const std::string& language) {
  if (language == "zh-cn" || language == "zh-hk" || language == "en-us") return language;
  return "en-us";
}

// The web view's agent: what an earlier registration left, else the setting.
std::string webViewUserAgent() {
  if (auto registered = platform::UserDefaults::standard().stringForKey(kUserAgentKey)) return *registered;
  return platform::AppSettings::shared().webUserAgent;
}

}  // namespace

std::optional<std::string> RQAS_pathSegment(std::string_view value) {
  if (value.empty() || value == "." || value == "..") return std::nullopt;
  return platform::percentEncode(value, platform::kPathSegmentMarks);
}

RQASUserManager::RQASUserManager() : state_(std::make_unique<State>()) {
  keychainWrapper_ = std::make_unique<RQASKeychainItemWrapper>("UserManagerIdentifier", kRQASAccessGroupSuffix);
  // The kit never writes this entry; an older installation might have.
  if (auto stored = keychainWrapper_->objectForKey("currentUser")) {
    auto parsed = platform::BoundedJson::parse(*stored).value_or(nlohmann::json(nlohmann::json::value_t::discarded));
    if (auto user = RQUserModel::decode(parsed)) state_->innerCurrentUser = std::make_shared<RQUserModel>(*user);
  }
}

RQASUserManager& RQASUserManager::defaultUserManager() { return *sharedPointer(); }

std::shared_ptr<RQASUserManager> RQASUserManager::sharedPointer() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) {
    gShared = std::make_shared<RQASUserManager>();
    platform::Runtime::addRestartHook("accountkit.service", [] {
      RQASUserManager::resetShared();
      RQASNetworkManager::resetShared();
    });
  }
  return gShared;
}

void RQASUserManager::resetShared() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  gShared.reset();
}

// ---- Set-up

void RQASUserManager::registerWithPlatform(const OptionalText& platform, const std::string& region,
                                           const std::string& language) {
  RQASExceptionManager::assertNonnullArgument(platform);
  auto manager = sharedPointer();
  {
    std::lock_guard<std::mutex> lock(manager->mutex_);
    manager->state_->platform = *platform;
    manager->state_->region = region;
    manager->state_->language = normalisedLanguage(language);
    manager->state_->registered = true;
  }
  std::string agent = webViewUserAgent();
  // A second set-up in one run must not append the kit's token twice.
  if (agent.size() < std::strlen(kUserAgentToken) ||
      agent.compare(agent.size() - std::strlen(kUserAgentToken), std::string::npos, kUserAgentToken) != 0)
    agent += kUserAgentToken;
  platform::UserDefaults::standard().registerDefaults({{kUserAgentKey, agent}});
  manager->refreshBaseInfo(*platform, region);
}

void RQASUserManager::refreshBaseInfo(const std::string& platform, const std::string& country) {
  RQASNetworkManager::sharedNetworkManager().resetRequestManagers();
  setCurrentCountryInfoModel(std::nullopt);
  setCurrentCountryCodeModel(nullptr);
  if (partnerKeys().superIDAppId) setSuperIDLanguage();
  std::weak_ptr<RQASUserManager> weak = shared_from_this();
  requestCountryInfoWithPlatform(
      platform, country,
      [weak](const nlohmann::json&) {
        if (auto self = weak.lock()) self->registerCommonInfo();
      },
      [weak](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(message);
        if (auto self = weak.lock()) self->registerCommonInfo();
      });
}

void RQASUserManager::registerCommonInfo() {
  requestSMSMessageChannel();
  requestRegionInfoSuccess(nullptr, nullptr);
  requestContinentCountryCodeSuccess(nullptr, nullptr);
  auto token = ssoToken();
  if (isUserLogin() && token) {
    std::weak_ptr<RQASUserManager> weak = shared_from_this();
    checkTokenValid(
        token,
        [weak](const nlohmann::json&) {
          if (auto self = weak.lock())
            self->updateCurrentUserInfoSuccess([](std::shared_ptr<RQUserModel>) {},
                                               [](const std::optional<RQASError>&, const nlohmann::json&,
                                                  const std::string&) {});
        },
        [](const std::optional<RQASError>&, const nlohmann::json&, const std::string&) {});
  }
}

void RQASUserManager::requestSMSMessageChannel() {
  std::weak_ptr<RQASUserManager> weak = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kMsgChannel, nlohmann::json::object(),
      [weak](const nlohmann::json& answer) {
        auto self = weak.lock();
        auto bean = answer.find("bean");
        if (!self || bean == answer.end() || !bean->is_object()) return;
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->state_->regMessageChannel = RQAS_safeStringForKey(*bean, "reg");
        self->state_->resetPwdMessageChannel = RQAS_safeStringForKey(*bean, "resetpwd");
      },
      nullptr);
}

void RQASUserManager::setLogType(unsigned mask) { RQASLogger::setLogType(mask); }

void RQASUserManager::setToastType(unsigned mask) { RQASToastView::setEnabledToastType(mask); }

void RQASUserManager::setCustomTouchIdInAppSetting(bool enabled) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setBool(kRQASCustomTouchIdKey, enabled);
  defaults.synchronize();
}

std::optional<bool> RQASUserManager::readCustomTouchIdFromAppSetting() {
  return platform::UserDefaults::standard().boolForKey(kRQASCustomTouchIdKey);
}

void RQASUserManager::checkPlatform() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!state_->registered)
    throw RQASExceptionManager::exceptionWithName(kRQASInvalidUsageException, kRQASInvalidUsageReason);
}

// ---- Held values

std::string RQASUserManager::platform() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->platform;
}

std::string RQASUserManager::region() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->region;
}

std::string RQASUserManager::language() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->language;
}

RQASUserManager::OptionalText RQASUserManager::userProtocolUrl() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->userProtocolUrl;
}

RQASUserManager::OptionalText RQASUserManager::regMessageChannel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->regMessageChannel;
}

RQASUserManager::OptionalText RQASUserManager::resetPwdMessageChannel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->resetPwdMessageChannel;
}

std::optional<std::vector<std::shared_ptr<RQASCountryCodeModel>>> RQASUserManager::countryCodes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->countryCodes;
}

std::optional<std::vector<std::shared_ptr<RQASContinentCountryCodeModel>>> RQASUserManager::continentCountryCodes()
    const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->continentCountryCodes;
}

std::optional<std::vector<std::shared_ptr<RQASRegionModel>>> RQASUserManager::innerRegionArray() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->innerRegionArray;
}

std::optional<RQASCountryInfoModel> RQASUserManager::currentCountryInfoModel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->countryInfo;
}

void RQASUserManager::setCurrentCountryInfoModel(std::optional<RQASCountryInfoModel> info) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_->countryInfo = std::move(info);
}

std::shared_ptr<RQASCountryCodeModel> RQASUserManager::currentCountryCodeModel() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_->countryCodeModel || !state_->continentCountryCodes) return state_->countryCodeModel;
  for (const auto& continent : *state_->continentCountryCodes) {
    for (const auto& row : continent->countries) {
      if (row && row->countryId == state_->region) {
        state_->countryCodeModel = row;
        return row;
      }
    }
  }
  return nullptr;
}

void RQASUserManager::setCurrentCountryCodeModel(std::shared_ptr<RQASCountryCodeModel> row) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_->countryCodeModel = std::move(row);
}

// ---- Session

std::shared_ptr<RQUserModel> RQASUserManager::currentUser() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_->innerCurrentUser || state_->loggedOut) return state_->innerCurrentUser;
  }
  auto loaded = loadStoredUser();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!state_->innerCurrentUser && !state_->loggedOut) state_->innerCurrentUser = loaded;
  return state_->innerCurrentUser;
}

std::shared_ptr<RQUserModel> RQASUserManager::loadStoredUser() {
  auto& store = platform::SecureItemStore::shared();
  platform::SecureItem item;
  if (store.copy(kRQASSessionService, kRQASSessionAccount, "", &item) == platform::kSecSuccess) {
    if (item.data.empty()) {
      // What a logout leaves when the store could not delete the session.
      store.remove(kRQASSessionService, kRQASSessionAccount, "");
      return nullptr;
    }
    auto parsed = platform::BoundedJson::parse(
                      std::string_view(reinterpret_cast<const char*>(item.data.data()), item.data.size()))
                      .value_or(nlohmann::json(nlohmann::json::value_t::discarded));
    std::string why;
    if (auto user = RQUserModel::decode(parsed, &why)) return std::make_shared<RQUserModel>(*user);
    RQASLogger::logWithType(RQASLogTypeWarning, "The stored session could not be read and is dropped: " +
                                                    (parsed.is_discarded() ? std::string("not JSON") : why));
    store.remove(kRQASSessionService, kRQASSessionAccount, "");
    return nullptr;
  }
  // A plain copy left by an earlier version moves into the secure store once.
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.hasKey(kRQASLegacyUserInfoKey)) return nullptr;
  nlohmann::json legacy = nlohmann::json::value_t::discarded;
  if (auto dict = defaults.dictionaryForKey(kRQASLegacyUserInfoKey)) {
    legacy = *dict;
  } else if (auto text = defaults.stringForKey(kRQASLegacyUserInfoKey)) {
    legacy = platform::BoundedJson::parse(*text).value_or(nlohmann::json(nlohmann::json::value_t::discarded));
  } else if (auto data = defaults.dataForKey(kRQASLegacyUserInfoKey)) {
    legacy = platform::BoundedJson::parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))
                 .value_or(nlohmann::json(nlohmann::json::value_t::discarded));
  }
  std::string why = "not an archive";
  auto user = legacy.is_discarded() ? std::nullopt : RQUserModel::decode(legacy, &why);
  if (!user) {
    dropLegacySession();
    RQASLogger::logWithType(RQASLogTypeWarning, "The stored user in user defaults could not be read and is dropped: " + why);
    return nullptr;
  }
  // The plain copy goes only once the secure store holds the session, so a
  // failed write leaves it for the next start to move again.
  if (storeSession(*user)) dropLegacySession();
  return std::make_shared<RQUserModel>(*user);
}

namespace {

platform::SecureItem sessionItem(const std::string& archive) {
  platform::SecureItem item;
  item.service = kRQASSessionService;
  item.account = kRQASSessionAccount;
  item.accessibility = "kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly";
  item.data.assign(archive.begin(), archive.end());
  return item;
}

}  // namespace

bool RQASUserManager::storeSession(const RQUserModel& user) {
  auto& store = platform::SecureItemStore::shared();
  auto item = sessionItem(user.encode().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  int32_t status = store.copy(kRQASSessionService, kRQASSessionAccount, "", nullptr) == platform::kSecSuccess
                       ? store.update(kRQASSessionService, kRQASSessionAccount, "", item)
                       : store.add(item);
  if (status != platform::kSecSuccess)
    RQASLogger::logWithType(RQASLogTypeError, "The session could not be stored (status " + std::to_string(status) + ")");
  return status == platform::kSecSuccess;
}

void RQASUserManager::dropLegacySession() {
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.hasKey(kRQASLegacyUserInfoKey)) return;
  defaults.removeObjectForKey(kRQASLegacyUserInfoKey);
  defaults.synchronize();
}

void RQASUserManager::clearStoredSession() {
  auto& store = platform::SecureItemStore::shared();
  int32_t status = store.remove(kRQASSessionService, kRQASSessionAccount, "");
  if (status != platform::kSecSuccess && status != platform::kSecItemNotFound) {
    // An empty session is never used, so the next start stays logged out.
    int32_t overwrite = store.update(kRQASSessionService, kRQASSessionAccount, "", sessionItem(""));
    RQASLogger::logWithType(RQASLogTypeError, "The session could not be deleted (status " + std::to_string(status) +
                                                  "); overwriting it " +
                                                  (overwrite == platform::kSecSuccess
                                                       ? std::string("succeeded")
                                                       : "failed too (status " + std::to_string(overwrite) + ")"));
  }
  dropLegacySession();
}

RQASUserManager::OptionalText RQASUserManager::ssoToken() {
  auto user = currentUser();
  return user ? user->ssoToken : std::nullopt;
}

RQASUserManager::OptionalText RQASUserManager::tvToken() {
  auto user = currentUser();
  return user ? user->tvToken : std::nullopt;
}

bool RQASUserManager::isUserLogin() { return currentUser() != nullptr; }

void RQASUserManager::saveUser(const std::shared_ptr<RQUserModel>& user, const OptionalText& sso, const OptionalText& tv) {
  if (!user) return;
  std::string tag = touchIdTagWithUserId(user->uid);
  user->ssoToken = sso;
  user->tvToken = tv;
  auto previous = currentUser();
  if (previous && previous->uid == user->uid && !user->userConnect) user->userConnect = previous->userConnect;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_->innerCurrentUser = user;
    state_->loggedOut = false;
  }
  // A plain copy left by an earlier version holds an older session.
  storeSession(*user);
  dropLegacySession();
  auto record = RQASLiteUserInKeychain::initWithRQUserModel(*user);
  record.uid = user->uid;
  record.token = sso.value_or("");
  record.touchIdTag = tag;
  if (!user->isThirdParty()) keychainSaveUser(record);
}

bool RQASUserManager::saveIfStillCurrent(const std::shared_ptr<RQUserModel>& user, const OptionalText& sso,
                                         const OptionalText& tv) {
  auto current = currentUser();
  if (!user || !current || current->uid != user->uid || current->ssoToken != sso) {
    RQASLogger::logWithType(RQASLogTypeWarning, "A profile refresh ended after its session did and is not saved");
    return false;
  }
  saveUser(user, sso, tv);
  return true;
}

void RQASUserManager::logout() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_->innerCurrentUser.reset();
    state_->loggedOut = true;
  }
  googleLogout();
  clearStoredSession();
  platform::NotificationCenter::defaultCenter().post(kRQASDidLogoutNotification);
}

void RQASUserManager::finishLogin(const std::shared_ptr<RQUserModel>& user, const UserBlock& success) {
  // Queued after the history record that the save queued, so a screen's own
  // record update in its success closure lands last.
  platform::RunLoop::main().post([user, success] {
    platform::NotificationCenter::defaultCenter().post(kRQASDidLoginNotification, user);
    if (success) success(user);
  });
}

void RQASUserManager::handleNetworkFailure(const std::optional<nlohmann::json>& answer,
                                           const std::optional<RQASError>& error, const RQASFailureBlock& block) {
  if (answer && answer->is_object()) {
    auto code = answer->find("errorCode");
    nlohmann::json errorCode = code == answer->end() || code->is_null() ? nlohmann::json(0) : *code;
    std::string message = RQAS_safeStringForKey(*answer, "message");
    RQASLogger::logWithType(RQASLogTypeError, "error: " + message);
    if (block) block(std::nullopt, errorCode, message);
    return;
  }
  RQASLogger::logWithType(RQASLogTypeError, error ? error->description : std::string("the answer is not a JSON object"));
  if (block) block(error, 0, RQAS_kitText(kTextNetworkFailed));
}

void RQASUserManager::handleNetworfSuccess(const nlohmann::json& answer, UserBlock success, RQASFailureBlock failure) {
  auto bean = answer.is_object() ? answer.find("bean") : answer.end();
  if (!answer.is_object() || bean == answer.end() || !bean->is_object()) {
    RQASLogger::logWithType(RQASLogTypeError, kTextBadData);
    if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadData));
    return;
  }
  auto user = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary(*bean));
  std::string sso = RQAS_safeStringForKey(answer, "sso_tk");
  std::string tv = RQAS_safeStringForKey(answer, "tv_token");
  std::optional<nlohmann::json> connect;
  if (auto it = bean->find("user_connect"); it != bean->end()) connect = *it;
  auto self = shared_from_this();
  updateUserInfoWithUID(
      user->uid,
      [self, sso, tv, connect, success, failure](std::shared_ptr<RQUserModel> record) {
        if (RQAS_refusedSessionValues({sso, tv, record->uid}, failure)) return;
        record->userConnect = connect;
        self->saveUser(record, sso, tv);
        self->finishLogin(record, success);
      },
      [failure](const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message) {
        RQASLogger::logWithType(RQASLogTypeError, message);
        if (failure) failure(error, code, message);
      });
}

}  // namespace qf::accountkit
