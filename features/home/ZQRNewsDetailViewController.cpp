#include "features/home/ZQRNewsDetailViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::home {
namespace {

[[maybe_unused]] const bool registeredZQRNewsDetailViewController =
    platform::ClassRegistry::shared().registerType<ZQRNewsDetailViewController, uikit::ViewController>(
        "ZQRNewsDetailViewController", "ZQRBaseViewController");

}  // namespace

void ZQRNewsDetailViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("资讯详情");
}

}  // namespace qf::home
