#include "features/wealth/ZQRStaffViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRStaffViewController, uikit::ViewController>(
        "ZQRStaffViewController", "ZQRBaseViewController");

}  // namespace

void ZQRStaffViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("员工通道");
}

}  // namespace qf::wealth
