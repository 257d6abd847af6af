#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/web/WKNavigationDelegate.h"
#include "platform/web/WKUIDelegate.h"
#include "platform/web/WKWebViewConfiguration.h"
#include "platform/web/WebContentView.h"

namespace qf::uikit {

inline constexpr const char* kWKErrorDomain = "WKErrorDomain";
inline constexpr int kWKErrorWebViewInvalidated = 3;
inline constexpr int kWKErrorJavaScriptExceptionOccurred = 4;

// A web view of the modern kind. Besides what both kinds offer (see
// WebContentView), each main-frame document runs its configuration's user
// scripts (document start before the page's own script, document end
// after it) and reaches the configuration's script message handlers as
// window.webkit.messageHandlers.<name>.postMessage(value): the handler gets
// the message on a later main-loop turn, with its body as JSON and its
// frame. Panels go to the UI delegate (with none: an alert completes at
// once, a confirm answers NO, a prompt none); an answer the delegate gives
// after its call returned reaches the page, whose script waits for it.
//
// An evaluated script runs at the call; its completion (a JSON value or
// none, or an error) comes on a later main-loop turn. Releasing the view
// fails the completions still held.
class WKWebView : public WebContentView {
 public:
  using EvaluationCompletion =
      std::function<void(const std::optional<nlohmann::json>& result, const std::optional<platform::HttpError>& error)>;

  explicit WKWebView(WKWebViewConfiguration configuration = {});
  ~WKWebView() override;
  std::string className() const override { return "WKWebView"; }

  const WKWebViewConfiguration& configuration() const { return configuration_; }
  void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> d) { navigationDelegate_ = std::move(d); }
  std::shared_ptr<WKNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
  void setUIDelegate(std::weak_ptr<WKUIDelegate> d) { uiDelegate_ = std::move(d); }
  std::shared_ptr<WKUIDelegate> uiDelegate() const { return uiDelegate_.lock(); }

  // The shown document's address.
  const std::string& URL() const { return documentURL(); }

  void evaluateJavaScript(const std::string& script, EvaluationCompletion completion);

  // Loading a file URL with read access to another file URL (a file or a
  // folder holding it) is a capability of newer systems; tests turn it off
  // to play an older one, where calling it is misuse.
  static void setFileReadAccessSupported(bool supported);
  static bool fileReadAccessSupported();
  // A file outside the read access fails to load.
  void loadFileURL(const std::string& fileURL, const std::string& readAccessURL);

  // The main frame as scripts and messages see it.
  WKFrameInfo mainFrameInfo() const;

  // What a page does, for WebPageDriver.
  // A message posted from `frame`; reaches its handler on a later turn.
  void postScriptMessage(const std::string& name, nlohmann::json body, WKFrameInfo frame);
  // Asks the policy; an allowed action loads in the main frame, is recorded
  // for a sub-frame, or (no target frame) asks the UI delegate for a window.
  bool playNavigation(const WKNavigationAction& action);
  // window.open: the UI delegate's new view, or none.
  std::shared_ptr<WKWebView> playOpenWindow(const WKNavigationAction& action);
  // Completions wait while held; released ones come a turn later.
  void holdEvaluations(bool hold);
  void releaseEvaluations();
  size_t heldEvaluations() const { return held_.size(); }

  void finishSubFrameLoad() override;

 protected:
  bool decideNavigation(const WebNavigation& navigation, bool redirect) override;
  void loadDidStart() override;
  void loadDidFinish() override;
  void loadDidFail(const platform::HttpError& error, bool provisional) override;
  void prepareContext(platform::script::PageContext& page) override;
  void documentDidStart(platform::script::PageContext& page) override;
  void documentDidEnd(platform::script::PageContext& page) override;
  void showPanel(PanelKind kind, const std::string& message, const std::string& defaultText,
                 PanelCompletion completion) override;

 private:
  struct Evaluation {
    EvaluationCompletion completion;
    std::optional<nlohmann::json> result;
    std::optional<platform::HttpError> error;
  };
  static void deliver(Evaluation evaluation);
  // A finished evaluation: held, or delivered on a later turn.
  void settle(Evaluation evaluation);
  void defineHandler(platform::script::PageContext& page, const std::string& name);
  void runUserScripts(platform::script::PageContext& page, WKUserScriptInjectionTime time);

  WKWebViewConfiguration configuration_;
  std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
  std::weak_ptr<WKUIDelegate> uiDelegate_;
  bool holding_ = false;
  std::vector<Evaluation> held_;
};

}  // namespace qf::uikit
