#include "web/ZQRWebViewController.h"

#include <algorithm>
#include <cctype>

#include "network/NSStringCommon.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/SafeHandle.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/UIViewControllerNavigation.h"
#include "shell/routing/ZQRBannerClickHandler.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRShareHelper.h"
#include "ui/categories/UIButtonNew.h"
#include "web/ZQRWebViewInterface.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::web {

namespace {

std::string lowerText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// A host name or address with an optional port, nothing else.
bool isUsableSsoHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

}  // namespace

ZQRWebViewController::ZQRWebViewController(std::string url, std::string title)
    : url_(std::move(url)), title_(std::move(title)) {}

bool ZQRWebViewController::isLoadableAddress(const std::string& url) {
  if (url.empty()) return false;
  // A web address opens only when it can be read the one way every check
  // and the fetch read it.
  if (shell::ZQRBannerClickHandler::isWebAddress(url)) {
    const auto address = platform::parseUrl(url);
    return address && address->isWeb();
  }
  const std::string testPage = shell::ZQRBannerClickHandler::webAddress(shell::ZQRBannerClickHandler::kTestPage);
  return !testPage.empty() && url == testPage;
}

void ZQRWebViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  firstLoaded_ = false;
  configNavTitle(title_);
  configNaviBar();

  auto page = sharedPage();
  webView_ = ZQRWebView::initWithFrame(view()->bounds());
  webView_->backgroundColor = uikit::Color::rgb(243, 244, 248, 1);
  webView_->setDelegate(std::static_pointer_cast<ZQRWebViewDelegate>(page));
  view()->addSubview(webView_);
  installScriptBridge();
  if (scalesPageToFit_) webView_->setScalesPageToFit(true);

  // Another scheme stays the page's address but is never opened here.
  if (!isLoadableAddress(url_)) return;
  presenter_ = network::ZQRNetworkStatePresenter::presenterWithDefaultViews(view());
  std::weak_ptr<ZQRWebViewController> weak = page;
  presenter_->setErrorTapHandler([weak] {
    if (auto self = weak.lock()) self->loadRequestUrl();
  });
  loadRequestUrl();
}

void ZQRWebViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  // Laying the overlays out asks for layout again: only a new size needs it.
  const uikit::Rect bounds = view()->bounds();
  if (laidOutBounds_ && *laidOutBounds_ == bounds) return;
  laidOutBounds_ = bounds;
  if (webView_) webView_->setFrame(bounds);
  if (presenter_) presenter_->layoutSubviews();
}

void ZQRWebViewController::installScriptBridge() {
  // The web view keeps the bridge; the bridge holds both weakly.
  std::make_shared<ZQRWebViewInterface>()->setupWithWebView(webView_, sharedPage());
}

void ZQRWebViewController::configNaviBar() {
  auto page = sharedPage();
  std::weak_ptr<ZQRWebViewController> weak = page;
  auto back = uikit::newBackArrowNavButton([weak](uikit::Control& sender) {
    if (auto self = weak.lock()) self->navigationBackButtonAction(&sender);
  });
  back->setFrame({0, 0, 25, 40});
  closeBtn_ = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 30, 40});
  closeBtn_->setImage(uikit::Image::named("webview_close"));
  closeBtn_->hidden = true;
  closeBtn_->addTarget<ZQRWebViewController>(
      page, [](ZQRWebViewController& self, uikit::Control&) { self.didClickCloseBtn(); },
      uikit::TouchUpInside);
  // Back then close, side by side in one container as wide as both.
  auto container = std::make_shared<uikit::View>(uikit::Rect{0, 0, 0, 0});
  double x = 0;
  double height = 0;
  for (const std::shared_ptr<uikit::Button>& button : {back, closeBtn_}) {
    button->setFrame({x, 0, button->frame().size.width, button->frame().size.height});
    button->contentHorizontalAlignment = uikit::ContentHorizontalAlignment::Left;
    container->addSubview(button);
    x += button->frame().size.width;
    height = button->frame().size.height;
  }
  container->setFrame({0, 0, x, height});
  shell::navigation::setNavigationLeftView(page, container);

  if (!isAddRightBtn_) return;
  auto right = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 60, 40});
  if (isInviteFriendsAction_) {
    right->setImage(uikit::Image::named("share"));
    right->addTarget<ZQRWebViewController>(
        page, [](ZQRWebViewController& self, uikit::Control&) { self.didClickInviteFriends(); },
        uikit::TouchUpInside);
  } else {
    right->setTitle(kFeedbackTitle);
    right->titleLabel()->font = uikit::Font::system(14);
    right->addTarget<ZQRWebViewController>(
        page, [](ZQRWebViewController& self, uikit::Control&) { self.didClickFeedBack(); },
        uikit::TouchUpInside);
  }
  shell::navigation::setNavigationRightView(page, right);
}

bool ZQRWebViewController::isUIWebView() const {
  if (webView_) return webView_->isUIWebView();
  return !shell::ZQRConstant::share()->usingWKWebView();
}

void ZQRWebViewController::setScalesPageToFit(bool fit) {
  scalesPageToFit_ = fit;
  if (webView_) webView_->setScalesPageToFit(fit);
}

