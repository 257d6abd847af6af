#include "web/ZQRWebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/net/PercentEncoding.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/script/PageScriptWindow.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "shell/services/ZQRConstant.h"
#include "web/UIWebViewJavaScriptAlert.h"

namespace qf::web {

struct ZQRWebView::ShownPanel {
  std::weak_ptr<uikit::AlertController> alert;
  std::function<void()> dismissed;
};

namespace {

// Links of the app store's web host leave for the system.
constexpr const char* kAppStoreWebHost = "itunes.apple.com";

std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A script value as the older kind's text: strings bare, whole numbers
// without a fraction, anything else in its JSON form.
std::string scriptValueText(const nlohmann::json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
      char text[32];
      std::snprintf(text, sizeof text, "%.0f", number);
      return text;
    }
  }
  return value.dump();
}

uikit::WebViewNavigationType legacyNavigationType(uikit::WKNavigationType type) {
  if (type == uikit::WKNavigationType::Other) return uikit::WebViewNavigationType::Other;
  return static_cast<uikit::WebViewNavigationType>(static_cast<int>(type));
}

}  // namespace

std::shared_ptr<ZQRWebView> ZQRWebView::initWithFrame(uikit::Rect frame, bool usingUIWebView) {
  auto view = std::make_shared<ZQRWebView>(frame);
  view->build(usingUIWebView);
  return view;
}

std::shared_ptr<ZQRWebView> ZQRWebView::init() {
  return initWithFrame({0, 0, uikit::Screen::width(), uikit::Screen::height() - 64});
}

ZQRWebView::ZQRWebView(uikit::Rect frame) : uikit::View(frame) {}

ZQRWebView::~ZQRWebView() {
  // The page's panels do not outlive the view that asked for them.
  dismissPanels();
}

std::shared_ptr<uikit::WKProcessPool> ZQRWebView::sharedProcessPool() {
  static const auto pool = std::make_shared<uikit::WKProcessPool>();
  return pool;
}

void ZQRWebView::build(bool usingUIWebView) {
  // The modern kind only where the configuration both wants and has it.
  const bool legacy = usingUIWebView || !shell::ZQRConstant::share()->usingWKWebView();
  if (legacy) {
    UIWebViewJavaScriptAlert::install();
    legacy_ = std::make_shared<uikit::WebView>();
    legacy_->setDelegate(
        std::static_pointer_cast<uikit::WebViewDelegate>(std::static_pointer_cast<ZQRWebView>(sharedView())));
    webView_ = legacy_;
  } else {
    uikit::WKWebViewConfiguration configuration;
    configuration.processPool = sharedProcessPool();
    modern_ = std::make_shared<uikit::WKWebView>(configuration);
    auto self = std::static_pointer_cast<ZQRWebView>(sharedView());
    modern_->setNavigationDelegate(std::static_pointer_cast<uikit::WKNavigationDelegate>(self));
    modern_->setUIDelegate(std::static_pointer_cast<uikit::WKUIDelegate>(self));
    webView_ = modern_;
  }
  webView_->setFrame(bounds());
  webView_->backgroundColor = uikit::Color::clear();
  webView_->opaque = false;
  if (legacy_) {
    // The older kind's edge shadows do not belong on the client's pages.
    for (const auto& subview : legacy_->scrollView()->subviews()) {
      if (auto image = std::dynamic_pointer_cast<uikit::ImageView>(subview)) {
        image->setImage(nullptr);
        image->backgroundColor = uikit::Color::clear();
      }
    }
  }
  addSubview(webView_);
}

void ZQRWebView::layoutSubviews() {
  uikit::View::layoutSubviews();
  if (webView_) webView_->setFrame(bounds());
}

// --- loading

void ZQRWebView::loadRequest(const platform::HttpRequest& request) {
  if (legacy_) {
    legacy_->loadRequest(request);
    return;
  }
  if (lowerCased(request.url).rfind("file://", 0) != 0) {
    modern_->loadRequest(request);
    return;
  }
  if (uikit::WKWebView::fileReadAccessSupported()) {
    // The page may read that one file only.
    modern_->loadFileURL(request.url, request.url);
    return;
  }
  auto copy = fileURLForBuggyWKWebView8(request.url);
  if (!copy) return;
  platform::HttpRequest plain;
  plain.url = *copy;
  modern_->loadRequest(plain);
}

