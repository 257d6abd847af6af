#include "features/home/ZQRFinderViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::home {
namespace {

[[maybe_unused]] const bool registeredZQRFinderViewController =
    platform::ClassRegistry::shared().registerType<ZQRFinderViewController, uikit::ViewController>("ZQRFinderViewController", "ZQRBaseViewController");

}  // namespace

void ZQRFinderViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("发现");
}

}  // namespace qf::home
