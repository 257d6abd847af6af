/*
 * Turns a tap on a product into a pushed page and supplies the values its click is reported with.
 * A web address wins over the product kind; otherwise kind 1 or 4 selects a native page, created
 * by name from the class registry and given its input before it is pushed.
 */
#include "features/wealth/ProductTaps.h"

#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRSingleProductModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "session/WebContainer.h"
#include "shell/routing/PageInputs.h"
#include "shell/routing/ZQRBannerClickHandler.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::wealth::producttaps {

nlohmann::json clickParams(const ZQRSingleProductModel& product) {
  if (product.displayCode.empty()) return nullptr;
  return {{"vendorcode", product.venderCode}, {"displaycode", product.displayCode}};
}

// These names are for reporting: kind 4 yields a different name here from the class that
// openProduct creates, so the two can't be swapped.
std::string targetPageName(const ZQRSingleProductModel& product) {
  if (product.projectType == 1) return kFixedDetailPage;
  if (product.projectType == 4) return "CurrentFinancialDitailExpose";
  return "";
}

void openProduct(const ZQRSingleProductModel& product, const std::shared_ptr<uikit::NavigationController>& nav) {
  // This comes before the navigation check, so the click is reported even when there is no
  // controller to push on.
  if (!product.httpUrl.empty()) {
    shell::ZQRStatistic::zqr_clickName("TopFinancialClick", std::nullopt, {{"tar_url", product.httpUrl}});
    openWebPage(product.httpUrl, product.displayName, std::nullopt, nav);
    return;
  }
  if (!nav) return;
  auto& registry = platform::ClassRegistry::shared();
  std::shared_ptr<uikit::ViewController> page;
  if (product.projectType == 1) {
    page = registry.create<uikit::ViewController>(kFixedDetailPage);
    if (auto input = std::dynamic_pointer_cast<shell::ZQRProjectDetailInput>(page)) {
      // Only the codes and the name are copied; the other fields keep their defaults.
      auto bare = std::make_shared<ZQRProjectDetailModel>();
      bare->displayCode = product.displayCode;
      bare->venderCode = product.venderCode;
      bare->displayName = product.displayName;
      input->setProjectDetailMoel(bare);
    }
  } else if (product.projectType == 4) {
    page = registry.create<uikit::ViewController>(kCurrentDetailPage);
    if (auto input = std::dynamic_pointer_cast<shell::ZQRDisplayCodeInput>(page)) input->setDisplayCode(product.displayCode);
  }
  // Null for another kind, or when the registry yields no page for the name.
  if (!page) return;
  page->hidesBottomBarWhenPushed = true;
  nav->push(page, true);
}

void openWebPage(const std::string& url, const std::string& title, const std::optional<std::string>& widgetName,
                 const std::shared_ptr<uikit::NavigationController>& nav) {
  // An empty result means the address is not one to open, so nothing is pushed.
  const std::string address = shell::ZQRBannerClickHandler::webAddress(url);
  if (address.empty() || !nav) return;
  auto page = session::webContainer()->createWebViewWithUrl(address, title);
  if (!page) return;
  if (widgetName) shell::setZqr_widget_name(std::shared_ptr<const void>(page), *widgetName);
  page->hidesBottomBarWhenPushed = true;
  nav->push(page, true);
}

}  // namespace qf::wealth::producttaps
