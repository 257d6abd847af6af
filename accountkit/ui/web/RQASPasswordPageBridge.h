#pragma once

#include <memory>
#include <optional>
#include <string>

#include "accountkit/ui/web/RQASWebViewController.h"
#include "accountkit/ui/web/RQASWebviewJavaScriptInjecter.h"

namespace qf::accountkit::ui {

// What the two password pages share: the bridge object "QUOR_APP_Function"
// with "callBack" injected after each finished load of a platform page, and
// the handler that logs out and closes the kit when the page reports a
// changed password ({"code":1}).
class RQASPasswordPageBridge : public RQASWebViewController, public RQASWebviewJavaScriptInjecterDelegate {
 public:
  static constexpr const char* kObjectName = "QUOR_APP_Function";
  static constexpr const char* kFunctionName = "callBack";
  static constexpr const char* kUserAgentHeader = "userAgent";
  static constexpr const char* kUserAgentValue = "quor.loginsdk.ios";

  // The bridge object, made on first use with this page as its delegate.
  RQASWebviewJavaScriptInjecter& injecter();

  void viewDidLoad() override;
  bool webViewShouldStartLoad(uikit::WebView& webView, const uikit::WebNavigation& navigation) override;
  void webViewDidFinishLoad(uikit::WebView& webView) override;
  void webviewInjecterDidRecieveJSCall(RQASWebviewJavaScriptInjecter& injecter, const std::string& call,
                                       const std::optional<std::string>& parameter) override;

  // The page's own request.
  virtual platform::HttpRequest pageRequest() const = 0;

 private:
  std::unique_ptr<RQASWebviewJavaScriptInjecter> injecter_;
};

}  // namespace qf::accountkit::ui
