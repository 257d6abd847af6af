/*
 * Adapts the shared web content view to the modern delegate interface. Navigations are turned into
 * actions for the navigation delegate to allow or cancel, and load events are passed on to it.
 * Page messages and evaluation answers both reach the client through a post to the main run loop,
 * so they arrive after the call that caused them has returned. Work that runs later holds the view
 * weakly and checks that it still exists, while calls that may lead a delegate to drop the view
 * keep a strong reference until they return.
 */
#include "platform/web/WKWebView.h"

#include <atomic>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/runtime/RunLoop.h"

namespace qf::uikit {
namespace {

// One switch for the whole process: changing it affects every view, and being atomic it can be
// read from any thread.
std::atomic<bool> gFileReadAccess{true};

WKNavigationType modernType(WebViewNavigationType type) {
  switch (type) {
    case WebViewNavigationType::LinkClicked: return WKNavigationType::LinkActivated;
    case WebViewNavigationType::FormSubmitted: return WKNavigationType::FormSubmitted;
    case WebViewNavigationType::BackForward: return WKNavigationType::BackForward;
    case WebViewNavigationType::Reload: return WKNavigationType::Reload;
    case WebViewNavigationType::FormResubmitted: return WKNavigationType::FormResubmitted;
    case WebViewNavigationType::Other: return WKNavigationType::Other;
  }
  // Reached only by a value outside the enumerators, since the switch names each one and has no
  // default.
  return WKNavigationType::Other;
}

WebViewNavigationType legacyType(WKNavigationType type) {
  switch (type) {
    case WKNavigationType::LinkActivated: return WebViewNavigationType::LinkClicked;
    case WKNavigationType::FormSubmitted: return WebViewNavigationType::FormSubmitted;
    case WKNavigationType::BackForward: return WebViewNavigationType::BackForward;
    case WKNavigationType::Reload: return WebViewNavigationType::Reload;
    case WKNavigationType::FormResubmitted: return WebViewNavigationType::FormResubmitted;
    case WKNavigationType::Other: return WebViewNavigationType::Other;
  }
  return WebViewNavigationType::Other;
}

// A path's steps without the empty one a trailing slash leaves.
std::vector<std::filesystem::path> stepsOf(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> steps;
  // Normalising first folds "." and "..", so "/docs/a/../b/" yields the steps "/", "docs" and "b".
  for (const auto& step : path.lexically_normal())
    if (!step.empty()) steps.push_back(step);
  return steps;
}

}  // namespace

// Fills in a missing pool and controller, so the other methods can use the controller without a
// null check.
WKWebView::WKWebView(WKWebViewConfiguration configuration) : configuration_(std::move(configuration)) {
  if (!configuration_.processPool) configuration_.processPool = std::make_shared<WKProcessPool>();
  if (!configuration_.userContentController)
    configuration_.userContentController = std::make_shared<WKUserContentController>();
}

WKWebView::~WKWebView() {
  // The controller is shared and may outlive this view, so the observer is taken off it here.
  configuration_.userContentController->setHandlerAddedObserver(nullptr);
  for (auto& evaluation : held_) {
    // A held evaluation gives up any result it had and completes with the invalidated error, so
    // callers still waiting hear back.
    evaluation.result.reset();
    evaluation.error =
        platform::HttpError{kWKErrorDomain, kWKErrorWebViewInvalidated, "the web view was released"};
    deliver(std::move(evaluation));
  }
}

void WKWebView::setFileReadAccessSupported(bool supported) { gFileReadAccess = supported; }
bool WKWebView::fileReadAccessSupported() { return gFileReadAccess.load(); }

// Built afresh from the current document address on each call, so a copy taken earlier keeps the
// origin of the document shown then.
WKFrameInfo WKWebView::mainFrameInfo() const {
  WKFrameInfo frame;
  frame.mainFrame = true;
  frame.securityOrigin = WKFrameInfo::originOf(documentURL());
  return frame;
}

void WKWebView::loadFileURL(const std::string& fileURL, const std::string& readAccessURL) {
  if (!fileReadAccessSupported()) {
    reportMisuse("loading a file URL with read access is not offered on this system");
    return;
  }
  const auto file = localPathOf(fileURL);
  const auto access = localPathOf(readAccessURL);
  // An address that gives no local path, on either side, counts as unreadable.
  bool readable = file && access;
  if (readable) {
    const auto fileSteps = stepsOf(*file), accessSteps = stepsOf(*access);
    // Compares whole steps: access to "/docs/site" covers "/docs/site/a.html" but not
    // "/docs/site2/a.html", which a plain text prefix would let through. The length check must
    // come first, as std::equal would otherwise read past the end of a shorter file path.
    readable = accessSteps.size() <= fileSteps.size() &&
               std::equal(accessSteps.begin(), accessSteps.end(), fileSteps.begin());
  }
  platform::HttpRequest request;
  request.url = fileURL;
  if (!readable) {
    // Outside its read access the file is not read at all.
    WebNavigation navigation;
    navigation.request = request;
    navigation.mainDocumentURL = fileURL;
    // The delegate is asked even though the load is bound to fail; if it cancels, neither a start
    // nor a failure follows.
    if (!decideNavigation(navigation, false)) return;
    loadDidStart();
    failLoad(platform::HttpError{platform::kHttpErrorDomain, kWebErrorNoPermissionsToReadFile,
                                 "no read access to the file"},
             true);
    return;
  }
  loadRequest(std::move(request));
}

// Without a delegate each navigation is allowed. The target frame is always set here, so the
// delegate never takes this for a request to open a new window.
bool WKWebView::decideNavigation(const WebNavigation& navigation, bool) {
  WKNavigationAction action;
  action.request = navigation.request;
  action.navigationType = modernType(navigation.type);
  action.sourceFrame = mainFrameInfo();
  WKFrameInfo target;
  target.mainFrame = navigation.mainFrame;
  target.securityOrigin = navigation.mainFrame ? WKFrameInfo::originOf(navigation.request.url) : action.sourceFrame.securityOrigin;
  action.targetFrame = target;
  auto d = navigationDelegate();
  return !d || d->decidePolicyForNavigationAction(*this, action) == WKNavigationActionPolicy::Allow;
}

// Plays a navigation as if the page had started it. The file rule comes first, so a refused
// address never reaches the delegate; back and forward moves skip that rule. True means the
// navigation was allowed and handed on, not that anything loaded.
bool WKWebView::playNavigation(const WKNavigationAction& played) {
  // The delegate may drop the last outside reference to the view; this one keeps it alive until
  // the method returns.
  auto keep = sharedView();
  // The same file rule as every navigation a page starts, new windows too.
  if (played.navigationType != WKNavigationType::BackForward && !mayNavigate(documentURL(), played.request.url))
    return false;
  WKNavigationAction action = played;
  readAddress(action.request);
  if (auto d = navigationDelegate()) {
    if (d->decidePolicyForNavigationAction(*this, action) != WKNavigationActionPolicy::Allow) return false;
  }
  if (!action.targetFrame) {
    playOpenWindow(action);
    return true;
  }
  WebNavigation navigation;
  navigation.request = action.request;
  // A subframe's navigation leaves the main document address as it is.
  navigation.mainDocumentURL = action.targetFrame->mainFrame ? action.request.url : documentURL();
  navigation.mainFrame = action.targetFrame->mainFrame;
  navigation.type = legacyType(action.navigationType);
  proceed(std::move(navigation));
  return true;
}

std::shared_ptr<WKWebView> WKWebView::playOpenWindow(const WKNavigationAction& action) {
  auto keep = sharedView();
  auto d = uiDelegate();
  if (!d) return nullptr;
  return d->createWebView(*this, configuration_, action);
}

void WKWebView::loadDidStart() {
  if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this);
}

