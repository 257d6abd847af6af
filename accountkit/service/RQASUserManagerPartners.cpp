// Partner logins, partner binding and the web SSO. This app registers no
// partner, so all of it stays dormant unless a port installs the SDKs.

#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASToastView.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASUserManagerState.h"
#include "accountkit/service/RQASWebSSOHandler.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/settings/AppSettings.h"

namespace qf::accountkit {
namespace {

using platform::partners::PartnerSdks;

// Sent as thirdType by superIDExchange, so every SuperID token exchange carries 21. The account
// service receives the number as it stands, so changing it changes what the service is asked.
constexpr unsigned kSuperIDType = 21;
// The kText strings in this group pass through RQAS_kitText before they reach a toast or a failure
// block, while log lines take the raw text. Keep that split when adding one.
constexpr const char* kTextLoading = "正在加载中";
constexpr const char* kTextNotAuthorised = "微信未授权";
constexpr const char* kTextCancelled = "用户取消";
constexpr const char* kTextThirdTokenFailed = "获取三方token失败";
constexpr const char* kTextBindingEmpty = "三方绑定信息为空";

// Scheme, host and path only: an opened URL's query carries partner codes.
std::string loggableURL(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  auto authority = out.find("://");
  if (authority != std::string::npos) {
    auto end = out.find('/', authority + 3);
    auto at = out.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at > authority) out.erase(authority + 3, at - authority - 2);
  }
  return out;
}

bool schemeStartsWith(const std::string& url, const std::string& prefix) {
  auto colon = url.find(':');
  std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
  return scheme.compare(0, prefix.size(), prefix) == 0;
}

// The host comes from the settings on each call, so a changed accountServiceWebHost shows up in
// the next URL built. The web logins hand these URLs to requestWebSSOWithRoute as the prefix their
// handler watches for, so the path must match the one the service redirects to.
std::string callbackURL(const char* scheme, const char* path) {
  return std::string(scheme) + "://" + platform::AppSettings::shared().accountServiceWebHost + path;
}

}  // namespace

std::string RQASUserManager::weiboCallbackURL() { return callbackURL("http", "/oauth/appsinacallbackdata"); }
std::string RQASUserManager::qqCallbackURL() { return callbackURL("http", "/oauth/appqqcallbackdata"); }
std::string RQASUserManager::twitterCallbackURL() { return callbackURL("https", "/oauth/apptwitterCallback"); }

RQASUserManager::PartnerKeys RQASUserManager::partnerKeys() const {
  // Returns a copy made under the lock, so callers can read several keys that belong together
  // while a registration may be writing. Call it without holding mutex_, which is a plain
  // std::mutex and would deadlock if taken twice on one thread.
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->keys;
}

bool RQASUserManager::registerInSuperID() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->registerInSuperID;
}

RQASUserManager::OptionalText RQASUserManager::superIDToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_->superIDToken;
}

// ---- Registration

void RQASUserManager::registerWeiboWithAppKey(const OptionalText& appKey, const OptionalText& redirectURI,
                                              std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate) {
  RQASExceptionManager::assertNonnullArgument(appKey);
  RQASExceptionManager::assertNonnullArgument(redirectURI);
  // Without an installed SDK the method logs and returns before anything is stored, so the keys
  // and the delegate keep their earlier values. The other registrations follow the same rule, some
  // of them without the log line.
  auto sdk = PartnerSdks::installed().weibo;
  if (!sdk) {
    RQASLogger::logWithType(RQASLogTypeWarning, "Weibo login is not available on this device");
    return;
  }
  sdk->registerApp(*appKey);
  sdk->enableDebugMode(true);
  // The SDK is called before the lock is taken, here and in the other registrations. The response
  // methods of this class lock mutex_ themselves, so an SDK that answered at once would block on a
  // lock held around the call.
  auto self = sharedPointer();
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->state_->keys.weiboAppKey = *appKey;
  // A blank redirect is replaced here, so once registration has run the stored value is usable as
  // it is. The value_or in weiboSSOLoginWithScope covers a login started without a registration.
  self->state_->keys.weiboRedirectURI = RQAS_isBlankString(*redirectURI) ? weiboCallbackURL() : *redirectURI;
  // Held weakly: the app keeps ownership of its delegate, and onWeiboResponse skips one that has
  // gone.
  self->state_->weiboDelegate = std::move(delegate);
}

