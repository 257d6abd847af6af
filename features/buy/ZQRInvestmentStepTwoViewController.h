#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRAgreementText.h"
#include "features/buy/models/ZQRPromotionModel.h"
#include "features/buy/pagemodels/ZQRProjectBuyPageModel.h"
#include "platform/ui/LayoutResources.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::uikit {
class Button;
class Label;
class View;
}  // namespace qf::uikit
namespace qf::ui {
class ZQRButton;
}

namespace qf::buy {

class ZQRPayResultBaseViewController;

// Buying a fixed-term product, step two: the purchase summed up, the
// agreements to accept, and the confirmation that pays through the pay
// order manager and shows the result.
class ZQRInvestmentStepTwoViewController : public shell::ZQRBaseViewController,
                                           public ui::ZQRSImplifyTextLinkDelegate {
 public:
  static constexpr const char* kClassName = "ZQRInvestmentStepTwoViewController";
  static constexpr int64_t kOrderType = 1;

  std::string className() const override { return kClassName; }
  void viewDidLoad() override;

  // Step-two data, amount in fen and the coupon chosen on step one.
  void showViewWith(std::shared_ptr<ZQRProjectBuyPageModel> model, int64_t purchaseAmount,
                    std::optional<ZQRPromotionModel> promotionInfo);
  // A purchase without a coupon whose opener answers the outcome itself:
  // the page shows no result page.
  void showViewWith(std::shared_ptr<ZQRProjectBuyPageModel> model, int64_t purchaseAmount);
  // The same for a reserved purchase, whose code the page keeps.
  void showViewWith(std::shared_ptr<ZQRProjectBuyPageModel> model, int64_t purchaseAmount,
                    const std::string& reserveCode);

  // The page layout registered under the class name.
  static uikit::LayoutLoad buildLayout(const std::shared_ptr<uikit::Responder>& owner);

  void afreementIconBtnClick();
  void confirmBtnClick();
  void coreLabel(ui::ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;
  void showStatueView(int64_t status, const std::string& errorMessage);

  const std::shared_ptr<ZQRProjectBuyPageModel>& projectBuyPageModel() const { return projectBuyPageModel_; }
  int64_t purchaseAmount() const { return purchaseAmount_; }
  const std::optional<ZQRPromotionModel>& promotion() const { return promotion_; }
  const std::string& reserveCode() const { return reserveCode_; }
  const ZQRAgreementText& agreementText() const { return agreementText_; }
  // The result page last shown, while it is up (its own window keeps it).
  std::shared_ptr<ZQRPayResultBaseViewController> resultPage() const { return resultPage_.lock(); }

  // 0: configured by the buy page, which leaves the result pages to this
  // page; any other value: by an opener that answers the outcome itself.
  static constexpr int64_t kPayStyleBuyPage = 0;
  static constexpr int64_t kPayStyleOpener = 1;
  int64_t payStyle = kPayStyleBuyPage;
  nlohmann::json bankDic = nlohmann::json::object();

  std::shared_ptr<uikit::Label> projectNameLabel;
  std::shared_ptr<uikit::Label> rateLabel;
  std::shared_ptr<uikit::Label> periodLabel;
  std::shared_ptr<uikit::Label> amountLabel;
  std::shared_ptr<uikit::Label> valueDateLabel;
  std::shared_ptr<uikit::Label> expiryDateLabel;
  std::shared_ptr<uikit::Label> totalAmountLabel;
  std::shared_ptr<uikit::Button> agreementIcon;
  std::shared_ptr<ui::ZQRSImplifyTextLink> agreementLabel;
  std::shared_ptr<uikit::View> couponView;
  std::shared_ptr<uikit::Label> couponLabel;
  std::shared_ptr<ui::ZQRButton> nextBtn;

 private:
  std::shared_ptr<ZQRInvestmentStepTwoViewController> self();
  void buildViews();
  void fill();

  std::shared_ptr<ZQRProjectBuyPageModel> projectBuyPageModel_;
  int64_t purchaseAmount_ = 0;
  std::optional<ZQRPromotionModel> promotion_;
  std::string reserveCode_;
  ZQRAgreementText agreementText_;
  std::weak_ptr<ZQRPayResultBaseViewController> resultPage_;
};

}  // namespace qf::buy
