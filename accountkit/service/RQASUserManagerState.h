#pragma once

// The user manager's held values, shared by its source files.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accountkit/service/RQASSessionValues.h"
#include "accountkit/service/RQASUserManager.h"

namespace qf::accountkit {

struct RQASUserManager::State {
  std::string platform;
  std::string region;
  std::string language;
  bool registered = false;

  std::shared_ptr<RQUserModel> innerCurrentUser;
  // Set by logout until the next login: the stored session is not read back
  // even when the store could not delete it.
  bool loggedOut = false;

  OptionalText userProtocolUrl;
  OptionalText regMessageChannel;
  OptionalText resetPwdMessageChannel;
  std::optional<std::vector<std::shared_ptr<RQASCountryCodeModel>>> countryCodes;
  std::optional<std::vector<std::shared_ptr<RQASContinentCountryCodeModel>>> continentCountryCodes;
  std::optional<std::vector<std::shared_ptr<RQASRegionModel>>> innerRegionArray;
  std::optional<RQASCountryInfoModel> countryInfo;
  std::shared_ptr<RQASCountryCodeModel> countryCodeModel;

  PartnerKeys keys;
  std::weak_ptr<platform::partners::PartnerSdkDelegate> weiboDelegate, weixinDelegate, tencentDelegate,
      facebookDelegate, twitterDelegate, googleDelegate;
  bool registerInSuperID = false;
  OptionalText superIDToken;
  UserBlock ssoSuccessBlock;
  RQASFailureBlock ssoFailureBlock;
};

// Kit texts of the failure closures, looked up by their source text.
inline constexpr const char* kTextNetworkFailed = "网络连接失败，请检查您的网络";
inline constexpr const char* kTextBadStructure = "数据结构错误";
inline constexpr const char* kTextBadCaptchaUrl = "验证码地址格式错误";
inline constexpr const char* kTextBadImage = "图片数据格式错误";
inline constexpr const char* kTextNoCurrentUser = "当前用户不存在";
inline constexpr const char* kTextTokenExpired = "token过期";

inline constexpr int64_t kRQASTokenExpiredCode = 1014;

}  // namespace qf::accountkit
