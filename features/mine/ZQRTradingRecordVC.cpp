/*
 * Shows the user's orders in two tables side by side in a paging scroll view, and lets a pending
 * order be paid again. The second table serves two lists, so nearly every step goes through
 * listOf, which picks the list from the table and typeNumber. Each list has its own rows and its
 * own last page reply; a request carries its list along, so a late reply lands where it belongs
 * even after a switch. Replies reach loadData or loadMoreData, which update the stored list and
 * then redraw the table if it still shows that list. Views must exist before the first request.
 */
#include "features/mine/ZQRTradingRecordVC.h"

#include <utility>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRPayOrderManager.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/holdings/ZQRRedemptionInforVC.h"
#include "features/mine/ZQRTradingRecordCell.h"
#include "features/mine/models/ZQRTradingRecordPageModel.h"
#include "network/ZQRNetworkClient.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Rect;

const Color kTabBlue = Color::rgb(31, 146, 249);
const Color kTabGrey = Color::rgb(74, 74, 74);
const Color kFilterGrey = Color::rgb(153, 153, 153);
const Color kFilterBlue = Color::rgb(33, 143, 255);
// The order type a repeated payment's result page is shown with.
constexpr int64_t kRecordsOrderType = 4;

std::shared_ptr<uikit::Layer> lineLayer(Rect frame, Color color) {
  auto layer = std::make_shared<uikit::Layer>();
  layer->frame = frame;
  layer->backgroundColor = color;
  return layer;
}

std::shared_ptr<uikit::TableView> recordTable(Rect frame) {
  auto table = std::make_shared<uikit::TableView>(frame, uikit::TableView::Style::Plain);
  table->separatorNone = true;
  return table;
}

// The selected button trades its outline for a blue fill by taking the border width to 0; the
// other gets both back, so the two buttons have to be restyled together.
void styleFilter(uikit::Button& button, bool selected) {
  button.setTitleColor(selected ? Color::white() : kFilterGrey);
  uikit::setLayerBorderWidth(button, selected ? 0 : 1);
  uikit::setLayerBorderColor(button, kFilterGrey);
  button.backgroundColor = selected ? kFilterBlue : Color::white();
}

// Pages are counted from 1; a missing or lower next page is none to ask.
bool recordPageServed(const std::optional<int64_t>& page) { return page && *page >= 1; }

}  // namespace

void ZQRTradingRecordVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  typeNumber = kSubscriptions;
  arrAll.clear();
  arrAllH1.clear();
  arrAllH2.clear();
  // Must come before getRecordDingQi, which attaches the refresh views to tableDingqi and hands
  // headerBar to the presenter.
  creatUI();
  configNavTitle("订单记录");
  isDingqi = true;
  getRecordDingQi();
}

