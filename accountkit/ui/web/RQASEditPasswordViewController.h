#pragma once

#include "accountkit/ui/web/RQASPasswordPageBridge.h"

namespace qf::accountkit::ui {

// The account centre's change-password page, entered through the SSO web
// host so that it opens for the logged-in user.
class RQASEditPasswordViewController : public RQASPasswordPageBridge {
 public:
  static std::shared_ptr<RQASEditPasswordViewController> make() { return makeScreen<RQASEditPasswordViewController>(); }
  std::string className() const override { return "RQASEditPasswordViewController"; }

  // The account-centre page for a kit language.
  static std::string targetURL(const std::string& language);
  // The SSO web host's entry with the target written out as it is.
  static std::string pageURL(const std::string& language);
  // The request with "userAgent" and, for a non-blank token, "SSOTK".
  static platform::HttpRequest pageRequestFor(const std::string& language, const std::optional<std::string>& ssoToken);
  platform::HttpRequest pageRequest() const override;
};

}  // namespace qf::accountkit::ui
