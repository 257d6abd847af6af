#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class Layer;
}
namespace qf::model {
class ZQRNetworkModel;
}  // namespace qf::model
namespace qf::network {
class ZQRNetworkShowStateDelegate;
}  // namespace qf::network
namespace qf::buy {
class ZQRPayResultBaseViewController;
}
namespace qf::ui {
class PlDIYAutoFooter;
class ZQRDefaultView;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::mine {

class ZQRTradingRecordModel;
class ZQRTradingRecordPageModel;

// "订单记录": the user's orders in two tabs, fixed-term ("珂享其成") and
// current deposit ("珂珂高", filtered into subscriptions and redemptions),
// ten a page, pulled down to refresh and up for more. A pending order is
// paid again from its row; a redemption row opens its detail. It builds its
// views in code and must sit in a navigation controller. Nothing registers
// it: no navigation opens it.
class ZQRTradingRecordVC : public shell::ZQRBaseViewController,
                           public uikit::TableView::DataSource,
                           public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRTradingRecordVC";
  static constexpr int64_t kPageSize = 10;
  static constexpr double kRowHeight = 72;
  // Filter codes of the current-deposit tab; the server's kind is the code − 5.
  static constexpr int64_t kSubscriptions = 6;
  static constexpr int64_t kRedemptions = 7;
  static constexpr int64_t kSubscriptionsTag = 10;
  static constexpr int64_t kRedemptionsTag = 11;

  enum class List { FixedTerm, Subscriptions, Redemptions };
  using Records = std::vector<std::shared_ptr<ZQRTradingRecordModel>>;

  std::string className() const override { return kClassName; }
  void viewDidLoad() override;

  void creatUI();
  void getRecordDingQi();
  void getRecordHuoQi();
  // A tab button: restyles the tabs, moves the pager and loads a tab's
  // first page on its first visit.
  void btnClick(uikit::Button& button);
  // A filter button of the current-deposit tab: reloads that list's page 1.
  void btnClickH(uikit::Button& button);
  void loadData(List list, bool success, const std::shared_ptr<model::ZQRNetworkModel>& model);
  void loadMoreData(List list, bool success, const std::shared_ptr<model::ZQRNetworkModel>& model);
  void noRecord();
  void addNoRecordOrNetWorkView(const std::shared_ptr<uikit::TableView>& table, const uikit::Rect& frame,
                                bool isNetwork, std::function<void()> block);
  void removeRecordOrNetWorkView(const std::shared_ptr<uikit::TableView>& table);
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void updatePayAfterUI();
  void weekPayResult(int64_t status, const nlohmann::json& dic);
  void navigationHelpButtonAction(uikit::Control*) override {}

  // --- tables and pager
  int numberOfRows(uikit::TableView& table, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  void scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) override;

  // The list a table shows now, and the list shown on the page.
  List listOf(const uikit::TableView& table) const;
  List selectedList() const;
  const Records& records(List list) const;
  const std::shared_ptr<ZQRTradingRecordPageModel>& pageRecord(List list) const;
  std::shared_ptr<uikit::TableView> tableOf(List list) const;
  std::shared_ptr<ui::ZQRDefaultView> emptyViewOf(const uikit::TableView& table) const;
  // The pay result page last shown, while it is up.
  std::shared_ptr<buy::ZQRPayResultBaseViewController> resultPage() const { return resultPage_.lock(); }

  bool isDingqi = true;
  int64_t typeNumber = kSubscriptions;
  std::shared_ptr<ZQRTradingRecordPageModel> pageModel;
  std::shared_ptr<ZQRTradingRecordPageModel> pageModelH1;
  std::shared_ptr<ZQRTradingRecordPageModel> pageModelH2;
  Records arrAll;
  Records arrAllH1;
  Records arrAllH2;

  std::shared_ptr<uikit::View> headerBar;
  std::shared_ptr<uikit::Button> dingqiButton;
  std::shared_ptr<uikit::Button> huoqiButton;
  std::shared_ptr<uikit::Layer> indicator;
  std::shared_ptr<uikit::ScrollView> pager;
  std::shared_ptr<uikit::TableView> tableDingqi;
  std::shared_ptr<uikit::TableView> tableHuoqi;
  std::shared_ptr<uikit::View> filterBar;
  std::shared_ptr<uikit::Button> subscriptionsButton;
  std::shared_ptr<uikit::Button> redemptionsButton;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> headerDingqi;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> headerHuoqi;
  std::shared_ptr<ui::PlDIYAutoFooter> footerDingqi;
  std::shared_ptr<ui::PlDIYAutoFooter> footerHuoqi;

 private:
  std::shared_ptr<ZQRTradingRecordVC> self() {
    return std::static_pointer_cast<ZQRTradingRecordVC>(sharedController());
  }
  Records& mutableRecords(List list);
  std::shared_ptr<ZQRTradingRecordPageModel>& mutablePageRecord(List list);
  // Page 1 (or the next page) of a list, its reply to loadData (loadMoreData).
  void requestFirstPage(List list, const std::shared_ptr<network::ZQRNetworkShowStateDelegate>& presenter);
  void requestNextPage(List list);
  // The loading and error views over the page, the tab bar kept above them.
  std::shared_ptr<network::ZQRNetworkShowStateDelegate> statePresenter();
  void installRefresh(const std::shared_ptr<uikit::TableView>& table, bool dingqi);
  // Redraws a table from the list it shows: rows, empty view and footer.
  void refreshTable(const std::shared_ptr<uikit::TableView>& table);
  void updateFooter(const std::shared_ptr<uikit::TableView>& table);
  void payAgain(const std::shared_ptr<ZQRTradingRecordModel>& record, const std::string& busiType);

  std::shared_ptr<ui::ZQRDefaultView> emptyDingqi_;
  std::shared_ptr<ui::ZQRDefaultView> emptyHuoqi_;
  std::weak_ptr<buy::ZQRPayResultBaseViewController> resultPage_;
};

}  // namespace qf::mine
