#include "features/wealth/ZQRExperienceViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRExperienceViewController, uikit::ViewController>(
        "ZQRExperienceViewController", "ZQRBaseViewController");

}  // namespace

void ZQRExperienceViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("体验金");
}

}  // namespace qf::wealth
