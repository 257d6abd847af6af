#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/web/WebView.h"

namespace qf::web {

class ZQRWebView;

class ZQRWebViewDelegate {
 public:
  virtual ~ZQRWebViewDelegate() = default;
  virtual void webViewDidFinishLoad(ZQRWebView&) {}
};

// The web view the product pages embed: one of the two platform kinds,
// chosen when it is made. Only the older kind exists here, so both choices
// give the stand-in; the choice is kept for what a page reads of it.
// Script results always come back through a callback on the main queue,
// never by spinning the run loop inside the call.
class ZQRWebView : public uikit::View, public uikit::WebViewDelegate {
 public:
  using ScriptResult = std::function<void(const std::string& result)>;

  static std::shared_ptr<ZQRWebView> initWithFrame(uikit::Rect frame, bool usingUIWebView = false);
  // Use initWithFrame(): the inner view is added once the view is shared.
  explicit ZQRWebView(uikit::Rect frame);
  std::string className() const override { return "ZQRWebView"; }

  // True when this view is of the older kind (always, on this platform).
  bool isUIWebView() const { return usingUIWebView_; }
  void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setDelegate(std::weak_ptr<ZQRWebViewDelegate> d) { delegate_ = std::move(d); }
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void scrollViewEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  // Evaluates the script; the callback gets its result ("" on a script error)
  // on a later turn of the main queue, unless the view is gone by then.
  void evaluateJavaScript(const std::string& script, ScriptResult callback);

  const std::shared_ptr<uikit::WebView>& webView() const { return webView_; }
  void layoutSubviews() override;

  // uikit::WebViewDelegate
  void webViewDidFinishLoad(uikit::WebView&) override;

 private:
  std::shared_ptr<uikit::WebView> webView_;
  std::weak_ptr<ZQRWebViewDelegate> delegate_;
  bool usingUIWebView_ = true;
  bool scalesPageToFit_ = false;
  bool scrollEnabled_ = true;
};

}  // namespace qf::web
