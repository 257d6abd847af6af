#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::holdings {

class ZQRcurrentDepositDetailModel;
class ZQRorderRedeemModel;

// A redemption the server accepted: product, amount, when it was registered
// and when the money is expected; or, under a security risk, the hotlines
// to call. Both ways out return to the current-deposit account or go to the
// products.
class ZQRRedeemResultVc : public shell::ZQRBaseViewController, public ui::ZQRSImplifyTextLinkDelegate {
 public:
  static constexpr const char* kLayoutName = "ZQRRedeemResultVc";
  static constexpr int64_t kLookMyAssetTag = 1001;
  static constexpr int64_t kShopMoreWealthTag = 1002;

  std::string className() const override { return "ZQRRedeemResultVc"; }
  static void registerLayout();

  void viewDidLoad() override;
  void didClicklookMyAsset(const uikit::Button& button);
  void coreLabel(ui::ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;

  std::shared_ptr<ZQRcurrentDepositDetailModel> currentDepositDetailModel;
  std::shared_ptr<ZQRorderRedeemModel> orderRedeemModel;
  bool isSafeRisk = false;

  std::shared_ptr<uikit::Label> redeemProductName;
  std::shared_ptr<uikit::Label> redeemProductMoney;
  std::shared_ptr<uikit::Label> commitApplicationTime;
  std::shared_ptr<ui::ZQRSImplifyTextLink> preCommitTime;
  std::shared_ptr<uikit::ImageView> stateImageView;
  std::shared_ptr<uikit::Label> redeemSuccessLable;
  std::shared_ptr<uikit::Button> lookMyAsset;
  std::shared_ptr<uikit::Button> shopMoreWealth;

 private:
  void showHotlines();
};

}  // namespace qf::holdings
