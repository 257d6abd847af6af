#pragma once

#include <string>

#include "web/ZQRWebViewController.h"

namespace qf::web {

// The web debugging page: the bundled test page, made by name through the
// class registry.
class ZQRTestHTMLVC : public ZQRWebViewController {
 public:
  ZQRTestHTMLVC();
  std::string className() const override { return "ZQRTestHTMLVC"; }
  // The bundled test page as a file address; "" when the bundle lacks it.
  static std::string testPageUrl();
};

}  // namespace qf::web
