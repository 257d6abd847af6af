/*
 * Lists the user's bank cards and returns the tapped one to the page that opened it. The opener
 * passes the current choice, business type and callback through setSelectBank; each appearance
 * then runs requestBankList, which fills bankList_ and reloads the table. The table callbacks draw
 * on bankList_ and selectBank_ alone: section 0 holds the cards, and a second section with one row
 * leads to card binding while offersAddRow is true. The page and its layout are registered during
 * static initialisation, since viewDidLoad finds its table through that registration.
 */
#include "features/cards/ZQRSelectBankViewController.h"

#include "features/cards/SelectBankRow.h"
#include "features/cards/ZQRCardRelationVc.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::cards {
namespace {

// The chooser's layout: one table over the whole page.
uikit::LayoutLoad buildSelectBankLayout(const std::shared_ptr<uikit::Responder>& owner) {
  auto table = std::make_shared<uikit::TableView>(uikit::Screen::bounds(), uikit::TableView::Style::Plain);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(table);
  load.connect("mainTableView", table);
  // Gives the page its weak reference. Until the table is added to a view, the returned load is
  // what keeps it alive.
  if (auto page = std::dynamic_pointer_cast<ZQRSelectBankViewController>(owner)) page->mainTableView = table;
  return load;
}

// Runs the registration before the page is first asked for by name; the bool serves only to
// trigger the call.
[[maybe_unused]] const bool registeredZQRSelectBankViewController = [] {
  ZQRSelectBankViewController::registerPage();
  return true;
}();

}  // namespace

void ZQRSelectBankViewController::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildSelectBankLayout);
  platform::ClassRegistry::shared().registerType<ZQRSelectBankViewController, uikit::ViewController>(
      kClassName, "ZQRBaseViewController");
}

void ZQRSelectBankViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // The table is held weakly: the layout's objects live until it is in the view.
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  configNavTitle("请选择银行卡");
  auto table = mainTableView.lock();
  // Without a registered layout there is no table, and the page stays empty but usable for
  // navigation.
  if (!table) return;
  table->setFrame(view()->bounds());
  view()->addSubview(table);
  table->rowHeight = kRowHeight;
  // No separators below the last row.
  table->setTableFooterView(std::make_shared<uikit::View>());
  table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
}

// Reloads on every appearance, including the return from card binding, so a card added there shows
// up.
void ZQRSelectBankViewController::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  requestBankList();
}

void ZQRSelectBankViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  auto table = mainTableView.lock();
  if (table && table->frame() != view()->bounds()) table->setFrame(view()->bounds());
}

// Call this before the page appears: the request made in viewWillAppear already uses the business
// type, and nothing here reloads the table. No card means that no row is ticked.
void ZQRSelectBankViewController::setSelectBank(const std::optional<ZQRBankCardModel>& card,
                                                const std::string& busiType, SelectBankBlock backSelectBankBlock) {
  selectBank_ = card;
  busiType_ = busiType;
  selectBankBlock_ = std::move(backSelectBankBlock);
}

void ZQRSelectBankViewController::requestBankList() {
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  std::weak_ptr<ZQRSelectBankViewController> weak = self();
  ZQRBankCardNet::fetchBankCardListStatePresenter(
      "1", busiType_, presenter, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        // A failure keeps the rows shown; the presenter shows why.
        if (!page || !success) return;
        auto model = std::dynamic_pointer_cast<ZQRMineBankCardsModel>(object);
        // A successful reply without a result, or of another type, empties the list, which leaves
        // just the row for adding a card.
        page->bankList_ = model && model->result ? *model->result : std::vector<ZQRBankCardModel>{};
        if (auto table = page->mainTableView.lock()) table->reloadData();
      });
}

// With four cards there are two sections, with five only one. An empty list, as before the first
// reply, also has two.
int ZQRSelectBankViewController::numberOfSections(uikit::TableView&) { return offersAddRow() ? 2 : 1; }

int ZQRSelectBankViewController::numberOfRows(uikit::TableView&, int section) {
  return section == 0 ? static_cast<int>(bankList_.size()) : 1;
}

