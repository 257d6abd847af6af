#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASCountryInfoModel.h"
#include "accountkit/service/RQASError.h"
#include "platform/net/HttpTransport.h"

namespace qf::platform {
class CookieJar;
}

namespace qf::accountkit {

// Routes of the account service, sent exactly as written.
namespace RQASRoute {
inline constexpr const char* kLogin = "SdkAccount/login";
inline constexpr const char* kSendCode = "SdkAccount/clientSendCode";
inline constexpr const char* kSendEmailCode = "sdkAccount/sendEmailCode/version/3.0";
inline constexpr const char* kShortRegAndLogin = "SdkAccount/mobileShortRegAndLogin";
inline constexpr const char* kCheckTk = "SdkAccount/checkTk";
inline constexpr const char* kWeiboSSO = "oauth/appssosina";
inline constexpr const char* kWeiboWeb = "oauth/appsina";
inline constexpr const char* kWechatSSO = "oauth/appssoweixin";
inline constexpr const char* kQQSSO = "oauth/appssoqq";
inline constexpr const char* kQQWeb = "oauth/appqq";
inline constexpr const char* kGoogleSSO = "oauth/appssogoogle";
inline constexpr const char* kFacebookSSO = "oauth/appssofacebook";
inline constexpr const char* kTwitterWeb = "oauth/apptwitter";
inline constexpr const char* kRegByPhone = "SdkAccount/reg";
inline constexpr const char* kRegByAccount = "sdkAccount/regUser/version/3.0";
inline constexpr const char* kMsgChannel = "SdkAccount/getMsgChannel";
inline constexpr const char* kCaptcha = "SdkAccount/getCaptcha";
inline constexpr const char* kUserByID = "SdkAccount/getUserByID";
inline constexpr const char* kCountryArea = "SdkAccount/getCountryArea";
inline constexpr const char* kCountry = "sdkAccount/getCountry";
inline constexpr const char* kCurCountryInfo = "sdkAccount/getCurCountryInfo";
inline constexpr const char* kUpdateUserInfo = "sdkAccount/updateUserInfo";
inline constexpr const char* kUploadAvatar = "sdkAccount/uploadAvatar";
inline constexpr const char* kArea = "SdkAccount/getArea";
inline constexpr const char* kMobileExists = "sdkAccount/checkMobileExists/mobile";
inline constexpr const char* kEmailExists = "sdkAccount/checkEmailExists/email";
inline constexpr const char* kProtocol = "sdkAccount/getProtocol";
inline constexpr const char* kBindThird = "Oauth/oauthBindQuorAndThird";
inline constexpr const char* kCheckThirdBind = "Oauth/checkThirdUserHasBindQuor";
inline constexpr const char* kThirdTokenByCode = "Oauth/getThirdAccessTokenByCode";
}  // namespace RQASRoute

inline constexpr const char* kRQASNetworkErrorDomain = "RQASNetworkErrorDomain";
inline constexpr int kRQASErrorCannotDecode = -1016;
inline constexpr int kRQASErrorBadPath = -1000;
// Nothing can show the web page a partner login needs.
inline constexpr int kRQASErrorNoWebScreen = -1008;

// The account kit's client of the account service. Every operation fetches
// the service clock first and signs its request with a `TK` header of its
// own. Closures run on the main queue.
class RQASNetworkManager : public std::enable_shared_from_this<RQASNetworkManager> {
 public:
  using Success = std::function<void(const nlohmann::json& answer)>;
  // (answer when one was decoded, error for transport and decoding failures)
  using Failure = std::function<void(const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error)>;
  using CountryInfoSource = std::function<std::optional<RQASCountryInfoModel>()>;

  static RQASNetworkManager& sharedNetworkManager();
  // A new start of the process: base parameters are read again.
  static void resetShared();

  // `pathSuffix` is joined to the route already escaped ("/uid/1/dlevel/total").
  void get(const std::string& route, const nlohmann::json& parameters, Success success, Failure failure,
           const std::string& pathSuffix = "");
  void post(const std::string& route, const nlohmann::json& parameters, Success success, Failure failure);
  void post(const std::string& route, const nlohmann::json& parameters, std::vector<uint8_t> formData, Success success,
            Failure failure);
  // Replays a captured request signed with an empty Q; closures get no error.
  void startOperationWithRequest(platform::HttpRequest request, Success success, Failure failure);
  // A plain request without `TK` (captcha image, partner endpoints).
  void sendPlain(platform::HttpRequest request, std::function<void(const platform::HttpOutcome&)> completion);

  // Decodes one answer: `success` for a JSON object whose "status" is true,
  // else `failure` (with the answer when it decoded; without an error on a replay).
  void finish(const platform::HttpOutcome& outcome, const Success& success, const Failure& failure, bool replay);

  std::string getURLWithRoute(const std::string& route, const nlohmann::json& parameters) const;
  std::string getMainDomain() const;
  std::string getEntireRequestURL(const std::string& route) const;
  static std::string getEntireQuery(const nlohmann::json& parameters, bool urlEncoding);
  std::string md5TokenWithQuery(const std::string& query, double serverTime) const;
  void getServerTimeSuccess(std::function<void(double t)> success, Failure failure);
  nlohmann::json baseParameterDict() const;
  // The base address of the client to use now.
  std::string requestManager();
  void resetRequestManagers();

  // Escapes as the GET query does (upper-case hex; letters, digits and "-_.~"
  // stay, and "[" "]" too when `isKey`).
  static std::string escapeQueryComponent(std::string_view text, bool isKey);
  // "https://" form of an `sso_url` ending in "/", or none when unusable.
  static std::optional<std::string> domainFromSsoUrl(const std::string& ssoUrl);

  // Where the current country comes from; the user manager's by default.
  void setCountryInfoSource(CountryInfoSource source);
  // Extra trust anchors (PEM) for private deployments and loopback tests;
  // process-wide, so it outlives a new start of the shared instance.
  static void setTrustedCaBundle(std::optional<std::filesystem::path> bundle);
  std::shared_ptr<platform::CookieJar> cookieJar() const { return cookies_; }

 private:
  RQASNetworkManager();
  struct Prepared;
  void sendSigned(const std::string& method, const std::string& route, const std::string& pathSuffix,
                  const nlohmann::json& parameters, std::optional<std::vector<uint8_t>> formData, Success success,
                  Failure failure);
  platform::HttpRequest baseRequest() const;
  // A request made elsewhere (a page's captured navigation, a partner's
  // address) goes with the kit's cookies, trust and time-out unless it
  // names its own.
  void fillFromBase(platform::HttpRequest& request) const;
  std::optional<RQASCountryInfoModel> currentCountryInfo() const;

  mutable std::mutex mutex_;
  nlohmann::json baseParams_;
  std::optional<std::string> baseClient_;
  std::optional<std::string> countryClient_;
  CountryInfoSource countryInfo_;
  std::shared_ptr<platform::CookieJar> cookies_;
};

}  // namespace qf::accountkit
