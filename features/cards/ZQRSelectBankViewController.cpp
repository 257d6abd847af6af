#include "features/cards/ZQRSelectBankViewController.h"

#include "platform/runtime/ClassRegistry.h"

namespace qf::cards {
namespace {

[[maybe_unused]] const bool registeredZQRSelectBankViewController =
    platform::ClassRegistry::shared().registerType<ZQRSelectBankViewController, uikit::ViewController>(
        ZQRSelectBankViewController::kClassName, "ZQRBaseViewController");

}  // namespace

void ZQRSelectBankViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("请选择银行卡");
}

void ZQRSelectBankViewController::setSelectBank(const std::optional<ZQRBankCardModel>& card,
                                                const std::string& busiType, SelectBankBlock backSelectBankBlock) {
  selectBank_ = card;
  busiType_ = busiType;
  selectBankBlock_ = std::move(backSelectBankBlock);
}

}  // namespace qf::cards
