#include "features/wealth/ZQRFixedFinancialViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRFixedFinancialViewController, uikit::ViewController>(
        "ZQRFixedFinancialViewController", "ZQRBaseViewController");

}  // namespace

void ZQRFixedFinancialViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("定期理财");
}

}  // namespace qf::wealth
