#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/ScriptNativeObject.h"
#include "platform/web/WKNavigationDelegate.h"
#include "platform/web/WKProcessPool.h"
#include "platform/web/WKScriptMessageHandler.h"
#include "platform/web/WKUIDelegate.h"
#include "platform/web/WKUserScript.h"
#include "platform/web/WKWebView.h"
#include "platform/web/WebView.h"

namespace qf::uikit {
class AlertController;
class ViewController;
}

namespace qf::web {

class ZQRWebView;

// What a page embedding a ZQRWebView hears of its loads, whichever kind is
// inside; the view passed is always the wrapper. All optional.
class ZQRWebViewDelegate {
 public:
  virtual ~ZQRWebViewDelegate() = default;
  virtual void webViewDidStartLoad(ZQRWebView&) {}
  virtual void webViewDidFinishLoad(ZQRWebView&) {}
  virtual void didFailLoadWithError(ZQRWebView&, const platform::HttpError&) {}
  // May the request load? The type is numbered as the older kind numbers
  // it (link 0 ... other 5).
  virtual bool shouldStartLoadWithRequest(ZQRWebView&, const platform::HttpRequest&, uikit::WebViewNavigationType) {
    return true;
  }
};

// The one web-content view of the client: a plain view that owns one web
// view of either kind, fixed when it is made, and gives both the same
// loading, scripts, native objects and panels.
class ZQRWebView : public uikit::View,
                   public uikit::WebViewDelegate,
                   public uikit::WKNavigationDelegate,
                   public uikit::WKUIDelegate {
 public:
  // The landed text form of a script's result: "" for none or an error.
  using ScriptResult = std::function<void(const std::string& result)>;
  // What a run of script came to: its value as text, or why it failed. A
  // run the page's script window refused ran nothing and may be asked for
  // again once the page may run.
  struct ScriptOutcome {
    std::optional<std::string> text;
    bool refused = false;
    std::string error;
    bool ok() const { return text.has_value(); }
  };
  using ScriptOutcomeResult = std::function<void(const ScriptOutcome& outcome)>;

  static constexpr const char* kPanelTitle = "珂财神提示";
  static constexpr const char* kPanelOK = "确定";
  static constexpr const char* kPanelCancel = "取消";
  // Added at document end, in every frame, while pages are fitted (modern).
  static constexpr const char* kViewportScript =
      "var meta = document.createElement('meta');meta.name = 'viewport';meta.content = 'width=device-width, "
      "initial-scale=1.0, maximum-scale=1.0, user-scalable=no';var head = "
      "document.getElementsByTagName('head')[0];head.appendChild(meta);";

  // YES forces the older kind; NO takes the modern one when the
  // configuration has it.
  static std::shared_ptr<ZQRWebView> initWithFrame(uikit::Rect frame, bool usingUIWebView = false);
  // The screen's width, its height less the bars (64).
  static std::shared_ptr<ZQRWebView> init();
  // Use initWithFrame(): the inner view is added once the view is shared.
  explicit ZQRWebView(uikit::Rect frame);
  ~ZQRWebView() override;
  std::string className() const override { return "ZQRWebView"; }

  bool isUIWebView() const { return legacy_ != nullptr; }
  // The real view (either kind), for callers that need the platform object.
  const std::shared_ptr<uikit::WebContentView>& webView() const { return webView_; }
  // Null on the other kind.
  const std::shared_ptr<uikit::WebView>& legacyWebView() const { return legacy_; }
  const std::shared_ptr<uikit::WKWebView>& modernWebView() const { return modern_; }

  void setDelegate(std::weak_ptr<ZQRWebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ZQRWebViewDelegate> delegate() const { return delegate_.lock(); }

  // --- loading
  void loadRequest(const platform::HttpRequest& request);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                const std::string& baseURL);
  // A reachable file copied into the temporary "www" folder (an item of the
  // same name replaced): the copy's URL; none otherwise.
  static std::optional<std::string> fileURLForBuggyWKWebView8(const std::string& fileURL);
  bool isLoading() const;
  bool canGoBack() const;
  bool canGoForward() const;
  void goBack();
  void goForward();
  void reload();
  void stopLoading();
  // The address of the current request (older kind) or document (modern).
  std::string URL() const;

  // --- scrolling
  std::shared_ptr<uikit::ScrollView> scrollView() const;
  uikit::Size contentSize() const;
  void scrollViewEnabled(bool enabled);
  bool isScrollEnabled() const;

  // --- scripts
  // The callback gets the result as text ("" on a script error) on a later
  // turn of the main queue, unless the view is gone by then.
  void evaluateJavaScript(const std::string& script, ScriptResult callback = {});
  // As evaluateJavaScript, but a failed run reaches the callback as a
  // failure, not as "".
  void evaluateJavaScriptOutcome(const std::string& script, ScriptOutcomeResult callback);
  // The result at once, waiting on the main loop on the modern kind; none
  // when the script failed or the view went away during the wait.
  std::optional<std::string> stringByEvaluatingJavaScriptFromString(const std::string& script);
  void setScalesPageToFit(bool fit);
  bool scalesPageToFit() const { return scalesPageToFit_; }

  // --- native objects (older kind: script globals after each finished
  // load) and messages (modern kind)
  // Which documents (by address) an object is exposed to; none: all.
  using InjectionTest = std::function<bool(const std::string& documentURL)>;
  void addNativeInterface(std::shared_ptr<uikit::ScriptNativeObject> object, const std::string& name,
                          InjectionTest mayInject = {});
  void removeNativeInterface(const std::string& name);
  const std::map<std::string, std::shared_ptr<uikit::ScriptNativeObject>>& nativeInterfaces() const {
    return nativeInterfaces_;
  }
  void addScriptMessageHandler(std::shared_ptr<uikit::WKScriptMessageHandler> handler, const std::string& name);
  void removeScriptMessageHandlerForName(const std::string& name);
  void addUserScript(const uikit::WKUserScript& script);
  void removeAllUserScripts();

  // The first controller up the responder chain from the view, or none.
  static std::shared_ptr<uikit::ViewController> findViewController(const std::shared_ptr<uikit::View>& view);
  // Shows a panel of the page shown here over the page holding this view,
  // only while that page is in a window and neither it nor a page it sits
  // in is leaving the screen. A shown panel goes when the page goes away or
  // this view is released: its view leaves the window and `dismissed` runs.
  // Taken off the screen by anything but its own buttons, it is answered
  // through `dismissed` at once. False when it cannot show (said as a Warning
  // once per page); the caller then answers the panel as dismissed at once.
  bool presentPanel(const std::shared_ptr<uikit::AlertController>& alert, const std::string& kind,
                    std::function<void()> dismissed);
  // The panels on screen now, not yet answered.
  size_t shownPanels() const;

  void pageWillGoAway() override;
  // The pool every modern view of the run shares.
  static std::shared_ptr<uikit::WKProcessPool> sharedProcessPool();

  void layoutSubviews() override;

  // uikit::WebViewDelegate
  bool webViewShouldStartLoad(uikit::WebView&, const uikit::WebNavigation& navigation) override;
  void webViewDidStartLoad(uikit::WebView&) override;
  void webViewDidFinishLoad(uikit::WebView&) override;
  void webViewDidFailLoad(uikit::WebView&, const platform::HttpError& error) override;
  // uikit::WKNavigationDelegate
  uikit::WKNavigationActionPolicy decidePolicyForNavigationAction(uikit::WKWebView& webView,
                                                                  const uikit::WKNavigationAction& action) override;
  void didStartProvisionalNavigation(uikit::WKWebView&) override;
  void didFinishNavigation(uikit::WKWebView&) override;
  void didFailProvisionalNavigation(uikit::WKWebView&, const platform::HttpError& error) override;
  void didFailNavigation(uikit::WKWebView&, const platform::HttpError& error) override;
  // uikit::WKUIDelegate
  std::shared_ptr<uikit::WKWebView> createWebView(uikit::WKWebView& webView, const uikit::WKWebViewConfiguration&,
                                                  const uikit::WKNavigationAction& action) override;
  void runJavaScriptAlertPanel(uikit::WKWebView&, const std::string& message, const uikit::WKFrameInfo&,
                               std::function<void()> completionHandler) override;
  void runJavaScriptConfirmPanel(uikit::WKWebView&, const std::string& message, const uikit::WKFrameInfo&,
                                 std::function<void(bool)> completionHandler) override;
  void runJavaScriptTextInputPanel(uikit::WKWebView&, const std::string& prompt, const std::string& defaultText,
                                   const uikit::WKFrameInfo&,
                                   std::function<void(std::optional<std::string>)> completionHandler) override;

 private:
  struct ShownPanel;
  void build(bool usingUIWebView);
  void injectNativeInterfaces();
  // Takes every shown panel off the screen and answers it as dismissed.
  void dismissPanels();
  void failed(const platform::HttpError& error);

  std::shared_ptr<uikit::WebContentView> webView_;
  std::shared_ptr<uikit::WebView> legacy_;
  std::shared_ptr<uikit::WKWebView> modern_;
  std::map<std::string, std::shared_ptr<uikit::ScriptNativeObject>> nativeInterfaces_;
  std::map<std::string, InjectionTest> injectionTests_;
  std::weak_ptr<ZQRWebViewDelegate> delegate_;
  bool scalesPageToFit_ = false;
  // A new-window link already loading here, so the window asked for next
  // does not load it twice.
  std::optional<std::string> windowLoadURL_;
  std::vector<ShownPanel> panels_;
  bool refusedPanelSaid_ = false;
};

}  // namespace qf::web
