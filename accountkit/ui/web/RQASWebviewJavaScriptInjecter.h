#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/web/WebView.h"

namespace qf::accountkit::ui {

class RQASWebviewJavaScriptInjecter;

class RQASWebviewJavaScriptInjecterDelegate {
 public:
  virtual ~RQASWebviewJavaScriptInjecterDelegate() = default;
  virtual void webviewInjecterDidRecieveJSCall(RQASWebviewJavaScriptInjecter& injecter, const std::string& call,
                                               const std::optional<std::string>& parameter) = 0;
};

// The page bridge: a navigation to "deradizize://<call>?<parameter>" is
// never loaded; when it comes from the main frame of one of the platform's
// own https pages it becomes one delegate call.
class RQASWebviewJavaScriptInjecter {
 public:
  static constexpr const char* kScheme = "deradizize";

  std::weak_ptr<RQASWebviewJavaScriptInjecterDelegate> delegate;

  // False for a bridge address, true for any other.
  bool webViewShouldStartLoad(uikit::WebView& webView, const uikit::WebNavigation& navigation);

  struct BridgeCall {
    std::string call;
    std::optional<std::string> parameter;
  };
  // None when the address is no bridge address. A parameter with broken
  // escapes or that is not UTF-8 reads as absent.
  static std::optional<BridgeCall> parseBridgeURL(const std::string& url);
  // https on the SSO web host, the account-centre host or a trusted host.
  static bool isPlatformPage(const std::string& url);
  // The host of an address, without port and lower-cased ("" when none).
  static std::string hostOf(const std::string& url);
};

// Defines the bridge object on the page from the kit's template; the
// template's three "%@" become object, object and function, in that order.
void RQAS_injectJavaScriptObject(uikit::WebView& webView, const std::string& object, const std::string& function);

}  // namespace qf::accountkit::ui
