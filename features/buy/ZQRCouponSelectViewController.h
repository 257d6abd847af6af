#pragma once

#include <memory>
#include <optional>
#include <string>

#include "features/buy/ZQRCouponSelectHeaderView.h"
#include "features/buy/ZQRCouponSelectViewControllerDelegate.h"
#include "features/buy/ZQRInvestmentVCModel.h"
#include "features/buy/models/ZQRPromotionListPageModel.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::ui {
class ZQRNoRecordView;
}

namespace qf::buy {

// Picks one coupon for a fixed-term purchase: the user's coupons for the
// product and amount, usable ones on the left page and the others on the
// right, and the choice (or none) handed to the delegate when the page
// closes.
class ZQRCouponSelectViewController : public shell::ZQRBaseViewController {
 public:
  static constexpr const char* kClassName = "ZQRCouponSelectViewController";
  static constexpr const char* kCellIdentifier = "cellIdentifier";
  static constexpr double kHeaderHeight = 50;
  static constexpr double kRowHeight = 120;

  ZQRCouponSelectViewController();
  ~ZQRCouponSelectViewController() override;
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;

  std::shared_ptr<ZQRInvestmentVCModel> data;
  std::shared_ptr<ZQRCouponSelectViewControllerDelegate> delegate;
  const std::shared_ptr<ZQRPromotionListPageModel>& listPageModel() const { return listPageModel_; }
  const std::optional<uikit::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }
  const std::optional<std::string>& historyPromotionID() const { return historyPromotionID_; }

  // The page layout registered under the class name.
  static uikit::LayoutLoad buildLayout(const std::shared_ptr<uikit::Responder>& owner);

  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void navigationBackButtonAction(uikit::Control* sender) override;
  void popSelfAction();
  // A row tapped in one of the two tables.
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath);
  // The paging view came to rest.
  void pageDidEnd();

  std::shared_ptr<ZQRCouponSelectHeaderView> headerView;
  std::shared_ptr<uikit::ScrollView> mainScrollView;
  std::shared_ptr<uikit::TableView> avaliableTableView;
  std::shared_ptr<uikit::TableView> historyTableView;
  // The empty-list views, while shown.
  std::shared_ptr<ui::ZQRNoRecordView> avaliableEmptyView;
  std::shared_ptr<ui::ZQRNoRecordView> historyEmptyView;

 private:
  class Source;
  class Paging;
  void buildViews();
  void requestList();
  void refreshPages();
  void refreshPage(bool usable);
  std::shared_ptr<ZQRCouponSelectViewController> self();

  std::shared_ptr<ZQRPromotionListPageModel> listPageModel_;
  std::optional<uikit::IndexPath> selectedIndexPath_;
  std::optional<std::string> historyPromotionID_;
  std::shared_ptr<Source> avaliableSource_;
  std::shared_ptr<Source> historySource_;
  std::shared_ptr<Paging> paging_;
  bool closed_ = false;
};

}  // namespace qf::buy
