#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/web/WKFrameInfo.h"
#include "platform/web/WKNavigationAction.h"
#include "platform/web/WKWebViewConfiguration.h"

namespace qf::uikit {

class WKWebView;

// The user-interface side of a modern view: new windows and the page's
// panels. Every panel's completion must be called exactly once (a panel
// answered twice, or never, is misuse the stand-in reports). An answer
// given while the delegate call is under way is what the page's call
// returns; a later one is only recorded.
class WKUIDelegate {
 public:
  virtual ~WKUIDelegate() = default;
  // The view for a page's new window; none loads nothing.
  virtual std::shared_ptr<WKWebView> createWebView(WKWebView&, const WKWebViewConfiguration&,
                                                   const WKNavigationAction&) {
    return nullptr;
  }
  virtual void runJavaScriptAlertPanel(WKWebView&, const std::string& message, const WKFrameInfo&,
                                       std::function<void()> completionHandler) {
    completionHandler();
  }
  virtual void runJavaScriptConfirmPanel(WKWebView&, const std::string& message, const WKFrameInfo&,
                                         std::function<void(bool)> completionHandler) {
    completionHandler(false);
  }
  virtual void runJavaScriptTextInputPanel(WKWebView&, const std::string& prompt, const std::string& defaultText,
                                           const WKFrameInfo&,
                                           std::function<void(std::optional<std::string>)> completionHandler) {
    completionHandler(std::nullopt);
  }
};

}  // namespace qf::uikit
