#include "features/wealth/ZQRProductViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRProductViewController, uikit::ViewController>("ZQRProductViewController", "ZQRBaseViewController");

}  // namespace

void ZQRProductViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("理财");
}

}  // namespace qf::wealth
