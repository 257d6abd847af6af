/*
 * Builds the request that opens the change-password page through the SSO web host. The instance
 * method reads the current language and the user's token, then hands both to the static builders,
 * which nest the account-centre address inside the entry address. The hosts are read from the app
 * settings at each call.
 */
#include "accountkit/ui/web/RQASEditPasswordViewController.h"

#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/settings/AppSettings.h"

namespace qf::accountkit::ui {

std::string RQASEditPasswordViewController::targetURL(const std::string& language) {
  std::string base = "https://" + platform::AppSettings::shared().accountCentreHost + "/setting/password?language=";
  if (language == "en-us" || language == "en-uk") return base + "en-US";
  if (language == "zh-hk") return base + "zh-HK";
  // Matching is exact and case-sensitive, so "zh-cn", an empty string and even "en-US" all end
  // here.
  return base + "zh-CN";
}

std::string RQASEditPasswordViewController::pageURL(const std::string& language) {
  // For "zh-hk" the address ends in "/setting/password?language=zh-HK", placed directly after
  // "next_action=".
  return "https://" + platform::AppSettings::shared().accountServiceWebHost + "/user/setUserStatus?next_action=" +
         targetURL(language);
}

platform::HttpRequest RQASEditPasswordViewController::pageRequestFor(const std::string& language,
                                                                   const std::optional<std::string>& ssoToken) {
  platform::HttpRequest request;
  request.url = pageURL(language);
  request.headers.emplace_back(kUserAgentHeader, kUserAgentValue);
  // The token goes only to the SSO web host, over https (the address above).
  if (!RQAS_isBlankString(ssoToken)) request.headers.emplace_back("SSOTK", *ssoToken);
  return request;
}

platform::HttpRequest RQASEditPasswordViewController::pageRequest() const {
  // With no current user the token stays empty, and the request then goes out without the "SSOTK"
  // header.
  std::optional<std::string> token;
  if (auto user = RQASUserManager::defaultUserManager().currentUser()) token = user->ssoToken;
  return pageRequestFor(RQASDeviceManager::currentLanguage(), token);
}

}  // namespace qf::accountkit::ui
