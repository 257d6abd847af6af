#include "features/cards/ZQRCardRelationVc.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::cards {
namespace {

[[maybe_unused]] const bool registeredZQRCardRelationVc =
    platform::ClassRegistry::shared().registerType<ZQRCardRelationVc, uikit::ViewController>(
        ZQRCardRelationVc::kClassName, "ZQRBaseViewController");

}  // namespace

void ZQRCardRelationVc::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("绑定银行卡");
}

}  // namespace qf::cards