void ZQRTradingRecordVC::creatUI() {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  // The page owns the buttons and they own their actions, so a strong pointer in an action would
  // keep the page alive for good.
  std::weak_ptr<ZQRTradingRecordVC> weak = self();

  pager = std::make_shared<uikit::ScrollView>(Rect{0, 0, w, h});
  pager->pagingEnabled = true;
  pager->setContentSize({2 * w, h});
  pager->showsHorizontalScrollIndicator = false;
  pager->showsVerticalScrollIndicator = false;
  pager->bounces = false;
  pager->setScrollDelegate(std::static_pointer_cast<uikit::ScrollView::Delegate>(
      std::static_pointer_cast<uikit::TableView::Delegate>(self())));
  view()->addSubview(pager);

  // Both tables start under the 44 high header. The second is 56 shorter to leave room for the
  // filter bar: with h = 800 it ends at 44 + 636 = 680, where the bar starts, and bar and first
  // table both end at 736.
  tableDingqi = recordTable({0, 44, w, h - 108});
  tableHuoqi = recordTable({w, 44, w, h - 164});
  for (const auto& table : {tableDingqi, tableHuoqi}) {
    table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
    table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
    pager->addSubview(table);
  }

  // Placed at x = w inside the pager, so the bar scrolls in and out with the second table.
  filterBar = std::make_shared<uikit::View>(Rect{w, h - 120, w, 56});
  filterBar->backgroundColor = Color::white();
  filterBar->layer()->addSublayer(lineLayer({0, 0, w, 1}, kFilterGrey));
  pager->addSubview(filterBar);
  auto filter = [&](const char* title, int64_t tag, double x) {
    auto button = std::make_shared<uikit::Button>(Rect{x, 16, 54, 25}, uikit::Button::Type::System);
    button->setTitle(title);
    button->tag = tag;
    button->titleLabel()->font = uikit::Font::system(12);
    uikit::setLayerCornerRadius(*button, 12.5);
    button->addAction(
        [weak](uikit::Control& c) {
          if (auto page = weak.lock()) page->btnClickH(static_cast<uikit::Button&>(c));
        },
        uikit::TouchUpInside);
    filterBar->addSubview(button);
    return button;
  };
  // The offsets centre the pair: with w = 400 the buttons span 101 to 155 and 245 to 299, leaving
  // 101 free on either side.
  subscriptionsButton = filter("申购", kSubscriptionsTag, w / 2 - 99);
  redemptionsButton = filter("赎回", kRedemptionsTag, w / 2 + 45);
  styleFilter(*subscriptionsButton, true);
  styleFilter(*redemptionsButton, false);

  // Added last, so that it lies over the pager.
  headerBar = std::make_shared<uikit::View>(Rect{0, 0, w, 44});
  headerBar->backgroundColor = Color::white();
  auto tab = [&](const char* title, double x) {
    auto button = std::make_shared<uikit::Button>(Rect{x, 0, w / 2, 44}, uikit::Button::Type::System);
    button->setTitle(title);
    button->titleLabel()->font = uikit::Font::system(16);
    button->addAction(
        [weak](uikit::Control& c) {
          if (auto page = weak.lock()) page->btnClick(static_cast<uikit::Button&>(c));
        },
        uikit::TouchUpInside);
    headerBar->addSubview(button);
    return button;
  };
  dingqiButton = tab("珂享其成", 0);
  dingqiButton->alpha = 0.8;
  huoqiButton = tab("珂珂高", w / 2);
  dingqiButton->setTitleColor(kTabBlue);
  huoqiButton->setTitleColor(kTabGrey);
  headerBar->layer()->addSublayer(lineLayer({0, 43.5, w, 0.5}, Color::rgb(226, 226, 226)));
  indicator = lineLayer({0, 42.5, w / 2, 1.5}, kTabBlue);
  headerBar->layer()->addSublayer(indicator);
  view()->addSubview(headerBar);
}

std::shared_ptr<network::ZQRNetworkShowStateDelegate> ZQRTradingRecordVC::statePresenter() {
  auto presenter = network::ZQRNetworkStatePresenter::presenterWithDefaultViews(view());
  // The tabs stay above the loading and error views: a tab can be switched
  // while a list loads.
  presenter->setFrontView(headerBar);
  return presenter;
}

void ZQRTradingRecordVC::installRefresh(const std::shared_ptr<uikit::TableView>& table, bool dingqi) {
  auto& header = dingqi ? headerDingqi : headerHuoqi;
  auto& footer = dingqi ? footerDingqi : footerHuoqi;
  // The header doubles as the mark that this table is set up. getRecordHuoQi and getRecordDingQi
  // can run again when an earlier load brought no page, and a second pair of views must not be
  // added.
  if (header) return;
  std::weak_ptr<ZQRTradingRecordVC> weak = self();
  header = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak, dingqi] {
    auto page = weak.lock();
    if (!page) return;
    // The second table's list is looked up at the moment of the pull, not when the block is made,
    // because the filter may have changed since.
    const List list = dingqi ? List::FixedTerm : page->listOf(*page->tableHuoqi);
    page->requestFirstPage(list, network::ZQRNetworkErrorMessagePresenter::initWithMessage(page->view()));
  });
  footer = ui::PlDIYAutoFooter::pullOnlyFooterWithRefreshingBlock([weak, dingqi] {
    auto page = weak.lock();
    if (!page) return;
    page->requestNextPage(dingqi ? List::FixedTerm : page->listOf(*page->tableHuoqi));
  });
  table->addSubview(header);
  table->addSubview(footer);
}

void ZQRTradingRecordVC::getRecordDingQi() {
  installRefresh(tableDingqi, true);
  requestFirstPage(List::FixedTerm, statePresenter());
}

void ZQRTradingRecordVC::getRecordHuoQi() {
  installRefresh(tableHuoqi, false);
  requestFirstPage(listOf(*tableHuoqi), statePresenter());
}

