#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "features/home/client/ZQRMessageNewsRecommendModel.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/services/ZQRShareDrawerView.h"
#include "ui/ZQRShadeDrawerHelper.h"
#include "web/ZQRWebView.h"

namespace qf::network {
class ZQRNetworkStatePresenter;
}
namespace qf::uikit {
class Image;
}

namespace qf::home {

// One news article in the web view, with a loading view until its first
// load ends, tap-to-retry on an early failure, and a share button. Reached
// by route, with the news item or with an id and a link.
class ZQRNewsDetailViewController : public shell::ZQRBaseViewController,
                                    public web::ZQRWebViewDelegate,
                                    public shell::ZQRShareDrawerViewDelegate,
                                    public ui::ZQRShadeDrawerHelperDelegate {
 public:
  static constexpr const char* kShareDescription = "珂垣金融-理财更从容";
  static constexpr double kLoadTimeout = 30;
  static constexpr double kOverlayFade = 0.25;

  std::string className() const override { return "ZQRNewsDetailViewController"; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void configWithData(const ZQRMessageNewsRecommendModel& data);
  void configWithId(const std::string& identifier, const std::string& url);
  void loadTitlePic(const std::string& link);
  void loadRequestUrl();
  // The address loaded for `dataUrl`: none when it cannot reach the web
  // container (a web address the fetch's reading refuses, another scheme,
  // a link without a scheme whose user or host begins with "http"); the
  // page then shows its error view.
  std::optional<std::string> loadableUrl() const;
  void doShare();

  void webViewDidFinishLoad(web::ZQRWebView& webView) override;
  void didFailLoadWithError(web::ZQRWebView& webView, const platform::HttpError& error) override;
  void shadeSNSTypeClicked(int64_t type) override;
  void shadeViewTapped() override;

  std::optional<int64_t> identifier;
  std::string dataUrl;
  std::string dataTitle;
  std::shared_ptr<uikit::Image> titlePic;
  bool firstLoaded = false;
  std::shared_ptr<web::ZQRWebView> webView;
  std::shared_ptr<network::ZQRNetworkStatePresenter> presenter;
  std::shared_ptr<shell::ZQRShareDrawerView> shareView;
  std::shared_ptr<ui::ZQRShadeDrawerHelper> shareHelper;

 private:
  std::shared_ptr<ZQRNewsDetailViewController> self() {
    return std::static_pointer_cast<ZQRNewsDetailViewController>(sharedController());
  }
  void showLoadError();

  // The page view's bounds at the last layout of the web view and overlays.
  std::optional<uikit::Rect> laidOutBounds_;
};

}  // namespace qf::home
