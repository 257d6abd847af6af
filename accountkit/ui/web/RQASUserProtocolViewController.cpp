/*
 * Shows the user agreement, fetching its address first when the user manager has none. Both routes
 * end in loadProtocolURL, which reads the address from the manager and not from the reply. The
 * inherited request stays unset, so the base screen starts no load of its own.
 */
#include "accountkit/ui/web/RQASUserProtocolViewController.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/web/RQASPasswordPageBridge.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/RunLoop.h"

namespace qf::accountkit::ui {

void RQASUserProtocolViewController::viewDidLoad() {
  RQASWebViewController::viewDidLoad();
  if (!RQAS_isBlankString(RQASUserManager::defaultUserManager().userProtocolUrl())) {
    loadProtocolURL();
  } else {
    requestProtocolURL();
  }
}

void RQASUserProtocolViewController::requestProtocolURL() {
  // The success callback holds a strong reference, so the screen outlives the fetch even if it is
  // closed meanwhile.
  auto self = std::static_pointer_cast<RQASUserProtocolViewController>(sharedController());
  // Both callbacks post to the main run loop because they go on to touch the web view or show a
  // toast.
  RQASUserManager::defaultUserManager().requestUserProtocolInfoSuccess(
      [self](const nlohmann::json&) { platform::RunLoop::main().post([self] { self->loadProtocolURL(); }); },
      [self](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        platform::RunLoop::main().post([message] { RQASToastView::showWithMessage(RQAS_kitText(message)); });
      });
}

void RQASUserProtocolViewController::loadProtocolURL() {
  auto address = RQASUserManager::defaultUserManager().userProtocolUrl();
  // The parsed form is what gets loaded, through href, so the address checked and the address
  // requested are the same.
  const auto parts = platform::parseUrl(address.value_or(""));
  if (RQAS_isBlankString(address) || !parts || !parts->isWeb()) {
    RQASLogger::logWithType(RQASLogTypeWarning, "The user agreement has no usable address");
    return;
  }
  platform::HttpRequest request;
  request.url = parts->href;
  request.headers.emplace_back(RQASPasswordPageBridge::kUserAgentHeader, RQASPasswordPageBridge::kUserAgentValue);
  if (auto web = webView()) web->loadRequest(request);
}

}  // namespace qf::accountkit::ui