std::optional<std::string> ZQRWebView::fileURLForBuggyWKWebView8(const std::string& fileURL) {
  namespace fs = std::filesystem;
  const auto path = uikit::WebContentView::localPathOf(fileURL);
  if (!path || !path->has_filename()) return std::nullopt;
  // Read first: a file that cannot be read changes nothing of the copies.
  const auto content = platform::AtomicFile::read(*path);
  if (!content) return std::nullopt;
  // The folder is the client's own: a link put at "www" gives way to a
  // folder of the client's, and nothing goes where it pointed.
  auto folder =
      platform::OwnFolder::inSandbox(platform::Sandbox::shared().temporary() / "www", platform::OwnFolder::Open::kCreate);
  if (!folder) return std::nullopt;
  // The copy is renamed over an older item of its name, so a link there is
  // replaced, never written through; an older folder of that name, which
  // only the client makes here, goes first.
  const std::string name = path->filename().string();
  const fs::path target = folder->path() / name;
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(target, ec))) folder->removeTree(name);
  if (platform::AtomicFile::write(target, *content, 0600, false)) return std::nullopt;
  return "file://" + platform::percentEncode(fs::absolute(target).string(), "-._~/");
}

void ZQRWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  webView_->loadHTMLString(html, baseURL);
}

void ZQRWebView::loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                          const std::string& baseURL) {
  webView_->loadData(data, mimeType, textEncodingName, baseURL);
}

bool ZQRWebView::isLoading() const { return webView_->isLoading(); }
bool ZQRWebView::canGoBack() const { return webView_->canGoBack(); }
bool ZQRWebView::canGoForward() const { return webView_->canGoForward(); }
void ZQRWebView::goBack() { webView_->goBack(); }
void ZQRWebView::goForward() { webView_->goForward(); }
void ZQRWebView::reload() { webView_->reload(); }
void ZQRWebView::stopLoading() { webView_->stopLoading(); }

std::string ZQRWebView::URL() const {
  if (modern_) return modern_->URL();
  const auto& request = legacy_->request();
  return request ? request->url : std::string();
}

// --- scrolling

std::shared_ptr<uikit::ScrollView> ZQRWebView::scrollView() const { return webView_->scrollView(); }

uikit::Size ZQRWebView::contentSize() const { return scrollView()->contentSize(); }

void ZQRWebView::scrollViewEnabled(bool enabled) { scrollView()->scrollEnabled = enabled; }

bool ZQRWebView::isScrollEnabled() const { return scrollView()->scrollEnabled; }

// --- scripts

void ZQRWebView::evaluateJavaScript(const std::string& script, ScriptResult callback) {
  if (!callback) {
    evaluateJavaScriptOutcome(script, {});
    return;
  }
  // The platform's answer: "" for a failed run as for an empty text.
  evaluateJavaScriptOutcome(script, [callback](const ScriptOutcome& outcome) { callback(outcome.text.value_or("")); });
}

void ZQRWebView::evaluateJavaScriptOutcome(const std::string& script, ScriptOutcomeResult callback) {
  std::weak_ptr<ZQRWebView> weak = std::static_pointer_cast<ZQRWebView>(sharedView());
  // Measuring scripts read the page at the wrapper's width, laid out or not.
  webView_->setFrame(bounds());
  auto failed = [](const std::string& why) {
    ScriptOutcome outcome;
    outcome.error = why;
    outcome.refused = why == platform::script::PageScriptWindow::kRefusedError;
    return outcome;
  };
  if (modern_) {
    modern_->evaluateJavaScript(script, [weak, callback, failed](const std::optional<nlohmann::json>& result,
                                                                 const std::optional<platform::HttpError>& error) {
      if (!weak.lock() || !callback) return;
      if (error) {
        callback(failed(error->description));
        return;
      }
      ScriptOutcome outcome;
      outcome.text = result ? scriptValueText(*result) : std::string();
      callback(outcome);
    });
    return;
  }
  legacy_->evaluateJavaScript(script, [weak, callback, failed](const std::string& result,
                                                               const std::optional<std::string>& error) {
    ScriptOutcome outcome;
    if (error) {
      outcome = failed(*error);
    } else {
      outcome.text = result;
    }
    platform::RunLoop::main().post([weak, callback, outcome] {
      if (weak.lock() && callback) callback(outcome);
    });
  });
}

