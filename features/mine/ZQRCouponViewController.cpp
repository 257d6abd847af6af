#include "features/mine/ZQRCouponViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::mine {
namespace {

[[maybe_unused]] const bool registeredZQRCouponViewController =
    platform::ClassRegistry::shared().registerType<ZQRCouponViewController, uikit::ViewController>(
        "ZQRCouponViewController", "ZQRBaseViewController");

}  // namespace

void ZQRCouponViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("我的优惠券");
}

}  // namespace qf::mine