void RQASUserManager::registerWechatWithAppKey(const OptionalText& appKey, const OptionalText& appSecret,
                                               std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate) {
  RQASExceptionManager::assertNonnullArgument(appKey);
  RQASExceptionManager::assertNonnullArgument(appSecret);
  auto sdk = PartnerSdks::installed().wechat;
  if (!sdk) {
    RQASLogger::logWithType(RQASLogTypeWarning, "WeChat login is not available on this device");
    return;
  }
  sdk->registerApp(*appKey);
  auto self = sharedPointer();
  std::lock_guard<std::mutex> lock(self->mutex_);
  // Both values are read back through partnerKeys() in wechatCodeExchange, which sends an empty
  // string for one that was never registered.
  self->state_->keys.wechatAppKey = *appKey;
  self->state_->keys.wechatAppSecret = *appSecret;
  self->state_->weixinDelegate = std::move(delegate);
}

void RQASUserManager::registerQQWithAppKey(const OptionalText& appKey,
                                           std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate) {
  RQASExceptionManager::assertNonnullArgument(appKey);
  auto sdk = PartnerSdks::installed().qq;
  if (!sdk) {
    RQASLogger::logWithType(RQASLogTypeWarning, "QQ login is not available on this device");
    return;
  }
  auto self = sharedPointer();
  // QQ receives the manager as its delegate here, at registration. Its authorize and handleOpenURL
  // calls take no delegate argument, unlike those of Weibo and WeChat, so a QQ login depends on
  // this step having run first.
  sdk->createOAuth(*appKey, self);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->state_->keys.qqAppKey = *appKey;
  self->state_->tencentDelegate = std::move(delegate);
}

void RQASUserManager::registerTwitterWithConsumerKey(const OptionalText& key, const OptionalText& secret,
                                                     std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate) {
  RQASExceptionManager::assertNonnullArgument(key);
  RQASExceptionManager::assertNonnullArgument(secret);
  auto sdk = PartnerSdks::installed().twitter;
  if (!sdk) return;
  sdk->start(*key, *secret);
  auto self = sharedPointer();
  std::lock_guard<std::mutex> lock(self->mutex_);
  // Only the consumer key is kept; the secret goes to the SDK and is not stored. The login itself
  // runs through the web route and does not read this key.
  self->state_->keys.twitterConsumerKey = *key;
  self->state_->twitterDelegate = std::move(delegate);
}

bool RQASUserManager::registerFacebookWithAppID(const OptionalText& appId, const OptionalText& appName,
                                                const nlohmann::json& launchOptions,
                                                std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate) {
  RQASExceptionManager::assertNonnullArgument(appId);
  RQASExceptionManager::assertNonnullArgument(appName);
  auto sdk = PartnerSdks::installed().facebook;
  // False means either that no SDK is installed or that didFinishLaunching itself answered false,
  // so a caller cannot tell the two apart from the result.
  if (!sdk) return false;
  sdk->setAppID(*appId);
  sdk->setDisplayName(*appName);
  auto self = sharedPointer();
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    // The id is stored in its own short scope so that the lock is free while didFinishLaunching
    // runs. The delegate is stored only after that call, so during the launch step the state still
    // holds the previous delegate.
    self->state_->keys.facebookAppID = *appId;
  }
  bool answer = sdk->didFinishLaunching(launchOptions);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->state_->facebookDelegate = std::move(delegate);
  return answer;
}

void RQASUserManager::registerGoogleWithClientID(const OptionalText& clientId,
                                                 std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate) {
  RQASExceptionManager::assertNonnullArgument(clientId);
  auto sdk = PartnerSdks::installed().google;
  if (!sdk) return;
  sdk->setClientID(*clientId);
  auto self = sharedPointer();
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->state_->keys.googleClientID = *clientId;
  self->state_->googleDelegate = std::move(delegate);
}

void RQASUserManager::registerSuerIDWithAppId(const OptionalText& appId, const OptionalText& appSecret,
                                              const OptionalText& signToken) {
  auto sdk = PartnerSdks::installed().superID;
  if (!sdk) {
    RQASLogger::logWithType(RQASLogTypeWarning, "Face login is not available on this device");
    return;
  }
  // These arguments may be absent. The SDK then gets empty strings, while the state keeps the
  // absent values, and that lets bindingCall leave the matching fields out of its request instead
  // of sending them empty.
  sdk->registerApp(appId.value_or(""), appSecret.value_or(""));
  auto self = sharedPointer();
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->state_->keys.superIDAppId = appId;
    self->state_->keys.superIDAppSecret = appSecret;
    self->state_->keys.superIDSignToken = signToken;
  }
  // Runs after the scope above has released the lock, because it goes back to the manager to ask
  // for the language.
  setSuperIDLanguage();
  sdk->removeThemeColor();
  sdk->setDelegate(self);
}

