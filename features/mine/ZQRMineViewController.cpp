#include "features/mine/ZQRMineViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::mine {
namespace {

[[maybe_unused]] const bool registeredZQRMineViewController =
    platform::ClassRegistry::shared().registerType<ZQRMineViewController, uikit::ViewController>("ZQRMineViewController", "ZQRBaseViewController");

}  // namespace

void ZQRMineViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("我的");
}

}  // namespace qf::mine