void ZQRTradingRecordVC::requestFirstPage(List list,
                                         const std::shared_ptr<network::ZQRNetworkShowStateDelegate>& presenter) {
  std::weak_ptr<ZQRTradingRecordVC> weak = self();
  // A reply from the pull-down header also counts as a showing of the page.
  const bool pulled = std::dynamic_pointer_cast<network::ZQRNetworkErrorMessagePresenter>(presenter) != nullptr;
  // The list is captured, not read again on reply, so the rows go to the list that was asked for
  // whatever the user has selected by then. A failed pull is reported as a showing too.
  auto done = [weak, list, pulled](bool success, std::shared_ptr<model::ZQRNetworkModel> model) {
    auto page = weak.lock();
    if (!page) return;
    page->loadData(list, success, model);
    if (pulled) page->reportExposeEvent();
  };
  const auto model = model::ZQRModelClass::of<ZQRTradingRecordPageModel>();
  if (list == List::FixedTerm) {
    network::ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(1, kPageSize, presenter, done, model);
  } else {
    // Taken from the list argument rather than typeNumber, so request and reply agree:
    // subscriptions give 6 - 5 = 1 and redemptions 7 - 5 = 2. The fixed-term list uses the
    // overload without a kind.
    const int64_t kind = (list == List::Subscriptions ? kSubscriptions : kRedemptions) - 5;
    network::ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(1, kPageSize, std::to_string(kind), presenter, done,
                                                                 model);
  }
}

void ZQRTradingRecordVC::requestNextPage(List list) {
  const auto& last = pageRecord(list);
  // A reply without a next page names none the server serves: asking page 1
  // again would append the list a second time.
  if (last && !recordPageServed(last->nextPage)) {
    // Nothing is sent, so no reply will settle the footer; it is put into its no-more-data state
    // here.
    updateFooter(tableOf(list));
    return;
  }
  // Follows the page number of the last stored reply: after a reply naming 2, page 2 is asked for.
  // With no reply stored yet it starts at page 1, which loadMoreData appends to a list still
  // empty.
  const int64_t next = last ? *last->nextPage : 1;
  std::weak_ptr<ZQRTradingRecordVC> weak = self();
  auto done = [weak, list](bool success, std::shared_ptr<model::ZQRNetworkModel> model) {
    if (auto page = weak.lock()) page->loadMoreData(list, success, model);
  };
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessage(view());
  const auto model = model::ZQRModelClass::of<ZQRTradingRecordPageModel>();
  if (list == List::FixedTerm) {
    network::ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(next, kPageSize, presenter, done, model);
  } else {
    const int64_t kind = (list == List::Subscriptions ? kSubscriptions : kRedemptions) - 5;
    network::ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(next, kPageSize, std::to_string(kind), presenter,
                                                                 done, model);
  }
}

void ZQRTradingRecordVC::btnClick(uikit::Button& button) {
  // Both titles go grey first, so the clicked one ends up as the only blue one whichever was
  // active before. Swipes arrive here as well, through scrollViewDidEndDecelerating.
  dingqiButton->setTitleColor(kTabGrey);
  huoqiButton->setTitleColor(kTabGrey);
  button.setTitleColor(kTabBlue);
  const double w = uikit::Screen::width();
  if (&button == huoqiButton.get()) {
    shell::ZQRStatistic::zqr_exposeName("ZQRTradingRecordVC_current");
    isDingqi = false;
    if (!pageModelH1) getRecordHuoQi();
    pager->setContentOffset({w, 0}, true);
    indicator->frame = {w / 2, indicator->frame.y(), indicator->frame.width(), indicator->frame.height()};
  } else {
    shell::ZQRStatistic::zqr_exposeName("ZQRTradingRecordVC_regular");
    // Has to be set before noRecord below, which finds the list on show through isDingqi.
    isDingqi = true;
    // pageModel is stored by a successful reply only, so a tab whose first load failed is asked
    // for again when the user returns to it.
    if (!pageModel) getRecordDingQi();
    pager->setContentOffset({0, 0}, true);
    indicator->frame = {0, indicator->frame.y(), indicator->frame.width(), indicator->frame.height()};
  }
  // May put up the empty view while the first load is still running; refreshTable takes it away
  // once rows have arrived.
  noRecord();
}

