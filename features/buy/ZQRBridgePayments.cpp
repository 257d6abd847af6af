/*
 * Passes payment calls from web pages on to two managers and keeps no state of its own. A payment
 * with page parameters gets a fresh manager, which takes both callbacks in the one call. The
 * fixed-term calls all go to one shared manager, so payment, cancel callback and reset act on the
 * same object.
 */
#include "features/buy/ZQRBridgePayments.h"

#include "features/buy/ZQRLinesOfBusinessPayManger.h"
#include "features/buy/ZQRPayOrderManager.h"

namespace qf::buy {

void ZQRBridgePayments::payWithParams(const nlohmann::json& payParams, bool repay,
                                      const std::shared_ptr<uikit::ViewController>& container, PayResult result,
                                      std::function<void()> cancel) {
  // The manager keeps itself alive until the wallet has reported.
  ZQRPayOrderManager::make()->htm5PayParams(payParams, repay, container, std::move(result), std::move(cancel));
}

void ZQRBridgePayments::payFixedTerm(const std::string& displayCode, const std::string& venderCode,
                                     const std::shared_ptr<uikit::ViewController>& container, PayResult result) {
  ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault().payFixedDepositLinesWithDisplayCode(
      displayCode, venderCode, container, std::move(result));
}

// The cancel callback is set apart from the payment, since payFixedTerm takes only a result
// callback; it goes to the shared manager, not to one purchase.
void ZQRBridgePayments::setFixedTermCancel(std::function<void()> cancel) {
  ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault().setCancleSDK(std::move(cancel));
}

void ZQRBridgePayments::resetFixedTerm() { ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault().reset(); }

}  // namespace qf::buy
