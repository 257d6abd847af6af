#include "features/wealth/ZQRCurrentFinancialVC.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRCurrentFinancialVC, uikit::ViewController>("ZQRCurrentFinancialVC", "ZQRBaseViewController");

}  // namespace

void ZQRCurrentFinancialVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("活期理财");
}

}  // namespace qf::wealth