std::optional<std::string> ZQRWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  if (legacy_) return legacy_->stringByEvaluatingJavaScript(script);
  struct Wait {
    bool done = false;
    std::optional<std::string> result;
  };
  auto wait = std::make_shared<Wait>();
  modern_->evaluateJavaScript(
      script, [wait](const std::optional<nlohmann::json>& result, const std::optional<platform::HttpError>& error) {
        if (!error && result && !result->is_null()) wait->result = scriptValueText(*result);
        wait->done = true;
      });
  // Other main-loop work runs meanwhile and may even release this view:
  // nothing of it is touched after the wait.
  while (!wait->done) {
    if (!uikit::WebContentView::runMainLoopOnce()) return std::nullopt;
  }
  return wait->result;
}

void ZQRWebView::setScalesPageToFit(bool fit) {
  if (legacy_) {
    scalesPageToFit_ = fit;
    return;
  }
  if (fit == scalesPageToFit_) return;
  auto controller = modern_->configuration().userContentController;
  if (fit) {
    controller->addUserScript({kViewportScript, uikit::WKUserScriptInjectionTime::AtDocumentEnd, false});
  } else {
    std::vector<uikit::WKUserScript> kept;
    for (const auto& script : controller->userScripts()) {
      if (script.source == kViewportScript) continue;
      if (std::find(kept.begin(), kept.end(), script) == kept.end()) kept.push_back(script);
    }
    controller->removeAllUserScripts();
    for (auto& script : kept) controller->addUserScript(std::move(script));
  }
  scalesPageToFit_ = fit;
}

// --- native objects and messages

void ZQRWebView::addNativeInterface(std::shared_ptr<uikit::ScriptNativeObject> object, const std::string& name,
                                    InjectionTest mayInject) {
  if (!object) return;
  nativeInterfaces_[name] = std::move(object);
  injectionTests_[name] = std::move(mayInject);
}

void ZQRWebView::removeNativeInterface(const std::string& name) {
  nativeInterfaces_.erase(name);
  injectionTests_.erase(name);
}

void ZQRWebView::addScriptMessageHandler(std::shared_ptr<uikit::WKScriptMessageHandler> handler,
                                         const std::string& name) {
  if (modern_ && handler) modern_->configuration().userContentController->addScriptMessageHandler(handler, name);
}

void ZQRWebView::removeScriptMessageHandlerForName(const std::string& name) {
  if (modern_) modern_->configuration().userContentController->removeScriptMessageHandlerForName(name);
}

void ZQRWebView::addUserScript(const uikit::WKUserScript& script) {
  if (modern_) modern_->configuration().userContentController->addUserScript(script);
}

void ZQRWebView::removeAllUserScripts() {
  if (modern_) modern_->configuration().userContentController->removeAllUserScripts();
}

void ZQRWebView::injectNativeInterfaces() {
  const std::string document = legacy_->documentURL();
  for (const auto& [name, object] : nativeInterfaces_) {
    auto test = injectionTests_.find(name);
    if (test != injectionTests_.end() && test->second && !test->second(document)) continue;
    legacy_->setScriptGlobal(name, object);
  }
}

std::shared_ptr<uikit::ViewController> ZQRWebView::findViewController(const std::shared_ptr<uikit::View>& view) {
  std::shared_ptr<uikit::Responder> responder = view;
  while (responder) {
    if (auto controller = std::dynamic_pointer_cast<uikit::ViewController>(responder)) return controller;
    responder = responder->nextResponder();
  }
  return nullptr;
}

// --- the older kind's events

