#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRAgreementText.h"
#include "features/buy/models/ZQRProjectOrderModel.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::buy {

// Confirms a current-deposit purchase whose amount was chosen elsewhere: the
// amount, the product and its rate, the agreements with a tick box, and a
// buy button that pays through the pay order manager.
class ZQRCurrentBuySureVC : public shell::ZQRBaseViewController, public ui::ZQRSImplifyTextLinkDelegate {
 public:
  static constexpr const char* kClassName = "ZQRCurrentBuySureVC";
  static constexpr const char* kProductPageClass = "ZQRCurrentFinancialVC";
  static constexpr int64_t kOrderType = 4;
  static constexpr double kLineSpacing = 7;

  std::string className() const override { return kClassName; }
  static void registerPage();
  void viewDidLoad() override;

  void btnAgreeClick();
  void btnBuyClick();
  void weekPayResult(int64_t status, const nlohmann::json& dic);
  void popLastVC();
  void coreLabel(ui::ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;

  // Back to the current-deposit product page in the stack, else to the root.
  static void popToProductPage(uikit::NavigationController& nav);

  std::shared_ptr<wealth::ZQRProjecCurrentModel> model;
  std::string strNumber;
  // Held only; the page never calls it.
  std::weak_ptr<void> delegate;
  bool isSelect = true;
  std::shared_ptr<ZQRProjectOrderModel> OrderModel;

  std::shared_ptr<uikit::Label> labelNumber;
  std::shared_ptr<uikit::Label> labenName;
  std::shared_ptr<uikit::Label> labelEring;
  std::shared_ptr<ui::ZQRButton> btnBuy;
  std::shared_ptr<uikit::Button> btnAgree;
  std::shared_ptr<ui::ZQRSImplifyTextLink> agreementLabel;

 private:
  ZQRAgreementText agreementText_;
  std::shared_ptr<ZQRCurrentBuySureVC> self() {
    return std::static_pointer_cast<ZQRCurrentBuySureVC>(sharedController());
  }
};

}  // namespace qf::buy
