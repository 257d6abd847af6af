/*
 * Turns what a page does into the calls each web-view kind takes. One shared view is held by its
 * base type, and the methods that depend on the kind find it by a cast when called. A navigation
 * becomes an action on the modern kind or a WebNavigation on the legacy one, while script runs go
 * through the base type. Windows, messages and held evaluations reach the modern kind alone, panel
 * answers the legacy kind alone; on the other kind these calls change nothing.
 */
#include "platform/web/WebPageDriver.h"

#include <thread>

namespace qf::uikit {

WebPageDriver::WebPageDriver(std::shared_ptr<WebContentView> view) : view_(std::move(view)) {}

std::shared_ptr<WebView> WebPageDriver::legacyView() const { return std::dynamic_pointer_cast<WebView>(view_); }

std::shared_ptr<WKWebView> WebPageDriver::modernView() const { return std::dynamic_pointer_cast<WKWebView>(view_); }

platform::script::PageRunResult WebPageDriver::runScript(const std::string& script, ScriptThread thread) {
  if (thread == ScriptThread::Main) return view_->runPageScript(script);
  platform::script::PageRunResult result;
  // The lambda writes result and reads script by reference, so the join must come before the
  // return. The calling thread is blocked meanwhile: nothing the script reaches may wait for it.
  std::thread worker([&] { result = view_->runPageScript(script); });
  worker.join();
  return result;
}

bool WebPageDriver::navigate(const std::string& url, WebViewNavigationType type, TargetFrame target) {
  if (auto modern = modernView()) {
    WKNavigationAction action;
    action.request.url = url;
    switch (type) {
      case WebViewNavigationType::LinkClicked: action.navigationType = WKNavigationType::LinkActivated; break;
      case WebViewNavigationType::FormSubmitted: action.navigationType = WKNavigationType::FormSubmitted; break;
      case WebViewNavigationType::BackForward: action.navigationType = WKNavigationType::BackForward; break;
      case WebViewNavigationType::Reload: action.navigationType = WKNavigationType::Reload; break;
      case WebViewNavigationType::FormResubmitted: action.navigationType = WKNavigationType::FormResubmitted; break;
      case WebViewNavigationType::Other: action.navigationType = WKNavigationType::Other; break;
    }
    action.sourceFrame = modern->mainFrameInfo();
    // With None the action keeps its targetFrame unset, which is how a navigation without a frame
    // is told from one into a sub-frame.
    if (target != TargetFrame::None) {
      WKFrameInfo frame;
      frame.mainFrame = target == TargetFrame::Main;
      // The target's origin comes from the destination, not from the document now shown.
      frame.securityOrigin = WKFrameInfo::originOf(url);
      action.targetFrame = frame;
    }
    return modern->playNavigation(action);
  }
  WebNavigation navigation;
  navigation.request.url = url;
  navigation.mainFrame = target != TargetFrame::Sub;
  // A sub-frame leaves the main document in place: with page A shown, a Sub navigation to B
  // carries url B and mainDocumentURL A.
  navigation.mainDocumentURL = navigation.mainFrame ? url : view_->documentURL();
  navigation.type = type;
  return view_->startNavigation(std::move(navigation));
}

std::shared_ptr<WKWebView> WebPageDriver::openWindow(const std::string& url) {
  auto modern = modernView();
  if (!modern) return nullptr;
  WKNavigationAction action;
  action.request.url = url;
  action.navigationType = WKNavigationType::Other;
  action.sourceFrame = modern->mainFrameInfo();
  return modern->playOpenWindow(action);
}

void WebPageDriver::postMessage(const std::string& name, const nlohmann::json& body) {
  if (auto modern = modernView()) modern->postScriptMessage(name, body, modern->mainFrameInfo());
}

void WebPageDriver::postMessage(const std::string& name, const nlohmann::json& body, const WKFrameInfo& frame) {
  if (auto modern = modernView()) modern->postScriptMessage(name, body, frame);
}

void WebPageDriver::holdEvaluations() {
  if (auto modern = modernView()) modern->holdEvaluations(true);
}

void WebPageDriver::releaseEvaluations() {
  if (auto modern = modernView()) modern->holdEvaluations(false);
}

// Set this before running the script that asks, since the legacy showPanel completes at once with
// the stored answer.
void WebPageDriver::setConfirmAnswer(bool answer) {
  if (auto legacy = legacyView()) legacy->setConfirmAnswer(answer);
}

// With nullopt the prompt completes with JSON null instead of a string.
void WebPageDriver::setPromptAnswer(std::optional<std::string> answer) {
  if (auto legacy = legacyView()) legacy->setPromptAnswer(std::move(answer));
}

}  // namespace qf::uikit
