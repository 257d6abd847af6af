#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::network {
class ZQRNetworkTask;
}
namespace qf::buy {
class ZQRCouponModel;
}
namespace qf::ui {
class PlDIYAutoFooter;
class ZQRNoRecordView;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::mine {

// The user's coupons in two tabs, available and history (used or expired),
// ten a page from each tab's own list path. At most one list request runs:
// each new load cancels the one before, and a reply for a path other than
// that of the latest request is dropped. Made by name by the route
// "Promotion/Coupon"; its views come from the layout of the same name.
class ZQRCouponViewController : public shell::ZQRBaseViewController,
                                public uikit::TableView::DataSource,
                                public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRCouponViewController";
  static constexpr const char* kAvailablePath = "promotion/coupon/availablelist/";
  static constexpr const char* kHistoryPath = "promotion/coupon/historylist/";
  static constexpr int64_t kPageSize = 10;
  static constexpr double kRowHeight = 125;
  // Row subviews by tag.
  static constexpr int64_t kBackgroundTag = 10;
  static constexpr int64_t kValueTag = 11;
  static constexpr int64_t kNameTag = 12;
  static constexpr int64_t kRemarkTag = 13;
  static constexpr int64_t kExpiryTag = 14;
  static constexpr int64_t kStampTag = 15;

  // The layout and the page under the class name (again after a registry was cleared).
  static void registerPage();
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void reloadList(bool withLoadingView);
  void loadMoreList();
  void refreshUI();
  void avaiableButtonClick();
  void historyButtonClick();
  void moveHintLine(const uikit::Button& button);
  // Whether a reply belongs to the list path `key`: the URL's path holds it.
  static bool isMatchRequest(const std::string& url, const std::string& key);
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;

  // --- table
  int numberOfSections(uikit::TableView&) override { return 1; }
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  void willDisplayCell(uikit::TableView& table, uikit::TableViewCell& cell, uikit::IndexPath indexPath) override;

  bool showsHistory() const { return historyButton && historyButton->selected(); }
  const std::string& selectedPath() const;

  std::shared_ptr<uikit::View> statusView;
  std::shared_ptr<uikit::Button> avaiableButton;
  std::shared_ptr<uikit::Button> historyButton;
  std::shared_ptr<uikit::TableView> mainTableView;
  std::shared_ptr<uikit::View> hintLine;
  std::shared_ptr<buy::ZQRCouponModel> avaiableModel;
  std::shared_ptr<buy::ZQRCouponModel> historyModel;
  std::shared_ptr<buy::ZQRCouponModel> showModel;
  std::shared_ptr<network::ZQRNetworkTask> requestTask;
  std::shared_ptr<ui::ZQRNoRecordView> noRecordView;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> refreshHeader;
  std::shared_ptr<ui::PlDIYAutoFooter> loadMoreFooter;

 private:
  std::shared_ptr<ZQRCouponViewController> self() {
    return std::static_pointer_cast<ZQRCouponViewController>(sharedController());
  }
  bool requestRunning() const;
  void forgetRequest();
  void switchTab(bool toHistory);
  // Idle while `model` has further pages, otherwise no more data.
  void footerFrom(const std::shared_ptr<buy::ZQRCouponModel>& model);
  std::shared_ptr<buy::ZQRCouponModel>& modelFor(const std::string& path);

  std::shared_ptr<uikit::View> content_;
  // The path of requestTask's request.
  std::string requestPath_;
};

}  // namespace qf::mine
