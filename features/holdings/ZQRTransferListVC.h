#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/wealth/ProductTabChild.h"
#include "network/ZQRNetworkClientManager.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::platform {
class ObserverToken;
class Timer;
}  // namespace qf::platform
namespace qf::network {
class ZQRNetworkTask;
}
namespace qf::ui {
class PlDIYAutoFooter;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::holdings {

class ZQRTransferListModel;
class ZQRTransferListNoDataView;

// The product tab's transfer zone: claims other users offer, ten a page, each
// with a live countdown of the time left to buy it. At most one request of
// the page runs at a time; a new one cancels the one before.
class ZQRTransferListVC : public shell::ZQRBaseViewController,
                          public wealth::ProductTabChild,
                          public uikit::TableView::DataSource,
                          public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRTransferListVC";
  static constexpr int64_t kPageSize = 10;
  // The height of the product tab's own bar.
  static constexpr double kTableTop = 64;

  // Its layout and class under its class name, as the product tab makes it
  // (done at program load).
  static void registerPage();

  ~ZQRTransferListVC() override;
  std::string className() const override { return kClassName; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void scrollTOCurrentViewController(int64_t index) override;
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void reloadListData();
  // The first page: `full` under the full-page presenter, otherwise under
  // the message presenter (the pull-down header's way).
  void reloadList(bool full);
  void loadMoreList();
  void refreshUI();
  void startTimer();
  void refreshTime();
  void endTimer();

  const std::shared_ptr<ZQRTransferListModel>& transferListModel() const { return transferListModel_; }
  const std::shared_ptr<uikit::TableView>& transferListTableView() const { return transferListTableView_; }
  const std::shared_ptr<ZQRTransferListNoDataView>& noRecordView() const { return noRecordView_; }
  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return header_; }
  const std::shared_ptr<ui::PlDIYAutoFooter>& refreshFooter() const { return footer_; }
  bool timerRunning() const { return timer_ != nullptr; }
  bool bHasData() const { return bHasData_; }

  // --- table
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  void willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell, uikit::IndexPath indexPath) override;
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

 private:
  std::shared_ptr<ZQRTransferListVC> self() {
    return std::static_pointer_cast<ZQRTransferListVC>(sharedController());
  }
  bool requestRunning() const;
  size_t offerCount() const;

  std::shared_ptr<ZQRTransferListModel> transferListModel_;
  std::shared_ptr<network::ZQRNetworkTask> requestTask_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<ZQRTransferListNoDataView> noRecordView_;
  std::shared_ptr<uikit::TableView> transferListTableView_;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
  std::shared_ptr<ui::PlDIYAutoFooter> footer_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
  bool bHasData_ = false;
  bool bLoaded_ = false;
  bool bFirstAppear_ = false;
};

}  // namespace qf::holdings
