#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "features/buy/ZQRCouponSelectViewControllerDelegate.h"
#include "features/buy/ZQRInvestmentVCModel.h"
#include "features/buy/models/ZQRPromotionModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/LayoutResources.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"
#include "shell/routing/PageInputs.h"

namespace qf::uikit {
class Button;
class Control;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace qf::uikit
namespace qf::ui {
class UIPlaceHolderTextView;
class ZQRButton;
}  // namespace qf::ui

namespace qf::buy {

// Buying a fixed-term product, step one: the amount in yuan checked against
// the product's and the card's limits as it is typed, the expected income,
// the coupons the amount may use, the pay card, and the way on to the
// confirmation step. The opener sets the product and pushes the page.
class ZQRInvestmentViewController : public shell::ZQRMyNavigationBarViewController,
                                    public shell::ZQRProjectDetailInput,
                                    public ZQRCouponSelectViewControllerDelegate {
 public:
  static constexpr const char* kClassName = "ZQRInvestmentViewController";
  static constexpr int64_t kAmountMaxLength = 7;

  ZQRInvestmentViewController();
  ~ZQRInvestmentViewController() override;
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void setProjectDetailMoel(std::shared_ptr<wealth::ZQRProjectDetailModel> model) override {
    projectDetailMoel_ = std::move(model);
  }
  std::shared_ptr<wealth::ZQRProjectDetailModel> projectDetailMoel() const override { return projectDetailMoel_; }

  // --- actions
  void nextBtnClick();
  void promotionSelectAction();
  void seleBankCardClck();
  void controlTouchDown();
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void popViewControllerWithSelectedCoupon(const std::optional<ZQRPromotionModel>& coupon) override;

  // The page layout registered under the class name: builds the views and
  // connects them to the owning page.
  static uikit::LayoutLoad buildLayout(const std::shared_ptr<uikit::Responder>& owner);

  // --- money rules, exact in decimal
  // Typed yuan ("1000", "1000.5", "1000.") as fen; none for any other text.
  static std::optional<int64_t> yuanToFen(std::string_view yuan);
  // The expected income in yuan: rate (percent) × days × amount (yuan) /
  // bearing, in fen, plus `addMoney` fen; "0.00" below one fen, else cut
  // after two decimals (".00" added to a whole number); "--" when the rate is
  // not a decimal.
  static std::string getIncom(const std::string& rate, int64_t days, const std::string& principal, double bearing,
                              int64_t addMoney = 0);

  // --- state
  const std::shared_ptr<wealth::ZQRProjectDetailModel>& projectVo() const { return projectVo_; }
  const std::shared_ptr<ZQRInvestmentVCModel>& investmentVCModel() const { return investmentVCModel_; }
  const std::optional<ZQRPromotionModel>& selectedPromotion() const { return selectedPromotion_; }
  // The expected income as shown after its caption, and its colour.
  const std::string& incomeText() const;
  uikit::Color incomeColor() const;

  // --- steps of the page, in the order the page runs them
  void refeshMainViewData();
  void reloadBankInfoView();
  // After every accepted change of the amount field.
  void amountDidChange(const std::string& text);
  // The checks of the amount; the warning, or "" when it passes.
  std::string chageMoneyFormat(const std::string& text);
  void showWaringAmountLableWithText(const std::string& text);
  void updateSelectedPromotionInfo(const std::string& text, const std::string& warning);
  void changeYield();

  // --- outlets
  std::shared_ptr<uikit::ScrollView> mainScrollView;
  std::shared_ptr<uikit::Label> mainTitle;
  std::shared_ptr<uikit::Label> yearRatelable;
  std::shared_ptr<uikit::Label> InvestmentHorizonlable;
  std::shared_ptr<uikit::Label> leastAmountlable;
  std::shared_ptr<uikit::Label> displayMaxPurchaseAmountlable;
  std::shared_ptr<uikit::Label> stpAmountLable;
  std::shared_ptr<uikit::Label> biggestAmountCanable;
  std::shared_ptr<ui::UIPlaceHolderTextView> plceHolderTextView;
  std::shared_ptr<uikit::View> waringContinerView;
  std::shared_ptr<uikit::Label> waringAmountLable;
  std::shared_ptr<uikit::Label> expectedProfit;
  std::shared_ptr<uikit::View> promotionInfoView;
  std::shared_ptr<uikit::Label> promotionAvaliableCountLabel;
  std::shared_ptr<uikit::Button> selectPromotionBtn;
  std::shared_ptr<uikit::ImageView> disclosureView;
  std::shared_ptr<uikit::View> bankView;
  std::shared_ptr<uikit::ImageView> bankImageView;
  std::shared_ptr<uikit::Label> bankName;
  std::shared_ptr<uikit::Label> bankIDLable;
  std::shared_ptr<uikit::Label> bankLImitAmoutLable;
  std::shared_ptr<uikit::Label> selectPayWayLable;
  std::shared_ptr<ui::ZQRButton> nextBtn;
  // The clear control under the field while the keyboard is up.
  std::shared_ptr<uikit::Control> touchControl;

 private:
  std::shared_ptr<ZQRInvestmentViewController> self();
  void buildViews();
  void layoutRows();
  void loadBuyPage();
  void loadCertifiedCard();
  int64_t cap() const;
  bool firstPromotionPreselected() const;
  void setCouponRowShown(bool shown);
  void setIncome(const std::string& text, uikit::Color color);
  void showCountText();
  void keyboardWillShow(const platform::Notification& notification);
  void keyboardWillHide();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<wealth::ZQRProjectDetailModel> projectDetailMoel_;
  std::shared_ptr<wealth::ZQRProjectDetailModel> projectVo_;
  std::shared_ptr<ZQRInvestmentVCModel> investmentVCModel_;
  std::optional<ZQRPromotionModel> selectedPromotion_;
};

}  // namespace qf::buy
