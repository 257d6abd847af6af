#include "web/ZQRWebViewController.h"

#include "shell/services/ZQRConstant.h"

namespace qf::web {

ZQRWebViewController::ZQRWebViewController(std::string url, std::string title)
    : url_(std::move(url)), title_(std::move(title)) {}

void ZQRWebViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle(title_);
}

}  // namespace qf::web

namespace qf::web {

bool ZQRWebViewController::isUIWebView() const { return !shell::ZQRConstant::share()->usingWKWebView(); }

}  // namespace qf::web
