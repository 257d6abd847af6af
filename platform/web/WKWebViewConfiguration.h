/*
 * Bundles the process pool and the user content controller a web view is built with; copies of a
 * configuration share both objects.
 */
#pragma once

#include <memory>

#include "platform/web/WKProcessPool.h"
#include "platform/web/WKUserContentController.h"

namespace qf::uikit {

struct WKWebViewConfiguration {
  std::shared_ptr<WKProcessPool> processPool = std::make_shared<WKProcessPool>();
  std::shared_ptr<WKUserContentController> userContentController = std::make_shared<WKUserContentController>();
};

}  // namespace qf::uikit
