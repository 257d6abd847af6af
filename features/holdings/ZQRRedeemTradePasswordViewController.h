#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::model {
class ZQRNetworkModel;
}
namespace qf::session {
class SafeInput;
class ShortMsSendBox;
}  // namespace qf::session
namespace qf::ui {
class LongPressButton;
}

namespace qf::holdings {

class ZQRcurrentDepositDetailModel;
class ZQRorderRedeemModel;

// The second step of a redemption: the six-digit trade password, checked
// by the server as soon as it is complete, then the SMS code in a popup and
// the redemption itself. An accepted redemption opens the result page.
// Neither the password nor the code is shown, logged or reported.
class ZQRRedeemTradePasswordViewController : public shell::ZQRBaseViewController {
 public:
  static constexpr const char* kPrompt = "请输入珂垣金融支付密码";

  std::string className() const override { return "ZQRRedeemTradePasswordViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void handleOriginWithStr(const std::string& password);
  void fetachMessage();
  void postAction();
  void didClickForgetPwdBtn();
  void walletSDKForgetPassword(const std::shared_ptr<uikit::ViewController>& page);
  void didClickBackContentView();

  std::shared_ptr<ZQRcurrentDepositDetailModel> currentDepositDetailModel;
  std::shared_ptr<ZQRorderRedeemModel> orderRedeemModel;
  std::shared_ptr<session::SafeInput> input;
  std::shared_ptr<uikit::Label> tipLabel;
  std::shared_ptr<uikit::Label> amountLabel;
  std::shared_ptr<ui::LongPressButton> longPress;
  std::shared_ptr<uikit::ScrollView> scrollView;
  std::shared_ptr<uikit::Button> forgetButton;
  std::string tradePassword;
  std::string messageCode;
  uint64_t originType = 0;
  std::shared_ptr<session::ShortMsSendBox> weakBox() const { return weakBox_.lock(); }

 private:
  std::shared_ptr<ZQRRedeemTradePasswordViewController> self() {
    return std::static_pointer_cast<ZQRRedeemTradePasswordViewController>(sharedController());
  }
  void showTip(const std::string& text, uikit::Color color);
  void handleCheck(const std::string& password, bool success, const std::shared_ptr<model::ZQRNetworkModel>& object);
  void handleRedeem(bool success, const std::shared_ptr<model::ZQRNetworkModel>& object);

  std::weak_ptr<session::ShortMsSendBox> weakBox_;
  // The box of the last "确认": nothing else holds it while its code is
  // being requested, before it shows.
  std::shared_ptr<session::ShortMsSendBox> lastBox_;
};

}  // namespace qf::holdings
