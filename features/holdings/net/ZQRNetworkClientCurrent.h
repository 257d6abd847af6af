#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Decimal.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkManager.h"
#include "session/HoldingsMessageCode.h"

namespace qf::holdings {

// Requests of the user's current-deposit account. Each reads the token and
// the device fingerprint at the time of the call; one that needs the token
// and finds none sends nothing and fails once with code 1014 on the next
// main-queue turn. Completions run once, on the main queue.
class ZQRNetworkClientCurrent {
 public:
  ZQRNetworkClientCurrent() = delete;

  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;
  using Completion = network::ZQRCompletion;

  // The account page: a ZQRcurrentDepositDetailModel. Its digest covers
  // version "v1" and the token while the path carries "v4".
  static Task fectchRedeemDetailPageWithStatePresent(const Presenter& statePresenter, const std::string& displayCode,
                                                    Completion complete);
  // The products the user holds: a wealth::ZQRCurrentDepositProductModel.
  static Task fetchCurrentDepositProductWithstatePresenter(const Presenter& statePresenter, Completion complete);
  // Default card and promotions of a current-deposit purchase: a ZQRCurrentBankAndCouponModel.
  static Task fetchProjectCurrentDefaultBankAndCoupon(const std::string& displayCode, const Presenter& statePresenter,
                                                      Completion complete);
  // The trade-password check, with the verification's reply filter: a
  // session::ZQRCheckTradePwdModel. No presenter, no task.
  static void fetchOriginTradePassWord(const std::string& tradePassWord, Completion complete);
  // Sends the SMS code that authorises a redemption. The request carries its
  // own `appKey` over version, token, platform and blackBox instead of the
  // request core's signature.
  static Task getMessage(Completion complete);
  // The redemption: `redeemAmount` is in fen and travels as its plain text;
  // `origin` is always 1 and no presenter is told, whatever is passed.
  static Task fetchCurrentDepositRedeemWithProjectCode(const std::string& projectCode, const std::string& venderCode,
                                                       const foundation::Decimal& redeemAmount,
                                                       const std::string& tradePassWord,
                                                       const std::string& messageCode, int64_t originType,
                                                       const Presenter& statePresenter, Completion complete);
  // A page of current-deposit products on sale: a ZQRCurrentArrModel.
  static Task fetchCurrentListPageNo(int64_t pageNo, int64_t pageSize, const Presenter& statePresenter,
                                     Completion complete);
  // One current-deposit product: a wealth::ZQRProjecCurrentModel.
  static Task fetchProjectCurrentDetail(const std::string& displayCode, const Presenter& statePresenter,
                                        Completion complete);
};

// What the session's SMS button of the redemption calls; the app installs it.
class CurrentMessageCode : public session::HoldingsMessageCode {
 public:
  void getMessage(network::ZQRCompletion complete) override { ZQRNetworkClientCurrent::getMessage(std::move(complete)); }
};

}  // namespace qf::holdings
