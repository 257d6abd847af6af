/*
 * Builds the contracts page from a layout written in code and picks its form by the number of
 * contracts. The layout hands the page its table, viewDidLoad sets that table up, and a single
 * contract becomes a web view in the table header with no rows below it. Otherwise cellForRow
 * builds the bare row, willDisplayCell writes the name into it and didSelectRow opens the
 * contract. The contracts have to be set before the view loads, because setContracts does not
 * refresh a table already on screen.
 */
#include "features/mine/ZQRContractShowViewController.h"

#include "features/holdings/TransferContracts.h"
#include "features/mine/RegularText.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "shell/services/ZQRStatistic.h"
#include "web/ZQRWebView.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Rect;

// The page's layout: the list filling the page.
uikit::LayoutLoad buildContractPage(const std::shared_ptr<uikit::Responder>& owner) {
  auto table = std::make_shared<uikit::TableView>(Rect{0, 0, uikit::Screen::width(), uikit::Screen::height() - 64},
                                                  uikit::TableView::Style::Plain);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(table);
  load.connect("mainTableView", table);
  // The page keeps a weak reference, so the table needs another owner until it joins the view
  // tree.
  if (auto page = std::dynamic_pointer_cast<ZQRContractShowViewController>(owner)) page->mainTableView = table;
  return load;
}

}  // namespace

std::shared_ptr<ZQRContractShowViewController> ZQRContractShowViewController::loadFromLayout() {
  // Registers the builder once; a layout already held under this name is left in place.
  if (!uikit::LayoutResources::hasLayout(kClassName)) uikit::LayoutResources::registerLayout(kClassName, buildContractPage);
  return std::make_shared<ZQRContractShowViewController>();
}

void ZQRContractShowViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // The load holds the list until the page's view takes it.
  const auto load = uikit::LayoutResources::load(kClassName, sharedController());
  auto table = mainTableView.lock();
  // Without a table from the layout the page stays empty and reports no expose event.
  if (!table) return;
  view()->addSubview(table);
  configNavTitle(regular_text::localized("section_title_of_contract"));
  table->rowHeight = kRowHeight;
  table->scrollsToTop = true;
  table->separatorNone = true;
  table->setTableFooterView(std::make_shared<uikit::View>());
  // cellForRow uses the dequeued cell without a null check, so it relies on this registration
  // coming before the first reload.
  table->registerCell(kCellIdentifier, [] {
    auto cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, kCellIdentifier);
    cell->backgroundColor = Color::white();
    cell->selectionStyle = uikit::TableViewCell::SelectionStyle::Gray;
    return cell;
  });
  table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  // The header is built before reloadData, and numberOfRows tests the same count, so the two must
  // change together.
  if (contracts_.size() == 1) {
    createHeaderView(*table);
    shell::ZQRStatistic::zqr_exposeName("IdRegularContractShowExpose");
  } else {
    shell::ZQRStatistic::zqr_exposeName("IdRegularContractListExpose");
  }
  table->reloadData();
}

// Needs at least one contract, since front() on an empty vector is undefined. The contract's own
// name replaces the general title set in viewDidLoad.
void ZQRContractShowViewController::createHeaderView(uikit::TableView& table) {
  const auto& contract = contracts_.front();
  configNavTitle(contract.contractName);
  const Rect bounds = table.bounds();
  contractWebView = web::ZQRWebView::initWithFrame({0, 0, bounds.width(), bounds.height()});
  contractWebView->setScalesPageToFit(true);
  platform::HttpRequest request;
  request.url = contract.contractUrl;
  contractWebView->loadRequest(request);
  table.setTableHeaderView(contractWebView);
}

int ZQRContractShowViewController::numberOfRows(uikit::TableView&, int) {
  // A single contract is shown by the header, so it gives 0 rows; three contracts give 3 rows.
  return contracts_.size() == 1 ? 0 : static_cast<int>(contracts_.size());
}

std::shared_ptr<uikit::TableViewCell> ZQRContractShowViewController::cellForRow(uikit::TableView& table,
                                                                              uikit::IndexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  const auto content = cell->contentView();
  // A reused cell already carries its label, arrow and line; returning here keeps a second set
  // from being stacked on top.
  if (content->viewWithTag(kNameTag)) return cell;
  const double w = table.bounds().width();
  auto name = std::make_shared<uikit::Label>(Rect{16, 0, w - 80, kRowHeight});
  name->tag = kNameTag;
  name->font = uikit::Font::system(16);
  name->textColor = Color::rgb(51, 51, 51);
  name->textAlignment = uikit::TextAlignment::Left;
  content->addSubview(name);
  auto arrow = std::make_shared<uikit::ImageView>(Rect{}, uikit::Image::named("disclosure-indicator"));
  arrow->sizeToFit();
  const Rect arrowFrame = arrow->frame();
  // Keeps 16 free on the right and centres the arrow vertically: with w = 375 and an 8 by 14
  // image, x is 351 and y is 23.
  arrow->setFrame({w - 16 - arrowFrame.width(), (kRowHeight - arrowFrame.height()) / 2, arrowFrame.width(),
                   arrowFrame.height()});
  content->addSubview(arrow);
  auto line = std::make_shared<uikit::View>(Rect{0, kRowHeight - 0.5, w, 0.5});
  line->backgroundColor = Color::rgb(235, 235, 235);
  content->addSubview(line);
  return cell;
}

void ZQRContractShowViewController::willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell,
                                                    uikit::IndexPath indexPath) {
  auto name = std::dynamic_pointer_cast<uikit::Label>(cell.contentView()->viewWithTag(kNameTag));
  // The row is checked against the current contracts, and its sign is tested before the cast to an
  // unsigned type.
  if (!name || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= contracts_.size()) return;
  name->setText(contracts_[static_cast<size_t>(indexPath.row)].contractName);
}

void ZQRContractShowViewController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= contracts_.size()) return;
  shell::ZQRStatistic::zqr_clickName("IdRegularContractListClick", std::string("IdRegularContractShowExpose"));
  holdings::openContract(contracts_[static_cast<size_t>(indexPath.row)], navigationController());
}

}  // namespace qf::mine
