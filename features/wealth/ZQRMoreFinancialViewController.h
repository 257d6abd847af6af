/*
 * Declares a page that shows a product list as a table and takes its title and product kind as
 * route inputs. The inputs are only stored, so they have to be set before the page starts to use
 * them. The table's shape follows list_: its size is the section count and each section holds one
 * row, so a product is identified by the section of an index path, not by its row. paging_ keeps
 * the page position beside the list, and the two have to move together.
 */
#pragma once

#include <any>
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
class PlDIYAutoFooter;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::wealth {

class ZQRSingleProductModel;

// Every product of one kind, ten at a time: activity (1), fixed-term (2) or
// current-deposit (3) products, one product per section. Opened by route
// ("title" and "wealthType"), by a "more" row or by a banner link.
class ZQRMoreFinancialViewController : public shell::ZQRBaseViewController,
                                       public shell::ZQRTitleStrInput,
                                       public shell::ZQRWealthTypeInput,
                                       public uikit::TableView::DataSource,
                                       public uikit::TableView::Delegate {
 public:
  // A kind with 23 products spans three pages of 10, 10 and 3.
  static constexpr int64_t kPageSize = 10;

  std::string className() const override { return "ZQRMoreFinancialViewController"; }
  void setTitleStr(const std::string& title) override { titleStr_ = title; }
  std::string titleStr() const override { return titleStr_; }
  // Stores the number as given, without checking that it is 1, 2 or 3.
  void setWealthType(long long type) override { wealthType_ = type; }
  long long wealthType() const override { return wealthType_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestNetWorkDataRefresh(bool refresh, const network::ZQRNetworkClientManager::Presenter& statePresenter,
                                 std::function<void()> responseBlock);
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void transferToWebViewControllerWithOriginalUrl(const std::string& url, const std::string& title,
                                                  const std::optional<std::string>& statisInfo);

  // Hands out the live list, not a copy, so the reference shows later changes and must not outlive
  // the page.
  const std::vector<std::shared_ptr<ZQRSingleProductModel>>& list() const { return list_; }
  int64_t currentPage() const { return paging_.currentPage(); }
  const std::string& clickName() const { return clickName_; }
  const std::shared_ptr<uikit::TableView>& solidFinancialTableView() const { return solidFinancialTableView_; }
  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return header_; }
  const std::shared_ptr<ui::PlDIYAutoFooter>& refreshFooter() const { return footer_; }

  // --- table
  int numberOfSections(uikit::TableView&) override { return static_cast<int>(list_.size()); }
  int numberOfRows(uikit::TableView&, int) override { return 1; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override;
  // Puts the space between products in the headers alone: three products get 0.01, 10 and 10, so
  // the first starts practically at the top.
  double heightForHeader(uikit::TableView&, int section) override { return section == 0 ? 0.01 : 10; }
  double heightForFooter(uikit::TableView&, int) override { return 0.01; }
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

  // The integer a route parameter holds; text that is not a number counts as 0.
  static long long integerValue(const std::any& value);

 private:
  // The cast is unchecked, so it relies on sharedController() returning this very object.
  std::shared_ptr<ZQRMoreFinancialViewController> self() {
    return std::static_pointer_cast<ZQRMoreFinancialViewController>(sharedController());
  }

  std::string titleStr_;
  // Stays 0, which is none of the three kinds, until a caller sets it.
  long long wealthType_ = 0;
  std::string clickName_;
  ListPaging paging_;
  std::vector<std::shared_ptr<ZQRSingleProductModel>> list_;
  std::shared_ptr<uikit::TableView> solidFinancialTableView_;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
  std::shared_ptr<ui::PlDIYAutoFooter> footer_;
};

}  // namespace qf::wealth
