#include "web/UIWebViewJavaScriptAlert.h"

#include <memory>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "web/ZQRWebView.h"

namespace qf::web {

void UIWebViewJavaScriptAlert::install() {
  uikit::WebView::setAlertHook(&UIWebViewJavaScriptAlert::runJavaScriptAlertPanel);
}

void UIWebViewJavaScriptAlert::runJavaScriptAlertPanel(uikit::WebView& webView, const std::string& message) {
  if (!platform::DispatchQueue::isMainQueue()) {
    // A page script running on another thread: the panel is the main
    // queue's work, and the page does not wait for it.
    std::weak_ptr<uikit::View> weak = webView.sharedView();
    platform::RunLoop::main().post([weak, message] {
      if (auto view = std::static_pointer_cast<uikit::WebView>(weak.lock())) runJavaScriptAlertPanel(*view, message);
    });
    return;
  }
  const bool inWrapper = std::dynamic_pointer_cast<ZQRWebView>(webView.superview()) != nullptr;
  if (uikit::AlertController::isAvailable() && inWrapper) {
    // Out of a window there is no page to show it on, and nothing shows;
    // the page never waits for this kind's alert.
    auto presenter = ZQRWebView::findViewController(webView.sharedView());
    auto alert = uikit::AlertController::make(ZQRWebView::kPanelTitle, message, uikit::AlertController::Style::Alert);
    alert->addAction(uikit::AlertAction::make(ZQRWebView::kPanelOK, uikit::AlertAction::Style::Cancel));
    if (presenter) presenter->present(alert, true);
    if (!presenter || presenter->presentedViewController() != alert)
      platform::Runtime::report(platform::Runtime::Severity::Warning,
                                "A page's alert cannot be shown (no page, the page is going away or something is "
                                "shown over it)");
    return;
  }
  uikit::AlertView::make(ZQRWebView::kPanelTitle, message, {}, ZQRWebView::kPanelOK)->show();
}

}  // namespace qf::web
