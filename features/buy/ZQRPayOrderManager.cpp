/*
 * Takes a purchase from order to wallet to outcome, with each step started by the reply to the one
 * before. A new order goes through orderComplish, getPayParams and showPaySdk; paying again skips
 * the order step, and web parameters go straight to the wallet. The entries first store the page
 * and the caller's blocks in fields, which the later callbacks read, so one manager can serve only
 * one purchase at a time. Those callbacks capture the manager strongly, which keeps it alive
 * between steps. payResult and cancelled end the run by informing the caller or moving the
 * navigation stack.
 */
#include "features/buy/ZQRPayOrderManager.h"

#include <charconv>

#include "features/buy/ZQRPaySDKManager.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "features/buy/models/ZQRProjectBuyModel.h"
#include "features/buy/models/ZQRProjectOrderModel.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "foundation/Decimal.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::buy {

using nlohmann::json;
using network::ZQRNetworkErrorMessagePresenter;
using network::ZQRNetworkErrorModel;
using model::ZQRNetworkModel;

namespace {

// The one status that payResult records as a purchase; other codes still reach the caller's result
// block.
constexpr int64_t kPaid = 0;
constexpr const char* kPurchaseEvent = "ZQRWalletPaySucess";

// Without a token this gives an empty text, which payDictionary then leaves out.
std::string sessionToken() { return session::ZQRUserInfoCenter::share()->token().value_or(""); }

// Whole fen of a decimal amount text; fractions of a fen are dropped.
std::optional<int64_t> wholeFen(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = foundation::Decimal::fromString(*text);
  if (value.isNaN()) return std::nullopt;
  auto digits = value.toString();
  // Cuts at the decimal point without rounding: "1050.7" becomes "1050" and then 1050. Without a
  // point, find gives npos and the whole text is kept.
  digits = digits.substr(0, digits.find('.'));
  int64_t fen = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fen);
  // The digits must be used up completely and fit in 64 bits; otherwise there is no amount at all,
  // rather than a shortened one.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return fen;
}

// Accepts digits with at most one point, which needs a digit on both sides: "12" and "0.00" pass,
// while ".5", "5.", "-1" and "1e3" do not. An empty text leaves digit false, so back() is not
// reached for it.
bool isPlainDecimal(const std::string& text) {
  bool digit = false;
  bool dot = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !dot && digit) {
      dot = true;
    } else {
      return false;
    }
  }
  return digit && text.back() != '.';
}

void putIfGiven(json& dictionary, const char* key, const std::string& value) {
  if (!value.empty()) dictionary[key] = value;
}

// Builds the wallet's parameters from the server's reply. Empty values are left out instead of
// being sent as empty texts, so a reader must expect keys to be missing; channel and
// fromViewController are set regardless.
json payDictionary(const ZQRProjectBuyModel& model, const std::string& token) {
  json dictionary = json::object();
  putIfGiven(dictionary, "trade_list", model.tradeList);
  putIfGiven(dictionary, "trade_type", model.tradeType);
  putIfGiven(dictionary, "request_no", model.requestNo);
  putIfGiven(dictionary, "token", token);
  putIfGiven(dictionary, "amount", model.totalAmout);
  dictionary["channel"] = "SDK";
  putIfGiven(dictionary, "outer_trade_no_list", model.outerTradeNoList);
  putIfGiven(dictionary, "sign", model.sign);
  putIfGiven(dictionary, "sign_type", model.signType);
  dictionary["fromViewController"] = ZQRPayOrderManager::kClassName;
  return dictionary;
}

}  // namespace

// A missing amount, one that is not a JSON string, or one in another notation counts as not zero,
// so the payment goes on to the wallet instead of being taken as settled. "0.00" gives true,
// "0.01" gives false.
bool ZQRPayOrderManager::amountIsZero(const json& payDictionary) {
  auto it = payDictionary.find("amount");
  if (it == payDictionary.end() || !it->is_string()) return false;
  const auto& text = it->get_ref<const std::string&>();
  return isPlainDecimal(text) && foundation::Decimal::fromString(text).isZero();
}

