#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/holdings/ZQRRedemptionNewModel.h"
#include "network/ZQRNetworkClientManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::mine {
class ZQRTradingRecordModel;
}

namespace qf::holdings {

class ZQRRedemptionListModel;

// One current-deposit redemption of the trading records: name, status,
// amount and date, and for a completed redemption how it was paid out to
// the user's cards; the others show the customer-service line instead.
class ZQRRedemptionInforVC : public shell::ZQRBaseViewController,
                             public uikit::TableView::DataSource,
                             public uikit::TableView::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRRedemptionInforVC";
  static constexpr int64_t kRedeeming = 8;
  static constexpr int64_t kRedeemed = 9;
  static constexpr int64_t kRedeemFailed = 10;

  std::string className() const override { return "ZQRRedemptionInforVC"; }
  static void registerLayout();

  void viewDidLoad() override;
  void requestData();
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void refushUI(const ZQRRedemptionListModel& list);
  void setmyLableText();
  void callPhone();

  // The status text of 8, 9 and 10; anything else shows what was stored (nothing).
  std::string strStaute() const;
  void setStrStaute(std::string status) { strStaute_ = std::move(status); }

  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;

  std::shared_ptr<mine::ZQRTradingRecordModel> recordModel;
  std::vector<std::shared_ptr<ZQRRedemptionNewModel>> arrItem;
  std::shared_ptr<uikit::TableView> mTableView;
  std::shared_ptr<uikit::Label> hotlineLabel;
  std::shared_ptr<uikit::Button> hotlineButton;

 private:
  void addRow(std::string left, std::string right, bool payout = false, std::optional<std::string> below = {});
  std::string strStaute_;
  std::string hotline_;
  std::shared_ptr<network::ZQRNetworkTask> task_;
};

}  // namespace qf::holdings
