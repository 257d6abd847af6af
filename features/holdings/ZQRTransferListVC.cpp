/*
 * Shows the offers page by page and counts their remaining time down. transferListModel_ is the
 * one source for the table: a reload replaces it, a further page is appended to it, and each timer
 * tick lowers the times stored in it. Cells are matched to offers by row number, which
 * willDisplayCell leaves in the cell's tag for the tick to use. Reload and load-more share
 * requestTask_, so starting either cancels the other. The timer starts when a reply brings offers
 * and stops itself once none has time left.
 */
#include "features/holdings/ZQRTransferListVC.h"

#include <algorithm>

#include "accountkit/service/RQASUserManager.h"
#include "features/holdings/ZQRTransferDetailVC.h"
#include "features/holdings/ZQRTransferListCell.h"
#include "features/holdings/ZQRTransferListNoDataView.h"
#include "features/holdings/net/ZQRTransferListModel.h"
#include "features/holdings/net/ZQRTransferNetworkClient.h"
#include "features/wealth/ZQRProductViewController.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::holdings {
namespace {

// The page's layout: the page with its table, as the product tab makes it.
uikit::LayoutLoad buildTransferListPage(const std::shared_ptr<uikit::Responder>&) {
  // Supplies a bare root view; viewDidLoad creates the table and adds it.
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(std::make_shared<uikit::View>());
  return load;
}

// Nothing reads the value: its initialiser runs the registration during static initialisation,
// which lets the page be made by its class name without a call from elsewhere.
[[maybe_unused]] const bool registeredZQRTransferListVC = [] {
  ZQRTransferListVC::registerPage();
  return true;
}();

// The word as text, not a null pointer, passed for each of the five filter arguments of both list
// requests.
const char* const kNoFilter = "null";

network::ZQRNetworkClientManager::Presenter presenterFor(bool full, const std::shared_ptr<uikit::View>& view) {
  if (full) return network::ZQRNetworkStatePresenter::initWithDefaultViews(view);
  return network::ZQRNetworkErrorMessagePresenter::initWithMessage(view);
}

// Page 2 of 3 has more, page 3 of 3 has not. Missing numbers count as 0, so a reply without a page
// total ends the paging.
bool morePages(const ZQRTransferListModel& model) {
  return model.currentPageNo.value_or(0) < model.totalPageCount.value_or(0);
}

}  // namespace

void ZQRTransferListVC::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildTransferListPage);
  platform::ClassRegistry::shared().registerType<ZQRTransferListVC, uikit::ViewController>(kClassName,
                                                                                           "ZQRBaseViewController");
}

// The run loop may still hold a repeating timer after the page lets go of it, so it is stopped
// explicitly.
ZQRTransferListVC::~ZQRTransferListVC() {
  if (timer_) timer_->invalidate();
}

// The table, header and footer have to exist before the request at the end, because its reply uses
// the table and footer without checking them.
void ZQRTransferListVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  transferListTableView_ = std::make_shared<uikit::TableView>(view()->bounds(), uikit::TableView::Style::Plain);
  view()->addSubview(transferListTableView_);
  // The product tab's bar is opaque over the zone: the first offer starts below it.
  transferListTableView_->pinEdges(view(), {kTableTop, 0, 0, 0});
  transferListTableView_->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  transferListTableView_->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  // As in UIKit, an empty footer view stops a plain table from drawing separator lines for rows
  // that do not exist.
  transferListTableView_->setTableFooterView(std::make_shared<uikit::View>());
  transferListTableView_->rowHeight = ZQRTransferListCell::kRowHeight;

  std::weak_ptr<ZQRTransferListVC> weak = self();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {accountkit::kRQASDidLoginNotification, accountkit::kRQASDidLogoutNotification}) {
    observers_.push_back(center.addObserver(weak, name, nullptr, [](ZQRTransferListVC& page, const platform::Notification&) {
      page.reloadListData();
    }));
  }
  // The page holds header and footer and they hold these blocks, so the blocks hold the page
  // weakly to avoid a cycle.
  header_ = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) page->reloadList(false);
  });
  footer_ = ui::PlDIYAutoFooter::footerWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) page->loadMoreList();
  });
  transferListTableView_->addSubview(header_);
  transferListTableView_->addSubview(footer_);

  // Both flags note that this method makes the first request itself. The first viewWillAppear and
  // the first switch to the page each use one up instead of asking again; later ones reload.
  bHasData_ = false;
  bLoaded_ = true;
  bFirstAppear_ = true;
  reloadList(true);
}

