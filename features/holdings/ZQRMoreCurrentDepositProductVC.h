/*
 * Declares a table page that is its own data source and delegate. The request fills
 * currentDepositProductModel and dataArray together, and the table methods work from dataArray.
 * The network entry points share the public statePresenter, which is created when the page
 * appears, so request is meant to run after that.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRCurrentDepositProductModel.h"
#include "features/wealth/models/ZQRCurrentDepositProductVoModel.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::ui {
// A forward declaration is enough because the header is only held through a shared pointer here.
class ZQRPlRefreshNormalHeader;
}

namespace qf::holdings {

// The current-deposit products the user holds, one row each with its name
// and amount; a tap opens the account page of that product. Reloaded every
// time it shows. Made by name through the class registry.
class ZQRMoreCurrentDepositProductVC : public shell::ZQRBaseViewController,
                                       public uikit::TableView::DataSource,
                                       public uikit::TableView::Delegate {
 public:
  static constexpr const char* kTitle = "我的活期理财";
  static constexpr const char* kCellIdentifier = "reuseID";
  // Rows shown while there are no products, before the first answer as well as after an empty one.
  static constexpr int kPlaceholderRows = 3;
  static constexpr double kRowHeight = 60;

  using Presenter = network::ZQRNetworkClientManager::Presenter;

  std::string className() const override { return "ZQRMoreCurrentDepositProductVC"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Always reports to `statePresenter`, whatever presenter is passed.
  void request(const Presenter& presenter);
  // Does nothing unless `refresh` is true; responseBlock may be empty.
  void requestNetWorkDataRefresh(bool refresh, const Presenter& statePresenter, std::function<void(bool)> responseBlock);
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;

  int numberOfRows(uikit::TableView&, int) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

  std::shared_ptr<uikit::TableView> tab;
  std::shared_ptr<network::ZQRNetworkStatePresenter> statePresenter;
  std::shared_ptr<wealth::ZQRCurrentDepositProductModel> currentDepositProductModel;
  // Rows in table order. Empty stands for both "not loaded yet" and "no products".
  std::vector<wealth::ZQRCurrentDepositProductVoModel> dataArray;
  bool isRefresh = false;

  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& refreshHeader() const { return header_; }

 private:
  // The cast relies on sharedController handing out this very object. The page must already be
  // owned by a shared pointer, so this cannot be used in a constructor.
  std::shared_ptr<ZQRMoreCurrentDepositProductVC> self() {
    return std::static_pointer_cast<ZQRMoreCurrentDepositProductVC>(sharedController());
  }
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
};

}  // namespace qf::holdings