void ZQRTradingRecordVC::btnClickH(uikit::Button& button) {
  styleFilter(*subscriptionsButton, &button == subscriptionsButton.get());
  styleFilter(*redemptionsButton, &button == redemptionsButton.get());
  // Must precede refreshTable and listOf, which read typeNumber to tell which list the second
  // table stands for.
  typeNumber = button.tag == kRedemptionsTag ? kRedemptions : kSubscriptions;
  // Draws the rows this filter already holds at once; the reply to the request below then replaces
  // them.
  refreshTable(tableHuoqi);
  requestFirstPage(listOf(*tableHuoqi), statePresenter());
}

void ZQRTradingRecordVC::loadData(List list, bool success, const std::shared_ptr<model::ZQRNetworkModel>& model) {
  // Both headers are stopped whichever list answered, and before the success check, so a failed
  // load does not leave one spinning.
  for (const auto& header : {headerDingqi, headerHuoqi}) {
    if (header) header->endRefreshing();
  }
  auto reply = std::dynamic_pointer_cast<ZQRTradingRecordPageModel>(model);
  // On failure, or with a model of another class, the old rows and page record stay as they were.
  if (!success || !reply) return;
  // The page record and the rows are replaced together: requestNextPage continues from this
  // record, and one from another load would skip or repeat rows.
  mutablePageRecord(list) = reply;
  auto& records = mutableRecords(list);
  records.clear();
  // The list is already cleared, so a successful reply without dataList leaves it empty and the
  // empty view appears.
  if (reply->dataList) {
    for (const auto& record : *reply->dataList) records.push_back(std::make_shared<ZQRTradingRecordModel>(record));
  }
  // A reply for a list its table no longer shows waits in its list.
  auto table = tableOf(list);
  if (listOf(*table) == list) refreshTable(table);
}

void ZQRTradingRecordVC::loadMoreData(List list, bool success,
                                      const std::shared_ptr<model::ZQRNetworkModel>& model) {
  // Stopped before updateFooter runs, so that the no-more-data state it may set is the last word.
  for (const auto& footer : {footerDingqi, footerHuoqi}) {
    if (footer) footer->endRefreshing();
  }
  auto reply = std::dynamic_pointer_cast<ZQRTradingRecordPageModel>(model);
  auto table = tableOf(list);
  if (success && reply) {
    // Moves the paging position on, while the rows below are appended and not replaced. After a
    // failure the record is unchanged: if it names page 3, the next pull asks for page 3 again.
    mutablePageRecord(list) = reply;
    auto& records = mutableRecords(list);
    if (reply->dataList) {
      for (const auto& record : *reply->dataList) records.push_back(std::make_shared<ZQRTradingRecordModel>(record));
    }
    if (listOf(*table) == list) refreshTable(table);
    return;
  }
  updateFooter(table);
}

void ZQRTradingRecordVC::refreshTable(const std::shared_ptr<uikit::TableView>& table) {
  // Reads the list the table shows now, so callers must have stored rows and typeNumber
  // beforehand.
  if (records(listOf(*table)).empty()) {
    addNoRecordOrNetWorkView(table, {0, 0, uikit::Screen::width(), uikit::Screen::height() - 56}, false, [] {});
  } else {
    removeRecordOrNetWorkView(table);
  }
  table->reloadData();
  updateFooter(table);
}

void ZQRTradingRecordVC::updateFooter(const std::shared_ptr<uikit::TableView>& table) {
  auto footer = table == tableDingqi ? footerDingqi : footerHuoqi;
  // A table has no footer until installRefresh has run for it, on its first load.
  if (!footer) return;
  const auto& last = pageRecord(listOf(*table));
  // Either sign ends the list: lastPage, or a next page that is absent or below 1. With no reply
  // stored the footer is reset, so a pull can still ask for page 1.
  if (last && (last->lastPage || !recordPageServed(last->nextPage))) {
    footer->endRefreshingWithNoMoreData();
  } else {
    footer->resetNoMoreData();
  }
}

void ZQRTradingRecordVC::noRecord() {
  auto table = tableOf(selectedList());
  if (records(selectedList()).empty()) {
    addNoRecordOrNetWorkView(table, {0, 0, uikit::Screen::width(), uikit::Screen::height() - 56}, false, [] {});
  }
}

