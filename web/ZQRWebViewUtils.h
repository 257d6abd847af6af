#pragma once

#include <memory>
#include <string>

#include "session/WebContainer.h"

namespace qf::web {

// The web container the app installs: it makes the web pages and forwards
// the web-session pair to the session's synchroniser.
class ZQRWebViewUtils : public session::WebContainer {
 public:
  std::shared_ptr<uikit::ViewController> createWebViewWithUrl(const std::string& url,
                                                              const std::string& title) override;
  // The web view stand-in sends no user agent of its own yet.
  void resetWebViewUserAgent() override {}
  bool isUserStatusReadyForWebView() override;
  void updateUserStatusForWebView() override;
};

}  // namespace qf::web