void RQASUserManager::setSuperIDLanguage() {
  auto sdk = PartnerSdks::installed().superID;
  if (!sdk) return;
  std::string language = defaultUserManager().language();
  // Exact match on the language string: "zh-cn" gives 1, "zh-hk" gives 3, and any other value,
  // such as "en" or "zh-CN", gives 2. The choice is made when this method runs, so a later
  // language change needs another call.
  sdk->setLanguageMode(language == "zh-cn" ? 1 : language == "zh-hk" ? 3 : 2);
}

// ---- Opened URLs

bool RQASUserManager::handleOpenURL(const std::string& url) {
  RQASLogger::logWithType(RQASLogTypeInfo, "Handle Open URL: " + loggableURL(url));
  auto sdks = PartnerSdks::installed();
  // WeChat and Weibo are given the manager with the URL, so their answers come back to
  // onWechatResponse and onWeiboResponse. QQ was given it at registration.
  auto self = sharedPointer();
  // Once a prefix matches, the decision is final: with that SDK missing the result is false and no
  // other partner is tried. False therefore means the URL was not handled, whether its scheme is
  // unknown or its partner is not installed.
  if (schemeStartsWith(url, "wx")) return sdks.wechat && sdks.wechat->handleOpenURL(url, self);
  if (schemeStartsWith(url, "wb")) return sdks.weibo && sdks.weibo->handleOpenURL(url, self);
  if (schemeStartsWith(url, "tencent")) return sdks.qq && sdks.qq->handleOpenURL(url);
  return false;
}

bool RQASUserManager::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                    const nlohmann::json& annotation) {
  auto sdks = PartnerSdks::installed();
  // Only Facebook and Google need the source application and the annotation, so they are decided
  // here. Everything else goes to the one-argument overload, which writes its own log line;
  // logging inside the branches keeps each URL to a single entry.
  if (schemeStartsWith(url, "fb")) {
    RQASLogger::logWithType(RQASLogTypeInfo, "Handle Open URL: " + loggableURL(url));
    return sdks.facebook && sdks.facebook->handleOpenURL(url, sourceApplication, annotation);
  }
  if (schemeStartsWith(url, "com.google")) {
    RQASLogger::logWithType(RQASLogTypeInfo, "Handle Open URL: " + loggableURL(url));
    return sdks.google && sdks.google->handleURL(url, sourceApplication, annotation);
  }
  return handleOpenURL(url);
}

bool RQASUserManager::handleWithApplication(const std::string& url, const nlohmann::json& options) {
  std::string source = RQAS_safeStringForKey(options, "UIApplicationOpenURLOptionsSourceApplicationKey");
  // json::value throws when called on something that is not an object, hence the is_object test.
  // Options of another type, or without the key, give a null annotation.
  nlohmann::json annotation = options.is_object() ? options.value("UIApplicationOpenURLOptionsAnnotationKey", nlohmann::json())
                                                  : nlohmann::json();
  return handleOpenURL(url, source, annotation);
}

void RQASUserManager::fbApplicationDidBecomeActive() {
  if (auto sdk = PartnerSdks::installed().facebook) sdk->activateApp();
}

bool RQASUserManager::isWechatAppInstalled() {
  // A missing SDK counts as "not installed", so callers need no separate check for a partner that
  // was never set up. The Weibo and QQ versions work the same way.
  auto sdk = PartnerSdks::installed().wechat;
  return sdk && sdk->isAppInstalled();
}

bool RQASUserManager::isWeiboAppInstalled() {
  auto sdk = PartnerSdks::installed().weibo;
  return sdk && sdk->isAppInstalled();
}

bool RQASUserManager::isQQAppInstalled() {
  auto sdk = PartnerSdks::installed().qq;
  return sdk && sdk->isAppInstalled();
}

// ---- Login starts

void RQASUserManager::takeSsoBlocks(UserBlock success, RQASFailureBlock failure) {
  // The manager holds one pair of blocks, and starting a login replaces the pair of the one
  // before. Each login start calls this before it touches an SDK or the web screen, so an answer
  // that arrives at once already finds its blocks.
  std::lock_guard<std::mutex> lock(mutex_);
  state_->ssoSuccessBlock = std::move(success);
  state_->ssoFailureBlock = std::move(failure);
}

void RQASUserManager::failStored(const std::optional<RQASError>& error, const nlohmann::json& code,
                                 const std::string& message) {
  // The block is copied under the lock and called after it is released. A block that starts
  // another login reaches takeSsoBlocks, which needs the same mutex. The copy leaves the stored
  // block in place, and an empty block is skipped.
  RQASFailureBlock failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failure = state_->ssoFailureBlock;
  }
  if (failure) failure(error, code, message);
}

