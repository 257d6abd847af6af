#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::uikit {
class ViewController;
}

// The partner login SDKs the account kit can drive. None of them exists on
// Linux: the installed SDKs are all absent until something installs one.
namespace qf::platform::partners {

struct WeiboResponse {
  bool isAuthorize = false;
  int statusCode = 0;
  std::string accessToken;
  std::string userID;
};

struct WechatResponse {
  bool isAuthorization = false;
  std::string code;
};

struct QQCredential {
  std::string accessToken;
  std::string openId;
};

struct FacebookLoginResult {
  std::optional<std::string> errorDescription;
  bool cancelled = false;
  std::string tokenString;
  std::string userID;
};

struct GoogleSignInResult {
  bool hasUser = false;
  std::optional<std::string> errorDescription;
  std::string idToken;
};

struct SuperIDLoginResult {
  std::optional<int> errorCode;
  std::string serverRequestToken;
  std::string phone;
  nlohmann::json preSignUpPhoneInfo;
};

// What the SDKs call back; answers arrive on the main queue.
class PartnerSdkDelegate {
 public:
  virtual ~PartnerSdkDelegate() = default;
  virtual void onWeiboResponse(const WeiboResponse&) {}
  virtual void onWechatResponse(const WechatResponse&) {}
  virtual void onQQLoginDone(const QQCredential&) {}
  virtual void onFacebookLogin(const FacebookLoginResult&) {}
  virtual void onGoogleSignIn(const GoogleSignInResult&) {}
  virtual void onSuperIDLogin(const SuperIDLoginResult&) {}
  virtual void onSuperIDUserCreated(const SuperIDLoginResult&) {}
};

class WeiboSdk {
 public:
  virtual ~WeiboSdk() = default;
  virtual bool registerApp(const std::string& appKey) = 0;
  virtual void enableDebugMode(bool enabled) = 0;
  virtual bool isAppInstalled() = 0;
  virtual bool canAuthorizeInApp() = 0;
  virtual bool sendAuthorizeRequest(const std::string& scope, const std::string& redirectURI, bool allowWebAuth,
                                    std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
  virtual bool handleOpenURL(const std::string& url, std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
};

class WechatSdk {
 public:
  virtual ~WechatSdk() = default;
  virtual bool registerApp(const std::string& appKey) = 0;
  virtual bool isAppInstalled() = 0;
  virtual bool sendAuthRequest(const std::string& scope, void* viewController,
                               std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
  virtual bool handleOpenURL(const std::string& url, std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
};

class QQSdk {
 public:
  virtual ~QQSdk() = default;
  virtual void createOAuth(const std::string& appKey, std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
  virtual bool isAppInstalled() = 0;
  virtual bool authorize(const std::vector<std::string>& permissions) = 0;
  virtual bool handleOpenURL(const std::string& url) = 0;
};

class FacebookSdk {
 public:
  virtual ~FacebookSdk() = default;
  virtual void setAppID(const std::string& appId) = 0;
  virtual void setDisplayName(const std::string& name) = 0;
  virtual bool didFinishLaunching(const nlohmann::json& launchOptions) = 0;
  virtual void logIn(const std::vector<std::string>& readPermissions, int loginBehavior, void* viewController,
                     std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
  virtual bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                             const nlohmann::json& annotation) = 0;
  virtual void activateApp() = 0;
};

class TwitterSdk {
 public:
  virtual ~TwitterSdk() = default;
  virtual void start(const std::string& consumerKey, const std::string& consumerSecret) = 0;
};

class GoogleSdk {
 public:
  virtual ~GoogleSdk() = default;
  virtual void setClientID(const std::string& clientId) = 0;
  virtual bool hasAuthorization() = 0;
  virtual void signOut() = 0;
  virtual void signIn(void* viewController, std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
  virtual void disconnect() = 0;
  virtual bool handleURL(const std::string& url, const std::string& sourceApplication,
                         const nlohmann::json& annotation) = 0;
};

// The face-login SDK's own login screen, an error, or both.
struct SuperIDLoginView {
  struct Error {
    long code = 0;
    std::string description;
  };
  std::shared_ptr<uikit::ViewController> screen;
  std::optional<Error> error;
};

class SuperIDSdk {
 public:
  virtual ~SuperIDSdk() = default;
  // The screen on which the user shows their face; its result goes to the
  // delegate. An SDK without one answers neither screen nor error.
  virtual SuperIDLoginView obtainLoginViewController() { return {}; }
  virtual void registerApp(const std::string& appId, const std::string& appSecret) = 0;
  virtual void setLanguageMode(int mode) = 0;
  virtual void removeThemeColor() = 0;
  virtual void setDelegate(std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
  // Makes the SDK's user for a kit account from its SSO token; the outcome
  // comes back through the delegate's onSuperIDUserCreated.
  virtual void createUserWithSsoToken(const std::string& ssoToken, std::weak_ptr<PartnerSdkDelegate> delegate) = 0;
};

// The SDKs present in this process; each is none (absent) on Linux.
class PartnerSdks {
 public:
  struct Set {
    std::shared_ptr<WeiboSdk> weibo;
    std::shared_ptr<WechatSdk> wechat;
    std::shared_ptr<QQSdk> qq;
    std::shared_ptr<FacebookSdk> facebook;
    std::shared_ptr<TwitterSdk> twitter;
    std::shared_ptr<GoogleSdk> google;
    std::shared_ptr<SuperIDSdk> superID;
  };

  static Set installed();
  // Replaces the whole set (a port with real SDKs, tests with doubles).
  static void install(Set sdks);
};

}  // namespace qf::platform::partners
