#pragma once

#include <memory>
#include <string>

#include "features/wealth/models/ZQRExperienceOrderModel.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRButton.h"

namespace qf::wealth {

// The experience order: the project with its expected earnings and the
// experience coupon that pays for it; the order is placed with the coupon's
// trial amount and nothing is paid. Opened with both codes and the name.
class ZQRExperEnceInvestmentViewController : public shell::ZQRBaseViewController,
                                             public uikit::TableView::DataSource,
                                             public uikit::TableView::Delegate {
 public:
  std::string className() const override { return "ZQRExperEnceInvestmentViewController"; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void requestNetWork();
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override { requestNetWork(); }
  void refeshDate(const std::shared_ptr<ZQRExperienceOrderModel>& model);
  void buyClick();
  // A coupon that names or carries something.
  bool hasCoupon() const;

  // uikit::TableView
  int numberOfSections(uikit::TableView&) override { return 2; }
  int numberOfRows(uikit::TableView&, int) override { return experienceOrdelModel ? 1 : 0; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int section) override { return section == 0 ? 1 : 10; }
  double heightForFooter(uikit::TableView&, int) override { return 0.1; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int section) override;

  std::string projectCode;
  std::string venderCode;
  std::string experItemName;
  std::shared_ptr<ZQRExperienceOrderModel> experienceOrdelModel;
  std::shared_ptr<uikit::TableView> mianTableView;
  std::shared_ptr<uikit::View> tableFootView;
  std::shared_ptr<ui::ZQRButton> buyBtn;
};

}  // namespace qf::wealth