bool RQASUserManager::weiboSSOLoginWithScope(const OptionalText& scope, void* viewController, UserBlock success,
                                             RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(viewController);
  takeSsoBlocks(std::move(success), std::move(failure));
  auto sdk = PartnerSdks::installed().weibo;
  // The SDK is used only if it can authorise inside the app; otherwise the login falls back to the
  // web page. The SDK path ends in onWeiboResponse, the web path in ssoHandlerDidCaptureRequest,
  // and both use the stored blocks.
  if (sdk && sdk->canAuthorizeInApp()) {
    // An absent scope has to count as blank here, since *scope is read on the other branch.
    // shared_from_this requires that the manager is owned by a shared_ptr.
    return sdk->sendAuthorizeRequest(RQAS_isBlankString(scope) ? "follow_app_official_microblog" : *scope,
                                     partnerKeys().weiboRedirectURI.value_or(weiboCallbackURL()), true,
                                     shared_from_this());
  }
  return requestWebSSOWithRoute(RQASRoute::kWeiboWeb, weiboCallbackURL(), viewController);
}

bool RQASUserManager::wechatSSOLoginWithScope(const OptionalText& scope, void* viewController, UserBlock success,
                                              RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(viewController);
  takeSsoBlocks(std::move(success), std::move(failure));
  auto sdk = PartnerSdks::installed().wechat;
  // WeChat has no web fallback. Without its SDK the result is false and neither block is called,
  // so the caller must act on the return value.
  if (!sdk) return false;
  return sdk->sendAuthRequest(RQAS_isBlankString(scope) ? "snsapi_userinfo" : *scope, viewController, shared_from_this());
}

bool RQASUserManager::qqSSOLoginWithScope(const std::vector<std::string>& permissions, void* viewController,
                                          UserBlock success, RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(viewController);
  takeSsoBlocks(std::move(success), std::move(failure));
  auto sdk = PartnerSdks::installed().qq;
  // Two conditions lead to the web page: no SDK, or an SDK whose app is not on the device. The
  // permissions are used only on the SDK path and do not reach the web route.
  if (sdk && sdk->isAppInstalled()) return sdk->authorize(permissions);
  return requestWebSSOWithRoute(RQASRoute::kQQWeb, qqCallbackURL(), viewController);
}

bool RQASUserManager::facebookSSOLoginWithWebViewPresentedIn(void* viewController, UserBlock success,
                                                             RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(viewController);
  takeSsoBlocks(std::move(success), std::move(failure));
  auto sdk = PartnerSdks::installed().facebook;
  if (!sdk) return false;
  sdk->logIn({"public_profile"}, 1, viewController, shared_from_this());
  // True means only that the login was started. Its result arrives later in onFacebookLogin.
  return true;
}

bool RQASUserManager::twitterSSOLoginWithWebViewPresentedIn(void* viewController, UserBlock success,
                                                            RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(viewController);
  takeSsoBlocks(std::move(success), std::move(failure));
  // Twitter logs in through the web route even when its SDK is installed; the SDK is used only at
  // registration.
  return requestWebSSOWithRoute(RQASRoute::kTwitterWeb, twitterCallbackURL(), viewController);
}

bool RQASUserManager::googleSSOLoginWithWebViewPresentedIn(void* viewController, UserBlock success,
                                                           RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(viewController);
  takeSsoBlocks(std::move(success), std::move(failure));
  auto sdk = PartnerSdks::installed().google;
  if (!sdk) return false;
  // An authorisation left from an earlier login is dropped first, so signIn does not start on top
  // of it.
  if (sdk->hasAuthorization()) sdk->signOut();
  sdk->signIn(viewController, shared_from_this());
  return true;
}

void RQASUserManager::googleLogout() {
  if (auto sdk = PartnerSdks::installed().google) sdk->disconnect();
}

// ---- Exchange at the account service

