#pragma once

#include <memory>
#include <optional>

#include "accountkit/service/RQASWebScreen.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/web/WebView.h"

namespace qf::accountkit::ui {

// The kit's web screen: one page in the kit frame, titled from the page,
// with a spinner while it loads and a failure title when it cannot be
// reached. Every web-view event goes on to an optional delegate.
class RQASWebViewController : public RQASBaseViewController, public uikit::WebViewDelegate {
 public:
  static constexpr const char* kLayoutName = "RQASWebViewController";

  // A screen that loads `request` (none: nothing) when its view loads.
  static std::shared_ptr<RQASWebViewController> initWithRequest(std::optional<platform::HttpRequest> request,
                                                                std::weak_ptr<RQASWebViewDelegate> delegate);
  // The builder of the screen's layout (a web view filling the screen and a
  // spinner over it), registered under kLayoutName.
  static void registerLayout();

  std::string className() const override { return "RQASWebViewController"; }
  std::string nibName() const override { return kLayoutName; }

  std::optional<platform::HttpRequest> request;
  std::weak_ptr<RQASWebViewDelegate> delegate;
  std::shared_ptr<uikit::WebView> webView() const;
  std::shared_ptr<uikit::ActivityIndicatorView> activityIndicator() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  bool webViewShouldStartLoad(uikit::WebView& webView, const uikit::WebNavigation& navigation) override;
  void webViewDidStartLoad(uikit::WebView& webView) override;
  void webViewDidFinishLoad(uikit::WebView& webView) override;
  void webViewDidFailLoad(uikit::WebView& webView, const platform::HttpError& error) override;

  // Builds the screen of class T through its layout; null (after the
  // "构造失败" toast) when it cannot be built.
  template <class T>
  static std::shared_ptr<T> makeScreen() {
    if (!uikit::LayoutResources::hasLayout(kLayoutName)) registerLayout();
    auto screen = std::make_shared<T>();
    if (!screen->initWithNib()) {
      failedToBuild(screen->className());
      return nullptr;
    }
    return screen;
  }
};

}  // namespace qf::accountkit::ui
