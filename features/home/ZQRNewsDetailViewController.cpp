#include "features/home/ZQRNewsDetailViewController.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <string_view>

#include "features/home/client/ZQRMessageNewsNetworkClient.h"
#include "network/Functions.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebContentView.h"
#include "shell/pages/UIViewControllerNavigation.h"
#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/services/ZQRShareHelper.h"
#include "web/ZQRWebViewController.h"

namespace qf::home {
namespace {

[[maybe_unused]] const bool registeredZQRNewsDetailViewController =
    platform::ClassRegistry::shared().registerType<ZQRNewsDetailViewController, uikit::ViewController>(
        "ZQRNewsDetailViewController", "ZQRBaseViewController");

// A notification's id is used only as a plain decimal number.
bool isNewsId(const std::string& text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool beginsWithHttp(std::string_view link) {
  constexpr std::string_view http = "http";
  return link.size() >= http.size() &&
         std::equal(http.begin(), http.end(), link.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

void ZQRNewsDetailViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const auto params = shell::routeParams(self());
  std::shared_ptr<ZQRMessageNewsRecommendModel> model;
  if (auto it = params.find("model"); it != params.end()) {
    if (const auto* p = std::any_cast<std::shared_ptr<ZQRMessageNewsRecommendModel>>(&it->second)) model = *p;
  }
  if (model) {
    configWithData(*model);
  } else {
    auto id = shell::routeText(params, "id");
    auto url = shell::routeText(params, "url");
    if (id && url) configWithId(*id, *url);
  }
  configNavTitle("资讯详情");

  auto share = network::Functions::barButtonWithLeft(false, "share");
  std::weak_ptr<ZQRNewsDetailViewController> weak = self();
  share->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->doShare();
      },
      uikit::TouchUpInside);
  shell::navigation::setNavigationRightView(self(), share);

  webView = web::ZQRWebView::initWithFrame(view()->bounds());
  webView->backgroundColor = uikit::Color::rgb(243, 244, 248);
  webView->setDelegate(std::static_pointer_cast<web::ZQRWebViewDelegate>(self()));
  view()->addSubview(webView);

  presenter = network::ZQRNetworkStatePresenter::presenterWithDefaultViews(view());
  presenter->setErrorTapHandler([weak] {
    if (auto page = weak.lock()) page->loadRequestUrl();
  });
  loadRequestUrl();
}

void ZQRNewsDetailViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  // Laying the overlays out asks for layout again: only a new size needs it.
  const uikit::Rect bounds = view()->bounds();
  if (laidOutBounds_ && *laidOutBounds_ == bounds) return;
  laidOutBounds_ = bounds;
  if (webView) webView->setFrame(bounds);
  if (presenter) presenter->layoutSubviews();
}

void ZQRNewsDetailViewController::configWithData(const ZQRMessageNewsRecommendModel& data) {
  identifier = data.identifier;
  dataUrl = data.url;
  dataTitle = data.title;
  loadTitlePic(data.titlePic);
}

void ZQRNewsDetailViewController::configWithId(const std::string& id, const std::string& url) {
  dataUrl = url;
  if (!isNewsId(id)) return;
  identifier = std::stoll(id);
  std::weak_ptr<ZQRNewsDetailViewController> weak = self();
  ZQRMessageNewsNetworkClient::fetchMessageNewsWithId(
      nlohmann::json(*identifier), nullptr, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto record = std::dynamic_pointer_cast<ZQRMessageNewsRecommendModel>(object);
        if (!page || !success || !record) return;
        page->dataTitle = record->title;
        page->loadTitlePic(record->titlePic);
      });
}

void ZQRNewsDetailViewController::loadTitlePic(const std::string& link) {
  if (link.empty()) return;
  std::weak_ptr<ZQRNewsDetailViewController> weak = self();
  uikit::ImageLoader::shared().loadImage(nullptr, link, nullptr, [weak](std::shared_ptr<uikit::Image> image) {
    auto page = weak.lock();
    if (page && image) page->titlePic = image;
  });
}

