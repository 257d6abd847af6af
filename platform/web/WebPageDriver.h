#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/web/WKWebView.h"
#include "platform/web/WebView.h"

namespace qf::uikit {

// Plays a page inside either web-view kind, for tests (and scripted demo
// runs): runs page script in the shown main-frame document, posts messages
// from any frame, starts navigations and windows, finishes a sub-frame or
// fails a load, and controls how evaluations answer. It plays the page
// only; what the client does with it is the client's own code.
class WebPageDriver {
 public:
  enum class ScriptThread { Main, Worker };
  enum class TargetFrame { Main, Sub, None };

  explicit WebPageDriver(std::shared_ptr<WebContentView> view);

  WebContentView& view() const { return *view_; }
  // Null on the other kind.
  std::shared_ptr<WebView> legacyView() const;
  std::shared_ptr<WKWebView> modernView() const;

  // Page script of the shown document, on the main thread or on a worker
  // the call waits for (a legacy native call then arrives there).
  platform::script::PageRunResult runScript(const std::string& script, ScriptThread thread = ScriptThread::Main);
  // A navigation the page starts; the answer is the policy's. On the legacy
  // kind no target frame is the main frame.
  bool navigate(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked,
                TargetFrame target = TargetFrame::Main);
  // window.open on the modern kind: the view the UI delegate gave, or none.
  std::shared_ptr<WKWebView> openWindow(const std::string& url);
  // A message from the main frame (the shown document's origin) or from a
  // frame of any origin (modern kind).
  void postMessage(const std::string& name, const nlohmann::json& body);
  void postMessage(const std::string& name, const nlohmann::json& body, const WKFrameInfo& frame);
  void finishSubFrameLoad() { view_->finishSubFrameLoad(); }
  void failLoad(const platform::HttpError& error, bool provisional = true) { view_->failLoad(error, provisional); }

  // Evaluations: completions held until released (modern kind), every
  // script failing with a message, a script answering from the table.
  void holdEvaluations();
  void releaseEvaluations();
  void failEvaluations(std::optional<std::string> message) { view_->setScriptError(std::move(message)); }
  void answer(const std::string& script, std::optional<nlohmann::json> value) {
    view_->setScriptAnswer(script, std::move(value));
  }
  void setBodyOffsetHeight(std::optional<double> height) { view_->setBodyOffsetHeight(height); }

  // The legacy kind's confirm and prompt answers.
  void setConfirmAnswer(bool answer);
  void setPromptAnswer(std::optional<std::string> answer);

 private:
  std::shared_ptr<WebContentView> view_;
};

}  // namespace qf::uikit
