#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRAgreementText.h"
#include "features/buy/ZQRPayOrderManager.h"
#include "features/buy/models/ZQRProjectContracts.h"
#include "features/buy/models/ZQRProjectOrderModel.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"
#include "shell/routing/PageInputs.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRSImplifyTextLink.h"
#include "ui/ZQRTextFieldForbid.h"

namespace qf::holdings {
class ZQRCurrentBankAndCouponModel;
}

namespace qf::buy {

// The current-deposit purchase: the product's name and rate range, the pay
// card (the server's default, which the user may change), the amount typed
// on the app's keypad and checked against the product's and the card's
// limits, the agreements with a tick box, and the purchase through the pay
// order manager.
class ZQRCurrentSelectBankCardVC : public shell::ZQRMyNavigationBarViewController,
                                   public shell::ZQRDisplayCodeInput,
                                   public shell::ZQRCurrentProductInput,
                                   public ui::ZQRSImplifyTextLinkDelegate,
                                   public uikit::TextField::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRCurrentSelectBankCardVC";
  static constexpr const char* kChooserClass = "ZQRSelectBankViewController";
  static constexpr int64_t kOrderType = 4;
  static constexpr size_t kMaxIntegerDigits = 7;
  static constexpr int64_t kKeypadLimit = 12;
  static constexpr double kLineSpacing = 4;

  std::string className() const override { return kClassName; }
  static void registerPage();
  void viewDidLoad() override;

  // Purchase data: the default card and the promotion the server applied.
  void loadDataFromService();
  void updateUI(const holdings::ZQRCurrentBankAndCouponModel& reply);
  void refrshUI(const std::optional<cards::ZQRBankCardModel>& card);

  // Checks the amount and sets labelHint ("" when valid).
  void returnKeyBoard();
  void btnClick();
  void btnBuyClick();
  void tapSelectBankCard();
  void btnAgreeClick();
  void coreLabel(ui::ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;
  void weekPayResult(int64_t status, const nlohmann::json& dic);
  void popLastVC();

  // Text field hooks.
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& string) override;
  void textFieldDidEndEditing(uikit::TextField& field) override;
  void textFiledDidChange();
  void textfieldRegistFrist();
  void touchDowncontrol();

  // Typed yuan as whole fen, exactly ("150.5" → "15050", "5." → "500");
  // none for text that holds no number.
  static std::optional<std::string> fenOfYuan(const std::string& yuan);
  // Orders `yuan` of the product as a current-deposit purchase and pays it
  // through a new pay order manager; the order (into `order`) and the
  // wallet's outcome (weekPayResult) reach the page only while it lives.
  template <class Page>
  static void orderAndPay(const std::shared_ptr<Page>& page, const wealth::ZQRProjecCurrentModel& product,
                          const std::string& yuan, const std::string& feature,
                          std::shared_ptr<ZQRProjectOrderModel> Page::*order) {
    std::weak_ptr<Page> weak = page;
    ZQRPayOrderManager::make()->OrdAndPayProjectCode(
        product.projectCode, product.venderCode, kOrderType, fenOfYuan(yuan), feature, page,
        [weak, order](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
          auto alive = weak.lock();
          if (alive && success) (*alive).*order = std::dynamic_pointer_cast<ZQRProjectOrderModel>(object);
        },
        [weak](const nlohmann::json& result, int64_t status) {
          if (auto alive = weak.lock()) alive->weekPayResult(status, result);
        });
  }
  // Pushes on the page's stack the web page of the contract whose link has
  // the range; page-to-fit unless its web view is of the older kind.
  static void openAgreement(const ZQRAgreementText& agreements, uikit::TextRange range,
                            const std::shared_ptr<uikit::ViewController>& page);

  // What the product page hands over before the push.
  void setDisplayCode(const std::string& code) override { displayCode_ = code; }
  std::string displayCode() const override { return displayCode_; }
  void setModel(std::shared_ptr<wealth::ZQRProjecCurrentModel> product) override { model_ = std::move(product); }
  std::shared_ptr<wealth::ZQRProjecCurrentModel> model() const override { return model_; }

  bool isSelect = true;
  std::optional<cards::ZQRBankCardModel> bankCardModel;
  std::optional<std::string> featureStr;
  std::shared_ptr<ZQRProjectOrderModel> orderModel;

  std::shared_ptr<uikit::Label> labelName;
  std::shared_ptr<uikit::Label> labelEaring7;
  std::shared_ptr<uikit::ImageView> imageBank;
  std::shared_ptr<uikit::Label> labelBankName;
  std::shared_ptr<uikit::Label> labelBankCard;
  std::shared_ptr<uikit::Label> labelBankLimit;
  std::shared_ptr<uikit::Label> labelSeletBankCard;
  std::shared_ptr<uikit::View> bankRow;
  std::shared_ptr<ui::ZQRTextFieldForbid> mTextField;
  std::shared_ptr<uikit::Label> labelHint;
  std::shared_ptr<ui::ZQRButton> btnNext;
  std::shared_ptr<ui::ZQRSImplifyTextLink> agreementLabel;
  std::shared_ptr<uikit::Button> btnAgree;
  std::shared_ptr<uikit::ScrollView> scrollView;
  std::shared_ptr<uikit::View> viewMain;
  std::shared_ptr<uikit::Control> touchControl;
  std::shared_ptr<uikit::LayoutConstraint> mScrollViewHeight;
  std::shared_ptr<uikit::LayoutConstraint> btnSpaceBottom;
  std::shared_ptr<uikit::LayoutConstraint> agreementHeight;

 private:
  std::shared_ptr<ZQRCurrentSelectBankCardVC> self() {
    return std::static_pointer_cast<ZQRCurrentSelectBankCardVC>(sharedController());
  }
  void layoutContent();
  std::string displayCode_;
  std::shared_ptr<wealth::ZQRProjecCurrentModel> model_;
  ZQRAgreementText agreementText_;
  // The amount's first failed rule, or "" when it passes.
  std::string amountMessage() const;
};

}  // namespace qf::buy
