/*
 * Declares a page controller that holds a list of sections and can serve a table as both data
 * source and delegate. Content comes in as a ZQRWealthListModel through reloadSouce and is kept as
 * Section values; the table's questions arrive by section number or index path. A network request
 * reports back through a bool block. The getters expose the page's own state by reference rather
 * than by copy, so what a caller sees changes with the page.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/ProductTabChild.h"
#include "features/wealth/models/ZQRSingleItemModel.h"
#include "network/ZQRNetworkClientManager.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::ui {
// A forward declaration is enough here, because the header holds this type through shared_ptr and
// never uses its members.
class ZQRPlRefreshNormalHeader;
}

namespace qf::wealth {

class ZQRProductViewController;
class ZQRWealthListModel;

// The first page of the product tab: the server's sections (top product,
// activity, current-deposit and fixed-term products), each with an optional
// title row and a "more" row, under the tab's bar, which it colours while it
// is the tab's current page.
class ZQRWealthListViewController : public shell::ZQRBaseViewController,
                                    public ProductTabChild,
                                    public uikit::TableView::DataSource,
                                    public uikit::TableView::Delegate {
 public:
  // One section as the table shows it: the reply's item and its rows, the
  // made-up title and "more" entries included.
  struct Section {
    // Held by value while the rows are shared pointers, so copying a Section copies the item but
    // both copies point at the same row models.
    ZQRSingleItemModel item;
    std::vector<std::shared_ptr<ZQRSingleProductModel>> rows;
  };
  static constexpr double kTopWithoutTopProduct = 63;

  std::string className() const override { return "ZQRWealthListViewController"; }

  void viewDidLoad() override;
  void requestNetWorkDataRefresh(bool refresh, const network::ZQRNetworkClientManager::Presenter& statePresenter,
                                 std::function<void(bool)> responseBlock);
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void reloadSouce(const ZQRWealthListModel& model);
  void scrollTOCurrentViewController(int64_t index) override;
  // statisInfo is optional, so a caller can tell "none given" (nullopt) from an empty text.
  void transferToWebViewControllerWithOriginalUrl(const std::string& url, const std::string& title,
                                                  const std::optional<std::string>& statisInfo);

  const std::vector<Section>& souceArray() const { return souceArray_; }
  // The member is an int64_t, and any non-zero value counts as true: 1 and 2 both give true, 0
  // gives false.
  bool isTopProcts() const { return isTopProcts_ != 0; }
  bool canChageColor() const { return canChageColor_; }
  const std::shared_ptr<uikit::TableView>& mainTableView() const { return mainTableView_; }
  const std::shared_ptr<uikit::LayoutConstraint>& topConstraint() const { return topConstraint_; }
  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return refreshHeader_; }

  // --- table
  int numberOfSections(uikit::TableView&) override;
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  // Almost zero rather than zero, because a grouped table in UIKit takes a zero height as a
  // request for its default header.
  double heightForHeader(uikit::TableView&, int) override { return 0.01; }
  double heightForFooter(uikit::TableView&, int) override { return 10; }
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  void scrollViewDidScroll(uikit::ScrollView& scrollView) override;

 private:
  std::shared_ptr<ZQRWealthListViewController> self() {
    // The cast is unchecked and holds because this object is itself a ZQRWealthListViewController.
    // The result shares ownership, so a callback that captures it keeps the page alive.
    return std::static_pointer_cast<ZQRWealthListViewController>(sharedController());
  }
  std::shared_ptr<ZQRProductViewController> productTab() const;
  // Returns a plain pointer that does not keep the row alive; don't hold it across a change of
  // souceArray_.
  const ZQRSingleProductModel* entry(uikit::IndexPath indexPath) const;

  std::vector<Section> souceArray_;
  int64_t isTopProcts_ = 0;
  bool canChageColor_ = false;
  std::shared_ptr<uikit::TableView> mainTableView_;
  std::shared_ptr<uikit::LayoutConstraint> topConstraint_;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> refreshHeader_;
};

}  // namespace qf::wealth