void ZQRTradingRecordVC::addNoRecordOrNetWorkView(const std::shared_ptr<uikit::TableView>& table,
                                                  const uikit::Rect& frame, bool isNetwork,
                                                  std::function<void()> block) {
  // A reference to the member, so the view made below is kept and used again. The frame counts
  // only on the first call for a table; the block and the network flag are replaced on each.
  // Subscriptions and redemptions share one view, as they share a table.
  auto& empty = table == tableDingqi ? emptyDingqi_ : emptyHuoqi_;
  if (!empty) empty = std::make_shared<ui::ZQRDefaultView>(frame);
  table->addSubview(empty);
  empty->backBlock(std::move(block));
  empty->setIsNetWotk(isNetwork);
}

void ZQRTradingRecordVC::removeRecordOrNetWorkView(const std::shared_ptr<uikit::TableView>& table) {
  auto empty = emptyViewOf(*table);
  if (empty) empty->removeFromSuperview();
}

std::shared_ptr<ui::ZQRDefaultView> ZQRTradingRecordVC::emptyViewOf(const uikit::TableView& table) const {
  return &table == tableDingqi.get() ? emptyDingqi_ : emptyHuoqi_;
}

void ZQRTradingRecordVC::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) {
  // Reloads the list on show now, which need not be the one whose load failed, since the tabs work
  // during a load.
  requestFirstPage(selectedList(), statePresenter());
}

void ZQRTradingRecordVC::updatePayAfterUI() {
  // Starts again from page 1, so the order just dealt with is read afresh; further pages loaded
  // earlier are dropped when the reply is stored.
  requestFirstPage(selectedList(), statePresenter());
}

ZQRTradingRecordVC::List ZQRTradingRecordVC::listOf(const uikit::TableView& table) const {
  // Tables are told apart by address; any table but tableDingqi counts as the second one, whose
  // list depends on the filter.
  if (&table == tableDingqi.get()) return List::FixedTerm;
  return typeNumber == kRedemptions ? List::Redemptions : List::Subscriptions;
}

ZQRTradingRecordVC::List ZQRTradingRecordVC::selectedList() const {
  return isDingqi ? List::FixedTerm : listOf(*tableHuoqi);
}

const ZQRTradingRecordVC::Records& ZQRTradingRecordVC::records(List list) const {
  switch (list) {
    case List::FixedTerm:
      return arrAll;
    case List::Subscriptions:
      return arrAllH1;
    case List::Redemptions:
      // Leaves the switch for the return at the end, so every path returns a reference; without a
      // default, a compiler can warn about a List value added later.
      break;
  }
  return arrAllH2;
}

ZQRTradingRecordVC::Records& ZQRTradingRecordVC::mutableRecords(List list) {
  // Reuses the const lookup so the mapping from list to member is written once. Dropping const is
  // legal because this method runs on a non-const page.
  return const_cast<Records&>(std::as_const(*this).records(list));
}

const std::shared_ptr<ZQRTradingRecordPageModel>& ZQRTradingRecordVC::pageRecord(List list) const {
  switch (list) {
    case List::FixedTerm:
      return pageModel;
    case List::Subscriptions:
      return pageModelH1;
    case List::Redemptions:
      break;
  }
  return pageModelH2;
}

std::shared_ptr<ZQRTradingRecordPageModel>& ZQRTradingRecordVC::mutablePageRecord(List list) {
  return const_cast<std::shared_ptr<ZQRTradingRecordPageModel>&>(std::as_const(*this).pageRecord(list));
}

std::shared_ptr<uikit::TableView> ZQRTradingRecordVC::tableOf(List list) const {
  return list == List::FixedTerm ? tableDingqi : tableHuoqi;
}

int ZQRTradingRecordVC::numberOfRows(uikit::TableView& table, int) {
  return static_cast<int>(records(listOf(table)).size());
}

std::shared_ptr<uikit::TableViewCell> ZQRTradingRecordVC::cellForRow(uikit::TableView& table,
                                                                    uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRTradingRecordCell>(table.dequeueReusableCell(ZQRTradingRecordCell::kLayoutName));
  if (!cell) cell = ZQRTradingRecordCell::loadFromLayout();
  const auto& list = records(listOf(table));
  // A row outside the list yields a cell without new data instead of reading past the end.
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < list.size()) {
    // The shared pointer itself is passed, the type updateDisplay looks for in dataInfo.
    cell->initWithData(list[indexPath.row], indexPath);
  }
  return cell;
}

