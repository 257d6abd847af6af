#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "features/mine/ZQRRegularModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"

namespace qf::network {
class ZQRNetworkTask;
}
namespace qf::ui {
class PlDIYAutoFooter;
class ZQRDefaultView;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::mine {

// The user's fixed-term orders: the account totals over three tabs (held,
// processing, completed), each a paged list of order views with a contract
// button. One list request is held at a time: a new one cancels it, and a
// reply is applied only while its request is held and its tab selected.
class ZQRRegularViewController : public shell::ZQRMyNavigationBarViewController,
                                 public uikit::TableView::DataSource,
                                 public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRRegularViewController";
  static constexpr int64_t kHeldTag = 10000001;
  static constexpr int64_t kTagBase = 10000000;
  static constexpr int64_t kPageSize = 10;
  static constexpr double kHeaderHeight = 225;
  static constexpr double kTabBarHeight = 44;
  static constexpr const char* kCellIdentifier = "cell";

  // The page's layout and class under its class name (done at program load).
  static void registerPage();

  ~ZQRRegularViewController() override;
  std::string className() const override { return kClassName; }

  void viewDidLoad() override;
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;

  void reloadRegularList(bool firstLoad);
  void loadMoreRegularList();
  void refreshUI();
  void statusButtonClick(uikit::Button& button);
  void showContract(const std::string& orderCode, const std::optional<std::string>& transferCode);

  // The selected tab: 1 held, 2 processing, 3 completed.
  int64_t selectedTab() const { return currentStatusButtonTag - kTagBase; }
  std::shared_ptr<ZQRRegularModel>& storedModel(int64_t tab);

  // From the layout.
  std::shared_ptr<uikit::TableView> mainTableView;

  int64_t currentStatusButtonTag = kHeldTag;
  std::shared_ptr<ZQRRegularModel> hadRegularModel;
  std::shared_ptr<ZQRRegularModel> processRegularModel;
  std::shared_ptr<ZQRRegularModel> completedRegularModel;
  std::shared_ptr<ZQRRegularModel> showModel;
  std::shared_ptr<network::ZQRNetworkTask> requestTask;
  std::shared_ptr<ui::ZQRDefaultView> noRecordView;
  std::shared_ptr<uikit::Label> totalInvestLabel;
  std::shared_ptr<uikit::Label> yestodayGetLabel;
  std::shared_ptr<uikit::Label> totalEarnLabel;
  std::shared_ptr<uikit::View> tableSectionView;
  std::shared_ptr<uikit::View> hintLine;
  std::array<std::shared_ptr<uikit::Button>, 3> statusButtons;

  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return header_; }
  const std::shared_ptr<ui::PlDIYAutoFooter>& refreshFooter() const { return footer_; }

  // --- table
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return kTabBarHeight; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int section) override;
  void willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell, uikit::IndexPath indexPath) override;
  void scrollViewDidScroll(uikit::ScrollView& scrollView) override;

 private:
  std::shared_ptr<ZQRRegularViewController> self() {
    return std::static_pointer_cast<ZQRRegularViewController>(sharedController());
  }
  bool requestRunning() const;
  void dropRequest();
  bool isHeld(const std::shared_ptr<network::ZQRNetworkTask>& task) const;
  size_t orderCount() const;
  void createHeaderView();
  void createSectionView();
  void moveHintLine(const uikit::Button& button);
  void updateFooter();
  void showContractResult(const std::vector<buy::ZQRProjectContracts>& contracts);

  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
  std::shared_ptr<ui::PlDIYAutoFooter> footer_;
};

}  // namespace qf::mine
