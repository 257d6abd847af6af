#include "platform/web/WebView.h"

#include <mutex>

#include "platform/ui/ImageView.h"

namespace qf::uikit {
namespace {

std::mutex gAlertHookMutex;
WebView::AlertHook gAlertHook;

// Why a run failed, for a caller that tells a failed run from an empty
// text (the window's refusal among them).
std::optional<std::string> failureOf(const platform::script::PageRunResult& result) {
  if (result.ok()) return std::nullopt;
  return result.error.empty() ? std::string(platform::script::pageRunStatusName(result.status)) : result.error;
}

}  // namespace

WebView::WebView() = default;

void WebView::setAlertHook(AlertHook hook) {
  std::lock_guard<std::mutex> lock(gAlertHookMutex);
  gAlertHook = std::move(hook);
}

bool WebView::decideNavigation(const WebNavigation& navigation, bool) {
  if (auto d = delegate()) return d->webViewShouldStartLoad(*this, navigation);
  return true;
}

void WebView::loadDidStart() {
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::loadDidFinish() {
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::loadDidFail(const platform::HttpError& error, bool) {
  if (auto d = delegate()) d->webViewDidFailLoad(*this, error);
}

void WebView::finishSubFrameLoad() {
  auto keep = sharedView();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::showPanel(PanelKind kind, const std::string& message, const std::string&, PanelCompletion completion) {
  // The older kind's panels never hold the page: the alert goes to the hook
  // and is done, confirm and prompt answer what the test set.
  switch (kind) {
    case PanelKind::Alert: {
      AlertHook hook;
      {
        std::lock_guard<std::mutex> lock(gAlertHookMutex);
        hook = gAlertHook;
      }
      if (hook) hook(*this, message);
      completion(nullptr);
      return;
    }
    case PanelKind::Confirm:
      completion(confirmAnswer_);
      return;
    case PanelKind::Prompt:
      completion(promptAnswer_ ? nlohmann::json(*promptAnswer_) : nlohmann::json(nullptr));
      return;
  }
}

void WebView::scrollViewCreated(ScrollView& scrollView) {
  // The older kind draws its edge shadows with two image views of its own.
  auto shadow = Image::solid(Color{0, 0, 0, 0.2}, {1, 8});
  scrollView.addSubview(std::make_shared<ImageView>(Rect{0, 0, frame().size.width, 8}, shadow));
  scrollView.addSubview(std::make_shared<ImageView>(Rect{0, frame().size.height - 8, frame().size.width, 8}, shadow));
}

void WebView::setScriptGlobal(const std::string& name, std::shared_ptr<ScriptNativeObject> object) {
  if (!object) return;
  auto& page = context();
  page.defineValue(name, nlohmann::json::object());
  for (const auto& method : object->scriptMethods()) {
    // The page holds the object as long as the document lives.
    page.defineFunction(name + "." + method, [object, method](const nlohmann::json& arguments) {
      return object->callFromScript(method, arguments);
    });
  }
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
  auto keep = sharedView();
  recordScript(script);
  if (scriptError()) return "";
  if (auto answer = tableAnswer(script)) {
    if (!*answer) return "";
    return (*answer)->is_string() ? (*answer)->get<std::string>() : (*answer)->dump();
  }
  auto result = runCharged(script);
  return result.ok() ? result.text : "";
}

void WebView::evaluateJavaScript(const std::string& script, const ScriptHandler& handler) {
  auto keep = sharedView();
  if (scriptError()) {
    recordScript(script);
    if (handler) handler("", scriptError());
    return;
  }
  if (!tableAnswer(script) && evaluationWaits()) {
    // The page's runs took their slice of this turn: this one comes later.
    recordScript(script);
    runPageTask(
        script,
        [handler](const platform::script::PageRunResult& result) {
          if (handler) handler(result.ok() ? result.text : "", failureOf(result));
        },
        true);
    return;
  }
  if (tableAnswer(script)) {
    std::string result = stringByEvaluatingJavaScript(script);
    if (handler) handler(result, std::nullopt);
    return;
  }
  recordScript(script);
  auto result = runCharged(script);
  if (handler) handler(result.ok() ? result.text : "", failureOf(result));
}

}  // namespace qf::uikit
