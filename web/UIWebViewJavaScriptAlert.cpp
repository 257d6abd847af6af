#include "web/UIWebViewJavaScriptAlert.h"

#include <memory>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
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
  auto wrapper = std::dynamic_pointer_cast<ZQRWebView>(webView.superview());
  if (uikit::AlertController::isAvailable() && wrapper) {
    // Only over a page that is on screen and staying, and gone with it; the
    // page never waits for this kind's alert, so a refused one is just not
    // shown. Nobody waits for its answer either, but one taken off the
    // screen unanswered (a page shown over it) is answered all the same, so
    // it does not come back once uncovered.
    auto alert = uikit::AlertController::make(ZQRWebView::kPanelTitle, message, uikit::AlertController::Style::Alert);
    alert->addAction(uikit::AlertAction::make(ZQRWebView::kPanelOK, uikit::AlertAction::Style::Cancel));
    wrapper->presentPanel(alert, "alert", [] {});
    return;
  }
  uikit::AlertView::make(ZQRWebView::kPanelTitle, message, {}, ZQRWebView::kPanelOK)->show();
}

}  // namespace qf::web
