/*
 * Declares a page controller that serves as its own table's data source and delegate, so the
 * table's questions about sections, rows and heights come back to the object that holds the page
 * state. Loads and taps enter through public methods, while view building and item opening stay
 * private. The model and view pointers start null and the section vectors start empty, so code
 * that runs before they are filled has to allow for that. No lock guards this state, so a write
 * from a second thread would race with the table's reads.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "features/home/client/ZQRHomePageModel.h"
#include "features/home/client/ZQRSaftyInfoModel.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/routing/PageInputs.h"

namespace qf::ui {
class ZQRPlRefreshNormalHeader;
}

namespace qf::home {

// Declaring these names is enough because the header only holds shared_ptr to them and calls
// nothing on them. A source file that creates one or calls into it needs the full header.
class ZQRHomePageActivitiesView;
class ZQRHomePageFuncEntryContainerView;
class ZQRHomePageSelfAssetsView;

// The Home tab: the user's figures, the function entries, the activities and
// the product sections in one table under a bar of its own, loaded network
// first with the cached model as the fallback.
class ZQRHomePageViewController : public shell::ZQRBaseViewController,
                                  public shell::ZQRHomePageActions,
                                  public uikit::TableView::DataSource,
                                  public uikit::TableView::Delegate {
 public:
  static constexpr int64_t kClassHeaderTagBase = 10000001;
  static constexpr int64_t kClassHeaderTagOffset = 10000004;
  static constexpr double kReachabilityCheckDelay = 2.0;

  std::string className() const override { return "ZQRHomePageViewController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // Opens the ad through the banner link handler on this tab.
  void showADWebPage(const std::shared_ptr<ZQRBannerItemModel>& ad) override;
  void reloadData() override;
  // How often the start-up asked for a reload.
  int reloads() const { return reloads_; }

  void configDefaultData();
  void getViewData();
  void getHomePageUserAssets();
  void getSaftyInfo();
  void refreshData(bool hasModel);
  void reloadCustomUI(bool hasModel);
  // Not const, so a call may change the page. Its name differs by a few letters from the field
  // activityViewHeight, which is a plain stored number.
  double activitiesViewHeight();
  void uploadStatisticInfomation();
  void transferToWebViewControllerWithOriginalUrl(const std::string& url, const std::string& title,
                                                  const std::optional<std::string>& statisInfo);

  // --- state, read by the table and by tests
  std::shared_ptr<ZQRHomePageModel> homePageData;
  std::vector<ZQRBannerItemModel> funEntrysDefaultInfo;
  // nullopt and an empty list are different states here: an engaged list of size 0 still passes
  // has_value(). Test before dereferencing.
  std::optional<std::vector<ZQRBannerItemModel>> funEntrysInfo;
  // Starts at 1, not 0, so a layout that reads it before it is set counts one row.
  int64_t numberOfFuncRows = 1;
  std::optional<std::vector<ZQRBannerItemModel>> avaliableActivitiesArray;
  double activityViewHeight = 0;
  // vector<bool> packs its elements, so indexing yields a proxy and not a bool&. An index must be
  // below size(), which is 0 at first.
  std::vector<bool> sectionInfo;
  std::vector<bool> sectionDefaultInfo;
  bool preUserLoginStatus = false;
  bool isFirstLoad = true;
  bool unavaliableProduct = true;

  std::shared_ptr<uikit::View> navBarView;
  std::shared_ptr<uikit::TableView> homePageTableView;
  std::shared_ptr<ZQRHomePageFuncEntryContainerView> funcEntryView;
  std::shared_ptr<ZQRHomePageSelfAssetsView> selfAssetsView;
  std::shared_ptr<ZQRHomePageActivitiesView> activitiesView;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> refreshHeader;

  // --- table
  int numberOfSections(uikit::TableView&) override;
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  // Ignores the index path, so the height is the same in every section: three rows take 285. A
  // cell that needs more room needs this number changed too.
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return 95; }
  double heightForHeader(uikit::TableView&, int section) override;
  double heightForFooter(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int section) override;
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

  // --- taps
  void funcEntryTapped(int64_t tag);
  void activityTapped(int64_t index);
  void assetsAreaTapped(const std::string& httpUrl, const std::string& title, const std::string& nativeUrl);
  void loginTapped();
  void topInfoTapped(const std::string& httpUrl, const std::string& title, const std::string& nativeUrl);
  void sectionHeaderClick(int64_t tag);

 private:
  std::shared_ptr<ZQRHomePageViewController> self() {
    // The cast is unchecked and the result shares ownership. A stored callback should capture a
    // weak_ptr made from it, or the page and the callback can keep each other alive.
    return std::static_pointer_cast<ZQRHomePageViewController>(sharedController());
  }
  void createUI();
  void createNavigationBarView();
  void pullToRefresh();
  void showReply(const std::shared_ptr<ZQRHomePageModel>& model);
  void showCache();
  void saveModel();
  std::shared_ptr<uikit::View> createSelfAssetsView();
  std::shared_ptr<uikit::View> createFuncsEntryView();
  std::shared_ptr<uikit::View> createActivitiesView();
  // The info is borrowed for the call, so a tap handler that outlives it must copy what it needs.
  std::shared_ptr<uikit::View> createFinancesHeaderViewWithTitleInfo(const ZQRHomePageSingleClassModel& info,
                                                                    int section);
  std::shared_ptr<uikit::View> createProductClassHeaderViewWithNoData();
  std::shared_ptr<uikit::View> createTableViewFooterView(const ZQRSaftyInfoModel& info);
  std::shared_ptr<uikit::View> createEmptyTableViewFooterView();
  void showFooterFor(const std::optional<ZQRSaftyInfoModel>& info);
  void openItem(const std::shared_ptr<ZQRBannerItemModel>& item,
                const std::optional<std::string>& widgetName = std::nullopt);
  const ZQRHomePageSingleClassModel* productClass(int section) const;
  std::shared_ptr<wealth::ZQRProjectModel> product(uikit::IndexPath indexPath) const;
  // The user a reply must still belong to: "" while logged out.
  static std::string currentUser();

  int reloads_ = 0;
};

}  // namespace qf::home
