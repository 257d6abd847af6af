/*
 * Chooses the password-recovery address for the current kit language and wraps it in a request
 * that carries no extra headers.
 */
#include "accountkit/ui/web/RQASFindPasswordViewController.h"

#include "accountkit/service/RQASDeviceManager.h"
#include "platform/settings/AppSettings.h"

namespace qf::accountkit::ui {

std::string RQASFindPasswordViewController::pageURL(const std::string& language) {
  std::string base = "https://" + platform::AppSettings::shared().accountServiceWebHost;
  if (language == "en-us" || language == "en-uk") return base + "/userGlobal/mbackpwd?language=en-US";
  if (language == "zh-hk") return base + "/userGlobal/mbackpwd?language=zh-HK";
  // The fallback has its own path, parameter name and lower-case tag, so it cannot be formed by
  // swapping the language in the addresses above.
  return base + "/user/mBackPwd?lang=zh-cn";
}

platform::HttpRequest RQASFindPasswordViewController::pageRequest() const {
  platform::HttpRequest request;
  request.url = pageURL(RQASDeviceManager::currentLanguage());
  return request;
}

}  // namespace qf::accountkit::ui
