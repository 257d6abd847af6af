/*
 * Lists the user's current-deposit products in a table and opens the account page of the tapped
 * one. Each appearance makes a new state presenter and calls request, which stores the answer in
 * dataArray and reloads the table; pulling down and afreshNetWorkRequest lead to the same request.
 * The row methods read only dataArray and fall back to placeholder rows while it is empty.
 * Callbacks hold the page weakly, so an answer that arrives after the page is gone is dropped.
 */
#include "features/holdings/ZQRMoreCurrentDepositProductVC.h"

#include "features/holdings/ZQRMyCurrentDepositVCViewController.h"
#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "features/wealth/ZQRCurrentDepositProductCell.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::holdings {
namespace {

// Registers the class while static objects are initialised, so it can be made by name without
// other code calling into this file first.
[[maybe_unused]] const bool registeredZQRMoreCurrentDepositProductVC =
    platform::ClassRegistry::shared().registerType<ZQRMoreCurrentDepositProductVC, uikit::ViewController>(
        "ZQRMoreCurrentDepositProductVC", "ZQRBaseViewController");

}  // namespace

void ZQRMoreCurrentDepositProductVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // The table is 64 points shorter than the screen: 603 on a screen 667 high.
  tab = std::make_shared<uikit::TableView>(
      uikit::Rect{0, 0, uikit::Screen::width(), uikit::Screen::height() - 64}, uikit::TableView::Style::Plain);
  tab->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  tab->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  tab->setTableFooterView(std::make_shared<uikit::View>());
  view()->addSubview(tab);
  configNavTitle(kTitle);
  // The page owns the header and the header owns this block, so a strong pointer here would keep
  // both alive.
  std::weak_ptr<ZQRMoreCurrentDepositProductVC> weak = self();
  header_ = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    page->requestNetWorkDataRefresh(true, page->statePresenter, [weak](bool) {
      if (auto alive = weak.lock()) alive->header_->endRefreshing();
    });
  });
  tab->addSubview(header_);
}

void ZQRMoreCurrentDepositProductVC::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  // The presenter has to be replaced before request, which reads the member and not its argument.
  statePresenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  request(statePresenter);
  // The exposure under this page's name comes with every appearance from the base page.
}

void ZQRMoreCurrentDepositProductVC::request(const Presenter&) {
  std::weak_ptr<ZQRMoreCurrentDepositProductVC> weak = self();
  ZQRNetworkClientCurrent::fetchCurrentDepositProductWithstatePresenter(
      statePresenter, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        // A failed request leaves the earlier rows in place.
        if (!page || !success) return;
        page->currentDepositProductModel = std::dynamic_pointer_cast<wealth::ZQRCurrentDepositProductModel>(object);
        const auto& model = page->currentDepositProductModel;
        // A successful answer without a product list empties the array, which brings the
        // placeholder rows back.
        page->dataArray = model && model->currentDepositProduct ? *model->currentDepositProduct
                                                                : std::vector<wealth::ZQRCurrentDepositProductVoModel>{};
        page->tab->reloadData();
      });
}

void ZQRMoreCurrentDepositProductVC::requestNetWorkDataRefresh(bool refresh, const Presenter& presenter,
                                                              std::function<void(bool)> responseBlock) {
  // With refresh false nothing happens at all, and responseBlock is not called.
  if (!refresh) return;
  isRefresh = true;
  request(presenter);
  if (responseBlock) responseBlock(true);
  reportExposeEvent();
}

void ZQRMoreCurrentDepositProductVC::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) {
  statePresenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  request(statePresenter);
}

int ZQRMoreCurrentDepositProductVC::numberOfRows(uikit::TableView&, int) {
  // An empty array still gives three rows, so row methods must not take a row number as a valid
  // index into dataArray.
  return dataArray.empty() ? kPlaceholderRows : static_cast<int>(dataArray.size());
}

std::shared_ptr<uikit::TableViewCell> ZQRMoreCurrentDepositProductVC::cellForRow(uikit::TableView& table,
                                                                                uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<wealth::ZQRCurrentDepositProductCell>(table.dequeueReusableCell(kCellIdentifier));
  // Tries a reused cell, then one from the layout, then a plain one, so a cell is returned even if
  // the layout gives none.
  if (!cell) cell = wealth::ZQRCurrentDepositProductCell::loadFromLayout();
  if (!cell) cell = std::make_shared<wealth::ZQRCurrentDepositProductCell>(kCellIdentifier);
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  if (!dataArray.empty() && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < dataArray.size()) {
    // The cell gets its own copy of the product, so replacing dataArray on the next answer does
    // not touch what it holds.
    cell->setCurrentDepositVoModel(std::make_shared<wealth::ZQRCurrentDepositProductVoModel>(dataArray[indexPath.row]));
  }
  return cell;
}

void ZQRMoreCurrentDepositProductVC::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  // Placeholder rows can be tapped too; they have no product and are ignored here.
  if (dataArray.empty() || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return;
  auto page = std::make_shared<ZQRMyCurrentDepositVCViewController>();
  page->setDisplayCode(dataArray[indexPath.row].displayCode);
  shell::ZQRStatistic::zqr_clickName("MyCurrentDidClick", std::string("ZQRMyCurrentDepositVCViewController"));
  if (auto nav = navigationController()) nav->push(page, true);
}

}  // namespace qf::holdings
