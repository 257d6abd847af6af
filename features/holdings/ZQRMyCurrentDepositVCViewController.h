/*
 * Declares a page controller that serves as data source and delegate for a table and shows one
 * deposit holding. The page keeps its state in shared pointers: the detail model, the presenter of
 * network states, the buttons and the layout's outlets, which all start out null. The display code
 * comes in through a setter that just stores it, so setting it starts no load by itself. Rows and
 * section headers share one fixed height, so the table's height follows from its row count alone.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "features/holdings/ZQRshopAndRedeemBtn.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"
#include "shell/routing/PageInputs.h"

namespace qf::ui {
// A forward declaration is enough because this header only holds and returns a shared pointer to
// the type; code that calls its methods needs the full definition.
class ZQRPlRefreshNormalHeader;
}

namespace qf::holdings {

// The user's holding in one current-deposit product: assets and income, the
// expandable asset details, the rate ladder with his money in each step, the
// records link, and buy and redeem. It reloads the account every time it
// shows; with `disPlayCodeIsNull` it is the no-product state and sends
// nothing. Made by name through the class registry; openers set the display
// code before the push.
class ZQRMyCurrentDepositVCViewController : public shell::ZQRMyNavigationBarViewController,
                                            public shell::ZQRDisplayCodeInput,
                                            public uikit::TableView::DataSource,
                                            public uikit::TableView::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRMyCurrentDepositVCViewController";
  // The expanded height is 120 more than the collapsed one (380 against 260).
  static constexpr double kCollapsedHeight = 260;
  static constexpr double kExpandedHeight = 380;
  static constexpr int kPlaceholderRows = 9;
  // Used for rows and for the section header alike, so a section of n rows takes (n + 1) * 30;
  // nine rows with their header come to 300.
  static constexpr double kRowHeight = 30;
  static constexpr const char* kNoProductTitle = "我的活期理财";
  static constexpr const char* kRecordsTitle = "记录详情";

  using Presenter = network::ZQRNetworkClientManager::Presenter;

  // The same text as kLayoutName but a separate literal, so changing one leaves the other as it
  // was.
  std::string className() const override { return "ZQRMyCurrentDepositVCViewController"; }
  void setDisplayCode(const std::string& code) override { displayCode_ = code; }
  std::string displayCode() const override { return displayCode_; }
  // Independent of the stored code: setDisplayCode neither sets nor clears it, and an empty code
  // does not turn it on.
  bool disPlayCodeIsNull = false;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void request(const Presenter& presenter);
  // The presenter arrives by const reference, so work that outlives this call has to keep its own
  // copy; the response block is taken by value and can be moved into a callback.
  void requestNetWorkDataRefresh(bool refresh, const Presenter& statePresenter, std::function<void(bool)> responseBlock);
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;
  void setDataWithMode(const std::shared_ptr<ZQRcurrentDepositDetailModel>& model);
  void statistic(const std::shared_ptr<ZQRcurrentDepositDetailModel>& model);
  void setRecordBtnState();
  void setDetialAssertBtnState();
  void didClickRecorderBtn();
  void didClickRotateBtn();

  // --- table and scrolling
  int numberOfRows(uikit::TableView&, int) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  double heightForHeader(uikit::TableView&, int) override { return kRowHeight; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView& table, int section) override;
  void scrollViewDidScroll(uikit::ScrollView& scrollView) override;

  // Null until assigned, so check it before reading amounts.
  std::shared_ptr<ZQRcurrentDepositDetailModel> currentDepositDetailModel;
  std::shared_ptr<network::ZQRNetworkStatePresenter> statePresenter;
  std::shared_ptr<ZQRshopAndRedeemBtn> segmentBtn;
  std::shared_ptr<uikit::Button> recordBtn;
  bool isSpread = false;
  bool isRefresh = false;

  // --- outlets of the layout
  std::shared_ptr<uikit::View> topView;
  // Null until the layout has been loaded, like the other outlets here; code that can run earlier
  // must not dereference them.
  std::shared_ptr<uikit::LayoutConstraint> topViewHeight;
  std::shared_ptr<uikit::View> insertContentView;
  std::shared_ptr<uikit::ImageView> rotateImageView;
  std::shared_ptr<uikit::ScrollView> scrollViewList;
  std::shared_ptr<uikit::View> scrollViewContentView;
  std::shared_ptr<uikit::TableView> listTableView;
  std::shared_ptr<uikit::Label> assets;
  std::shared_ptr<uikit::Label> totallIncome;
  std::shared_ptr<uikit::Label> proceeds;
  std::shared_ptr<uikit::Label> interestAmount;
  std::shared_ptr<uikit::Label> noInterestAmount;
  std::shared_ptr<uikit::Label> holdAmount;
  std::shared_ptr<uikit::Label> buyToConfirmAmount;
  std::shared_ptr<uikit::Label> redeemToConfirmAmount;
  std::shared_ptr<uikit::Label> redeemToPayAmount;
  std::shared_ptr<uikit::Label> interestAmountTip;
  std::shared_ptr<uikit::Label> noInterestAmountTip;
  std::shared_ptr<uikit::Label> holdAmountTip;
  std::shared_ptr<uikit::Label> buyToConfirmAmountTip;
  std::shared_ptr<uikit::Label> redeemToConfirmAmountTip;
  std::shared_ptr<uikit::Label> redeemToPayAmoutTip;

  // Returns a reference to the member itself, so a caller sees a later replacement and must copy
  // the pointer to keep the header beyond the page's life.
  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return header_; }

 private:
  // The static cast does no check at run time; it holds because sharedController() refers to this
  // same object.
  std::shared_ptr<ZQRMyCurrentDepositVCViewController> self() {
    return std::static_pointer_cast<ZQRMyCurrentDepositVCViewController>(sharedController());
  }
  void setUpUI();
  void addHeadView();
  void showNoProductState();
  void buttonTapped(int64_t tag);
  void updateContentSize();

  std::string displayCode_;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
  bool recordBtnHidden_ = false;
};

}  // namespace qf::holdings
