#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::uikit {
class NavigationController;
class TextField;
class ViewController;
}  // namespace qf::uikit

// The pay service's wallet framework: it shows the pay pages, talks to the
// pay server and reports the outcome to its delegate. It does not exist on
// Linux; the stand-in below records what the app asks and waits for a driver.
namespace qf::platform::partners {

// The framework's callbacks, all optional; they arrive on the main thread.
class WalletSDKPayDelegate {
 public:
  virtual ~WalletSDKPayDelegate() = default;
  // Status 0 paid, 3 being processed, 1 and any other failed.
  virtual void walletSDKResultDidReturn(const nlohmann::json& result, int64_t resultCode) {}
  virtual void walletSDKPayDidCancel() {}
  // `page` is the framework's own page that the reset returns to.
  virtual void walletSDKForgetPassword(const std::shared_ptr<uikit::ViewController>& page) {}
  virtual void walletSDKAddBankCard() {}
};

// The hooks for the framework's pay-password field: the field block gets the
// field to configure, the param block collects the password parameters.
class BlockObjc {
 public:
  using FiledBlock = std::function<void(const std::shared_ptr<uikit::TextField>&)>;
  using ParamBlock = std::function<nlohmann::json(const std::shared_ptr<uikit::TextField>&)>;
  static std::shared_ptr<BlockObjc> make() { return std::make_shared<BlockObjc>(); }
  void setFiledBlock(FiledBlock block) { filedBlock = std::move(block); }
  void setParamBlock(ParamBlock block) { paramBlock = std::move(block); }
  FiledBlock filedBlock;
  ParamBlock paramBlock;
};

class WalletSDKHeader {
 public:
  virtual ~WalletSDKHeader() = default;
  // Compact JSON of the device's risk data.
  virtual void setExtraParam(const std::string& extraJson) = 0;
  virtual void setCommonParam(const std::string& serverURL, const std::string& partnerId, const std::string& appId,
                              const std::string& deviceId, const std::string& memo) = 0;
  virtual void supportNewPwdKeybord(bool on) = 0;
  // Shows the pay pages from `from` and keeps `delegate` until it has told
  // exactly one result or cancel.
  virtual void orderAndPay(const nlohmann::json& payParams, bool isAgainPay,
                           const std::shared_ptr<uikit::ViewController>& from,
                           const std::shared_ptr<WalletSDKPayDelegate>& delegate,
                           const std::shared_ptr<BlockObjc>& blockObjc) = 0;
  virtual void setSelectBankCardInfo(const nlohmann::json& card) = 0;

  // The installed framework; the Linux stand-in unless something else is.
  static std::shared_ptr<WalletSDKHeader> shared();
  static void install(std::shared_ptr<WalletSDKHeader> sdk);
};

// The Linux stand-in. It pays nothing: every call is recorded in order, and
// `orderAndPay` presents a small pay page showing the amount and waits.
class WalletStandIn : public WalletSDKHeader {
 public:
  static constexpr const char* kExposeNotification = "ZQRWalletExposeNoticefication";

  struct Call {
    std::string name;
    nlohmann::json arguments;
  };

  void setExtraParam(const std::string& extraJson) override;
  void setCommonParam(const std::string& serverURL, const std::string& partnerId, const std::string& appId,
                      const std::string& deviceId, const std::string& memo) override;
  void supportNewPwdKeybord(bool on) override;
  void orderAndPay(const nlohmann::json& payParams, bool isAgainPay, const std::shared_ptr<uikit::ViewController>& from,
                   const std::shared_ptr<WalletSDKPayDelegate>& delegate,
                   const std::shared_ptr<BlockObjc>& blockObjc) override;
  void setSelectBankCardInfo(const nlohmann::json& card) override;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::string> callNames() const;
  void clearCalls() { calls_.clear(); }

  // --- the driver's side
  bool hasOpenOrder() const { return delegate_ != nullptr; }
  // The delegate the open order holds, if any.
  std::shared_ptr<WalletSDKPayDelegate> delegate() const { return delegate_; }
  // The pay page of the open (or last) order, inside its navigation controller.
  std::shared_ptr<uikit::ViewController> payPage() const { return payPage_.lock(); }
  std::shared_ptr<uikit::TextField> passwordField() const { return field_; }
  // Ends the order with a result; the page stays for the caller to dismiss.
  void reportResult(const nlohmann::json& result, int64_t status);
  // Dismisses the page, then tells the cancellation; ends the order.
  void reportCancel();
  void reportForgetPassword();
  void reportAddBankCard();
  // What the param block answers for the pay-password field; none without an order.
  std::optional<nlohmann::json> collectPassword();

 private:
  std::shared_ptr<WalletSDKPayDelegate> delegate_;
  std::shared_ptr<BlockObjc> blocks_;
  std::shared_ptr<uikit::TextField> field_;
  std::weak_ptr<uikit::ViewController> payPage_;
  std::vector<Call> calls_;
};

}  // namespace qf::platform::partners
