#include "features/wealth/ZQRExperienceDetailViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRExperienceDetailViewController, uikit::ViewController>(
        "ZQRExperienceDetailViewController", "ZQRBaseViewController");

}  // namespace

void ZQRExperienceDetailViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("体验金详情");
}

}  // namespace qf::wealth
