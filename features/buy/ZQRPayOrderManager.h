#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/ZQRNetworkModel.h"
#include "platform/ui/ViewController.h"

namespace qf::buy {

// One paid purchase from start to end: order creation, the order's pay
// parameters, the wallet through ZQRPaySDKManager, the outcome to the
// calling page's blocks, and the stack tidied afterwards. A caller makes a
// fresh manager per purchase and need not keep it: running requests and the
// wallet bridge keep it alive until the wallet has reported.
class ZQRPayOrderManager : public std::enable_shared_from_this<ZQRPayOrderManager> {
 public:
  static constexpr const char* kClassName = "ZQRPayOrderManager";
  using ModelBlock = std::function<void(bool success, std::shared_ptr<model::ZQRNetworkModel> model)>;
  using CouponsBlock = std::function<void(bool paid, std::shared_ptr<model::ZQRNetworkModel> object)>;
  using PayResultBlock = std::function<void(const nlohmann::json& result, int64_t status)>;
  using PayParamsComplish =
      std::function<void(bool success, const nlohmann::json& payDictionary, const std::string& serverURL,
                          const std::optional<std::string>& partnerId, const std::string& appId,
                          const std::string& memo)>;

  static std::shared_ptr<ZQRPayOrderManager> make() { return std::make_shared<ZQRPayOrderManager>(); }

  // Creates and pays a new order. Without a vendor code or an amount nothing
  // is sent and the order block hears a failure on the next main-queue turn.
  void OrdAndPayProjectCode(const std::string& projectCode, const std::string& venderCode, int64_t orderType,
                            const std::optional<std::string>& purchaseAmount, const std::string& feature,
                            const std::shared_ptr<uikit::ViewController>& currentViewController,
                            ModelBlock orderSucessWealth, ModelBlock getPayParams, CouponsBlock couponsSucessBlock,
                            PayResultBlock paySucessWealth);
  void OrdAndPayProjectCode(const std::string& projectCode, const std::string& venderCode, int64_t orderType,
                            const std::optional<std::string>& purchaseAmount, const std::string& feature,
                            const std::shared_ptr<uikit::ViewController>& currentViewController,
                            ModelBlock orderSucessWealth, PayResultBlock paySucessWealth);
  // Pays an existing order again.
  void payAgianOrderCode(const std::string& orderCode, const std::string& projectCode, const std::string& venderCode,
                         const std::shared_ptr<uikit::ViewController>& currentViewController,
                         PayResultBlock paySucessWealth);
  // Pays with the parameters a web page handed over.
  void htm5PayParams(const nlohmann::json& params, bool isPayAgian,
                     const std::shared_ptr<uikit::ViewController>& currentViewController,
                     PayResultBlock paySucessWealth, std::function<void()> cancleSDK);

  void setCancleSDK(std::function<void()> block) { cancleSDK_ = std::move(block); }
  bool isAgainPay() const { return isAgainPay_; }
  const std::string& orderNO() const { return orderNO_; }

  // The steps the entries run, in order.
  void orderComplish(std::function<void(bool success, const std::string& orderCode)> complish);
  void getPayParams(const std::string& orderCode, PayParamsComplish complish);
  void showPaySdk(const nlohmann::json& payDictionary, const std::string& serverURL,
                  const std::optional<std::string>& partnerId, const std::string& appId,
                  const std::optional<std::string>& memo);

  // "amount" read as a whole decimal number equal to zero.
  static bool amountIsZero(const nlohmann::json& payDictionary);

 private:
  void payResult(const nlohmann::json& result, int64_t status);
  void cancelled();
  void payOrder(const std::string& orderCode, bool zeroCheck);

  std::string projectCode_;
  std::string venderCode_;
  std::optional<std::string> purchaseAmount_;
  int64_t orderType_ = 0;
  std::string feature_;
  std::shared_ptr<uikit::ViewController> currentViewController_;
  std::string orderNO_;
  bool isAgainPay_ = false;
  ModelBlock orderSucessWealth_;
  ModelBlock getPayParamsBlock_;
  CouponsBlock couponsSucessBlock_;
  PayResultBlock paySucessWealth_;
  std::function<void()> cancleSDK_;
};

}  // namespace qf::buy
