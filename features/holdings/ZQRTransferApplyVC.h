#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::holdings {

class ZQRAssetForTransferModel;
class ZQRFeeInfo;
class ZQRTransferApplyKeyboardView;
class ZQRTransferApplyShortMsSendBox;

// A holder offers a claim for transfer: the asset behind his order, a bid in
// whole yuan typed on the page's own keypad, the fee and what he receives,
// the contracts, an SMS code and the submission. The opener sets `orderCode`
// and `projectName` first.
class ZQRTransferApplyVC : public shell::ZQRBaseViewController,
                           public uikit::TextField::Delegate,
                           public ui::ZQRSImplifyTextLinkDelegate {
 public:
  static constexpr const char* kClassName = "ZQRTransferApplyVC";
  static constexpr const char* kOutOfRange = "输入金额不在出价范围内，请重新输入";

  ~ZQRTransferApplyVC() override;
  std::string className() const override { return kClassName; }

  void viewDidLoad() override;
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void applyBtnAction();
  bool textFieldShouldBeginEditing(uikit::TextField& field) override;
  void coreLabel(ui::ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;

  // The fee in fen of a bid of `bid` fen under the rule: exact decimal
  // arithmetic, cut toward zero to whole fen; a rate that does not parse is 0.
  static int64_t feeFor(const ZQRFeeInfo& rule, int64_t bid);
  // The rule as label 107 states it.
  static std::string feeRuleText(const ZQRFeeInfo& rule);

  std::string orderCode;
  std::string projectName;

  const std::shared_ptr<ZQRAssetForTransferModel>& transferData() const { return transferData_; }
  int64_t userInputAmount() const { return userInputAmount_; }
  int64_t finalFee() const { return finalFee_; }
  bool bReset() const { return bReset_; }
  const std::string& messageCode() const { return messageCode_; }
  std::shared_ptr<ZQRTransferApplyShortMsSendBox> msSendBox() const { return weakMsSendBox_.lock(); }
  // The label of the page's layout with that tag (101 to 109).
  std::shared_ptr<uikit::Label> labelWithTag(int64_t tag) const;
  const std::shared_ptr<uikit::ViewController>& resultPage() const { return resultPage_; }

  // --- outlets
  std::shared_ptr<uikit::TextField> userAmountInputTxt;
  std::shared_ptr<ZQRTransferApplyKeyboardView> keyboardView;
  std::shared_ptr<uikit::ScrollView> scrollView;
  std::shared_ptr<uikit::View> inputArea;
  std::shared_ptr<uikit::Button> applyBtn;
  std::shared_ptr<uikit::Button> checkContractBtn;
  std::shared_ptr<ui::ZQRSImplifyTextLink> contractLab;
  std::shared_ptr<uikit::LayoutConstraint> inputHeightCons;
  // The keypad's bottom below the page's: its height while hidden, 0 while shown.
  std::shared_ptr<uikit::LayoutConstraint> keypadBottomCons;
  std::shared_ptr<uikit::LayoutConstraint> contractHeightCons;

 private:
  std::shared_ptr<ZQRTransferApplyVC> self() {
    return std::static_pointer_cast<ZQRTransferApplyVC>(sharedController());
  }
  void buildPage();
  void requestAsset();
  void fillPage();
  void bidChanged(const std::string& text);
  void showIncome();
  void showContracts();
  void toggleKeypad();
  void refuseBid();
  // Asks for a code; the first answer opens the box, a resend's (the box's
  // countdown already started again) only reports a code that did not go out.
  void requestCode(const std::shared_ptr<ZQRTransferApplyShortMsSendBox>& box, bool first);
  void submit();

  std::shared_ptr<ZQRAssetForTransferModel> transferData_;
  bool bFeeFreeFlag_ = false;
  int64_t userInputAmount_ = 0;
  int64_t finalFee_ = 0;
  int64_t transferAmount_ = 0;
  std::string messageCode_;
  bool bReset_ = true;
  std::weak_ptr<ZQRTransferApplyShortMsSendBox> weakMsSendBox_;
  std::optional<uint64_t> textObserver_;
  std::shared_ptr<uikit::ViewController> resultPage_;
};

}  // namespace qf::holdings