void ZQRPayOrderManager::OrdAndPayProjectCode(const std::string& projectCode, const std::string& venderCode,
                                              int64_t orderType, const std::optional<std::string>& purchaseAmount,
                                              const std::string& feature,
                                              const std::shared_ptr<uikit::ViewController>& currentViewController,
                                              ModelBlock orderSucessWealth, ModelBlock getPayParams,
                                              CouponsBlock couponsSucessBlock, PayResultBlock paySucessWealth) {
  projectCode_ = projectCode;
  venderCode_ = venderCode;
  orderType_ = orderType;
  purchaseAmount_ = purchaseAmount;
  feature_ = feature;
  currentViewController_ = currentViewController;
  orderSucessWealth_ = std::move(orderSucessWealth);
  getPayParamsBlock_ = std::move(getPayParams);
  couponsSucessBlock_ = std::move(couponsSucessBlock);
  paySucessWealth_ = std::move(paySucessWealth);
  // Cleared here because showPaySdk and cancelled read it to tell a first payment from a repeated
  // one.
  isAgainPay_ = false;
  // Checks the amount with the same conversion orderComplish uses, so an order is not requested
  // for an amount that cannot be converted.
  if (venderCode_.empty() || !wholeFen(purchaseAmount_)) {
    // Telling nobody would leave the caller's button loading for ever.
    auto self = shared_from_this();
    platform::RunLoop::main().post([self] {
      auto error = ZQRNetworkErrorModel::modelResponseFormatError(std::nullopt);
      if (self->currentViewController_) {
        ZQRNetworkErrorMessagePresenter::initWithMessage(self->currentViewController_->view())
            ->netWorkEndRequestReult(false, error);
      }
      if (self->orderSucessWealth_) self->orderSucessWealth_(false, error);
    });
    return;
  }
  // The captured pointer keeps the manager alive through the request even if the caller has
  // dropped it.
  auto self = shared_from_this();
  orderComplish([self](bool success, const std::string& orderCode) {
    if (success) self->payOrder(orderCode, true);
  });
}

void ZQRPayOrderManager::OrdAndPayProjectCode(const std::string& projectCode, const std::string& venderCode,
                                              int64_t orderType, const std::optional<std::string>& purchaseAmount,
                                              const std::string& feature,
                                              const std::shared_ptr<uikit::ViewController>& currentViewController,
                                              ModelBlock orderSucessWealth, PayResultBlock paySucessWealth) {
  OrdAndPayProjectCode(projectCode, venderCode, orderType, purchaseAmount, feature, currentViewController,
                       std::move(orderSucessWealth), nullptr, nullptr, std::move(paySucessWealth));
}

// Goes straight to the pay parameters, since the order exists already. The order number is stored
// here because orderComplish, which sets it for new orders, does not run. The zero check is off,
// so even a zero amount is handed to the wallet.
void ZQRPayOrderManager::payAgianOrderCode(const std::string& orderCode, const std::string& projectCode,
                                           const std::string& venderCode,
                                           const std::shared_ptr<uikit::ViewController>& currentViewController,
                                           PayResultBlock paySucessWealth) {
  projectCode_ = projectCode;
  venderCode_ = venderCode;
  isAgainPay_ = true;
  orderNO_ = orderCode;
  currentViewController_ = currentViewController;
  paySucessWealth_ = std::move(paySucessWealth);
  payOrder(orderCode, false);
}

void ZQRPayOrderManager::htm5PayParams(const json& params, bool isPayAgian,
                                       const std::shared_ptr<uikit::ViewController>& currentViewController,
                                       PayResultBlock paySucessWealth, std::function<void()> cancleSDK) {
  isAgainPay_ = isPayAgian;
  currentViewController_ = currentViewController;
  paySucessWealth_ = std::move(paySucessWealth);
  cancleSDK_ = std::move(cancleSDK);
  // Works on a copy so that the caller's parameters stay unchanged; anything but a JSON object is
  // replaced by an empty one. The two entries set next overwrite values the web page may have
  // given under the same keys.
  json copy = params.is_object() ? params : json::object();
  copy["fromViewController"] = kClassName;
  copy["channel"] = "SDK";
  std::optional<std::string> memo;
  // The allowed cards stay in the dictionary and are also passed separately as the memo. A missing
  // or non-string value leaves the memo unset, which showPaySdk passes on as an empty text.
  if (auto it = copy.find("allowedBankCards"); it != copy.end() && it->is_string()) memo = it->get<std::string>();
  auto holder = ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel();
  showPaySdk(copy, holder->serverURL(), holder->partnerIdIfGiven(), holder->appId(), memo);
}

// Fetches the parameters and opens the wallet, unless zeroCheck is set and the amount is zero.
// Failure ends the run here without a word to the result block; the caller can learn of it through
// getPayParamsBlock_.
void ZQRPayOrderManager::payOrder(const std::string& orderCode, bool zeroCheck) {
  auto self = shared_from_this();
  getPayParams(orderCode, [self, zeroCheck](bool success, const json& dictionary, const std::string& serverURL,
                                            const std::optional<std::string>& partnerId, const std::string& appId,
                                            const std::string& memo) {
    if (!success) return;
    if (zeroCheck && amountIsZero(dictionary)) {
      // Coupons cover the order: nothing is left to pay.
      if (self->couponsSucessBlock_) self->couponsSucessBlock_(true, nullptr);
      return;
    }
    self->showPaySdk(dictionary, serverURL, partnerId, appId, memo);
  });
}

