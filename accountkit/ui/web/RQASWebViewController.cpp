/*
 * Lays out and drives a web page screen. The layout builder connects the web view and spinner by
 * name, and the accessors look them up by those names. Once the view loads, this object becomes
 * the web view's delegate and starts the stored request, if there is one. Load events then move
 * the title, the spinner and the page's visibility, after passing to the optional outside
 * delegate.
 */
#include "accountkit/ui/web/RQASWebViewController.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {

void RQASWebViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    auto root = std::make_shared<uikit::View>(uikit::Screen::bounds());
    root->backgroundColor = uikit::Color{1, 1, 1, 1};
    auto web = std::make_shared<uikit::WebView>();
    web->setFrame(root->bounds());
    root->addSubview(web);
    web->pinEdges(root);
    auto spinner = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::Gray);
    uikit::Point c = root->bounds().center();
    // Half of the spinner's 20 points is taken from the centre: on a 400-point-wide root its left
    // edge is 190.
    spinner->setFrame({{c.x - 10, c.y - 10}, {20, 20}});
    // Added after the web view so that it is drawn on top of it.
    root->addSubview(spinner);
    uikit::LayoutLoad load;
    load.topLevelObjects.push_back(root);
    // These names must match the strings in webView() and activityIndicator(), or the lookups
    // there find nothing.
    load.connect("webView", std::static_pointer_cast<uikit::View>(web));
    load.connect("activityIndicator", std::static_pointer_cast<uikit::View>(spinner));
    return load;
  });
}

std::shared_ptr<RQASWebViewController> RQASWebViewController::initWithRequest(
    std::optional<platform::HttpRequest> request, std::weak_ptr<RQASWebViewDelegate> delegate) {
  auto screen = makeScreen<RQASWebViewController>();
  if (!screen) return nullptr;
  // Both fields must be set before the view loads, since viewDidLoad reads the request once.
  screen->request = std::move(request);
  screen->delegate = std::move(delegate);
  return screen;
}

std::shared_ptr<uikit::WebView> RQASWebViewController::webView() const {
  return layoutLoad().outlet<uikit::WebView>("webView");
}

std::shared_ptr<uikit::ActivityIndicatorView> RQASWebViewController::activityIndicator() const {
  return layoutLoad().outlet<uikit::ActivityIndicatorView>("activityIndicator");
}

void RQASWebViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  auto web = webView();
  if (!web) return;
  // Set before the load starts, so that the first navigation is reported too.
  web->setDelegate(std::dynamic_pointer_cast<uikit::WebViewDelegate>(sharedController()));
  if (request) web->loadRequest(*request);
}

void RQASWebViewController::viewWillAppear(bool animated) {
  RQASBaseViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->view()->backgroundColor = uikit::Color{1, 1, 1, 1};
}

bool RQASWebViewController::webViewShouldStartLoad(uikit::WebView& web, const uikit::WebNavigation& navigation) {
  // Brings the page back after a failed load has hidden it.
  web.hidden = false;
  setTitle(RQAS_kitText("正在加载中"));
  // Without a living delegate every navigation is allowed here; subclasses may still refuse it.
  if (auto d = delegate.lock()) return d->shouldStartLoadWithRequest(navigation.request);
  return true;
}

void RQASWebViewController::webViewDidStartLoad(uikit::WebView&) {
  if (auto d = delegate.lock()) d->webViewDidStartLoad();
  if (auto spinner = activityIndicator()) spinner->startAnimating();
}

void RQASWebViewController::webViewDidFinishLoad(uikit::WebView& web) {
  if (auto d = delegate.lock()) d->webViewDidFinishLoad();
  if (auto spinner = activityIndicator()) spinner->stopAnimating();
  std::string title = web.stringByEvaluatingJavaScript("document.title");
  // A page with a blank title keeps the loading text set when the navigation began.
  if (!RQAS_isBlankString(title)) setTitle(title);
}

void RQASWebViewController::webViewDidFailLoad(uikit::WebView& web, const platform::HttpError& error) {
  if (auto d = delegate.lock()) d->webViewDidFailLoadWithError(error);
  // The cancel of a load that a newer one replaced: the newer page keeps the
  // view and the spinner.
  if (error.code == platform::kHttpErrorCancelled && web.isLoading()) return;
  if (auto spinner = activityIndicator()) spinner->stopAnimating();
  RQASLogger::logWithType(RQASLogTypeWarning, error.description);
  // A cancel that nothing replaced also hides the page, but leaves the title as it was, because
  // the page was not unreachable.
  if (error.code != platform::kHttpErrorCancelled) setTitle(RQAS_kitText("无法访问网页"));
  web.hidden = true;
}

}  // namespace qf::accountkit::ui
