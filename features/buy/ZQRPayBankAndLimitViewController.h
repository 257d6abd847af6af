#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "features/cards/base/ZQRBankLimitModel.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::buy {

// The banks whose cards can pay, each with its limit per payment and, when
// the server gives them, per day. Made by name (the supported-banks link of
// the card pages pushes it) and loads its list each time it loads.
class ZQRPayBankAndLimitViewController : public shell::ZQRBaseViewController,
                                         public uikit::TableView::DataSource,
                                         public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRPayBankAndLimitViewController";
  static constexpr const char* kCellIdentifier = "ZQRBankLimitTableViewCell";
  static constexpr double kRowHeight = 50;
  static constexpr double kHeaderHeight = 50;

  std::string className() const override { return kClassName; }
  // Registers the page and its layout under the page's name (again after a
  // registry was cleared).
  static void registerPage();
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void loadBankList();
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override { loadBankList(); }

  // Table callbacks.
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView& table, int section) override;
  void willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell, uikit::IndexPath indexPath) override;

  std::weak_ptr<uikit::TableView> mainTableView;
  std::shared_ptr<cards::ZQRBankLimitModel> limitModel;
  // 2 or 3 once a list has loaded; 0 before.
  int64_t columnNumbers = 0;
  std::shared_ptr<uikit::View> tableSectionView;

 private:
  std::shared_ptr<ZQRPayBankAndLimitViewController> self() {
    return std::static_pointer_cast<ZQRPayBankAndLimitViewController>(sharedController());
  }
};

}  // namespace qf::buy
