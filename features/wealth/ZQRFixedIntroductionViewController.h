#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRProjectInvestmentModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/refresh/RefreshAutoFooter.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::wealth {

// One fixed-term issue's description or its investments, under two tabs.
// The investments load page by page: the first at opening, the next only
// when the footer is pulled fully into view on the investments tab.
class ZQRFixedIntroductionViewController : public shell::ZQRBaseViewController,
                                           public uikit::TableView::DataSource,
                                           public uikit::TableView::Delegate {
 public:
  static constexpr int64_t kPageSize = 10;
  std::string className() const override { return "ZQRFixedIntroductionViewController"; }
  // Tab 0 the description, 1 the investments; set before the push.
  void seleIndexPath(int64_t index, std::shared_ptr<ZQRProjectDetailModel> product);
  void viewDidLoad() override;
  void sectionBtnClick(int64_t tag);

  // uikit::TableView
  int numberOfRows(uikit::TableView&, int) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return 44; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int) override { return sectionHeradView; }

  int64_t shownTab() const { return shownTab_; }
  int64_t pageCounter() const { return pageNo_; }
  const std::vector<ZQRProjectInvestmentModel>& listTempModel() const { return list_; }
  const std::shared_ptr<ZQRProjectDetailModel>& projectDetailMoel() const { return product_; }

  std::shared_ptr<uikit::TableView> introductionTableView;
  std::shared_ptr<uikit::View> sectionHeradView;
  std::array<std::shared_ptr<uikit::Button>, 2> setionBtns;
  std::shared_ptr<uikit::View> lineView;
  std::shared_ptr<uikit::RefreshAutoFooter> footer;

 private:
  void loadInvestments(std::function<void(bool)> done);
  void placeLine(int64_t tag);

  std::shared_ptr<ZQRProjectDetailModel> product_;
  int64_t indexPath_ = 0;
  int64_t shownTab_ = 0;
  int64_t pageNo_ = 1;
  uikit::RefreshState footerState_ = uikit::RefreshState::Idle;
  bool firstSelection_ = true;
  std::vector<ZQRProjectInvestmentModel> list_;
};

}  // namespace qf::wealth