void RQASUserManager::exchangeAtService(const std::string& route, nlohmann::json parameters,
                                        const std::string& logOnSuccess) {
  // parameters is taken by value, so adding the platform field here does not touch the caller's
  // object. Callers pass only the fields that belong to their partner.
  parameters["plat"] = platform();
  // The callbacks hold a strong reference, which keeps the manager alive until the request has
  // been answered.
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      route, parameters,
      [self, logOnSuccess](const nlohmann::json& answer) {
        UserBlock success;
        RQASFailureBlock failure;
        {
          // The blocks are read when the answer arrives, not when the request is sent, so the pair
          // stored at that moment is the one used. Both are copied under the lock and passed on
          // after it is released.
          std::lock_guard<std::mutex> lock(self->mutex_);
          success = self->state_->ssoSuccessBlock;
          failure = self->state_->ssoFailureBlock;
        }
        // An empty logOnSuccess means no log line; of the callers here only the WeChat exchange
        // supplies a text.
        if (!logOnSuccess.empty()) RQASLogger::logWithType(RQASLogTypeInfo, logOnSuccess);
        self->handleNetworfSuccess(answer, success, failure);
      },
      [self](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        RQASFailureBlock failure;
        {
          std::lock_guard<std::mutex> lock(self->mutex_);
          failure = self->state_->ssoFailureBlock;
        }
        self->handleNetworkFailure(answer, error, failure);
      });
}

void RQASUserManager::onWeiboResponse(const platform::partners::WeiboResponse& response) {
  std::shared_ptr<platform::partners::PartnerSdkDelegate> listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The weak delegate is turned into a strong pointer under the lock and called outside it. It
    // stays alive for the whole call and may use the manager's locking methods.
    listener = state_->weiboDelegate.lock();
  }
  if (listener) listener->onWeiboResponse(response);
  // The app's delegate has already seen the response, whatever its kind. Only an authorise
  // response with status 0 goes on to the service; anything else ends here without calling a
  // stored block.
  if (!response.isAuthorize || response.statusCode != 0) return;
  exchangeAtService(RQASRoute::kWeiboSSO, {{"access_token", response.accessToken}, {"uid", response.userID}}, "");
}

void RQASUserManager::onWechatResponse(const platform::partners::WechatResponse& response) {
  std::shared_ptr<platform::partners::PartnerSdkDelegate> listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    listener = state_->weixinDelegate.lock();
  }
  if (listener) listener->onWechatResponse(response);
  // WeChat responses that are not logins come through this same method. The delegate has had them
  // by now, and they must not reach the stored login blocks.
  if (!response.isAuthorization) {
    RQASLogger::logWithType(RQASLogTypeInfo, "接收到非微信登录回调");
    return;
  }
  // An authorisation response without a code is reported as "not authorised", with no error object
  // and code 0.
  if (RQAS_isBlankString(response.code)) {
    RQASLogger::logWithType(RQASLogTypeWarning, kTextNotAuthorised);
    failStored(std::nullopt, 0, RQAS_kitText(kTextNotAuthorised));
    return;
  }
  wechatCodeExchange(response.code);
}

// Trades the one-time code for an access token and an openid at WeChat's own host, then hands both
// to exchangeAtService, which makes the actual login request. Every failure on the way goes to the
// stored failure block, and the account service is contacted only when both values are present.
void RQASUserManager::wechatCodeExchange(const std::string& code) {
  auto keys = partnerKeys();
  const std::string& host = platform::AppSettings::shared().wechatApiHost;
  auto self = shared_from_this();
  if (host.empty()) {
    RQASLogger::logWithType(RQASLogTypeError, "error: no WeChat API host is configured");
    failStored(RQASError{kRQASNetworkErrorDomain, kRQASErrorBadPath, "No WeChat API host is configured"}, 0,
               RQAS_kitText(kTextNetworkFailed));
    return;
  }
  platform::HttpRequest request;
  request.method = "GET";
  request.url = "https://" + host + "/sns/oauth2/access_token?" +
                RQASNetworkManager::getEntireQuery({{"appid", keys.wechatAppKey.value_or("")},
                                                    {"secret", keys.wechatAppSecret.value_or("")},
                                                    {"code", code},
                                                    {"grant_type", "authorization_code"}},
                                                   true);
  request.timeout = 20;
  RQASNetworkManager::sharedNetworkManager().sendPlain(std::move(request), [self](const platform::HttpOutcome& outcome) {
    // outcome.error is read only inside this branch. The partner request goes out through
    // sendPlain, so its errors are converted to an RQASError here and do not pass through
    // handleNetworkFailure.
    if (!outcome.ok()) {
      RQASLogger::logWithType(RQASLogTypeError, "error: " + outcome.error->description);
      self->failStored(RQASError{outcome.error->domain, outcome.error->code, outcome.error->description}, 0,
                       RQAS_kitText(kTextNetworkFailed));
      return;
    }
    // WeChat labels its JSON "text/plain"; the body is read as JSON whatever the label.
    auto answer = platform::BoundedJson::nestedTooDeeply(outcome.body)
                      ? nlohmann::json(nlohmann::json::value_t::discarded)
                      : nlohmann::json::parse(outcome.body.begin(), outcome.body.end(), nullptr, false);
    // These lookups run before the type test below, on a value that may be discarded: a body that
    // is nested too deeply or is not valid JSON gives a discarded value, not an exception.
    std::string token = RQAS_safeStringForKey(answer, "access_token");
    std::string openid = RQAS_safeStringForKey(answer, "openid");
    // WeChat reports a refused code as ordinary JSON, for example {"errcode":1,"errmsg":"x"}, so a
    // successful transfer can still hold no token. The log then shows errcode 1 and errmsg x,
    // while the failure block gets only the general bad-data text.
    if (answer.is_discarded() || !answer.is_object() || token.empty() || openid.empty()) {
      RQASLogger::logWithType(RQASLogTypeError, std::string(kTextBadData) + ": errcode " +
                                                    RQAS_safeStringForKey(answer, "errcode") + ", errmsg " +
                                                    RQAS_safeStringForKey(answer, "errmsg"));
      self->failStored(std::nullopt, 0, RQAS_kitText(kTextBadData));
      return;
    }
    self->exchangeAtService(RQASRoute::kWechatSSO, {{"access_token", token}, {"openid", openid}}, "微信登录成功");
  });
}

