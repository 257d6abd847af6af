#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpTransport.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/services/ZQRShareDrawerView.h"
#include "ui/ZQRShadeDrawerHelper.h"
#include "web/ZQRWebView.h"

namespace qf::network {
class ZQRNetworkStatePresenter;
}
namespace qf::uikit {
class Button;
}

namespace qf::web {

// The page of the platform's web pages: a web view filling the page that
// opens its address with the user's web login, the client's own login in
// place of the web one, a loading and an error overlay until the first load
// finished, back and close buttons and an optional feedback or share button.
class ZQRWebViewController : public shell::ZQRBaseViewController,
                             public ZQRWebViewDelegate,
                             public shell::ZQRShareDrawerViewDelegate,
                             public ui::ZQRShadeDrawerHelperDelegate {
 public:
  static constexpr const char* kSetStatusPath = "/user/setUserStatus";
  static constexpr const char* kLoginPagePath = "/user/mloginhome";
  static constexpr const char* kTokenHeader = "SSOTK";
  static constexpr const char* kFeedbackPageName = "ZQRFeedbackVC";
  static constexpr const char* kFeedbackTitle = "意见反馈";
  static constexpr const char* kShareTitle = "安全，是一贯坚定的守护";
  static constexpr const char* kShareDescription = "珂垣金融-理财更简单";
  static constexpr const char* kShareImage = "appIcon";
  static constexpr double kOverlayFade = 0.25;
  static constexpr double kDrawerHeight = 149;
  static constexpr double kDrawerShowHide = 0.5;
  static constexpr double kDrawerHideAfterShare = 0.1;

  ZQRWebViewController(std::string url, std::string title);
  ZQRWebViewController() = default;
  // For a page made with the plain initializer: the address it loads when
  // shown and its title.
  void postWebViewWithUrl(const std::string& url, const std::string& title) {
    title_ = title;
    url_ = url;
  }
  std::string className() const override { return "ZQRWebViewController"; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // True when the page's web view is of the older kind; before the view
  // exists, true unless the configuration selects the modern kind.
  bool isUIWebView() const;
  // Kept and handed to the page's web view, before or after it exists.
  void setScalesPageToFit(bool fit);
  bool scalesPageToFit() const { return scalesPageToFit_; }
  // Set before the page shows: a right button, feedback or (invite) share.
  void setIsAddRightBtn(bool add) { isAddRightBtn_ = add; }
  bool isAddRightBtn() const { return isAddRightBtn_; }
  void setIsInviteFriendsAction(bool invite) { isInviteFriendsAction_ = invite; }
  bool isInviteFriendsAction() const { return isInviteFriendsAction_; }
  // The share button of a page that asks for one: YES shows it with the
  // handler its tap runs, NO removes the right button and the handler.
  void configShareVisible(bool visible, std::function<void()> handle);

  const std::string& url() const { return url_; }
  const std::string& webTitle() const { return title_; }
  const std::shared_ptr<ZQRWebView>& webView() const { return webView_; }
  const std::shared_ptr<uikit::Button>& closeBtn() const { return closeBtn_; }
  const std::shared_ptr<network::ZQRNetworkStatePresenter>& presenter() const { return presenter_; }
  bool firstLoaded() const { return firstLoaded_; }
  const std::shared_ptr<shell::ZQRShareDrawerView>& shareView() const { return shareView_; }
  const std::shared_ptr<ui::ZQRShadeDrawerHelper>& shareHelper() const { return shareHelper_; }

  // Loads `target` with the user's web login: through the SSO status page
  // unless the web login already matches (and `ignoreUserStatus` is NO) or
  // the target is a local file.
  void webViewLoginInjection(const std::string& target, bool ignoreUserStatus);
  // The page's own address, with the loading overlay until a first load.
  void loadRequestUrl();

  // Whether a web page may open the address: http and https addresses that
  // platform::parseUrl reads, and the bundled test page.
  static bool isLoadableAddress(const std::string& url);
  // Whether content shown from `documentURL` may open `url`: from an http(s)
  // page only http, https and the app's own URL schemes.
  static bool mayContentOpen(const std::string& documentURL, const std::string& url);
  // Whether the address, as every fetch reads it, is the web login page on
  // one of the SSO hosts (http or https, the path in any case).
  static bool isWebLoginPage(const std::string& url);

  // A load refused on its way (a redirect the navigation policy refused, the
  // web login page among them, a page the view would not take): before the
  // first finished load, with no other load under way, the error view with
  // its retry shows; otherwise nothing.
  void loadRefused();

  // ZQRWebViewDelegate
  void webViewDidFinishLoad(ZQRWebView& webView) override;
  void didFailLoadWithError(ZQRWebView& webView, const platform::HttpError& error) override;
  bool shouldStartLoadWithRequest(ZQRWebView& webView, const platform::HttpRequest& request,
                                  uikit::WebViewNavigationType navigationType) override;
  // ZQRShareDrawerViewDelegate
  void shadeSNSTypeClicked(int64_t type) override;
  // ZQRShadeDrawerHelperDelegate
  void shadeViewTapped() override;

  void navigationBackButtonAction(uikit::Control* sender) override;
  void didClickCloseBtn();
  void didClickFeedBack();
  void didClickInviteFriends();
  void didClickShareButton();

 private:
  std::shared_ptr<ZQRWebViewController> sharedPage() {
    return std::static_pointer_cast<ZQRWebViewController>(shared_from_this());
  }
  void configNaviBar();
  // Puts the script bridge "native" on the page's web view.
  void installScriptBridge();
  // The SSO status page request that continues to `target`; none when the
  // SSO host setting is unusable.
  std::optional<platform::HttpRequest> setStatusRequest(const std::string& target) const;
  // The client's login for a web login page the content navigated to.
  void interceptWebLogin(const std::string& loginUrl);
  // The page's own load, which the navigation policy lets through.
  void loadOwn(const platform::HttpRequest& request);
  // The error view with its retry while the first load has not finished.
  void showFirstLoadError();
  void doShare();

  std::string url_;
  std::string title_;
  bool scalesPageToFit_ = false;
  bool isAddRightBtn_ = false;
  bool isInviteFriendsAction_ = false;
  bool firstLoaded_ = false;
  bool ownLoad_ = false;       // the page's own load is being asked of the policy
  std::shared_ptr<ZQRWebView> webView_;
  std::shared_ptr<uikit::Button> closeBtn_;
  std::shared_ptr<network::ZQRNetworkStatePresenter> presenter_;
  std::shared_ptr<shell::ZQRShareDrawerView> shareView_;
  std::shared_ptr<ui::ZQRShadeDrawerHelper> shareHelper_;
  std::function<void()> shareActionHandle_;
  std::optional<uikit::Rect> laidOutBounds_;
};

}  // namespace qf::web
