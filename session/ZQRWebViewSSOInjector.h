#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/web/WebView.h"

namespace qf::platform {
class ObserverToken;
}

namespace qf::session {

// Brings the SSO web cookie into line with the client's login: after start,
// each login and logout, and when the network comes back, it loads the SSO
// host's set-status page in a hidden web view with the session's token, and
// polls that view's cookies until they show the expected state. Web pages
// then see the same login as the client. Main thread only.
class ZQRWebViewSSOInjector : public uikit::WebViewDelegate,
                              public std::enable_shared_from_this<ZQRWebViewSSOInjector> {
 public:
  static constexpr const char* kSetStatusPath = "/user/setUserStatus";
  static constexpr const char* kTokenHeader = "SSOTK";
  static constexpr double kFirstPoll = 2.0;
  static constexpr double kNextPoll = 1.0;

  static std::shared_ptr<ZQRWebViewSSOInjector> share();

  // Starts a synchronisation; `ready` is NO until it matches.
  void update();
  bool isReady() const { return ready_; }
  void setReady(bool ready) { ready_ = ready; }

  void checkSSOStatusWithWebView(const std::shared_ptr<uikit::WebView>& webView);
  void confirmSSOStatusWithWebView(const std::shared_ptr<uikit::WebView>& webView, bool cookieFound);
  void performNextCheck(const std::shared_ptr<uikit::WebView>& webView);
  void webViewDidFailLoad(uikit::WebView& webView, const platform::HttpError& error) override;

  // The set-status request for the current login; none (with one Warning)
  // when the configured SSO host is not usable.
  std::optional<platform::HttpRequest> setStatusRequest() const;

  const std::shared_ptr<uikit::WebView>& currentWebView() const { return currentWebView_; }
  const std::vector<std::shared_ptr<uikit::WebView>>& paddingWebViews() const { return paddingWebViews_; }

  ZQRWebViewSSOInjector() = default;

 private:
  void drop(const std::shared_ptr<uikit::WebView>& webView);
  bool ready_ = false;
  std::shared_ptr<uikit::WebView> currentWebView_;
  std::vector<std::shared_ptr<uikit::WebView>> paddingWebViews_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
};

}  // namespace qf::session