std::optional<std::string> ZQRNewsDetailViewController::loadableUrl() const {
  if (dataUrl.empty()) return std::nullopt;
  std::optional<platform::UrlParts> address;
  if (!platform::urlScheme(dataUrl).empty()) {
    address = platform::parseUrl(dataUrl);
  } else {
    // Text that names no scheme is a host and path taken over http, unless
    // what the reading makes of its front (tabs and line breaks dropped, the
    // host's escapes decoded) begins with "http": that link is a web address
    // that lost its colon, never host "http" or "https", and as written it
    // names no scheme, so nothing is loaded. A name such as "httpx.com" goes
    // with it. The decision is taken on the reading the load would use, not
    // on the text.
    address = platform::parseUrl("http://" + dataUrl);
    if (address && (beginsWithHttp(address->userInfo) || beginsWithHttp(address->host))) address.reset();
  }
  // Only what the web container itself would open: http and https; a link
  // of another scheme (a phone number, a mail address) is no web page.
  if (!address || !address->isWeb() || !web::ZQRWebViewController::isLoadableAddress(address->href))
    return std::nullopt;
  return address->href;
}

void ZQRNewsDetailViewController::loadRequestUrl() {
  if (!firstLoaded && presenter) presenter->showLoadingWithAnimation(kOverlayFade);
  auto link = loadableUrl();
  if (!link) {
    showLoadError();
    return;
  }
  platform::HttpRequest request;
  request.url = *link;
  request.timeout = kLoadTimeout;
  // Always the article as it is now, never a stored copy. The wrapper's load
  // keeps the protocol's policy, so the inner view (of either kind) is asked
  // directly; the link is http or https, which the wrapper would hand on as is.
  if (webView && webView->webView())
    webView->webView()->loadRequest(request, uikit::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
}

void ZQRNewsDetailViewController::showLoadError() {
  if (!firstLoaded && presenter) presenter->showErrorWithAnimation(kOverlayFade);
}

void ZQRNewsDetailViewController::webViewDidFinishLoad(web::ZQRWebView& view) {
  if (firstLoaded || view.isLoading()) return;
  firstLoaded = true;
  if (presenter) {
    presenter->hideLoadingWithAnimation(kOverlayFade);
    presenter->clearResources();
  }
}

void ZQRNewsDetailViewController::didFailLoadWithError(web::ZQRWebView&, const platform::HttpError&) { showLoadError(); }

void ZQRNewsDetailViewController::doShare() {
  if (!shareView) {
    shareView = shell::ZQRShareDrawerView::initWithFrame(
        {0, uikit::Screen::height(), uikit::Screen::width(), 149});
    shareView->configButtonState();
    shareView->delegate = std::static_pointer_cast<shell::ZQRShareDrawerViewDelegate>(self());
    std::weak_ptr<ZQRNewsDetailViewController> weak = self();
    shareView->block = [weak] {
      if (auto page = weak.lock(); page && page->shareHelper) page->shareHelper->hideWithDuration(0.5);
    };
    shareHelper = ui::ZQRShadeDrawerHelper::initWithDrawerView(shareView, uikit::Color::black(), 0.5, true);
    shareHelper->delegate = std::static_pointer_cast<ui::ZQRShadeDrawerHelperDelegate>(self());
  }
  shareHelper->showWithDuration(0.5);
}

void ZQRNewsDetailViewController::shadeViewTapped() {
  if (shareHelper) shareHelper->hideWithDuration(0.5);
}

void ZQRNewsDetailViewController::shadeSNSTypeClicked(int64_t type) {
  shell::ZQRShareHelper::postSNSWithTypes(type, dataTitle, titlePic ? titlePic : uikit::Image::named("public_default_pic"),
                                          dataUrl, kShareDescription,
                                          std::any(std::static_pointer_cast<uikit::ViewController>(self())),
                                          [](bool) {});
  if (shareHelper) shareHelper->hideWithDuration(0.1);
}

}  // namespace qf::home