bool ZQRWebView::webViewShouldStartLoad(uikit::WebView&, const uikit::WebNavigation& navigation) {
  auto keep = sharedView();
  auto d = delegate();
  return !d || d->shouldStartLoadWithRequest(*this, navigation.request, navigation.type);
}

void ZQRWebView::webViewDidStartLoad(uikit::WebView&) {
  auto keep = sharedView();
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void ZQRWebView::webViewDidFinishLoad(uikit::WebView&) {
  auto keep = sharedView();
  // A sub-frame finishing while the main document still loads is no time
  // to expose the objects: the document they would land in is not the last.
  if (!legacy_->isLoading() && !nativeInterfaces_.empty()) injectNativeInterfaces();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void ZQRWebView::webViewDidFailLoad(uikit::WebView&, const platform::HttpError& error) { failed(error); }

void ZQRWebView::failed(const platform::HttpError& error) {
  auto keep = sharedView();
  if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

// --- the modern kind's events

uikit::WKNavigationActionPolicy ZQRWebView::decidePolicyForNavigationAction(uikit::WKWebView& webView,
                                                                            const uikit::WKNavigationAction& action) {
  using Policy = uikit::WKNavigationActionPolicy;
  if (&webView != modern_.get()) return Policy::Allow;
  auto keep = sharedView();
  const std::string& url = action.request.url;
  auto& application = uikit::Application::shared();
  const bool telephone = lowerCased(url.substr(0, url.find(':'))) == "tel" && url.find(':') != std::string::npos;
  const auto address = platform::parseUrl(url);
  const bool store = address && address->isWeb() && address->host == kAppStoreWebHost;
  if ((telephone || store) && application.canOpenURL(url)) {
    application.openURL(url);
    return Policy::Cancel;
  }
  if (auto d = delegate()) {
    if (!d->shouldStartLoadWithRequest(*this, action.request, legacyNavigationType(action.navigationType))) {
      return Policy::Cancel;
    }
  }
  if (!action.targetFrame) {
    // A link asking for a new window opens here instead; the window the
    // page then asks for is this load.
    windowLoadURL_ = url;
    modern_->loadRequest(action.request);
  }
  return Policy::Allow;
}

void ZQRWebView::didStartProvisionalNavigation(uikit::WKWebView&) {
  auto keep = sharedView();
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void ZQRWebView::didFinishNavigation(uikit::WKWebView&) {
  auto keep = sharedView();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void ZQRWebView::didFailProvisionalNavigation(uikit::WKWebView&, const platform::HttpError& error) { failed(error); }

void ZQRWebView::didFailNavigation(uikit::WKWebView&, const platform::HttpError& error) { failed(error); }

std::shared_ptr<uikit::WKWebView> ZQRWebView::createWebView(uikit::WKWebView& webView,
                                                            const uikit::WKWebViewConfiguration&,
                                                            const uikit::WKNavigationAction& action) {
  if (&webView != modern_.get()) return nullptr;
  const std::optional<std::string> alreadyLoading = std::exchange(windowLoadURL_, std::nullopt);
  if (alreadyLoading && *alreadyLoading == action.request.url) return nullptr;
  if (!action.targetFrame || !action.targetFrame->mainFrame) modern_->loadRequest(action.request);
  return nullptr;
}

namespace {

// A panel's answer given once, whichever comes first: the person's tap or
// the page going away.
template <typename Answer>
class OnceAnswer {
 public:
  explicit OnceAnswer(Answer answer) : answer_(std::make_shared<Answer>(std::move(answer))) {}
  template <typename... Args>
  void operator()(Args&&... args) const {
    if (!*answer_) return;
    auto answer = std::exchange(*answer_, nullptr);
    answer(std::forward<Args>(args)...);
  }

 private:
  std::shared_ptr<Answer> answer_;
};

// A page shows panels while it is in a window and neither it nor a page it
// sits in is on its way off the screen: a panel over a page that leaves
// would stay over whatever comes next, and nobody could answer it.
bool takesPanels(const std::shared_ptr<uikit::ViewController>& page) {
  if (!page || !page->isViewLoaded() || !page->view()->window()) return false;
  for (auto c = page; c; c = c->parent()) {
    if (c->appearance() == uikit::ViewController::Appearance::Disappearing) return false;
  }
  return true;
}

}  // namespace

bool ZQRWebView::presentPanel(const std::shared_ptr<uikit::AlertController>& alert, const std::string& kind,
                              std::function<void()> dismissed) {
  // Panels answered meanwhile are gone from the screen already.
  std::erase_if(panels_, [](const ShownPanel& panel) {
    auto shown = panel.alert.lock();
    return !shown || !shown->presentingViewController();
  });
  auto presenter = findViewController(sharedView());
  if (takesPanels(presenter)) presenter->present(alert, true);
  // Presenting refuses silently; only a panel that is up can be answered.
  if (presenter && presenter->presentedViewController() == alert) {
    // Whatever takes it off the screen but its own buttons (a push, a route,
    // a page dismissed under it) answers it, so the page's script goes on.
    alert->setUnansweredHandler(dismissed);
    panels_.push_back({alert, std::move(dismissed)});
    return true;
  }
  // Once per page: a page that keeps asking after it left would flood the log.
  if (!refusedPanelSaid_) {
    refusedPanelSaid_ = true;
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              "A page's " + kind +
                                  " panel cannot be shown (no page, the page is off screen or going away, or "
                                  "something is shown over it); it reads as dismissed, and so do this page's later "
                                  "ones without another warning");
  }
  return false;
}

size_t ZQRWebView::shownPanels() const {
  return static_cast<size_t>(std::count_if(panels_.begin(), panels_.end(), [](const ShownPanel& panel) {
    auto shown = panel.alert.lock();
    // One covered by a page is answered already and off the window.
    return shown && shown->presentingViewController() && shown->view()->window();
  }));
}

void ZQRWebView::pageWillGoAway() {
  uikit::View::pageWillGoAway();
  dismissPanels();
}

void ZQRWebView::dismissPanels() {
  auto panels = std::move(panels_);
  panels_.clear();
  for (auto& panel : panels) {
    // Off the screen at once: nothing may stay over the page that comes next.
    if (auto alert = panel.alert.lock(); alert && alert->presentingViewController()) alert->dismiss(false);
    if (panel.dismissed) panel.dismissed();
  }
}

void ZQRWebView::runJavaScriptAlertPanel(uikit::WKWebView&, const std::string& message, const uikit::WKFrameInfo&,
                                         std::function<void()> completionHandler) {
  OnceAnswer<std::function<void()>> answer(std::move(completionHandler));
  auto alert = uikit::AlertController::make(kPanelTitle, message, uikit::AlertController::Style::Alert);
  alert->addAction(
      uikit::AlertAction::make(kPanelOK, uikit::AlertAction::Style::Cancel, [answer](uikit::AlertAction&) { answer(); }));
  if (!presentPanel(alert, "alert", [answer] { answer(); })) answer();
}

void ZQRWebView::runJavaScriptConfirmPanel(uikit::WKWebView&, const std::string& message, const uikit::WKFrameInfo&,
                                           std::function<void(bool)> completionHandler) {
  OnceAnswer<std::function<void(bool)>> answer(std::move(completionHandler));
  auto alert = uikit::AlertController::make(kPanelTitle, message, uikit::AlertController::Style::Alert);
  alert->addAction(uikit::AlertAction::make(kPanelOK, uikit::AlertAction::Style::Default,
                                            [answer](uikit::AlertAction&) { answer(true); }));
  alert->addAction(uikit::AlertAction::make(kPanelCancel, uikit::AlertAction::Style::Cancel,
                                            [answer](uikit::AlertAction&) { answer(false); }));
  if (!presentPanel(alert, "confirm", [answer] { answer(false); })) answer(false);
}

void ZQRWebView::runJavaScriptTextInputPanel(uikit::WKWebView&, const std::string&, const std::string&,
                                             const uikit::WKFrameInfo&,
                                             std::function<void(std::optional<std::string>)> completionHandler) {
  // No text is asked of the user: the page reads a cancelled prompt.
  completionHandler(std::nullopt);
}

}  // namespace qf::web
