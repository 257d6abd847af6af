/*
 * Reads the hotline setting afresh on each call, so neither the shown line nor the dialled address
 * depends on a copy kept here.
 */
#include "accountkit/ui/base/RQASKitHotline.h"

#include "accountkit/service/RQASResourceBundle.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Application.h"

namespace qf::accountkit::ui {

std::string RQAS_kitHotlineLine() {
  return RQAS_kitText("客服电话:") + " " + platform::AppSettings::shared().accountKitHotline;
}

void RQAS_callKitHotline() {
  uikit::Application::shared().openURL("tel:" + platform::AppSettings::shared().accountKitHotline);
}

}  // namespace qf::accountkit::ui