void ZQRTransferListVC::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  // The first appearance follows viewDidLoad, whose request would otherwise be cancelled and sent
  // again.
  if (bFirstAppear_) {
    bFirstAppear_ = false;
    return;
  }
  reloadList(true);
}

void ZQRTransferListVC::scrollTOCurrentViewController(int64_t index) {
  auto tab = std::dynamic_pointer_cast<wealth::ZQRProductViewController>(fatherViewController.lock());
  // Returns before bLoaded_ is touched, so a call that is ignored does not use up the first
  // switch.
  if (index < 1 || !tab) return;
  if (bLoaded_) {
    // The list was loaded with the page; the first switch only shows it.
    bLoaded_ = false;
  } else {
    shell::ZQRStatistic::zqr_exposeName(kClassName);
    reloadList(true);
  }
  // The table is missing until the view has loaded. Its scroll offset is handed to the tab at each
  // switch to this page.
  if (transferListTableView_) tab->setCurrentContenOffset(transferListTableView_->contentOffset());
  tab->changeNavationBarBankgroudColor(uikit::Color::rgb(17, 123, 206));
}

void ZQRTransferListVC::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { reloadList(true); }

void ZQRTransferListVC::reloadListData() { reloadList(false); }

// A finished task stays in requestTask_ until the next request, so a set pointer alone does not
// mean one is running.
bool ZQRTransferListVC::requestRunning() const { return requestTask_ && !requestTask_->finished(); }

// Zero also covers a missing model or list. An index checked against this count may therefore be
// used on dataList without further null checks.
size_t ZQRTransferListVC::offerCount() const {
  return transferListModel_ && transferListModel_->dataList ? transferListModel_->dataList->size() : 0;
}

void ZQRTransferListVC::reloadList(bool full) {
  // The running request may be a load-more, whose rows belong to the list this reload replaces.
  if (requestRunning()) {
    requestTask_->cancel();
    requestTask_.reset();
    if (!full && header_) header_->endRefreshing();
  }
  std::weak_ptr<ZQRTransferListVC> weak = self();
  requestTask_ = ZQRTransferNetworkClient::fetchTransferList(
      1, kPageSize, kNoFilter, kNoFilter, kNoFilter, kNoFilter, kNoFilter, 0, presenterFor(full, view()),
      [weak, full](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // Comes before the success test, so the header also stops spinning after a failed
        // pull-down.
        if (!full && page->header_) page->header_->endRefreshing();
        auto reply = std::dynamic_pointer_cast<ZQRTransferListModel>(object);
        // A failure or a reply of another type leaves the previous list on screen.
        if (!success || !reply) return;
        // The model goes in before refreshUI, which derives bHasData_ and the rows from it.
        page->transferListModel_ = reply;
        page->refreshUI();
        if (morePages(*reply)) {
          // Clears a "no more" state left by an earlier list, which would otherwise outlast the
          // reload.
          page->footer_->resetNoMoreData();
        } else {
          page->footer_->endRefreshingWithNoMoreData();
        }
        // Starts the timer even if all these offers have expired; the first tick then finds
        // nothing to count and ends it.
        if (reply->dataList && !reply->dataList->empty()) page->startTimer();
      });
}