// Reuses a cell or takes one from the shared rows layout, where object 0 is the card row and
// object 1 the add row. If the layout lacks that object or it is no cell, a plain cell is
// returned, so the table never receives null.
std::shared_ptr<uikit::TableViewCell> ZQRSelectBankViewController::rowOfLayout(uikit::TableView& table,
                                                                             const std::string& identifier,
                                                                             size_t object) {
  if (auto cell = table.dequeueReusableCell(identifier)) return cell;
  auto load = uikit::LayoutResources::load(kRowsLayout);
  if (load.topLevelObjects.size() <= object) return std::make_shared<uikit::TableViewCell>();
  auto cell = std::dynamic_pointer_cast<uikit::TableViewCell>(load.topLevelObjects[object]);
  return cell ? cell : std::make_shared<uikit::TableViewCell>();
}

std::shared_ptr<uikit::TableViewCell> ZQRSelectBankViewController::cellForRow(uikit::TableView& table,
                                                                             uikit::IndexPath indexPath) {
  const auto screenWidth = uikit::Screen::width();
  if (indexPath.section != 0) {
    auto cell = rowOfLayout(table, kAddRowIdentifier, 1);
    // An inset as wide as the screen leaves no room for a separator under this row.
    cell->separatorInset = {0, screenWidth, 0, 0};
    return cell;
  }
  auto cell = rowOfLayout(table, kCardRowIdentifier, 0);
  const auto index = static_cast<size_t>(indexPath.row);
  // Guards against a row number that no longer fits the list; the cell is then returned without
  // card data.
  if (index >= bankList_.size()) return cell;
  const auto& card = bankList_[index];
  if (auto row = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(cell)) row->initWithData(card, indexPath);
  // The fallback cell from rowOfLayout is no SelectBankRow, so the tick is set only if the cast
  // succeeds. It is set to true or false each time, because a reused cell may still carry the tick
  // of another card.
  if (auto* tick = dynamic_cast<SelectBankRow*>(cell.get())) {
    // Two cards without an id are not the same card.
    const bool chosen = selectBank_ && selectBank_->payCardId && card.payCardId &&
                        *selectBank_->payCardId == *card.payCardId;
    tick->setSelectBankTableViewCellSelected(chosen);
  }
  // The last card's separator spans the full width and the others start at 15: of three cards,
  // indexes 0 and 1 get 15 and index 2 gets 0.
  cell->separatorInset = {0, index + 1 == bankList_.size() ? 0.0 : 15.0, 0, 0};
  return cell;
}

// The gap separates the cards from the add row, so it is there only when that row is.
// viewForFooter tests the same condition, and the two must change together.
double ZQRSelectBankViewController::heightForFooter(uikit::TableView&, int section) {
  return section == 0 && offersAddRow() ? kGapHeight : 0;
}

std::shared_ptr<uikit::View> ZQRSelectBankViewController::viewForFooter(uikit::TableView& table, int section) {
  if (section != 0 || !offersAddRow()) return nullptr;
  return std::make_shared<uikit::View>(uikit::Rect{0, 0, table.frame().size.width, kGapHeight});
}

void ZQRSelectBankViewController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  if (indexPath.section != 0) return openBinding();
  const auto index = static_cast<size_t>(indexPath.row);
  if (index >= bankList_.size()) return;
  // Holds the page until the method ends, since the callback or the pop could release the last
  // other reference to it.
  auto keep = self();
  selectBank_ = bankList_[index];
  // The opener learns the choice before the page is popped, so it can update itself before it is
  // visible again. The callback may be empty.
  if (selectBankBlock_) selectBankBlock_(*selectBank_);
  table.reloadData();
  if (auto nav = navigationController()) nav->pop(true);
}

void ZQRSelectBankViewController::openBinding() {
  auto nav = navigationController();
  if (!nav) return;
  auto bind = std::make_shared<ZQRCardRelationVc>();
  bind->setMarkVc(sharedController());
  std::weak_ptr<ZQRSelectBankViewController> weak = self();
  // The binding page holds this one weakly. A successful binding refreshes the list at once,
  // without waiting for the page to appear again.
  bind->setBindSuccess([weak](const ZQRCardBindModel&) {
    if (auto page = weak.lock()) page->requestBankList();
  });
  nav->push(bind, true);
}

}  // namespace qf::cards
