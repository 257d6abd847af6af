#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/partners/WalletSdk.h"
#include "platform/ui/ViewController.h"

namespace qf::buy {

// The only caller of the wallet framework: it feeds the framework the pay
// basic parameters, the device's risk data, the order's pay dictionary and
// the pay-password hooks, and passes the framework's answers on. One per
// payment; the framework (holding it as delegate) and a running basic-
// parameter request keep it alive until the wallet has reported.
class ZQRPaySDKManager : public platform::partners::WalletSDKPayDelegate,
                         public std::enable_shared_from_this<ZQRPaySDKManager> {
 public:
  using Finished = std::function<void(const nlohmann::json& result, int64_t status)>;

  static std::shared_ptr<ZQRPaySDKManager> make() { return std::make_shared<ZQRPaySDKManager>(); }

  // Opens the wallet with the given pay server at once when a partner id is
  // given (even empty) and the server URL is not empty; otherwise the basic
  // parameters are fetched first. A failed fetch ends the payment with status
  // 1 and the error's message.
  void PaySDK(const nlohmann::json& parameters, const std::string& serverURL,
              const std::optional<std::string>& partnerId, const std::string& appId, const std::string& memo,
              const std::shared_ptr<uikit::ViewController>& fromConroller, Finished complish);
  void walletSDKServerURL(const std::string& serverURL, const std::string& partnerId, const std::string& appId,
                          const std::string& memo);

  void setIsAgain(bool again) { isAgain_ = again; }
  bool isAgain() const { return isAgain_; }
  void setCancleSDK(std::function<void()> block) { cancleSDK_ = std::move(block); }

  void walletSDKResultDidReturn(const nlohmann::json& result, int64_t resultCode) override;
  void walletSDKPayDidCancel() override;
  void walletSDKForgetPassword(const std::shared_ptr<uikit::ViewController>& page) override;
  void walletSDKAddBankCard() override;

 private:
  void fetchBasicParamsThenOpen(const std::string& memo);

  nlohmann::json parameters_;
  std::shared_ptr<uikit::ViewController> currentController_;
  Finished paySdkFinished_;
  std::function<void()> cancleSDK_;
  bool isAgain_ = false;
};

}  // namespace qf::buy
