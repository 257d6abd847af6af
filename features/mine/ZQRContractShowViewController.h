#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::web {
class ZQRWebView;
}

namespace qf::mine {

// An order's contracts: one opens at once in a web view filling the page;
// several are listed and a tap opens one in the app's web page.
class ZQRContractShowViewController : public shell::ZQRBaseViewController,
                                      public uikit::TableView::DataSource,
                                      public uikit::TableView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRContractShowViewController";
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr double kRowHeight = 60;
  static constexpr int64_t kNameTag = 10;

  // The page, its layout registered under its class name.
  static std::shared_ptr<ZQRContractShowViewController> loadFromLayout();

  std::string className() const override { return kClassName; }
  void viewDidLoad() override;

  const std::vector<buy::ZQRProjectContracts>& contracts() const { return contracts_; }
  void setContracts(std::vector<buy::ZQRProjectContracts> contracts) { contracts_ = std::move(contracts); }

  // From the layout; the page's view holds it.
  std::weak_ptr<uikit::TableView> mainTableView;
  // The header of a single contract.
  std::shared_ptr<web::ZQRWebView> contractWebView;

  // --- table
  int numberOfRows(uikit::TableView&, int) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  void willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell, uikit::IndexPath indexPath) override;
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

 private:
  std::shared_ptr<ZQRContractShowViewController> self() {
    return std::static_pointer_cast<ZQRContractShowViewController>(sharedController());
  }
  void createHeaderView(uikit::TableView& table);
  std::vector<buy::ZQRProjectContracts> contracts_;
};

}  // namespace qf::mine
