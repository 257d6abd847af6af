#pragma once

#include <memory>
#include <string>

#include "features/wealth/models/ZQRExperienceDetailModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRButton.h"

namespace qf::wealth {

// One experience-money project: rate, period, minimum, safety rating and the
// description that folds away; its buy button leads, past the login and
// gesture checks, to the experience order. Opened by route with the
// project's two codes.
class ZQRExperienceDetailViewController : public shell::ZQRBaseViewController,
                                          public uikit::TableView::DataSource,
                                          public uikit::TableView::Delegate {
 public:
  static constexpr const char* kOrderPageName = "ZQRExperEnceInvestmentViewController";
  // The safety rating: five blocks 14 wide, one every 26 points; level 1
  // shows all five (118 points), level 5 one, a higher level none.
  static constexpr int kRatingBlocks = 5;
  static constexpr double kRatingBlockWidth = 14;
  static constexpr double kRatingPitch = 26;
  static constexpr double kRatingWidth = kRatingBlocks * kRatingPitch - (kRatingPitch - kRatingBlockWidth);
  std::string className() const override { return "ZQRExperienceDetailViewController"; }
  void viewDidLoad() override;
  // The buy button keeps to the bottom of the view as laid out.
  void viewDidLayoutSubviews() override;

  // The route parameters.
  std::map<std::string, std::string> getParameters() const;
  void requestNetWork();
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override { requestNetWork(); }
  void refeshSouceDate(const std::shared_ptr<ZQRExperienceDetailModel>& model);
  void buyButtonClick();
  void rightBtnClcik();
  void detailBackGoundBeganColor(uikit::Color top, uikit::Color bottom);

  // uikit::TableView
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return 50; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int) override { return sectionView; }

  const std::shared_ptr<ZQRExperienceDetailModel>& detailModel() const { return detailModel_; }
  std::shared_ptr<uikit::TableView> mainTableView;
  std::shared_ptr<uikit::View> tableViewHeardView;
  std::shared_ptr<uikit::Label> titleName;
  std::shared_ptr<uikit::Label> rateLable;
  std::shared_ptr<uikit::Label> daysNumLabel;
  std::shared_ptr<uikit::Label> amuoutLable;
  std::shared_ptr<uikit::View> safeLevel;
  std::shared_ptr<uikit::View> sectionView;
  std::shared_ptr<uikit::Button> rightBtn;
  std::shared_ptr<ui::ZQRButton> buyButton;

 private:
  std::shared_ptr<ZQRExperienceDetailModel> detailModel_;
};

}  // namespace qf::wealth
