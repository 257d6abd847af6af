#include "features/home/ZQRHomePageViewController.h"

#include "platform/runtime/ClassRegistry.h"
#include "shell/routing/ZQRBannerClickHandler.h"

namespace qf::home {
namespace {

[[maybe_unused]] const bool registeredZQRHomePageViewController =
    platform::ClassRegistry::shared().registerType<ZQRHomePageViewController, uikit::ViewController>("ZQRHomePageViewController", "ZQRBaseViewController");

}  // namespace

void ZQRHomePageViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("首页");
}

void ZQRHomePageViewController::showADWebPage(const std::shared_ptr<ZQRBannerItemModel>& ad) {
  if (!ad) return;
  auto handler = std::make_shared<shell::ZQRBannerClickHandler>();
  handler->handleClick(ad, navigationController());
}

}  // namespace qf::home
