#include "web/ZQRWebViewController.h"

namespace qf::web {

ZQRWebViewController::ZQRWebViewController(std::string url, std::string title)
    : url_(std::move(url)), title_(std::move(title)) {}

void ZQRWebViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle(title_);
}

}  // namespace qf::web