void WKWebView::loadDidFinish() {
  if (auto d = navigationDelegate()) d->didFinishNavigation(*this);
}

void WKWebView::loadDidFail(const platform::HttpError& error, bool provisional) {
  auto d = navigationDelegate();
  if (!d) return;
  if (provisional)
    d->didFailProvisionalNavigation(*this, error);
  else
    d->didFailNavigation(*this, error);
}

void WKWebView::finishSubFrameLoad() {
  // The modern kind reports main-frame navigations only.
}

// The page's function holds the view weakly, so a script context does not keep its view alive. The
// page gets no value back from a post.
void WKWebView::defineHandler(platform::script::PageContext& page, const std::string& name) {
  std::weak_ptr<WebContentView> weak = weakSelf();
  page.defineFunction("window.webkit.messageHandlers." + name + ".postMessage",
                      [weak, name](const nlohmann::json& arguments) {
                        auto self = std::static_pointer_cast<WKWebView>(weak.lock());
                        if (!self) return std::optional<nlohmann::json>();
                        // A post without arguments sends null; arguments after the first are
                        // ignored.
                        nlohmann::json body = arguments.empty() ? nlohmann::json(nullptr) : arguments[0];
                        // The frame is captured at the time of the post, so the message keeps its
                        // sender's origin even if the view has moved on before delivery.
                        self->postScriptMessage(name, std::move(body), self->mainFrameInfo());
                        return std::optional<nlohmann::json>();
                      });
}

