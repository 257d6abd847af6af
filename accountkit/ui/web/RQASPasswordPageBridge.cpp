/*
 * Runs a password page and its channel back to the kit. The base screen is set up first, then the
 * subclass's request is loaded; each navigation passes through the injecter, which turns bridge
 * addresses into calls on this object. A call reporting success ends the session and closes the
 * screen.
 */
#include "accountkit/ui/web/RQASPasswordPageBridge.h"

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/runtime/BoundedJson.h"

namespace qf::accountkit::ui {

RQASWebviewJavaScriptInjecter& RQASPasswordPageBridge::injecter() {
  if (!injecter_) {
    injecter_ = std::make_unique<RQASWebviewJavaScriptInjecter>();
    // The injecter's delegate is a weak pointer, so the page can own the injecter without a
    // reference cycle.
    injecter_->delegate = std::dynamic_pointer_cast<RQASWebviewJavaScriptInjecterDelegate>(sharedController());
  }
  return *injecter_;
}

void RQASPasswordPageBridge::viewDidLoad() {
  RQASWebViewController::viewDidLoad();
  // The base must run first: it makes this screen the web view's delegate, without which the
  // injecter would not see the navigations.
  if (auto web = webView()) web->loadRequest(pageRequest());
}

bool RQASPasswordPageBridge::webViewShouldStartLoad(uikit::WebView& web, const uikit::WebNavigation& navigation) {
  // The base is called for its title, visibility and delegate notice; the injecter's answer alone
  // decides whether the load goes on.
  RQASWebViewController::webViewShouldStartLoad(web, navigation);
  return injecter().webViewShouldStartLoad(web, navigation);
}

void RQASPasswordPageBridge::webViewDidFinishLoad(uikit::WebView& web) {
  RQASWebViewController::webViewDidFinishLoad(web);
  // Only the platform's own pages get the bridge object.
  if (RQASWebviewJavaScriptInjecter::isPlatformPage(web.documentURL()))
    RQAS_injectJavaScriptObject(web, kObjectName, kFunctionName);
}

void RQASPasswordPageBridge::webviewInjecterDidRecieveJSCall(RQASWebviewJavaScriptInjecter&, const std::string&,
                                                             const std::optional<std::string>& parameter) {
  constexpr size_t kMaxParameterBytes = 64 * 1024;
  // Checked before parsing; exactly 65536 bytes still passes.
  if (parameter && parameter->size() > kMaxParameterBytes) {
    RQASLogger::logWithType(RQASLogTypeError, "Bridge call: the parameter is too long");
    return;
  }
  std::string problem;
  // An absent parameter is parsed as empty text, which is not valid JSON.
  auto parsed = platform::BoundedJson::parse(parameter.value_or(""), &problem);
  if (!parsed) {
    RQASLogger::logWithType(RQASLogTypeError, "Bridge call: the parameter " + problem);
    return;
  }
  const nlohmann::json& value = *parsed;
  if (!value.is_object()) {
    std::string what = "JSON " + std::string(value.type_name()) + " " + value.dump().substr(0, 200);
    RQASLogger::logWithType(RQASLogTypeError, "Bridge call: the parameter is not a JSON object: " + what);
    return;
  }
  if (RQAS_safeIntegerForKey(value, "code") != 1) return;
  // Holds the page alive through logout and dismissal, either of which may drop its last other
  // owner.
  auto keep = sharedController();
  RQASUserManager::defaultUserManager().logout();
  dismissSelf();
}

}  // namespace qf::accountkit::ui