void ZQRWebViewController::configShareVisible(bool visible, std::function<void()> handle) {
  auto page = sharedPage();
  // The bar shows what changed at its next layout.
  auto barChanged = [this] {
    if (auto nav = navigationController()) nav->navigationBar()->setNeedsLayout();
  };
  if (!visible) {
    shareActionHandle_ = nullptr;
    navigationItem().setRightBarButtonItem(nullptr);
    barChanged();
    return;
  }
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 60, 40});
  button->setImage(uikit::Image::named("share"));
  button->addTarget<ZQRWebViewController>(
      page, [](ZQRWebViewController& self, uikit::Control&) { self.didClickShareButton(); },
      uikit::TouchUpInside);
  shell::navigation::setNavigationRightView(page, button);
  shareActionHandle_ = std::move(handle);
  barChanged();
}

void ZQRWebViewController::didClickShareButton() {
  if (auto handle = shareActionHandle_) handle();
}

// ------------------------------------------------------------ loading

void ZQRWebViewController::loadRequestUrl() {
  if (!firstLoaded_ && presenter_) presenter_->showLoadingWithAnimation(kOverlayFade);
  webViewLoginInjection(url_, false);
}

std::optional<platform::HttpRequest> ZQRWebViewController::setStatusRequest(const std::string& target) const {
  const auto& settings = platform::AppSettings::shared();
  const std::string& domain = settings.ssoWeb.domainText;
  const bool primary = !domain.empty() && lowerText(target).find(lowerText(domain)) != std::string::npos;
  const std::string host = primary ? settings.ssoPrimaryHost() : settings.ssoSecondaryHost();
  if (!isUsableSsoHost(host)) {
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              std::string("The setting ssoWeb.") + (primary ? "primaryHost" : "secondaryHost") +
                                  " is not a host name; a web page opens without the web login");
    return std::nullopt;
  }
  platform::HttpRequest request;
  request.url = "https://" + host + kSetStatusPath + "?from=mobile_tv&next_action=" + network::encode(target);
  auto center = session::ZQRUserInfoCenter::share();
  request.headers.emplace_back(kTokenHeader, center->isUserLogin() ? center->token().value_or("") : "");
  return request;
}

void ZQRWebViewController::webViewLoginInjection(const std::string& target, bool ignoreUserStatus) {
  // Links from outside (the page's address, the web content, the bridge)
  // open only when they are web addresses or the bundled test page.
  if (!webView_ || !isLoadableAddress(target)) return;
  const auto address = platform::parseUrl(target);
  platform::HttpRequest plain;
  // The SSO page continues to the address as it was read here.
  plain.url = address && address->isWeb() ? address->href : target;
  // The web login only matters to pages that may receive it: a plain http
  // page opens without it (the SSO page would not send it back there).
  const bool web = address && address->isWeb();
  if (!web || address->scheme == "http" || (!ignoreUserStatus && ZQRWebViewUtils().isUserStatusReadyForWebView())) {
    loadOwn(plain);
    return;
  }
  auto request = setStatusRequest(plain.url);
  loadOwn(request ? *request : plain);
}

void ZQRWebViewController::loadOwn(const platform::HttpRequest& request) {
  ownLoad_ = true;
  webView_->loadRequest(request);
  ownLoad_ = false;
}

bool ZQRWebViewController::mayContentOpen(const std::string& documentURL, const std::string& url) {
  const std::string from = platform::urlScheme(documentURL);
  if (from != "http" && from != "https") return true;
  const std::string scheme = platform::urlScheme(url);
  if (scheme == "http" || scheme == "https") return true;
  const auto own = platform::Bundle::main().urlSchemes();
  return !scheme.empty() && std::any_of(own.begin(), own.end(),
                                        [&](const std::string& registered) { return lowerText(registered) == scheme; });
}

bool ZQRWebViewController::isWebLoginPage(const std::string& url) {
  const auto address = platform::parseUrl(url);
  if (!address || !address->isWeb()) return false;
  if (lowerText(address->path).rfind(kLoginPagePath, 0) != 0) return false;
  const auto& settings = platform::AppSettings::shared();
  for (const std::string& host : {settings.ssoPrimaryHost(), settings.ssoSecondaryHost()}) {
    if (host.empty()) continue;
    const auto sso = platform::parseUrl(address->scheme + "://" + host);
    if (sso && sso->hostAndPort() == address->hostAndPort()) return true;
  }
  return false;
}

bool ZQRWebViewController::shouldStartLoadWithRequest(ZQRWebView& webView, const platform::HttpRequest& request,
                                                      uikit::WebViewNavigationType navigationType) {
  // The page's own loads (its address, the bundled page) and its history
  // are its to choose; the content never leaves the web for a local file or
  // a foreign scheme.
  if (!ownLoad_ && navigationType != uikit::WebViewNavigationType::BackForward &&
      !mayContentOpen(webView.webView()->documentURL(), request.url))
    return false;
  if (isWebLoginPage(request.url)) {
    interceptWebLogin(request.url);
    return false;
  }
  return true;
}

