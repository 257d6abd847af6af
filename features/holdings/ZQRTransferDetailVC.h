#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "features/wealth/ZQRFixedFinacialTableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::foundation {
class ZQRTimerManager;
}  // namespace qf::foundation
namespace qf::network {
class ZQRNetworkTask;
}  // namespace qf::network
namespace qf::ui {
class PlDIYAutoFooter;
class ZQRButton;
}  // namespace qf::ui
namespace qf::wealth {
class ZQRProjectDetailPageModel;
class ZQRProjectInvestmentPageModel;
}  // namespace qf::wealth

namespace qf::holdings {

class ZQRTransferDetailModel;

// One claim offered for transfer: its figures with a countdown of the time
// left to buy it, the contracts the buyer agrees to, the description and
// investment records of the product it belongs to, and the purchase through
// the access gate and the shared pay order road (order type 6).
class ZQRTransferDetailVC : public shell::ZQRBaseViewController,
                            public ui::ZQRSImplifyTextLinkDelegate,
                            public uikit::TableView::DataSource,
                            public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRTransferDetailVC";
  static constexpr int64_t kDescriptionTab = 10000;
  static constexpr int64_t kRecordsTab = 10001;
  static constexpr int64_t kOrderType = 6;
  static constexpr int64_t kPageSize = 10;
  static constexpr int64_t kNoneLabelTag = wealth::ZQRIntroductionTableViewCell::kNoneLabelTag;

  // Under its class name, as the transfer list makes it (done at program load).
  static void registerPage();

  ~ZQRTransferDetailVC() override;
  std::string className() const override { return kClassName; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;

  void requestDetail();
  void requestProduct();
  void refreshUI();
  void createTimer();
  void protocolProcess();
  void reloadInvestList();
  void loadMoreInvestList();
  void investBtnAction();
  void checkBtnAction();
  void titleBtnAction(uikit::Button& button);
  void coreLabel(ui::ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;
  // Time left as the header shows it: hours uncapped, below 1 s all zeros.
  static std::string countdownText(int64_t seconds);

  std::string transferCode;
  std::string projectName;

  const std::shared_ptr<ZQRTransferDetailModel>& detailModel() const { return detailModel_; }
  const std::shared_ptr<wealth::ZQRProjectDetailPageModel>& detailPageModel() const { return detailPageModel_; }
  const std::shared_ptr<wealth::ZQRProjectInvestmentPageModel>& detailInvestModel() const { return detailInvestModel_; }
  const std::shared_ptr<foundation::ZQRTimerManager>& mageger() const { return mageger_; }
  int64_t projectShowType() const { return projectShowType_; }
  const std::shared_ptr<ui::PlDIYAutoFooter>& refreshFooter() const { return footer_; }
  // The result page of the last purchase, while it is up.
  const std::shared_ptr<uikit::ViewController>& resultPage() const { return resultPage_; }

  // --- outlets
  std::shared_ptr<uikit::Label> yieldLabel, transferMoneyLabel, riskBankLabel, leftDaysLabel, originalMoneyLabel,
      proceedsLabel, leftTransferDateLabel, exceptAddLabel, transAgainCondLabel, saleOutLabel, moneyLabel;
  std::shared_ptr<ui::ZQRButton> investBtn;
  std::shared_ptr<uikit::Button> checkBtn;
  std::shared_ptr<ui::ZQRSImplifyTextLink> protocolLLabel;
  std::shared_ptr<uikit::View> sectionHeaderView;
  std::array<std::shared_ptr<uikit::Button>, 2> tabButtons;
  std::shared_ptr<uikit::View> titleLine;
  std::shared_ptr<uikit::TableView> projectDetailTableView;
  std::shared_ptr<uikit::LayoutConstraint> moneyLeadingCons;
  std::shared_ptr<uikit::LayoutConstraint> protocolHeightCons;

  // --- table
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return 44; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int) override { return sectionHeaderView; }

 private:
  std::shared_ptr<ZQRTransferDetailVC> self() {
    return std::static_pointer_cast<ZQRTransferDetailVC>(sharedController());
  }
  void buildHeader();
  void placeOrder();
  void showResult(const nlohmann::json& result, int64_t status);
  void returnFromWallet();
  void exposeShownTab();
  void placeTitleLine(int64_t tag);
  bool productCodes(std::string& displayCode, std::string& venderCode) const;

  std::shared_ptr<ZQRTransferDetailModel> detailModel_;
  std::shared_ptr<wealth::ZQRProjectDetailPageModel> detailPageModel_;
  std::shared_ptr<wealth::ZQRProjectInvestmentPageModel> detailInvestModel_;
  std::shared_ptr<network::ZQRNetworkTask> requestTask_;
  int64_t timeGap_ = 0;
  std::shared_ptr<foundation::ZQRTimerManager> mageger_;
  int64_t projectShowType_ = kDescriptionTab;
  bool bFirstLoadInvestList_ = true;
  std::shared_ptr<ui::PlDIYAutoFooter> footer_;
  std::shared_ptr<uikit::ViewController> resultPage_;
};

}  // namespace qf::holdings