void RQASUserManager::onQQLoginDone(const platform::partners::QQCredential& credential) {
  // Both values are needed for the exchange. If one is empty the method returns without a request
  // and without calling a stored block.
  if (credential.accessToken.empty() || credential.openId.empty()) return;
  exchangeAtService(RQASRoute::kQQSSO,
                    {{"access_token", credential.accessToken},
                     {"openid", credential.openId},
                     {"appkey", partnerKeys().qqAppKey.value_or("")}},
                    "");
}

void RQASUserManager::onFacebookLogin(const platform::partners::FacebookLoginResult& result) {
  // The error is tested before the cancel flag, so a result that carries both is reported as an
  // error.
  if (result.errorDescription) {
    failStored(RQASError{"FacebookSDK", 0, *result.errorDescription}, 0, RQAS_kitText(kTextNetworkFailed));
    return;
  }
  if (result.cancelled) {
    // A cancel passes a null code and no error, whereas the error branch passes 0 and an
    // RQASError. A failure block can use this to tell the two apart.
    failStored(std::nullopt, nullptr, RQAS_kitText(kTextCancelled));
    return;
  }
  if (result.userID.empty() || result.tokenString.empty()) return;
  RQASToastView::showActivityIndicatorWithMessage(RQAS_kitText(kTextLoading));
  exchangeAtService(RQASRoute::kFacebookSSO, {{"oauth_token", result.tokenString}}, "");
}

void RQASUserManager::onGoogleSignIn(const platform::partners::GoogleSignInResult& result) {
  // The test is on the user, not on the error text: without a user the login has failed even if
  // the SDK gave no description, and the error then carries an empty one.
  if (!result.hasUser) {
    failStored(RQASError{"GoogleSignIn", 0, result.errorDescription.value_or("")}, 0, RQAS_kitText(kTextNetworkFailed));
    return;
  }
  if (result.idToken.empty()) return;
  // Shown only once there is a token to send, so the early returns above leave no loading
  // indicator on screen.
  RQASToastView::showActivityIndicatorWithMessage(RQAS_kitText(kTextLoading));
  exchangeAtService(RQASRoute::kGoogleSSO, {{"id_token", result.idToken}}, "");
}

void RQASUserManager::onSuperIDLogin(const platform::partners::SuperIDLoginResult& result) {
  if (result.errorCode) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Any error clears the flag that superIDExchange sets for a known user, so
      // registerInSuperID() reflects the latest login result. The inner scope frees the lock
      // before the notification, whose observers may call that getter.
      state_->registerInSuperID = false;
    }
    // This code alone also posts a notification, with the phone information from the result as its
    // content. Other error codes end with only the flag cleared.
    if (*result.errorCode == -1019)
      platform::NotificationCenter::defaultCenter().post(kRQASSuperIDVerifyMobileNotification, this,
                                                         result.preSignUpPhoneInfo, this);
    return;
  }
  // False marks a user who already exists, which selects the check-binding notification and makes
  // the exchange store the token and the flag.
  superIDExchange(result.serverRequestToken, result.phone, false);
}

