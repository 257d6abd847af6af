#pragma once

#include "accountkit/ui/web/RQASPasswordPageBridge.h"

namespace qf::accountkit::ui {

// The account service's password-recovery page.
class RQASFindPasswordViewController : public RQASPasswordPageBridge {
 public:
  static std::shared_ptr<RQASFindPasswordViewController> make() { return makeScreen<RQASFindPasswordViewController>(); }
  std::string className() const override { return "RQASFindPasswordViewController"; }

  // Its address for a kit language, always https on the SSO web host.
  static std::string pageURL(const std::string& language);
  platform::HttpRequest pageRequest() const override;
};

}  // namespace qf::accountkit::ui
