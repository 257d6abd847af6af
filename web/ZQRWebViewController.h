#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::web {

// A web page: it shows its title and keeps its address. Loading the address
// comes with the web container's own view.
class ZQRWebViewController : public shell::ZQRBaseViewController {
 public:
  ZQRWebViewController(std::string url, std::string title);
  ZQRWebViewController() = default;
  // For a page made with the plain initializer: the address it loads when
  // shown and its title.
  void postWebViewWithUrl(const std::string& url, const std::string& title) {
    url_ = url;
    title_ = title;
  }
  std::string className() const override { return "ZQRWebViewController"; }
  void viewDidLoad() override;

  // True when the page's web view is of the older kind; before the view
  // exists, true unless the configuration selects the modern kind.
  bool isUIWebView() const;
  // Kept and handed to the page's web view.
  void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }
  bool scalesPageToFit() const { return scalesPageToFit_; }

  const std::string& url() const { return url_; }
  const std::string& webTitle() const { return title_; }

 private:
  std::string url_;
  std::string title_;
  bool scalesPageToFit_ = false;
};

}  // namespace qf::web