void ZQRTransferListVC::loadMoreList() {
  if (requestRunning()) {
    requestTask_->cancel();
    requestTask_.reset();
    footer_->endRefreshing();
  }
  // Without a first page there is no page number to continue from.
  if (!transferListModel_) {
    footer_->endRefreshing();
    return;
  }
  // Reached after the last page has been appended: its reply does not mark the footer, so the next
  // pull does so here, without a request.
  if (!morePages(*transferListModel_)) {
    footer_->endRefreshing();
    footer_->endRefreshingWithNoMoreData();
    return;
  }
  std::weak_ptr<ZQRTransferListVC> weak = self();
  requestTask_ = ZQRTransferNetworkClient::fetchTransferList(
      transferListModel_->currentPageNo.value_or(0) + 1, kPageSize, kNoFilter, kNoFilter, kNoFilter, kNoFilter,
      kNoFilter, 0, network::ZQRNetworkErrorMessagePresenter::initWithMessage(view()),
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        page->footer_->endRefreshing();
        auto reply = std::dynamic_pointer_cast<ZQRTransferListModel>(object);
        // An empty page returns before the page number moves on, so the next pull asks for the
        // same page again.
        if (!success || !reply || !reply->dataList || reply->dataList->empty()) return;
        // Cannot be null here: loadMoreList returned early without a model, and the one place that
        // assigns it stores a reply already checked.
        auto& model = *page->transferListModel_;
        model.totalPageCount = reply->totalPageCount;
        model.totalCount = reply->totalCount;
        model.currentPageNo = reply->currentPageNo;
        model.pageSize = reply->pageSize;
        if (!model.dataList) model.dataList.emplace();
        // Taken before the new offers go in. It serves as the row count the table must still show
        // and as the first row to insert: with 10 offers held and 4 arriving, rows 10 to 13 are
        // added.
        const size_t before = model.dataList->size();
        // Rows can be inserted only after rows the table shows; an empty
        // first page showed none, so the page is laid out afresh instead.
        const bool rowsShown =
            page->bHasData_ && page->transferListTableView_->numberOfRows(0) == static_cast<int>(before);
        bool pending = false;
        for (const auto& offer : *reply->dataList) {
          model.dataList->push_back(offer);
          pending = pending || offer.leftTransferDate.value_or(0) > 0;
        }
        if (rowsShown) {
          std::vector<uikit::IndexPath> rows;
          for (size_t i = before; i < model.dataList->size(); ++i) rows.push_back({0, static_cast<int>(i)});
          // The offers are already in the model, so numberOfRows gives the grown count when the
          // table asks during the insertion.
          page->transferListTableView_->insertRows(rows, uikit::TableView::RowAnimation::None);
        } else {
          // This also sets bHasData_, without which numberOfRows would go on answering 0.
          page->refreshUI();
        }
        // Offers of a later page count down even when the earlier ones had
        // all finished and stopped the timer.
        if (pending) page->startTimer();
      });
}

void ZQRTransferListVC::refreshUI() {
  // Set first, since numberOfRows reads it during the reloadData at the end.
  bHasData_ = offerCount() > 0;
  if (!noRecordView_) {
    noRecordView_ = ZQRTransferListNoDataView::loadFromLayout();
    if (noRecordView_) {
      // The empty view is made once, on the first refresh, and takes the table's size at that
      // moment; later refreshes just show or hide it.
      const auto bounds = transferListTableView_->bounds();
      noRecordView_->setFrame({0, 0, bounds.width(), bounds.height()});
      transferListTableView_->addSubview(noRecordView_);
    }
  }
  if (noRecordView_) {
    noRecordView_->hidden = bHasData_;
    if (bHasData_) {
      transferListTableView_->sendSubviewToBack(noRecordView_);
    } else {
      transferListTableView_->bringSubviewToFront(noRecordView_);
    }
  }
  transferListTableView_->reloadData();
}

