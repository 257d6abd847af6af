#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Decimal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRTextFieldForbid.h"

namespace qf::ui {
class ZQRKeyboardNumber;
}

namespace qf::holdings {

class ZQRcurrentDepositDetailModel;

// The first step of a redemption: the amount, within what can be redeemed
// now, the daily limit and the minimum, or the whole remainder when it is at
// or below the minimum. Every limit is applied here from the account model
// the account page handed over; nothing is requested. Amounts are compared
// in exact decimals, in fen.
class ZQRPickBankViewController : public shell::ZQRBaseViewController, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRPickBankViewController";
  // What the last check of a typed amount found.
  enum TipStatus : unsigned { kAboveMaximum = 0, kWithinRange = 1, kBelowMinimum = 2 };
  // How the page opens: 0 and 1 take a typed amount (up to C or up to D), 2
  // and 3 redeem C or D whole, 5 has nothing to redeem.
  enum Case : unsigned { kUpToCurrent = 0, kUpToDaily = 1, kWholeCurrent = 2, kWholeDaily = 3, kNothing = 5 };

  std::string className() const override { return "ZQRPickBankViewController"; }
  static void registerLayout();

  void viewDidLoad() override;
  void jumpToWebView();
  void dealWithRedeemMoneyLogic();
  void dealWithRedeemMoneyLoginForUI(unsigned redeemCase);
  void inPutTextField(uikit::TextField& field);
  void makeTipLabelStatusWithEnumtipStaus(unsigned status);
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& text) override;
  void didClickSureMoneyBtn();
  void dealWithKeyBoard();

  // The account the account page loaded; the next step gets the same instance.
  void setCurrentDepositDetailModel(std::shared_ptr<ZQRcurrentDepositDetailModel> model) {
    currentDepositDetailModel_ = std::move(model);
  }
  const std::shared_ptr<ZQRcurrentDepositDetailModel>& currentDepositDetailModel() const {
    return currentDepositDetailModel_;
  }

  std::optional<foundation::Decimal> dEcurrentRedeemable;
  std::optional<foundation::Decimal> dEdailyCurrentRedeemable;
  std::optional<foundation::Decimal> dEminRedeemable;
  foundation::Decimal tempRedeemMoney;
  std::string commitRedeemMoney;
  unsigned tipLabelStatusEnum = kAboveMaximum;
  std::optional<unsigned> redeemCase;

  std::shared_ptr<uikit::View> contentView;
  std::shared_ptr<uikit::Label> projectNameLabel;
  std::shared_ptr<uikit::Label> dealWithMoneyLabel;
  std::shared_ptr<uikit::Label> tiptitleLabel;
  std::shared_ptr<ui::ZQRTextFieldForbid> redeemMoneyTextField;
  std::shared_ptr<uikit::Label> judgeInputMoneyLabel;
  std::shared_ptr<uikit::Button> sureMoneyBtn;
  std::shared_ptr<ui::ZQRKeyboardNumber> keyBoard;

 private:
  void setNextEnabled(bool enabled);
  void showJudgement(const std::string& text, uikit::Color color);
  // M, or 0 when the model has none.
  foundation::Decimal minimum() const;
  // C above D (D being C when the model has no daily limit).
  bool dailyLimitBinds() const;

  std::shared_ptr<ZQRcurrentDepositDetailModel> currentDepositDetailModel_;
};

}  // namespace qf::holdings
