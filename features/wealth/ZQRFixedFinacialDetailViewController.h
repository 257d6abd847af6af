#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/wealth/ProductDatileTableHeardView.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRProjectDetailPageModel.h"
#include "features/wealth/models/ZQRProjectModel.h"
#include "foundation/ZQRTimerManager.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"
#include "shell/routing/PageInputs.h"
#include "ui/ZQRButton.h"

namespace qf::wealth {

// One fixed-term issue: the blue header with its sale bar, the name, the
// time left to raise money, the repayment mode and interest dates, links
// to the introduction and investments, and the buy button through the
// access gate. Openers set one of the two product fields and push it.
class ZQRFixedFinacialDetailViewController : public shell::ZQRMyNavigationBarViewController,
                                             public shell::ZQRProjectDetailInput,
                                             public uikit::TableView::DataSource,
                                             public uikit::TableView::Delegate {
 public:
  static constexpr const char* kBuyPageName = "ZQRInvestmentViewController";
  std::string className() const override { return "ZQRFixedFinacialDetailViewController"; }
  ~ZQRFixedFinacialDetailViewController() override;

  void setProjectDetailMoel(std::shared_ptr<ZQRProjectDetailModel> model) override { projectDetailMoel_ = std::move(model); }
  std::shared_ptr<ZQRProjectDetailModel> projectDetailMoel() const override { return projectDetailMoel_; }
  void setProjectBaseDetailMoel(std::shared_ptr<ZQRProjectModel> model) { projectBaseDetailMoel_ = std::move(model); }
  const std::shared_ptr<ZQRProjectModel>& projectBaseDetailMoel() const { return projectBaseDetailMoel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override { load(true); }
  void buyproductsBtnClcik();
  // The new-user and staff rules; false shows their message and disables buying.
  bool cheackNewUserStaff();
  // The countdown text of s seconds ("%02ld天%02ld时%02ld分%02ld秒", below 1 as 0).
  static std::string remainingText(int64_t seconds);

  // uikit::TableView
  int numberOfSections(uikit::TableView&) override { return 2; }
  int numberOfRows(uikit::TableView&, int section) override { return section == 0 ? 5 : 2; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return 50; }
  double heightForHeader(uikit::TableView&, int section) override { return section == 0 ? 0 : 10; }
  void didSelectRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  void scrollViewDidScroll(uikit::ScrollView& scrollView) override;

  const std::shared_ptr<ZQRProjectDetailPageModel>& detailPageModel() const { return detailPageModel_; }
  std::shared_ptr<ZQRProjectDetailModel> projectVo() const;
  int64_t timeLeft() const { return timeLeft_; }
  const std::shared_ptr<foundation::ZQRTimerManager>& timer() const { return timer_; }

  std::shared_ptr<ProductDatileTableHeardView> produceTableHeardView;
  std::shared_ptr<uikit::TableView> productTableView;
  std::shared_ptr<ui::ZQRButton> buyButton;

 private:
  void load(bool withLoadingView);
  void createtimer(const ZQRProjectDetailModel& product);
  bool isBuy(const ZQRProjectDetailModel& product);
  void showTimeLeft(int64_t seconds);

  std::shared_ptr<ZQRProjectDetailModel> projectDetailMoel_;
  std::shared_ptr<ZQRProjectModel> projectBaseDetailMoel_;
  std::shared_ptr<ZQRProjectDetailPageModel> detailPageModel_;
  std::shared_ptr<foundation::ZQRTimerManager> timer_;
  int64_t timeLeft_ = 0;
  bool firstAppearance_ = false;
};

}  // namespace qf::wealth
