#include "features/wealth/ZQRFixedFinacialDetailViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRFixedFinacialDetailViewController, uikit::ViewController>("ZQRFixedFinacialDetailViewController", "ZQRBaseViewController");

}  // namespace

void ZQRFixedFinacialDetailViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("产品详情");
}

}  // namespace qf::wealth