void ZQRTradingRecordVC::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  const List list = listOf(table);
  const auto& shown = records(list);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= shown.size()) return;
  // Copies the shared pointer, so the record outlives a reload that clears the list while a detail
  // or payment is still using it.
  auto record = shown[indexPath.row];
  if (list == List::Redemptions) {
    auto detail = std::make_shared<holdings::ZQRRedemptionInforVC>();
    detail->setTitle("赎回结果");
    detail->recordModel = record;
    if (auto nav = navigationController()) nav->push(detail, true);
    return;
  }
  // Of the remaining orders only those awaiting payment react to a tap; redemptions have returned
  // above, so the code "1" below stands for subscriptions.
  if (record->orderShowStatus != ZQRTradingRecordModel::kAwaitingPayment) return;
  payAgain(record, list == List::FixedTerm ? "2" : "1");
}

void ZQRTradingRecordVC::payAgain(const std::shared_ptr<ZQRTradingRecordModel>& record, const std::string& busiType) {
  shell::ZQRStatistic::zqr_clickName("IdMineRecordClick", std::string("ZQRWalletExpose"));
  auto page = self();
  // Paying again takes two steps: the default card for this kind of business is fetched and stored
  // for the user, then the order is handed to the pay manager, whether or not the fetch succeeded.
  // The strong page pointer keeps this page alive until the card reply.
  cards::ZQRBankCardNet::fetchUserDefaultBankCard(
      busiType, network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(view()),
      [page, record](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // A failed request keeps the card the user had; the wallet lets him
        // choose one anyway.
        if (success) {
          auto card = std::dynamic_pointer_cast<cards::ZQRBankCardModel>(object);
          // A success that carries no card model clears the default card.
          session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(
              card ? std::optional<cards::ZQRBankCardModel>(*card) : std::nullopt);
        }
        std::weak_ptr<ZQRTradingRecordVC> weak = page;
        buy::ZQRPayOrderManager::make()->payAgianOrderCode(
            record->orderCode, record->projectCode, record->venderCode, page,
            [weak](const nlohmann::json& result, int64_t status) {
              if (auto alive = weak.lock()) alive->weekPayResult(status, result);
            });
      });
}

void ZQRTradingRecordVC::weekPayResult(int64_t status, const nlohmann::json& dic) {
  shell::ZQRStatistic::zqr_exposeName("ZQRWalletPayResultExpose");
  // Anything but an object becomes an empty one, so both result pages work from an object.
  const nlohmann::json result = dic.is_object() ? dic : nlohmann::json::object();
  std::weak_ptr<ZQRTradingRecordVC> weak = self();
  // Runs when the user presses a button on the result page, success or not. It holds this page
  // weakly and ignores the number it is given.
  auto leave = [weak](int64_t) {
    if (auto page = weak.lock()) page->updatePayAfterUI();
  };
  // Status 0 alone means the payment went through.
  if (status != 0) {
    std::string message;
    // The type is checked first because converting a JSON value that is not a string would throw;
    // the message then stays empty.
    if (auto it = result.find("error_message"); it != result.end() && it->is_string()) message = *it;
    auto other = std::make_shared<buy::ZQRNomoalPayResultsViewController>();
    other->showPayResultWith(status, message, kRecordsOrderType);
    other->showViewControllerBtnClickBlock(leave);
    // Kept as a weak pointer, so this page does not prolong the result page's life and
    // resultPage() turns null once it is gone.
    resultPage_ = other;
    return;
  }
  auto success = std::make_shared<buy::ZQRSuccessPayResultViewController>();
  success->showBankDic(result);
  success->showViewControllerBtnClickBlock(leave);
  resultPage_ = success;
}

void ZQRTradingRecordVC::scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) {
  // The page is also the delegate of both tables, and their vertical scrolling must not switch
  // tabs.
  if (&scrollView != pager.get()) return;
  // Paging stops at 0 or at one screen width. Going through btnClick gives a swipe the same
  // effects as a tap: colours, indicator, statistics and first load.
  btnClick(scrollView.contentOffset().x == 0 ? *dingqiButton : *huoqiButton);
}

}  // namespace qf::mine
