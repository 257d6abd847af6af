#include "features/holdings/ZQRPickBankViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::holdings {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRPickBankViewController, uikit::ViewController>(
        "ZQRPickBankViewController", "ZQRBaseViewController");

}  // namespace

void ZQRPickBankViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("赎回");
}

}  // namespace qf::holdings
