#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/ui/View.h"

namespace qf::uikit {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// A navigation as the page starts it: the request, the document it belongs
// to and whether it is the main frame's own.
struct WebNavigation {
  platform::HttpRequest request;
  std::string mainDocumentURL;
  bool mainFrame = true;
  WebViewNavigationType type = WebViewNavigationType::Other;
};

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // False refuses the navigation; nothing is loaded.
  virtual bool webViewShouldStartLoad(WebView&, const WebNavigation&) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  // A cancelled load fails with platform::kHttpErrorCancelled (-999).
  virtual void webViewDidFailLoad(WebView&, const platform::HttpError&) {}
};

// A web view of the older kind. It fetches main-frame documents through the
// shared HttpTransport with the shared cookie jar (unless a request names its
// own), following at most kMaxRedirects redirects itself: a redirect keeps
// only the User-Agent of the request's headers. No page script ever runs. A
// test plays what a page would do with startNavigation() and
// setScriptError(). Of the scripts evaluated, "document.title" answers the
// document's title element and "document.cookie" the jar's cookies for the
// document's address that scripts may see (not HttpOnly ones); every other
// script is recorded and answers "".
//
// loadHTMLString() shows a given document: nothing is fetched, and the load
// finishes on the next turn of the main queue. For such a document (and any
// other) "document.body.offsetHeight" answers a deterministic height: the
// text of the body, read with libxml2, wrapped with the stand-in's text
// metrics (16 pt, a line break for each block element) at the view's width,
// plus 8 points of body margin above and below; 0 without a body text.
class WebView : public View {
 public:
  static constexpr const char* kUserAgentDefaultsKey = "UserAgent";
  static constexpr size_t kMaxDocumentBytes = 8u << 20;
  static constexpr int kMaxRedirects = 5;
  using ScriptHandler = std::function<void(const std::string& result, const std::optional<std::string>& error)>;

  WebView();
  std::string className() const override { return "WebView"; }

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  // Asks the delegate (navigation type Other, main frame) and loads.
  void loadRequest(platform::HttpRequest request);
  // The page starts a navigation. Returns the delegate's answer; an allowed
  // main-frame navigation loads, an allowed sub-frame one is only recorded.
  bool startNavigation(WebNavigation navigation);
  // Cancels the load under way (it fails with -999). A load replaced by a
  // newer one fails with -999 at once, while isLoading() is still true.
  void stopLoading();

  // Shows `html` as the document at `baseURL` ("about:blank" when empty).
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  // The answer to "document.body.offsetHeight" for a document at a width.
  static double bodyOffsetHeight(const std::string& html, double width);

  bool isLoading() const { return task_ != nullptr || htmlPending_; }
  // The request of the last load that started.
  const std::optional<platform::HttpRequest>& request() const { return request_; }
  // The document shown: its address and text ("" before any finished load).
  const std::string& documentURL() const { return documentURL_; }
  const std::string& documentText() const { return document_; }
  const std::vector<WebNavigation>& subFrameNavigations() const { return subFrames_; }

  std::string stringByEvaluatingJavaScript(const std::string& script);
  // Evaluates at once and hands the handler the result, or the error while
  // the page's scripts fail.
  void evaluateJavaScript(const std::string& script, const ScriptHandler& handler);
  // The page's scripts fail with this message (none: they work again).
  void setScriptError(std::optional<std::string> message) { scriptError_ = std::move(message); }
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

  // The CA bundle (PEM) that replaces the system's trust anchors; none
  // restores them.
  static void setTrustedCaBundle(std::optional<std::filesystem::path> bundle);
  // The User-Agent of page loads.
  static std::string userAgent();
  // The text of the document's title element, or none when it has none.
  static std::optional<std::string> titleOfDocument(const std::string& html);

  std::string describeContent() const override;

 private:
  void load(platform::HttpRequest request);
  void send(platform::HttpRequest request, uint64_t generation);
  void finish(uint64_t generation, const platform::HttpOutcome& outcome);
  bool followRedirect(uint64_t generation, const platform::HttpOutcome& outcome);

  std::weak_ptr<WebViewDelegate> delegate_;
  std::optional<platform::HttpRequest> request_;
  std::shared_ptr<platform::HttpTask> task_;
  uint64_t generation_ = 0;
  std::string documentURL_;
  std::string document_;
  std::vector<WebNavigation> subFrames_;
  std::vector<std::string> scripts_;
  std::optional<std::string> scriptError_;
  int redirects_ = 0;
  bool htmlPending_ = false;
};

}  // namespace qf::uikit
