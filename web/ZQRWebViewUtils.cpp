#include "web/ZQRWebViewUtils.h"

#include "session/ZQRWebViewSSOInjector.h"
#include "web/ZQRWebViewController.h"

namespace qf::web {

std::shared_ptr<uikit::ViewController> ZQRWebViewUtils::createWebViewWithUrl(const std::string& url,
                                                                             const std::string& title) {
  return std::make_shared<ZQRWebViewController>(url, title);
}

bool ZQRWebViewUtils::isUserStatusReadyForWebView() { return session::ZQRWebViewSSOInjector::share()->isReady(); }

void ZQRWebViewUtils::updateUserStatusForWebView() { session::ZQRWebViewSSOInjector::share()->update(); }

}  // namespace qf::web