void ZQRTransferListVC::startTimer() {
  // Callers may call this on every reply: a second timer would take the seconds off twice.
  if (timer_) return;
  // The timer holds the page weakly: a released page stops it.
  std::weak_ptr<ZQRTransferListVC> weak = self();
  // The interval has to match the 1000 ms that refreshTime takes off per tick.
  timer_ = platform::RunLoop::main().scheduleTimer(1.0, true, [weak](platform::Timer& timer) {
    auto page = weak.lock();
    if (!page) {
      timer.invalidate();
      return;
    }
    page->refreshTime();
  });
}

// An offer with 1500 ms left goes to 500, shown as "00:00:00", then to -500, shown as "已结束", and
// is skipped from then on. allFinished looks at the value before the subtraction, so the tick that
// expires the last offer still redraws it and the following tick stops the timer.
void ZQRTransferListVC::refreshTime() {
  bool allFinished = true;
  if (transferListModel_ && transferListModel_->dataList) {
    for (auto& offer : *transferListModel_->dataList) {
      const int64_t left = offer.leftTransferDate.value_or(0);
      if (left <= 0) continue;
      // Written back to the model for rows off screen too, so a cell scrolled in later shows the
      // current time.
      offer.leftTransferDate = left - 1000;
      allFinished = false;
    }
  }
  for (const auto& visible : transferListTableView_->visibleCells()) {
    auto cell = std::dynamic_pointer_cast<ZQRTransferListCell>(visible);
    // The tag is the row set by willDisplayCell. The check covers a cell whose row lies past the
    // end of a list that has since become shorter.
    if (!cell || cell->tag < 0 || static_cast<size_t>(cell->tag) >= offerCount()) continue;
    cell->loadResuableTime((*transferListModel_->dataList)[static_cast<size_t>(cell->tag)].leftTransferDate);
  }
  if (allFinished) endTimer();
}

void ZQRTransferListVC::endTimer() {
  if (timer_) timer_->invalidate();
  // startTimer treats a set pointer as a running timer, so without the reset the countdown could
  // not start again.
  timer_.reset();
}

int ZQRTransferListVC::numberOfRows(uikit::TableView&, int) { return bHasData_ ? static_cast<int>(offerCount()) : 0; }

// Returns the cell unfilled; willDisplayCell writes the offer into it. Loaded cells carry the
// layout name as their default reuse identifier, which is why the lookup uses that name.
std::shared_ptr<uikit::TableViewCell> ZQRTransferListVC::cellForRow(uikit::TableView& table, uikit::IndexPath) {
  if (auto cell = table.dequeueReusableCell(ZQRTransferListCell::kLayoutName)) return cell;
  return ZQRTransferListCell::loadFromLayout();
}

void ZQRTransferListVC::willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell, uikit::IndexPath indexPath) {
  // refreshTime finds the offer through this tag, so a reused cell must get its new row before the
  // next tick.
  cell.tag = indexPath.row;
  auto* transferCell = dynamic_cast<ZQRTransferListCell*>(&cell);
  if (!transferCell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= offerCount()) return;
  transferCell->refreshWithModel((*transferListModel_->dataList)[static_cast<size_t>(indexPath.row)]);
}

void ZQRTransferListVC::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Guards against a tap on a row that the current list no longer has.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= offerCount()) return;
  const auto& offer = (*transferListModel_->dataList)[static_cast<size_t>(indexPath.row)];
  // Recorded before the page is made, so the click counts even if the detail page cannot be
  // opened.
  shell::ZQRStatistic::zqr_clickName("IdTransferListItemClick", std::string(ZQRTransferDetailVC::kClassName),
                                     {{"transferCode", offer.transferCode}});
  auto detail = std::dynamic_pointer_cast<ZQRTransferDetailVC>(
      platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRTransferDetailVC::kClassName));
  auto nav = navigationController();
  if (!detail || !nav) return;
  // The code, name and bottom bar setting are given before the push, so they are in place when the
  // detail page loads its view.
  detail->transferCode = offer.transferCode;
  detail->projectName = offer.name;
  detail->hidesBottomBarWhenPushed = true;
  nav->push(detail, true);
}

}  // namespace qf::holdings
