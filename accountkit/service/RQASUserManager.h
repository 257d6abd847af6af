#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASContinentCountryCodeModel.h"
#include "accountkit/service/RQASCountryCodeModel.h"
#include "accountkit/service/RQASCountryInfoModel.h"
#include "accountkit/service/RQASError.h"
#include "accountkit/service/RQASKeychainItemWrapper.h"
#include "accountkit/service/RQASLiteUserInKeychain.h"
#include "accountkit/service/RQASRegionModel.h"
#include "accountkit/service/RQUserModel.h"
#include "platform/net/HttpTransport.h"
#include "platform/partners/PartnerSdks.h"

namespace qf::accountkit {

inline constexpr const char* kRQASDidLoginNotification = "com.Quor.LoginSDK.Notification.DidLogin";
inline constexpr const char* kRQASDidLogoutNotification = "com.Quor.LoginSDK.Notification.DidLogout";
inline constexpr const char* kRQASDidUpdateInfoNotification = "com.Quor.LoginSDK.Notification.DidUpdateInfo";
inline constexpr const char* kRQASSuperIDVerifyMobileNotification = "RQAS_SuperID_VerifyMobile_Notify";
inline constexpr const char* kRQASSuperIDCheckBindingNotification = "RQAS_SuperID_CheckBinding_Notify";
inline constexpr const char* kRQASSuperIDBindingNotification = "RQAS_SuperID_Binding_Notify";

inline constexpr const char* kRQASLegacyUserInfoKey = "com.Quor.LoginSDK.userDefaultUserInfoKey";
inline constexpr const char* kRQASCustomTouchIdKey = "com.Quor.LoginSDK.customTouchIdInAppSettingKey";
inline constexpr const char* kRQASSessionService = "com.Quor.LoginSDK.Session";
inline constexpr const char* kRQASSessionAccount = "currentUser";
inline constexpr const char* kRQASKeychainService = "com.Quor.LoginSDK.KeychainService";
inline constexpr const char* kRQASAccessGroupSuffix = "com.Quor.LoginSDK.accessGroup";

class RQASWebSSOHandler;

// The account kit's facade: the session, the account operations and what the
// kit knows of countries and regions. Used on the main queue; closures run
// there.
class RQASUserManager : public std::enable_shared_from_this<RQASUserManager>,
                        public platform::partners::PartnerSdkDelegate {
 public:
  using UserBlock = std::function<void(std::shared_ptr<RQUserModel> user)>;
  using CaptchaBlock = std::function<void(const std::optional<std::string>& captchaId, const std::vector<uint8_t>& image)>;
  using HistoryBlock = std::function<void(const std::optional<std::vector<RQASLiteUserInKeychain>>& users)>;
  using OptionalText = std::optional<std::string>;

  static constexpr const char* kVersion = "2.5";

  static RQASUserManager& defaultUserManager();
  static std::shared_ptr<RQASUserManager> sharedPointer();
  // A new start of the process (restart hook, tests).
  static void resetShared();

  // Set-up.
  static void registerWithPlatform(const OptionalText& platform, const std::string& region, const std::string& language);
  static void setLogType(unsigned mask);
  static void setToastType(unsigned mask);
  static void setCustomTouchIdInAppSetting(bool enabled);
  static std::optional<bool> readCustomTouchIdFromAppSetting();

  // Held values.
  std::string platform() const;
  std::string region() const;
  std::string language() const;
  std::string version() const { return kVersion; }
  std::shared_ptr<RQUserModel> currentUser();
  OptionalText ssoToken();
  OptionalText tvToken();
  bool isUserLogin();
  OptionalText userProtocolUrl() const;
  OptionalText regMessageChannel() const;
  OptionalText resetPwdMessageChannel() const;
  std::optional<std::vector<std::shared_ptr<RQASCountryCodeModel>>> countryCodes() const;
  std::optional<std::vector<std::shared_ptr<RQASContinentCountryCodeModel>>> continentCountryCodes() const;
  std::optional<std::vector<std::shared_ptr<RQASRegionModel>>> innerRegionArray() const;
  std::optional<RQASCountryInfoModel> currentCountryInfoModel() const;
  void setCurrentCountryInfoModel(std::optional<RQASCountryInfoModel> info);
  std::shared_ptr<RQASCountryCodeModel> currentCountryCodeModel();
  void setCurrentCountryCodeModel(std::shared_ptr<RQASCountryCodeModel> row);

  // Session.
  void saveUser(const std::shared_ptr<RQUserModel>& user, const OptionalText& ssoToken, const OptionalText& tvToken);
  void logout();
  void handleNetworkFailure(const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error,
                            const RQASFailureBlock& block);
  void handleNetworfSuccess(const nlohmann::json& answer, UserBlock success, RQASFailureBlock failure);
  void checkPlatform() const;

  // Sign-in, registration, codes and token check.
  void loginWithAccount(const OptionalText& account, const OptionalText& password, const OptionalText& captchaValue,
                        const OptionalText& captchaId, UserBlock success, RQASFailureBlock failure);
  void regLoginWithPhone(const OptionalText& phone, const OptionalText& smsCode, const OptionalText& captchaValue,
                         const OptionalText& captchaId, UserBlock success, RQASFailureBlock failure);
  void registerWithPhone(const OptionalText& phone, const OptionalText& password, const OptionalText& code,
                         UserBlock success, RQASFailureBlock failure);
  void registerWithAccount(const OptionalText& account, const OptionalText& password, const OptionalText& code,
                           UserBlock success, RQASFailureBlock failure);
  void requestSMSCodeWithPhone(const OptionalText& phone, unsigned action, const OptionalText& captchaValue,
                               const OptionalText& captchaId, RQASAnswerBlock success, RQASFailureBlock failure);
  void requestActivateCodeWithEmail(const OptionalText& email, unsigned action, const OptionalText& captchaValue,
                                    const OptionalText& captchaId, RQASAnswerBlock success, RQASFailureBlock failure);
  void requestCaptchaSuccess(CaptchaBlock success, RQASFailureBlock failure);
  void checkTokenValid(const OptionalText& token, RQASAnswerBlock success, RQASFailureBlock failure);
  void checkTokenValidReturn(const OptionalText& token, RQASAnswerBlock success, RQASFailureBlock failure);

  // Profile, avatar, countries, regions and lookups.
  void updateUserInfoWithUID(const OptionalText& uid, UserBlock success, RQASFailureBlock failure);
  void updateCurrentUserInfoSuccess(UserBlock success, RQASFailureBlock failure);
  void modifyUserInfoWithUid(const OptionalText& uid, const OptionalText& gender, const OptionalText& birthday,
                             const OptionalText& nickname, const OptionalText& province, const OptionalText& city,
                             RQASAnswerBlock success, RQASFailureBlock failure);
  void updateUserHeadImage(const std::optional<std::vector<uint8_t>>& image, RQASAnswerBlock success,
                           RQASFailureBlock failure);
  void checkMobileNumber(const OptionalText& phone, RQASAnswerBlock success, RQASFailureBlock failure);
  void checkEmail(const OptionalText& email, RQASAnswerBlock success, RQASFailureBlock failure);
  void requestCountryInfoWithPlatform(const OptionalText& platform, const OptionalText& country, RQASAnswerBlock success,
                                      RQASFailureBlock failure);
  void requestContinentCountryCodeSuccess(
      std::function<void(const std::vector<std::shared_ptr<RQASContinentCountryCodeModel>>&)> success,
      RQASFailureBlock failure);
  void requestRegionInfoSuccess(RQASAnswerBlock success, RQASFailureBlock failure);
  void requestUserProtocolInfoSuccess(RQASAnswerBlock success, RQASFailureBlock failure);
  void requestCountryCodeSuccess(std::function<void(const std::vector<std::shared_ptr<RQASCountryCodeModel>>&)> success,
                                 RQASFailureBlock failure);

  // Keychain history.
  static std::optional<std::string> bundleSeedID();
  static std::optional<std::string> historyAccessGroup();
  std::optional<std::vector<RQASLiteUserInKeychain>> keychainHistoryUserInfo();
  void loadKeychainHistoryUserInfoCompletion(HistoryBlock completion);
  void keychainSaveUser(const std::optional<RQASLiteUserInKeychain>& user);
  static void keychainUpdateUser(const std::optional<RQASLiteUserInKeychain>& user);
  void keychainRemoveLiteUser(const std::optional<RQASLiteUserInKeychain>& user);
  void keychainRemoveUser(const std::shared_ptr<RQUserModel>& user);
  static std::string touchIdTagWithUserId(const std::string& uid);
  static bool keychainContainTouchIdTagWithUserId(const std::string& uid);
  void loginFromKeychain(const std::optional<RQASLiteUserInKeychain>& user, UserBlock success, RQASFailureBlock failure);
  void compareUserArray(const std::vector<RQASLiteUserInKeychain>& users,
                        std::vector<RQASLiteUserInKeychain> validTokenUsers, HistoryBlock completion);

  // Partner logins (dormant in this app: no partner is registered).
  static void registerWeiboWithAppKey(const OptionalText& appKey, const OptionalText& redirectURI,
                                      std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate);
  static void registerWechatWithAppKey(const OptionalText& appKey, const OptionalText& appSecret,
                                       std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate);
  static void registerQQWithAppKey(const OptionalText& appKey,
                                   std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate);
  static void registerTwitterWithConsumerKey(const OptionalText& key, const OptionalText& secret,
                                             std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate);
  static bool registerFacebookWithAppID(const OptionalText& appId, const OptionalText& appName,
                                        const nlohmann::json& launchOptions,
                                        std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate);
  static void registerGoogleWithClientID(const OptionalText& clientId,
                                         std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate);
  static void registerSuerIDWithAppId(const OptionalText& appId, const OptionalText& appSecret,
                                      const OptionalText& signToken);
  static void setSuperIDLanguage();
  static bool handleOpenURL(const std::string& url);
  static bool handleOpenURL(const std::string& url, const std::string& sourceApplication, const nlohmann::json& annotation);
  static bool handleWithApplication(const std::string& url, const nlohmann::json& options);
  void fbApplicationDidBecomeActive();
  static bool isWechatAppInstalled();
  static bool isWeiboAppInstalled();
  static bool isQQAppInstalled();

  bool weiboSSOLoginWithScope(const OptionalText& scope, void* viewController, UserBlock success, RQASFailureBlock failure);
  bool wechatSSOLoginWithScope(const OptionalText& scope, void* viewController, UserBlock success, RQASFailureBlock failure);
  bool qqSSOLoginWithScope(const std::vector<std::string>& permissions, void* viewController, UserBlock success,
                           RQASFailureBlock failure);
  bool facebookSSOLoginWithWebViewPresentedIn(void* viewController, UserBlock success, RQASFailureBlock failure);
  bool twitterSSOLoginWithWebViewPresentedIn(void* viewController, UserBlock success, RQASFailureBlock failure);
  bool googleSSOLoginWithWebViewPresentedIn(void* viewController, UserBlock success, RQASFailureBlock failure);
  void googleLogout();

  void bindQuorAndThirdWithType(unsigned thirdType, const OptionalText& thirdCode, const OptionalText& thirdTK,
                                const OptionalText& ssoTK, RQASAnswerBlock success, RQASFailureBlock failure);
  void checkThirdBindQuorWithType(unsigned thirdType, const OptionalText& thirdCode, const OptionalText& thirdTK,
                                  RQASAnswerBlock success, RQASFailureBlock failure);
  void fetchThirdPartyTokenWithType(unsigned thirdType, const OptionalText& thirdCode, RQASAnswerBlock success,
                                    RQASFailureBlock failure);
  // False, after failing the stored login, when no web screen can show the page.
  bool requestWebSSOWithRoute(const std::string& route, const std::string& callbackPrefix, void* viewController);
  void ssoHandlerDidCaptureRequest(const platform::HttpRequest& request);

  // Callback addresses of the service's web login on `accountServiceWebHost`.
  static std::string weiboCallbackURL();
  static std::string qqCallbackURL();
  static std::string twitterCallbackURL();

  // Partner registration values (set only by the registration operations).
  struct PartnerKeys {
    OptionalText wechatAppKey, wechatAppSecret, qqAppKey, weiboAppKey, weiboRedirectURI, facebookAppID,
        twitterConsumerKey, googleClientID, superIDAppId, superIDAppSecret, superIDSignToken;
  };
  PartnerKeys partnerKeys() const;
  bool registerInSuperID() const;
  OptionalText superIDToken() const;

  // What the partner SDKs report back.
  void onWeiboResponse(const platform::partners::WeiboResponse& response) override;
  void onWechatResponse(const platform::partners::WechatResponse& response) override;
  void onQQLoginDone(const platform::partners::QQCredential& credential) override;
  void onFacebookLogin(const platform::partners::FacebookLoginResult& result) override;
  void onGoogleSignIn(const platform::partners::GoogleSignInResult& result) override;
  void onSuperIDLogin(const platform::partners::SuperIDLoginResult& result) override;
  void onSuperIDUserCreated(const platform::partners::SuperIDLoginResult& result) override;

  RQASUserManager();

 private:
  struct State;
  void refreshBaseInfo(const std::string& platform, const std::string& country);
  void registerCommonInfo();
  void requestSMSMessageChannel();
  // Saves a refreshed profile only while the session it belongs to (its token)
  // is still the current one, so a refresh ending after a logout cannot log
  // the user back in.
  bool saveIfStillCurrent(const std::shared_ptr<RQUserModel>& user, const OptionalText& sso, const OptionalText& tv);
  // Whether the secure store now holds the session.
  bool storeSession(const RQUserModel& user);
  void clearStoredSession();
  static void dropLegacySession();
  std::shared_ptr<RQUserModel> loadStoredUser();
  void finishLogin(const std::shared_ptr<RQUserModel>& user, const UserBlock& success);
  void tokenCheck(const OptionalText& token, nlohmann::json parameters, RQASAnswerBlock success, RQASFailureBlock failure);
  void buildAndSaveFromAnswer(const nlohmann::json& answer, UserBlock success, RQASFailureBlock failure, bool refresh);
  void exchangeAtService(const std::string& route, nlohmann::json parameters, const std::string& logOnSuccess);
  void takeSsoBlocks(UserBlock success, RQASFailureBlock failure);
  void failStored(const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message);
  void wechatCodeExchange(const std::string& code);
  void superIDExchange(const std::string& token, const std::string& phone, bool newUser);
  void bindingCall(const std::string& route, unsigned thirdType, const OptionalText& thirdCode,
                   const OptionalText& thirdTK, const OptionalText& ssoTK, bool needSso, RQASAnswerBlock success,
                   RQASFailureBlock failure);

  mutable std::mutex mutex_;
  std::unique_ptr<State> state_;
  std::unique_ptr<RQASKeychainItemWrapper> keychainWrapper_;
  std::shared_ptr<RQASWebSSOHandler> webSSOHandler_;
};

// One path segment in the REST form ("/" becomes "%2F"); none for an empty,
// "." or ".." segment.
std::optional<std::string> RQAS_pathSegment(std::string_view value);

}  // namespace qf::accountkit