void ZQRWebViewController::interceptWebLogin(const std::string& loginUrl) {
  const std::string nextAction = network::parseQueryComponentValue(loginUrl, "next_action");
  const std::string nextUrl = network::parseQueryComponentValue(nextAction, "nextUrl");
  std::weak_ptr<ZQRWebViewController> weak = sharedPage();
  session::SafeHandle::presentWithStep(1, [weak, nextAction, nextUrl](int outcome, const nlohmann::json&) {
    auto self = weak.lock();
    if (!self) return;
    if (outcome != 1) {
      // The page stays where it was; a first load it ended stays failed.
      self->loadRefused();
      return;
    }
    // The token goes only to https pages of the platform's own hosts, to
    // the address as every fetch reads it; for any other next page the web
    // login page's own continuation loads.
    std::string target = nextAction;
    if (!nextUrl.empty() && network::mayReceiveSession(nextUrl)) {
      // parseUrl's writing: its first "#" starts the fragment, and the token
      // goes into the query before it, where the page's server reads it.
      const std::string next = platform::parseUrl(nextUrl)->href;
      const std::string token = session::ZQRUserInfoCenter::share()->token().value_or("");
      const size_t hash = std::min(next.find('#'), next.size());
      const std::string beforeFragment = next.substr(0, hash);
      target = beforeFragment + (beforeFragment.find('?') != std::string::npos ? "&token=" : "?token=") +
               network::encode(token) + next.substr(hash);
    }
    // A local file or another scheme is never where the content sends the user.
    if (!shell::ZQRBannerClickHandler::isWebAddress(target)) {
      self->loadRefused();
      return;
    }
    self->webViewLoginInjection(target, true);
  });
}

void ZQRWebViewController::webViewDidFinishLoad(ZQRWebView& webView) {
  if (webView.isLoading() || firstLoaded_) return;
  firstLoaded_ = true;
  if (!presenter_) return;
  presenter_->hideLoadingWithAnimation(kOverlayFade);
  presenter_->clearResources();
}

void ZQRWebViewController::didFailLoadWithError(ZQRWebView&, const platform::HttpError& error) {
  // A load the page itself cancelled or replaced is no failure to show.
  if (error.code == platform::kHttpErrorCancelled) return;
  if (error.domain == uikit::kWebKitErrorDomain && error.code == uikit::kWebErrorFrameLoadInterruptedByPolicyChange) {
    loadRefused();
    return;
  }
  showFirstLoadError();
}

void ZQRWebViewController::loadRefused() {
  // A load already under way (the refusal's own continuation) is no end. A
  // login that passes later loads the next page over the error view, whose
  // first finish clears it.
  if (webView_ && webView_->isLoading()) return;
  showFirstLoadError();
}

void ZQRWebViewController::showFirstLoadError() {
  if (firstLoaded_ || !presenter_) return;
  presenter_->showErrorWithAnimation(kOverlayFade);
}

// ------------------------------------------------------------ buttons

void ZQRWebViewController::navigationBackButtonAction(uikit::Control*) {
  if (webView_ && webView_->canGoBack()) {
    closeBtn_->hidden = false;
    webView_->goBack();
    return;
  }
  if (auto nav = navigationController()) nav->pop(true);
}

void ZQRWebViewController::didClickCloseBtn() {
  if (auto nav = navigationController()) nav->pop(true);
}

void ZQRWebViewController::didClickFeedBack() {
  auto feedback = platform::ClassRegistry::shared().create<uikit::ViewController>(kFeedbackPageName);
  if (feedback) present(feedback, true);
}

void ZQRWebViewController::didClickInviteFriends() { doShare(); }

void ZQRWebViewController::doShare() {
  auto page = sharedPage();
  std::weak_ptr<ZQRWebViewController> weak = page;
  if (!shareView_) {
    shareView_ = shell::ZQRShareDrawerView::initWithFrame(
        {0, uikit::Screen::height(), uikit::Screen::width(), kDrawerHeight});
    shareView_->configButtonState();
    shareView_->delegate = std::static_pointer_cast<shell::ZQRShareDrawerViewDelegate>(page);
    shareView_->block = [weak] {
      if (auto self = weak.lock()) self->shareHelper_->hideWithDuration(kDrawerShowHide);
    };
    shareHelper_ = ui::ZQRShadeDrawerHelper::initWithDrawerView(shareView_, uikit::Color::black(), 0.5, true);
    shareHelper_->delegate = std::static_pointer_cast<ui::ZQRShadeDrawerHelperDelegate>(page);
  }
  shareHelper_->showWithDuration(kDrawerShowHide);
}

void ZQRWebViewController::shadeViewTapped() {
  if (shareHelper_) shareHelper_->hideWithDuration(kDrawerShowHide);
}

void ZQRWebViewController::shadeSNSTypeClicked(int64_t type) {
  shell::ZQRShareHelper::postSNSWithTypes(type, kShareTitle, uikit::Image::named(kShareImage), url_,
                                          kShareDescription, std::any(sharedPage()), [](bool) {});
  if (shareHelper_) shareHelper_->hideWithDuration(kDrawerHideAfterShare);
}

}  // namespace qf::web
