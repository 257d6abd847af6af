/*
 * Declares a table page that acts as its own data source and delegate, answering from list_ and
 * noProduct_ as the last handled reply left them. The style arrives through ZQRFinancialStyleInput
 * and takes effect once, in viewDidLoad(), so it must be set before the view loads. The getters
 * show the page's state without letting a caller replace it.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/wealth/ListPaging.h"
#include "network/ZQRNetworkClientManager.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/routing/PageInputs.h"

namespace qf::ui {
// Forward declarations are enough here, as the header just holds shared pointers to these types;
// code that calls them needs their own headers.
class PlDIYAutoFooter;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::wealth {

class ZQRProjectDetailModel;

// A paged list of fixed-term products: style 0 the ordinary ones ("定期理财"),
// style 1 the staff-only ones ("员工专享理财", closed back to the root). An
// empty list shows one no-product row; under the last page the end-of-list
// view stands in for the load-more footer.
class ZQRFixedFinancialViewController : public shell::ZQRBaseViewController,
                                        public shell::ZQRFinancialStyleInput,
                                        public uikit::TableView::DataSource,
                                        public uikit::TableView::Delegate {
 public:
  // Sent with every page request; 23 products thus come as 10, 10 and 3.
  static constexpr int64_t kPageSize = 10;

  std::string className() const override { return "ZQRFixedFinancialViewController"; }
  // Once the view has loaded, this changes the number but neither the title nor the filter.
  void setFinancialStyle(long long style) override { financialStyle_ = style; }
  long long financialStyle() const override { return financialStyle_; }

  void viewDidLoad() override;
  void requestNetWorkDataRefresh(bool refresh, const network::ZQRNetworkClientManager::Presenter& statePresenter,
                                 std::function<void()> responseBlock);
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void leftButtonClick();

  const std::vector<std::shared_ptr<ZQRProjectDetailModel>>& list() const { return list_; }
  bool noProduct() const { return noProduct_; }
  int64_t currentPage() const { return paging_.currentPage(); }
  const std::string& projectProperties() const { return projectProperties_; }
  const std::shared_ptr<uikit::TableView>& solidFinancialTableView() const { return solidFinancialTableView_; }
  const std::shared_ptr<uikit::View>& tableFoterView() const { return tableFoterView_; }
  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return header_; }
  const std::shared_ptr<ui::PlDIYAutoFooter>& refreshFooter() const { return footer_; }

  // --- table
  int numberOfSections(uikit::TableView&) override;
  // A product is a section of its own with a single row, so the section index identifies the
  // product.
  int numberOfRows(uikit::TableView&, int) override { return 1; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return 10; }
  // Almost nothing, so the gap between two products is the next header's 10 points plus this 0.1.
  double heightForFooter(uikit::TableView&, int) override { return 0.1; }
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

 private:
  // The downcast is unchecked and relies on sharedController() returning this same object.
  std::shared_ptr<ZQRFixedFinancialViewController> self() {
    return std::static_pointer_cast<ZQRFixedFinancialViewController>(sharedController());
  }

  long long financialStyle_ = 0;
  // Empty until viewDidLoad() sets "2" or "1,3"; later loads reuse that value.
  std::string projectProperties_;
  ListPaging paging_;
  // Set only when a reply is handled, so false together with an empty list_ means that none has
  // been handled yet.
  bool noProduct_ = false;
  std::vector<std::shared_ptr<ZQRProjectDetailModel>> list_;
  std::shared_ptr<uikit::TableView> solidFinancialTableView_;
  // Held here because the table lets go of it whenever a refresh puts a blank footer in its place.
  std::shared_ptr<uikit::View> tableFoterView_;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
  std::shared_ptr<ui::PlDIYAutoFooter> footer_;
};

}  // namespace qf::wealth