// Asks the server for the order and calls complish only on success; failures reach the caller
// through orderSucessWealth_ alone. Without a current page the request runs with no presenter.
void ZQRPayOrderManager::orderComplish(std::function<void(bool success, const std::string& orderCode)> complish) {
  std::shared_ptr<network::ZQRNetworkPresenter> presenter;
  if (currentViewController_) {
    presenter = ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(currentViewController_->view());
  }
  auto self = shared_from_this();
  std::optional<std::string> feature;
  if (!feature_.empty()) feature = feature_;
  // The fallback of 0 is not reached from OrdAndPayProjectCode, which has already turned away
  // amounts that do not convert.
  wealth::ZQRFixedPrefixHeard::fetchOrderBuy(
      projectCode_, venderCode_, feature, wholeFen(purchaseAmount_).value_or(0), orderType_, presenter,
      [self, complish = std::move(complish)](bool success, std::shared_ptr<ZQRNetworkModel> object) {
        auto order = std::dynamic_pointer_cast<ZQRProjectOrderModel>(object);
        // A reply that reports success but holds no order code cannot be paid, so it is turned
        // into a format error before anyone hears of it.
        if (success && (!order || order->orderCode.empty())) {
          success = false;
          object = ZQRNetworkErrorModel::modelResponseFormatError(std::nullopt);
        }
        // The caller hears about the order before its pay parameters are requested, and gets
        // either the order or the error in the same block.
        if (self->orderSucessWealth_) self->orderSucessWealth_(success, object);
        if (!success) return;
        self->orderNO_ = order->orderCode;
        complish(true, order->orderCode);
      });
}

// Fetches an order's pay parameters and joins them with the server address, partner and app id
// from the shared basic parameters. complish is called on failure too, with empty values, so it
// has to check success first.
void ZQRPayOrderManager::getPayParams(const std::string& orderCode, PayParamsComplish complish) {
  std::shared_ptr<network::ZQRNetworkPresenter> presenter;
  if (currentViewController_) {
    presenter = ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskView(currentViewController_->view());
  }
  auto self = shared_from_this();
  wealth::ZQRFixedPrefixHeard::fetchGetPayParamsOrderCode(
      orderCode, sessionToken(), presenter,
      [self, complish = std::move(complish)](bool success, std::shared_ptr<ZQRNetworkModel> object) {
        auto model = std::dynamic_pointer_cast<ZQRProjectBuyModel>(object);
        // The parameters are read from the model below, so a success with another or no model must
        // become a failure here.
        if (success && !model) {
          success = false;
          object = ZQRNetworkErrorModel::modelResponseFormatError(std::nullopt);
        }
        if (success) {
          auto holder = ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel();
          complish(true, payDictionary(*model, sessionToken()), holder->serverURL(), holder->partnerIdIfGiven(),
                   holder->appId(), model->allowedBankCards);
        } else {
          complish(false, json::object(), "", std::string(), "", "");
        }
        // Runs after complish, so by now the wallet step or the coupons block has already been
        // called.
        if (self->getPayParamsBlock_) self->getPayParamsBlock_(success, object);
      });
}

// Opens the wallet through a new bridge for each payment. Both callbacks given to it capture the
// manager, so payResult and cancelled can still use the stored page and blocks after the entry
// method has returned.
void ZQRPayOrderManager::showPaySdk(const json& payDictionary, const std::string& serverURL,
                                    const std::optional<std::string>& partnerId, const std::string& appId,
                                    const std::optional<std::string>& memo) {
  auto bridge = ZQRPaySDKManager::make();
  bridge->setIsAgain(isAgainPay_);
  auto self = shared_from_this();
  bridge->PaySDK(payDictionary, serverURL, partnerId, appId, memo.value_or(""), currentViewController_,
                 [self](const json& result, int64_t status) { self->payResult(result, status); });
  bridge->setCancleSDK([self] { self->cancelled(); });
}

// Handles each status the wallet reports, not only a paid one: user data is requested again, the
// caller is told and the top page is popped in every case. Only the purchase event depends on the
// status.
void ZQRPayOrderManager::payResult(const json& result, int64_t status) {
  if (status == kPaid) {
    shell::ZQRStatistic::zqr_purchase(kPurchaseEvent, {{"orderId", orderNO_}, {"projectcode", projectCode_}});
  }
  session::ZQRUserInfoCenter::share()->requestData();
  // The caller's block runs before the stack is touched, so it still finds the paying page in
  // place; what it presents on the navigation controller is dismissed below.
  if (paySucessWealth_) paySucessWealth_(result, status);
  if (!currentViewController_) return;
  auto navigation = currentViewController_->navigationController();
  if (!navigation) return;
  // The presented page is dismissed without animation first, so that the animated pop is the only
  // transition seen.
  if (navigation->presentedViewController()) navigation->dismiss(false);
  navigation->pop(true);
}

// A cancel block from the caller replaces the default navigation entirely. Without one, a repeated
// payment returns to the page it started from, while a first payment leaves through
// popViewControllWithActionType with the rebuy action. paySucessWealth_ is not called on this
// path.
void ZQRPayOrderManager::cancelled() {
  if (cancleSDK_) {
    cancleSDK_();
    return;
  }
  if (!currentViewController_) return;
  if (isAgainPay_) {
    if (auto navigation = currentViewController_->navigationController()) navigation->popTo(currentViewController_, true);
    return;
  }
  popViewControllWithActionType(*currentViewController_, ZQRPayTrantsManager::kRebuy);
}

}  // namespace qf::buy
