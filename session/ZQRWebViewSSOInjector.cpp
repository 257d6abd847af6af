/*
 * Runs one synchronisation as a chain of timed polls on the main run loop. An update loads the
 * set-status request in a new web view, and the polls then compare that view's cookies with the
 * login state until they agree, the network goes or the script fails. The view in currentWebView_
 * marks the round that counts: a newer update replaces it, and the older chain ends at its next
 * poll. Callbacks hold the injector weakly and the view strongly, so a waiting poll keeps its view
 * alive but not the injector.
 */
#include "session/ZQRWebViewSSOInjector.h"

#include <algorithm>
#include <cctype>

#include "accountkit/service/RQASUserManager.h"
#include "platform/net/CookieJar.h"
#include "platform/net/PercentEncoding.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/AppSettings.h"
#include "session/SharedInstance.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRConstant.h"

namespace qf::session {

namespace {

// The URL path characters, less ":" and "/".
constexpr std::string_view kReturnAddressMarks = "-._~!$&'()*+,;=@";

// The unsigned char parameter matters: std::tolower is undefined for negative char values, which
// non-ASCII bytes can be.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// A host name or address with an optional port, nothing else.
bool usableHost(const std::string& host) {
  // The character set admits "[::1]:8443" but refuses "/", "?" and "@", which would shift where
  // the host ends in the URL built from it.
  if (host.empty() || host.size() > 255) return false;
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

bool reachable() { return platform::Reachability::shared().isReachable(); }

}  // namespace

std::shared_ptr<ZQRWebViewSSOInjector> ZQRWebViewSSOInjector::share() {
  return SharedInstance<ZQRWebViewSSOInjector>::get("session.ssoInjector", [](ZQRWebViewSSOInjector& injector) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // This needs an injector already owned by a shared_ptr, else the weak pointer is empty.
    // Registering starts no synchronisation; the first one takes a call to update().
    std::weak_ptr<ZQRWebViewSSOInjector> weak = injector.weak_from_this();
    for (const char* name : {accountkit::kRQASDidLoginNotification, accountkit::kRQASDidLogoutNotification}) {
      injector.observers_.push_back(center.addObserver<ZQRWebViewSSOInjector>(
          weak, name, nullptr, [](ZQRWebViewSSOInjector& self, const platform::Notification&) { self.update(); }));
    }
  });
}

std::optional<platform::HttpRequest> ZQRWebViewSSOInjector::setStatusRequest() const {
  const auto& settings = platform::AppSettings::shared();
  const std::string& domain = settings.ssoWeb.domainText;
  std::string returnAddress = shell::ZQRConstant::share()->h5_server_base_URL() + "/mquplatform/util/blank.html";
  // An empty domain must be ruled out first, since find("") matches at 0 and would select the
  // primary host.
  bool primary = !domain.empty() && lower(returnAddress).find(lower(domain)) != std::string::npos;
  std::string host = primary ? settings.ssoPrimaryHost() : settings.ssoSecondaryHost();
  if (!usableHost(host)) {
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              std::string("The setting ssoWeb.") + (primary ? "primaryHost" : "secondaryHost") +
                                  " is not a host name; the web pages' login is not synchronised");
    return std::nullopt;
  }
  platform::HttpRequest request;
  request.url = "https://" + host + kSetStatusPath + "?from=mobile_tv&next_action=" +
                platform::percentEncode(returnAddress, kReturnAddressMarks);
  auto center = ZQRUserInfoCenter::share();
  // A logout is sent too, with the header present but empty.
  request.headers.emplace_back(kTokenHeader, center->isUserLogin() ? center->ssoToken() : "");
  return request;
}

void ZQRWebViewSSOInjector::update() {
  // Cleared before the early returns, so an update that can't start also leaves the state not
  // ready.
  ready_ = false;
  if (!reachable()) return;
  auto request = setStatusRequest();
  if (!request) return;
  auto webView = std::make_shared<uikit::WebView>();
  webView->setDelegate(std::static_pointer_cast<uikit::WebViewDelegate>(shared_from_this()));
  paddingWebViews_.push_back(webView);
  // Set before loading, so that a failure reported during loadRequest already finds its view here.
  currentWebView_ = webView;
  webView->loadRequest(std::move(*request));
  std::weak_ptr<ZQRWebViewSSOInjector> weak = weak_from_this();
  platform::RunLoop::main().postAfter(kFirstPoll, [weak, webView] {
    if (auto self = weak.lock()) self->checkSSOStatusWithWebView(webView);
  });
}

// Pass a pointer of your own, not an element of paddingWebViews_: std::erase compares against it
// while shifting the elements. A newer current view stays untouched.
void ZQRWebViewSSOInjector::drop(const std::shared_ptr<uikit::WebView>& webView) {
  std::erase(paddingWebViews_, webView);
  if (currentWebView_ == webView) currentWebView_.reset();
}

void ZQRWebViewSSOInjector::checkSSOStatusWithWebView(const std::shared_ptr<uikit::WebView>& webView) {
  // Superseded views and those whose load failed are released here.
  if (!webView || webView != currentWebView_) {
    std::erase(paddingWebViews_, webView);
    return;
  }
  if (webView->isLoading()) {
    performNextCheck(webView);
    return;
  }
  std::weak_ptr<ZQRWebViewSSOInjector> weak = weak_from_this();
  webView->evaluateJavaScript(
      "document.cookie", [weak, webView](const std::string& result, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self) return;
        // A script error ends the round without another poll.
        if (error) {
          self->drop(webView);
          return;
        }
        self->confirmSSOStatusWithWebView(webView, lower(result).find("ssouid=") != std::string::npos);
      });
}

void ZQRWebViewSSOInjector::confirmSSOStatusWithWebView(const std::shared_ptr<uikit::WebView>& webView,
                                                        bool cookieFound) {
  bool loggedIn = ZQRUserInfoCenter::share()->isUserLogin();
  // Logged out with no cookie is a match as well; logged in without one, or the reverse, polls
  // again a second later, with no limit on the number of tries.
  ready_ = loggedIn == cookieFound;
  if (ready_) {
    drop(webView);
  } else {
    performNextCheck(webView);
  }
}

void ZQRWebViewSSOInjector::performNextCheck(const std::shared_ptr<uikit::WebView>& webView) {
  // Going offline ends the chain, and it takes a new update() to resume.
  if (!reachable()) {
    drop(webView);
    return;
  }
  std::weak_ptr<ZQRWebViewSSOInjector> weak = weak_from_this();
  platform::RunLoop::main().postAfter(kNextPoll, [weak, webView] {
    if (auto self = weak.lock()) self->checkSSOStatusWithWebView(webView);
  });
}

void ZQRWebViewSSOInjector::webViewDidFailLoad(uikit::WebView& webView, const platform::HttpError& error) {
  // The view stays in paddingWebViews_, so it isn't destroyed while calling its delegate; the
  // pending poll removes it.
  if (currentWebView_.get() == &webView) currentWebView_.reset();
}

}  // namespace qf::session