void RQASUserManager::onSuperIDUserCreated(const platform::partners::SuperIDLoginResult& result) {
  // The code step waits for the binding notification, so a user the SDK
  // could not make still ends in one, without user info.
  if (result.errorCode || RQAS_isBlankString(result.serverRequestToken)) {
    RQASToastView::showWithMessage(RQAS_kitText(kTextBindingEmpty));
    platform::NotificationCenter::defaultCenter().post(kRQASSuperIDBindingNotification, this, nullptr, this);
    return;
  }
  superIDExchange(result.serverRequestToken, result.phone, true);
}

void RQASUserManager::superIDExchange(const std::string& token, const std::string& phone, bool newUser) {
  // The same request serves two flows, and observers tell them apart by the notification name:
  // binding for a new user, check-binding for a known one. The name is fixed before the request,
  // so success and failure post under the same one.
  const char* name = newUser ? kRQASSuperIDBindingNotification : kRQASSuperIDCheckBindingNotification;
  auto self = shared_from_this();
  // A notification without user info is how observers learn that the exchange gave no token. Both
  // the unusable answer and the failed request below end in it, after showing a toast.
  auto postEmpty = [self, name] { platform::NotificationCenter::defaultCenter().post(name, self.get(), nullptr, self.get()); };
  fetchThirdPartyTokenWithType(
      kSuperIDType, token,
      [self, phone, newUser, name, postEmpty](const nlohmann::json& answer) {
        auto bean = answer.find("bean");
        // find returns end() when there is no "bean", and the remaining tests make sure the value
        // is an object with the expected key. An answer that fails any of them is treated as a
        // failed exchange even though the request succeeded.
        if (bean != answer.end() && bean->is_object() && bean->contains("accessToken")) {
          std::string access = RQAS_safeStringForKey(*bean, "accessToken");
          nlohmann::json info = {{"accessToken", access}};
          // Only a known user's token and flag are stored, and only then does the phone travel
          // with the notification. A new user's notification carries the access token alone and
          // the state stays unchanged. The lock ends with this block, before observers run.
          if (!newUser) {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->state_->registerInSuperID = true;
            self->state_->superIDToken = access;
            info["phone"] = phone;
          }
          platform::NotificationCenter::defaultCenter().post(name, self.get(), info, self.get());
          return;
        }
        RQASToastView::showWithMessage(RQAS_kitText(kTextThirdTokenFailed) + ",errorCode:" +
                                       std::to_string(RQAS_errorCodeValue(answer.value("errorCode", nlohmann::json(0)))) +
                                       ",message:" + RQAS_safeStringForKey(answer, "message"));
        postEmpty();
      },
      [postEmpty](const std::optional<RQASError>&, const nlohmann::json& code, const std::string& message) {
        RQASToastView::showWithMessage(RQAS_kitText(kTextThirdTokenFailed) + ",errorCode:" + RQAS_textValue(code) +
                                       ",message:" + message);
        postEmpty();
      });
}

// ---- Binding

void RQASUserManager::bindingCall(const std::string& route, unsigned thirdType, const OptionalText& thirdCode,
                                  const OptionalText& thirdTK, const OptionalText& ssoTK, bool needSso,
                                  RQASAnswerBlock success, RQASFailureBlock failure) {
  // Shared by the three binding methods, which differ in route, in whether an SSO token is
  // required and in which credentials they can pass.
  checkPlatform();
  bool hasCode = !RQAS_isBlankString(thirdCode), hasToken = !RQAS_isBlankString(thirdTK);
  // At least one of code and token must be present, and the SSO token too when needSso is set.
  // Otherwise a toast is shown and the method returns with no request and neither block called, so
  // callers must not wait for an answer to blank input.
  if ((!hasCode && !hasToken) || (needSso && RQAS_isBlankString(ssoTK))) {
    RQASToastView::showWithMessage(RQAS_kitText(kTextBindingEmpty));
    return;
  }
  nlohmann::json params = {{"thirdType", thirdType}, {"plat", platform()}};
  // The code wins when both are given: with code "a" and token "b" only thirdCode "a" is sent. The
  // test above guarantees that the token is present on the other branch.
  if (hasCode) {
    params["thirdCode"] = *thirdCode;
  } else {
    params["thirdTk"] = *thirdTK;
  }
  auto keys = partnerKeys();
  // These come from registerSuerIDWithAppId and are added for every thirdType, not just SuperID's.
  // A value that was never registered is left out of the request.
  if (keys.superIDAppId) params["appId"] = *keys.superIDAppId;
  if (keys.superIDAppSecret) params["appSecret"] = *keys.superIDAppSecret;
  if (keys.superIDSignToken) params["appSignToken"] = *keys.superIDSignToken;
  if (needSso) params["ssoTk"] = *ssoTK;
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().post(
      route, params, [success](const nlohmann::json& answer) { if (success) success(answer); },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        self->handleNetworkFailure(answer, error, failure);
      });
}

