/*
 * Declares a controller that is its own table's data source and delegate, and also the delegate of
 * the tile cell and the news header. The table shows one section per entry of the sections list,
 * so a change to that list needs a table reload before rows are asked for again. The news rows,
 * the category, the next page number and the end mark together describe a single list and have to
 * be kept in step.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/home/ZQRFinderNewsHeaderView.h"
#include "features/home/ZQRFinderTopViewCell.h"
#include "features/home/client/ZQRFinderPageModel.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::ui {
// Forward declarations are enough for the shared_ptr members below; code that creates or calls
// these two needs their full headers.
class PlDIYAutoFooter;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::home {

// The Discover tab: shortcut tiles, banners and a news list paged five at a
// time under a column header whose categories switch the list. It starts
// from the cached or built-in page and refreshes it from the server.
class ZQRFinderViewController : public shell::ZQRBaseViewController,
                                public uikit::TableView::DataSource,
                                public uikit::TableView::Delegate,
                                public ZQRFinderTopViewCellDelegate,
                                public ZQRFinderNewsHeaderViewDelegate {
 public:
  static constexpr const char* kLayoutName = "ZQRFinderViewController";
  static constexpr int64_t kPageSize = 5;
  // The codes skip 3 and do not run from 0, so a code must not be used as a table section index.
  // findSectionType and findTypeSection stand between the two.
  enum SectionCode : int { kTopItems = 1, kBanners = 2, kNews = 4 };

  std::string className() const override { return "ZQRFinderViewController"; }
  void viewDidLoad() override;

  std::shared_ptr<ZQRFinderPageModel> loadDefaultFinderPageData();
  void procFinderPageData(const std::shared_ptr<ZQRFinderPageModel>& record, bool needCache);
  void reloadNews();
  void loadMessageNewsWithCategory(std::optional<int64_t> categoryId, bool loadMore);
  int findSectionType(int section) const;
  int findTypeSection(int code) const;

  // --- taps
  void finderTopViewItemTapped(int64_t index) override;
  void finderNewsHeaderItemTapped(ZQRFinderNewsHeaderView& header, int64_t index) override;
  void handleBannerClicked(int64_t row);
  void handleNewsListClicked(int64_t row);

  // --- table
  int numberOfSections(uikit::TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int section) override;
  // Tiny but not 0, because UIKit's grouped tables answer a footer height of 0 with their default
  // gap.
  double heightForFooter(uikit::TableView&, int) override { return 0.01; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int section) override;
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

  std::shared_ptr<ZQRFinderPageModel> data;
  std::vector<ZQRMessageNewsRecommendModel> newsArray;
  // No value is a state of its own and differs from a category whose id is 0.
  std::optional<int64_t> categoryId;
  int64_t nextFetchPageNo = 0;
  bool noMoreRecords = false;
  uint64_t loadNewsTaskIdentifier = 0;
  std::vector<int> sections;

  // Held weakly, so the controller does not keep the table alive; lock it and check the result
  // before each use.
  std::weak_ptr<uikit::TableView> tableView;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> refreshHeader;
  std::shared_ptr<ui::PlDIYAutoFooter> loadMoreFooter;

 private:
  // The cast is unchecked and relies on sharedController() handing back this very object.
  std::shared_ptr<ZQRFinderViewController> self() {
    return std::static_pointer_cast<ZQRFinderViewController>(sharedController());
  }
  void endFooter(bool noMore);
  // The category comes in as an argument, apart from the categoryId field, which may have changed
  // since the request was sent.
  void applyNews(const std::shared_ptr<model::ZQRNetworkModel>& object, std::optional<int64_t> category,
                 bool loadMore);
  // Counts page refreshes, so that a refreshed page drops older news replies.
  uint64_t pageGeneration_ = 0;
};

}  // namespace qf::home
