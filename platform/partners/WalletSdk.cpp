#include "platform/partners/WalletSdk.h"

#include <mutex>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace qf::platform::partners {

namespace {

std::mutex gWalletMutex;
std::shared_ptr<WalletSDKHeader> gWalletSdk;

// The stand-in's pay page: the amount to pay and the pay-password field.
class WalletPayPage : public uikit::ViewController {
 public:
  WalletPayPage(std::string amount, std::shared_ptr<uikit::TextField> field)
      : amount_(std::move(amount)), field_(std::move(field)) {}
  std::string className() const override { return "WalletPayPage"; }
  void viewDidLoad() override {
    setTitle("支付");
    auto label = std::make_shared<uikit::Label>(uikit::Rect{16, 100, 300, 30});
    label->setText(amount_);
    label->accessibilityIdentifier = "amount";
    view()->addSubview(label);
    field_->setFrame(uikit::Rect{16, 150, 300, 40});
    view()->addSubview(field_);
  }

 private:
  std::string amount_;
  std::shared_ptr<uikit::TextField> field_;
};

}  // namespace

std::shared_ptr<WalletSDKHeader> WalletSDKHeader::shared() {
  std::lock_guard lock(gWalletMutex);
  // Made on first use, and again after a null install, so shared() does not return null.
  if (!gWalletSdk) gWalletSdk = std::make_shared<WalletStandIn>();
  return gWalletSdk;
}

void WalletSDKHeader::install(std::shared_ptr<WalletSDKHeader> sdk) {
  std::lock_guard lock(gWalletMutex);
  gWalletSdk = std::move(sdk);
}

void WalletStandIn::setExtraParam(const std::string& extraJson) { calls_.push_back({"setExtraParam:", extraJson}); }

// The five values are recorded as one JSON array in parameter order, the server URL first.
void WalletStandIn::setCommonParam(const std::string& serverURL, const std::string& partnerId,
                                   const std::string& appId, const std::string& deviceId, const std::string& memo) {
  calls_.push_back({"setCommonParam:partnerId:appId:deviceId:memo:", {serverURL, partnerId, appId, deviceId, memo}});
}

void WalletStandIn::supportNewPwdKeybord(bool on) { calls_.push_back({"supportNewPwdKeybord:", on}); }

void WalletStandIn::orderAndPay(const nlohmann::json& payParams, bool isAgainPay,
                                const std::shared_ptr<uikit::ViewController>& from,
                                const std::shared_ptr<WalletSDKPayDelegate>& delegate,
                                const std::shared_ptr<BlockObjc>& blockObjc) {
  calls_.push_back({"orderAndPay:isAgainPay:fromViewController:delegate:blockObjc:",
                    {{"payParams", payParams}, {"isAgainPay", isAgainPay}}});
  delegate_ = delegate;
  blocks_ = blockObjc;
  // A new field for each order, so nothing typed for an earlier one carries over.
  field_ = std::make_shared<uikit::TextField>();
  field_->secureTextEntry = true;
  std::string amount;
  // An amount that is missing or not a string leaves the label empty: "12.50" is shown as it
  // stands, the number 12.5 is not.
  if (auto it = payParams.find("amount"); it != payParams.end() && it->is_string()) amount = it->get<std::string>();
  auto page = std::make_shared<WalletPayPage>(amount, field_);
  payPage_ = page;
  // Runs before present(), so the hook can configure the field before the page is shown.
  if (blocks_ && blocks_->filedBlock) blocks_->filedBlock(field_);
  if (from) from->present(std::make_shared<uikit::NavigationController>(page), true);
  // Posted last, so an observer already finds the delegate, hooks, field and page in place.
  NotificationCenter::defaultCenter().post(kExposeNotification);
}

void WalletStandIn::setSelectBankCardInfo(const nlohmann::json& card) {
  calls_.push_back({"setSelectBankCardInfo:", card});
}

std::vector<std::string> WalletStandIn::callNames() const {
  std::vector<std::string> names;
  for (const auto& call : calls_) names.push_back(call.name);
  return names;
}

void WalletStandIn::reportResult(const nlohmann::json& result, int64_t status) {
  // The order is closed before the callback: the delegate may open a new order from inside it, and
  // a repeated report finds no delegate and does nothing.
  auto delegate = std::move(delegate_);
  delegate_.reset();
  blocks_.reset();
  if (delegate) delegate->walletSDKResultDidReturn(result, status);
}

void WalletStandIn::reportCancel() {
  auto delegate = std::move(delegate_);
  delegate_.reset();
  blocks_.reset();
  if (!delegate) return;
  auto page = payPage_.lock();
  // With a presenter, the delegate is told from the dismissal's completion; the lambda keeps it
  // alive, as delegate_ is already empty.
  if (auto presenter = page ? page->presentingViewController() : nullptr) {
    presenter->dismiss(true, [delegate] { delegate->walletSDKPayDidCancel(); });
    return;
  }
  delegate->walletSDKPayDidCancel();
}

void WalletStandIn::reportForgetPassword() {
  // Leaves the order open, so a result or a cancel can still follow.
  if (delegate_) delegate_->walletSDKForgetPassword(payPage_.lock());
}

void WalletStandIn::reportAddBankCard() {
  if (delegate_) delegate_->walletSDKAddBankCard();
}

std::optional<nlohmann::json> WalletStandIn::collectPassword() {
  if (!delegate_ || !blocks_ || !blocks_->paramBlock) return std::nullopt;
  return blocks_->paramBlock(field_);
}

}  // namespace qf::platform::partners
