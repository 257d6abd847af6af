/*
 * Decides which page opens when a bank card is to be bound or changed. Both paths reload the user
 * data first. Binding goes through presentWithStep if there is no trade password, while changing
 * needs a trade password, no change already under way and at least two cards. The replies arrive
 * through callbacks, so the navigation controller is looked up only at the moment of a push.
 */
#include "features/cards/ZQRBankCardChangeHandle.h"

#include "features/cards/ZQRCardRelationVc.h"
#include "features/cards/ZQRChangeCardInfoVc.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/ui/NavigationController.h"
#include "session/SafeHandle.h"
#include "session/ZQRUserInfoCenter.h"

namespace qf::cards {

void ZQRBankCardChangeHandle::changeCardLogic(bool change) {
  // The model held before the reload may be stale: only the reply decides.
  session::ZQRUserInfoCenter::share()->requestDataWithBlock(
      [change](const std::shared_ptr<session::ZQRUserInfoModel>& model) {
        if (!model) return;
        if (!change) {
          if (model->hasTradePassword()) return pushBindVc();
          session::SafeHandle::presentWithStep(0, [](int kind, const nlohmann::json&) {
            // Other kinds end the flow here without opening a page.
            if (kind == 1) pushBindVc();
          });
          return;
        }
        if (!model->hasTradePassword()) return network::Functions::infoHandle(kNoTradePasswordText);
        if (model->isBankCardChanging()) return network::Functions::infoHandle(kChangingText);
        listCardsThenChange();
      },
      [](const std::shared_ptr<network::ZQRNetworkErrorModel>& error) { network::Functions::errorHandle(error); });
}

void ZQRBankCardChangeHandle::pushBindVc() {
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(network::Functions::currentNav());
  if (!nav) return;
  auto page = std::make_shared<ZQRCardRelationVc>();
  page->fromeCardVc = true;
  // Read before the push, while the top controller is still the page the user came from.
  page->setMarkVc(nav->topViewController());
  nav->push(page, true);
}

void ZQRBankCardChangeHandle::listCardsThenChange() {
  ZQRBankCardNet::fetchBankCardList("0", [](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    if (!success) return network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    auto list = std::dynamic_pointer_cast<ZQRMineBankCardsModel>(object);
    // A reply of another type, one without a result and a list of 0 or 1 cards all end with the
    // same text; 2 cards are enough to go on.
    if (!list || !list->result || list->result->size() < 2) return network::Functions::infoHandle(kTooFewCardsText);
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(network::Functions::currentNav());
    if (nav) nav->push(std::make_shared<ZQRChangeCardInfoVc>(), true);
  });
}

}  // namespace qf::cards