// Defines the names known now and leaves an observer for those added later. Setting the observer
// replaces the previous one, so preparing another document does not pile them up.
void WKWebView::prepareContext(platform::script::PageContext& page) {
  for (const auto& name : configuration_.userContentController->handlerNames()) defineHandler(page, name);
  std::weak_ptr<WebContentView> weak = weakSelf();
  configuration_.userContentController->setHandlerAddedObserver([weak](const std::string& name) {
    auto self = std::static_pointer_cast<WKWebView>(weak.lock());
    if (!self) return;
    // With no context open there is nothing to define; the name is picked up from handlerNames()
    // when the next one is prepared.
    if (auto* page = self->existingContext()) self->defineHandler(*page, name);
  });
}

void WKWebView::runUserScripts(platform::script::PageContext&, WKUserScriptInjectionTime time) {
  // A copy: a user script's handler may change the list.
  const auto scripts = configuration_.userContentController->userScripts();
  std::weak_ptr<WebContentView> weak = weakSelf();
  for (const auto& script : scripts) {
    if (script.injectionTime != time) continue;
    // After the page's script, also when that waits for a panel.
    runPageTask(script.source, [weak](const platform::script::PageRunResult& result) {
      auto self = std::static_pointer_cast<WKWebView>(weak.lock());
      // A failing script is only recorded as a page error; the others are tasks of their own.
      if (self && !result.ok()) self->recordPageError(std::string("user script: ") + result.error);
    });
  }
}

void WKWebView::documentDidStart(platform::script::PageContext& page) {
  runUserScripts(page, WKUserScriptInjectionTime::AtDocumentStart);
}

void WKWebView::documentDidEnd(platform::script::PageContext& page) {
  runUserScripts(page, WKUserScriptInjectionTime::AtDocumentEnd);
}

void WKWebView::postScriptMessage(const std::string& name, nlohmann::json body, WKFrameInfo frame) {
  std::weak_ptr<WebContentView> weak = weakSelf();
  platform::RunLoop::main().post([weak, name, body = std::move(body), frame = std::move(frame)] {
    auto self = std::static_pointer_cast<WKWebView>(weak.lock());
    if (!self) return;
    auto controller = self->configuration_.userContentController;
    // The handler is looked up at delivery, not at the post: one removed in between gets nothing,
    // and one newly registered under the name gets the message. The local pointers keep handler
    // and controller alive if the callback removes them.
    auto handler = controller->handlerNamed(name);
    if (!handler) return;
    handler->userContentControllerDidReceiveScriptMessage(*controller, WKScriptMessage{name, body, frame});
  });
}

