#include "web/ZQRWebView.h"

#include "platform/runtime/RunLoop.h"
#include "shell/services/ZQRConstant.h"

namespace qf::web {

std::shared_ptr<ZQRWebView> ZQRWebView::initWithFrame(uikit::Rect frame, bool usingUIWebView) {
  auto view = std::make_shared<ZQRWebView>(frame);
  // The modern kind only where the configuration both wants and has it.
  view->usingUIWebView_ = usingUIWebView || !shell::ZQRConstant::share()->usingWKWebView();
  view->webView_->setDelegate(std::static_pointer_cast<uikit::WebViewDelegate>(view));
  view->addSubview(view->webView_);
  return view;
}

ZQRWebView::ZQRWebView(uikit::Rect frame) : uikit::View(frame) {
  webView_ = std::make_shared<uikit::WebView>();
  webView_->setFrame({0, 0, frame.size.width, frame.size.height});
}

void ZQRWebView::layoutSubviews() {
  uikit::View::layoutSubviews();
  webView_->setFrame(bounds());
}

void ZQRWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  webView_->loadHTMLString(html, baseURL);
}

void ZQRWebView::evaluateJavaScript(const std::string& script, ScriptResult callback) {
  std::weak_ptr<ZQRWebView> weak = std::static_pointer_cast<ZQRWebView>(sharedView());
  webView_->setFrame(bounds());
  webView_->evaluateJavaScript(script, [weak, callback](const std::string& result,
                                                        const std::optional<std::string>& error) {
    std::string answer = error ? std::string() : result;
    platform::RunLoop::main().post([weak, callback, answer] {
      if (weak.lock() && callback) callback(answer);
    });
  });
}

void ZQRWebView::webViewDidFinishLoad(uikit::WebView&) {
  auto keep = sharedView();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

}  // namespace qf::web