void RQASUserManager::bindQuorAndThirdWithType(unsigned thirdType, const OptionalText& thirdCode,
                                               const OptionalText& thirdTK, const OptionalText& ssoTK,
                                               RQASAnswerBlock success, RQASFailureBlock failure) {
  // The only one of the three that requires the SSO token, since the true here is needSso.
  bindingCall(RQASRoute::kBindThird, thirdType, thirdCode, thirdTK, ssoTK, true, std::move(success), std::move(failure));
}

void RQASUserManager::checkThirdBindQuorWithType(unsigned thirdType, const OptionalText& thirdCode,
                                                 const OptionalText& thirdTK, RQASAnswerBlock success,
                                                 RQASFailureBlock failure) {
  bindingCall(RQASRoute::kCheckThirdBind, thirdType, thirdCode, thirdTK, std::nullopt, false, std::move(success),
              std::move(failure));
}

void RQASUserManager::fetchThirdPartyTokenWithType(unsigned thirdType, const OptionalText& thirdCode,
                                                   RQASAnswerBlock success, RQASFailureBlock failure) {
  // Takes no partner token, so thirdCode alone decides: if it is blank, bindingCall shows its
  // toast and neither block runs.
  bindingCall(RQASRoute::kThirdTokenByCode, thirdType, thirdCode, std::nullopt, std::nullopt, false, std::move(success),
              std::move(failure));
}

// ---- Web SSO

bool RQASUserManager::requestWebSSOWithRoute(const std::string& route, const std::string& callbackPrefix,
                                             void* viewController) {
  platform::HttpRequest request;
  request.method = "GET";
  request.url = RQASNetworkManager::sharedNetworkManager().getURLWithRoute(route, {{"display", "mobile"}, {"plat", platform()}});
  // The handler is made once and reused by later web logins; only its prefix changes. Its callback
  // holds the manager weakly because the manager owns the handler, and a strong reference would
  // keep both alive for good.
  if (!webSSOHandler_) {
    std::weak_ptr<RQASUserManager> weak = shared_from_this();
    webSSOHandler_ = std::make_shared<RQASWebSSOHandler>([weak](const platform::HttpRequest& captured) {
      if (auto self = weak.lock()) self->ssoHandlerDidCaptureRequest(captured);
    });
  }
  // Set on every login and before the screen opens, because the shared handler may still hold the
  // prefix of another partner.
  webSSOHandler_->setPrefixURL(callbackPrefix);
  auto presenter = RQASWebScreen::presenter();
  if (!presenter) {
    RQASLogger::logWithType(RQASLogTypeWarning, "No web screen is available for the partner login");
    // Here a false result comes together with a call to the stored failure block, unlike the
    // missing-SDK returns in the login starts. A caller that reports both would show the failure
    // twice.
    failStored(RQASError{kRQASNetworkErrorDomain, kRQASErrorNoWebScreen, "No web screen is available for the partner login"},
               0, RQAS_kitText(kTextNetworkFailed));
    return false;
  }
  presenter->openWebScreen(request, webSSOHandler_, viewController);
  return true;
}

void RQASUserManager::ssoHandlerDidCaptureRequest(const platform::HttpRequest& request) {
  auto self = shared_from_this();
  // The request caught at the callback prefix is sent by the network manager, so its answer
  // arrives as data for the stored blocks and not as a page in the web screen.
  RQASNetworkManager::sharedNetworkManager().startOperationWithRequest(
      request,
      [self](const nlohmann::json& answer) {
        UserBlock success;
        RQASFailureBlock failure;
        {
          std::lock_guard<std::mutex> lock(self->mutex_);
          success = self->state_->ssoSuccessBlock;
          failure = self->state_->ssoFailureBlock;
        }
        self->handleNetworfSuccess(answer, success, failure);
      },
      [self](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        RQASFailureBlock failure;
        {
          std::lock_guard<std::mutex> lock(self->mutex_);
          // The block is taken out of the state, not copied, so a second failed capture of the
          // same login finds nothing to call. A moved-from block has no defined value, hence the
          // explicit nullptr.
          failure = std::move(self->state_->ssoFailureBlock);
          self->state_->ssoFailureBlock = nullptr;
        }
        // With no block left the failure is dropped completely and handleNetworkFailure is not
        // run, whereas exchangeAtService calls it in either case.
        if (failure) self->handleNetworkFailure(answer, error, failure);
      });
}

}  // namespace qf::accountkit