// Uses no view, so the destructor and tasks that outlive the view can call it too. Posting keeps a
// completion from running inside the call that settled it.
void WKWebView::deliver(Evaluation evaluation) {
  platform::RunLoop::main().post([evaluation = std::move(evaluation)] {
    if (evaluation.completion) evaluation.completion(evaluation.result, evaluation.error);
  });
}

// Answers from the first source that applies: a set script error, then a table answer for this
// script, then a real run in the page. A set error therefore wins even over a script the table
// knows.
void WKWebView::evaluateJavaScript(const std::string& script, EvaluationCompletion completion) {
  auto keep = sharedView();
  recordScript(script);
  Evaluation evaluation{std::move(completion), std::nullopt, std::nullopt};
  if (scriptError()) {
    evaluation.error = platform::HttpError{kWKErrorDomain, kWKErrorJavaScriptExceptionOccurred, *scriptError()};
  } else if (auto answer = tableAnswer(script)) {
    evaluation.result = *answer;
  } else {
    // One of the page's tasks: it may wait for a panel, or run after one.
    std::weak_ptr<WebContentView> weak = weakSelf();
    runPageTask(script, [weak, completion = std::move(evaluation.completion)](
                            const platform::script::PageRunResult& result) {
      // The completion is copied because the lambda is not mutable and its captures are const.
      Evaluation ran{completion, std::nullopt, std::nullopt};
      auto self = std::static_pointer_cast<WKWebView>(weak.lock());
      if (!self) {
        ran.error = platform::HttpError{kWKErrorDomain, kWKErrorWebViewInvalidated, "the web view was released"};
      } else if (result.ok()) {
        ran.result = result.value;
      } else {
        ran.error = platform::HttpError{kWKErrorDomain, kWKErrorJavaScriptExceptionOccurred, result.error};
      }
      // Holding is the view's state, so a released view's answer goes straight to the run loop.
      if (self)
        self->settle(std::move(ran));
      else
        deliver(std::move(ran));
    }, true);
    // The completion now belongs to the task; going on to settle() would queue an evaluation with
    // nothing to call.
    return;
  }
  settle(std::move(evaluation));
}

void WKWebView::settle(Evaluation evaluation) {
  if (holding_)
    held_.push_back(std::move(evaluation));
  else
    deliver(std::move(evaluation));
}

// Turning the hold off releases what has gathered. Calling releaseEvaluations() alone lets one
// batch go while later answers are still held.
void WKWebView::holdEvaluations(bool hold) {
  holding_ = hold;
  if (!hold) releaseEvaluations();
}

void WKWebView::releaseEvaluations() {
  auto released = std::move(held_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  held_.clear();
  for (auto& evaluation : released) deliver(std::move(evaluation));
}

// Turns each panel's answer into the JSON value the page's call returns: null for an alert, a
// boolean for a confirm, text or null for a prompt.
void WKWebView::showPanel(PanelKind kind, const std::string& message, const std::string& defaultText,
                          PanelCompletion completion) {
  auto d = uiDelegate();
  if (!d) {
    // The platform's own answers when no UI delegate takes panels.
    completion.dismiss();
    return;
  }
  switch (kind) {
    case PanelKind::Alert:
      d->runJavaScriptAlertPanel(*this, message, mainFrameInfo(), [completion] { completion(nullptr); });
      return;
    case PanelKind::Confirm:
      d->runJavaScriptConfirmPanel(*this, message, mainFrameInfo(), [completion](bool yes) { completion(yes); });
      return;
    case PanelKind::Prompt:
      d->runJavaScriptTextInputPanel(*this, message, defaultText, mainFrameInfo(),
                                     [completion](std::optional<std::string> text) {
                                       // A cancelled prompt gives null, while an empty entry stays
                                       // an empty string, so the page can tell them apart.
                                       completion(text ? nlohmann::json(*text) : nlohmann::json(nullptr));
                                     });
      return;
  }
}

}  // namespace qf::uikit
