#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/web/ScriptNativeObject.h"
#include "platform/web/WebContentView.h"

namespace qf::uikit {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // False refuses the navigation (a redirect's too); nothing is loaded.
  virtual bool webViewShouldStartLoad(WebView&, const WebNavigation&) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  // Also for a sub-frame's load that ends while the main one goes on.
  virtual void webViewDidFinishLoad(WebView&) {}
  // A cancelled load fails with platform::kHttpErrorCancelled (-999).
  virtual void webViewDidFailLoad(WebView&, const platform::HttpError&) {}
};

// A web view of the older kind. Of what a page's context offers (see
// WebContentView), its panels go: alert to the process-wide hook, confirm
// and prompt answer what the test set (NO and none unless set). The client
// exposes native objects to the shown document as script globals.
//
// Scripts the client evaluates run synchronously in the shown document and
// answer as text: undefined and errors give "". Every script is recorded.
class WebView : public WebContentView {
 public:
  using ScriptHandler = std::function<void(const std::string& result, const std::optional<std::string>& error)>;
  using AlertHook = std::function<void(WebView&, const std::string& message)>;

  WebView();
  std::string className() const override { return "WebView"; }

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  std::string stringByEvaluatingJavaScript(const std::string& script);
  // Evaluates at once and hands the handler the result, or the error while
  // the page's scripts fail or when the run failed (the window's refusal
  // among them; the result is "" then); once the page's runs took their
  // slice of a turn, the evaluation and its handler come on a later turn.
  void evaluateJavaScript(const std::string& script, const ScriptHandler& handler);

  // Sets the object as a global of the shown document (a new document
  // starts without it).
  void setScriptGlobal(const std::string& name, std::shared_ptr<ScriptNativeObject> object);

  // Where every legacy view's script alerts go (none: nowhere).
  static void setAlertHook(AlertHook hook);
  void setConfirmAnswer(bool answer) { confirmAnswer_ = answer; }
  void setPromptAnswer(std::optional<std::string> answer) { promptAnswer_ = std::move(answer); }

  void finishSubFrameLoad() override;

 protected:
  bool decideNavigation(const WebNavigation& navigation, bool redirect) override;
  void loadDidStart() override;
  void loadDidFinish() override;
  void loadDidFail(const platform::HttpError& error, bool provisional) override;
  void showPanel(PanelKind kind, const std::string& message, const std::string& defaultText,
                 PanelCompletion completion) override;
  void scrollViewCreated(ScrollView& scrollView) override;

 private:
  std::weak_ptr<WebViewDelegate> delegate_;
  bool confirmAnswer_ = false;
  std::optional<std::string> promptAnswer_;
};

}  // namespace qf::uikit
