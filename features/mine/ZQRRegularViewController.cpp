/*
 * Shows the orders as one table: a totals header that scrolls away, the tab bar as section header,
 * and rows drawn from showModel. Each tab has its own stored model, and a reply is put both there
 * and in showModel, so a loaded tab can be shown again without a request. Reloads replace the
 * model, paging extends it in place, and refreshUI or an insert brings the table up to date. The
 * contract button runs a separate chain of one or two requests that ends in an alert or a
 * contracts page.
 */
#include "features/mine/ZQRRegularViewController.h"

#include "features/holdings/net/ZQRTransferContractModel.h"
#include "features/mine/RegularText.h"
#include "features/mine/ZQRContractShowViewController.h"
#include "features/mine/ZQRRegularDetailModel.h"
#include "features/mine/ZQRRegularItemCell.h"
#include "features/mine/ZQRRegularNetworkClient.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/DialogView.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;
namespace rt = regular_text;

const Color kHeaderBlue = Color::rgb(17, 123, 206);
const Color kCaptionBlue = Color::rgb(170, 213, 255);
const Color kTabTitle = Color::rgb(51, 51, 51);
const Color kTabSelected = Color::rgb(37, 145, 255);
// Both arrays follow the button order of createSectionView. Reordering one alone would pair a tab
// with another tab's title or click name.
constexpr const char* kTabTitles[] = {"regular_list_invest_status_had", "regular_list_invest_status_process",
                                      "regular_list_invest_status_completed"};
constexpr const char* kTabClicks[] = {"IdRegularHadClick", "IdRegularProcessingClick", "IdRegularCompletedClick"};

// The page's layout: the list filling the page, under the page's own bar.
uikit::LayoutLoad buildRegularPage(const std::shared_ptr<uikit::Responder>& owner) {
  auto table = std::make_shared<uikit::TableView>(Rect{0, 0, uikit::Screen::width(), uikit::Screen::height()},
                                                  uikit::TableView::Style::Plain);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(table);
  load.connect("mainTableView", table);
  // viewDidLoad tests mainTableView right after load(), so the field is set directly here. An
  // owner of another class gets the table only through the LayoutLoad.
  if (auto page = std::dynamic_pointer_cast<ZQRRegularViewController>(owner)) page->mainTableView = table;
  return load;
}

// The constant is never read. It exists so that its initializer performs the registration without
// a caller.
[[maybe_unused]] const bool registeredZQRRegularViewController = [] {
  ZQRRegularViewController::registerPage();
  return true;
}();

// The captions pass their text here; the three figures start empty and are filled by refreshUI.
std::shared_ptr<uikit::Label> headerLabel(Rect frame, double size, Color color, const std::string& text = {}) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = Font::system(size);
  label->textColor = color;
  label->textAlignment = uikit::TextAlignment::Center;
  label->setText(text);
  return label;
}

// The token is read anew at each call, so the second contract request uses the one current at that
// moment. No token becomes an empty string.
std::string tokenNow() { return session::ZQRUserInfoCenter::share()->token().value_or(""); }

}  // namespace

// Layout and class share kClassName, the same key viewDidLoad hands to LayoutResources::load.
void ZQRRegularViewController::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildRegularPage);
  platform::ClassRegistry::shared().registerType<ZQRRegularViewController, uikit::ViewController>(
      kClassName, "ZQRMyNavigationBarViewController");
}

// A finished task needs no cancel. The completions hold the page weakly, so one that still runs
// after this finds no page and returns.
ZQRRegularViewController::~ZQRRegularViewController() {
  if (requestRunning()) requestTask->cancel();
}

// Returns the slot itself, so callers can both read and assign it. Tabs 2 and 3 have their own
// slots and any other value falls to the held one. A null slot means that no reply has been stored
// for the tab yet.
std::shared_ptr<ZQRRegularModel>& ZQRRegularViewController::storedModel(int64_t tab) {
  if (tab == 2) return processRegularModel;
  if (tab == 3) return completedRegularModel;
  return hadRegularModel;
}

// requestTask stays set after its request has ended, so the pointer alone does not mean that
// something is running.
bool ZQRRegularViewController::requestRunning() const { return requestTask && !requestTask->finished(); }

// Clearing the pointer matters as much as the cancel: isHeld then turns down the dropped request
// should its completion still run.
void ZQRRegularViewController::dropRequest() {
  if (requestTask) requestTask->cancel();
  requestTask.reset();
}

// The null test comes first because an expired slot locks to null. Without it, a null task would
// equal an empty requestTask and pass as held.
bool ZQRRegularViewController::isHeld(const std::shared_ptr<network::ZQRNetworkTask>& task) const {
  return task && task == requestTask;
}

// Gives the table its row count and guards every index into dataList. It is zero when the model,
// its page or the list is missing, so a row below this count proves that the whole chain can be
// dereferenced.
size_t ZQRRegularViewController::orderCount() const {
  if (!showModel || !showModel->page || !showModel->page->dataList) return 0;
  return showModel->page->dataList->size();
}

// The order of steps matters: load() supplies mainTableView, both header builders take their width
// from it, createSectionView reads currentStatusButtonTag to mark the selected button, and the
// first request goes out once the header and footer exist.
void ZQRRegularViewController::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  uikit::LayoutResources::load(kClassName, sharedController());
  if (!mainTableView) return;
  view()->insertSubviewBelow(mainTableView, navigationBar);
  configNavTitle(rt::localized("regular_list_navigation_title"));
  hideHelpRightBtn(true);
  currentStatusButtonTag = kHeldTag;
  createHeaderView();
  createSectionView();
  mainTableView->backgroundColor = Color::rgb(243, 244, 248);
  mainTableView->scrollsToTop = true;
  mainTableView->separatorNone = true;
  // The cells are empty shells that willDisplayCell fills. Their clear background lets the table's
  // grey show through the gap above each row after the first.
  mainTableView->registerCell(kCellIdentifier, [] {
    auto cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, kCellIdentifier);
    cell->backgroundColor = Color::clear();
    cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
    return cell;
  });
  mainTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  mainTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));

  // The page owns the header and footer, and they keep these blocks. A strong pointer in a block
  // would close a cycle and the page would never be destroyed.
  std::weak_ptr<ZQRRegularViewController> weak = self();
  header_ = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    page->reloadRegularList(false);
    page->reportExposeEvent();
  });
  footer_ = ui::PlDIYAutoFooter::footerWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) page->loadMoreRegularList();
  });
  mainTableView->addSubview(header_);
  mainTableView->addSubview(footer_);
  reloadRegularList(true);
}

// The invested total spans the width; below it, yesterday's earnings and the total earnings take
// one half each. In a table 320 points wide the halves are 160 wide and the right one starts at x
// = 160. Only the figures are kept in fields, since the captions never change.
void ZQRRegularViewController::createHeaderView() {
  const double w = mainTableView->bounds().width();
  auto header = std::make_shared<uikit::View>(Rect{0, 0, w, kHeaderHeight});
  header->backgroundColor = kHeaderBlue;
  header->addSubview(headerLabel({0, 75, w, 16}, 12, kCaptionBlue, rt::localized("regular_list_invest_total_money")));
  totalInvestLabel = headerLabel({0, 91, w, 50}, 44, Color::white());
  header->addSubview(totalInvestLabel);
  header->addSubview(headerLabel({0, 162, w / 2, 16}, 12, kCaptionBlue, rt::localized("regular_list_yestody_earn")));
  header->addSubview(
      headerLabel({w / 2, 162, w / 2, 16}, 12, kCaptionBlue, rt::localized("regular_list_invest_total_earn")));
  yestodayGetLabel = headerLabel({0, 180, w / 2, 24}, 16, Color::white());
  totalEarnLabel = headerLabel({w / 2, 180, w / 2, 24}, 16, Color::white());
  header->addSubview(yestodayGetLabel);
  header->addSubview(totalEarnLabel);
  mainTableView->setTableHeaderView(header);
}

// The bar is built once and viewForHeader hands out the same view each time, so the selected
// button and the line's position outlast table reloads.
void ZQRRegularViewController::createSectionView() {
  const double w = mainTableView->bounds().width();
  tableSectionView = std::make_shared<uikit::View>(Rect{0, 0, w, kTabBarHeight});
  tableSectionView->backgroundColor = Color::white();
  std::weak_ptr<ZQRRegularViewController> weak = self();
  // The buttons split the width in three: at 375 points they start at 0, 125 and 250. Their tags
  // run on from kHeldTag, which is what lets selectedTab turn a tag into 1, 2 or 3.
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<uikit::Button>(Rect{i * w / 3, 0, w / 3, 43});
    button->setTitle(rt::localized(kTabTitles[i]));
    button->setTitleColor(kTabTitle);
    button->setTitleColor(kTabSelected, uikit::Selected);
    button->titleLabel()->font = Font::system(16);
    button->tag = kHeldTag + i;
    button->setSelected(button->tag == currentStatusButtonTag);
    button->addAction(
        [weak](uikit::Control& sender) {
          auto page = weak.lock();
          if (auto tapped = dynamic_cast<uikit::Button*>(&sender); page && tapped) page->statusButtonClick(*tapped);
        },
        uikit::TouchUpInside);
    tableSectionView->addSubview(button);
    statusButtons[static_cast<size_t>(i)] = button;
  }
  auto separator = std::make_shared<uikit::View>(Rect{0, 43.5, w, 0.5});
  separator->backgroundColor = Color::rgb(226, 226, 226);
  tableSectionView->addSubview(separator);
  // The line starts at x = 0 because viewDidLoad selects the held tab. Afterwards moveHintLine
  // changes only its x.
  hintLine = std::make_shared<uikit::View>(Rect{0, 42.5, w / 3, 1.5});
  hintLine->backgroundColor = Color::rgb(31, 146, 249);
  tableSectionView->addSubview(hintLine);
}

void ZQRRegularViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { reloadRegularList(true); }

// Loads page 1 of the selected tab and replaces that tab's model, so pages appended earlier are
// gone afterwards. A first load reports through the default views; other loads use the error
// message presenter and end the pull header's refresh when the reply comes.
void ZQRRegularViewController::reloadRegularList(bool firstLoad) {
  if (requestRunning()) {
    dropRequest();
    if (!firstLoad && header_) header_->endRefreshing();
  }
  network::ZQRNetworkClientManager::Presenter presenter;
  if (firstLoad) {
    presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  } else {
    presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessage(view());
  }
  // The tab is fixed at the time of asking. The user may switch before the reply arrives, and the
  // completion compares this value with the tab selected then.
  const int64_t tab = selectedTab();
  std::weak_ptr<ZQRRegularViewController> weak = self();
  // The completion never runs inside the call, so the slot is filled first.
  auto slot = std::make_shared<std::weak_ptr<network::ZQRNetworkTask>>();
  // The completion must compare its own task with requestTask, but that task is known only when
  // this call returns. The shared slot passes it in afterwards, and holds it weakly so that the
  // closure does not keep its own task alive.
  requestTask = ZQRRegularNetworkClient::fetchRegularList(
      tokenNow(), 1, tab, 1, kPageSize, presenter,
      [weak, firstLoad, tab, slot](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // This comes before the checks, so a failed or outdated reply also ends the refresh.
        if (!firstLoad && page->header_) page->header_->endRefreshing();
        if (!success || !page->isHeld(slot->lock()) || tab != page->selectedTab()) return;
        if (auto reply = std::dynamic_pointer_cast<ZQRRegularModel>(object)) {
          // The slot has to be filled before refreshUI, which sets showModel again from the
          // selected tab's stored model.
          page->storedModel(tab) = reply;
          page->showModel = reply;
          page->refreshUI();
        }
        page->updateFooter();
      });
  *slot = requestTask;
}

// A missing model or page counts as having more to load, so the footer is reset and not closed.
void ZQRRegularViewController::updateFooter() {
  if (!footer_) return;
  if (showModel && showModel->page && showModel->page->lastPage) {
    footer_->endRefreshingWithNoMoreData();
  } else {
    footer_->resetNoMoreData();
  }
}

// Appends the next page to the model on screen. The tab's stored pointer shares that object, so
// the longer list is still there when the user leaves the tab and returns.
void ZQRRegularViewController::loadMoreRegularList() {
  // Paging and reloading share requestTask, so a reload still running is dropped here too.
  if (requestRunning()) {
    dropRequest();
    footer_->endRefreshing();
  }
  if (!showModel || !showModel->page || showModel->page->lastPage) {
    footer_->endRefreshing();
    if (showModel && showModel->page && showModel->page->lastPage) footer_->endRefreshingWithNoMoreData();
    return;
  }
  const int64_t tab = selectedTab();
  std::weak_ptr<ZQRRegularViewController> weak = self();
  auto slot = std::make_shared<std::weak_ptr<network::ZQRNetworkTask>>();
  // With currentPageNo 1 this asks for page 2. A page without a number counts as 0, so page 1 is
  // asked for.
  requestTask = ZQRRegularNetworkClient::fetchRegularList(
      tokenNow(), 1, tab, showModel->page->currentPageNo.value_or(0) + 1, kPageSize,
      network::ZQRNetworkErrorMessagePresenter::initWithMessage(view()),
      [weak, tab, slot](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        auto reply = std::dynamic_pointer_cast<ZQRRegularModel>(object);
        // A missing or empty list leaves the shown model as it was, page number included, so the
        // next attempt asks for the same page again.
        if (success && page->isHeld(slot->lock()) && tab == page->selectedTab() && reply && reply->page &&
            reply->page->dataList && !reply->page->dataList->empty() && page->showModel && page->showModel->page) {
          auto& shown = *page->showModel->page;
          shown.lastPage = reply->page->lastPage;
          shown.currentPageNo = reply->page->currentPageNo;
          if (!shown.dataList) shown.dataList.emplace();
          const size_t before = shown.dataList->size();
          for (const auto& order : *reply->page->dataList) shown.dataList->push_back(order);
          // Inserting works only if the table still shows exactly the rows from before the append.
          // With 10 rows shown and 10 new orders, rows 10 to 19 are inserted; if the table's count
          // differs, a full reload brings it back in line.
          if (page->mainTableView->numberOfRows(0) == static_cast<int>(before)) {
            std::vector<uikit::IndexPath> rows;
            for (size_t i = before; i < shown.dataList->size(); ++i) rows.push_back({0, static_cast<int>(i)});
            page->mainTableView->insertRows(rows, uikit::TableView::RowAnimation::None);
          } else {
            page->mainTableView->reloadData();
          }
        }
        // Failed and outdated replies get here too. updateFooter goes last so that a no-more-data
        // state is the one that remains.
        page->footer_->endRefreshing();
        page->updateFooter();
      });
  *slot = requestTask;
}

// Redraws totals and rows from the selected tab's stored model. If there is none, a default-built
// model supplies the label texts and the table ends up without rows.
void ZQRRegularViewController::refreshUI() {
  showModel = storedModel(selectedTab());
  const ZQRRegularModel empty;
  const ZQRRegularModel& model = showModel ? *showModel : empty;
  totalInvestLabel->setText(model.getAssets());
  yestodayGetLabel->setText(rt::format("regular_list_earn_result", {model.getProceeds()}));
  totalEarnLabel->setText(rt::format("regular_list_earn_result", {model.getTotalIncome()}));
  // Reloading a single section requires that the table already has it. With 0 sections reported,
  // everything is loaded instead.
  const bool loaded = mainTableView->numberOfSections() > 0;
  if (orderCount() > 0) {
    if (noRecordView) {
      noRecordView->removeFromSuperview();
      noRecordView.reset();
    }
    if (loaded) {
      mainTableView->reloadSection(0, uikit::TableView::RowAnimation::Automatic);
    } else {
      mainTableView->reloadData();
    }
    return;
  }
  if (loaded) {
    mainTableView->reloadSection(0, uikit::TableView::RowAnimation::Automatic);
  } else {
    mainTableView->reloadData();
  }
  // The view stays while the list remains empty. Without this return each refresh would stack
  // another one on top.
  if (noRecordView) return;
  // The view starts below header and tab bar, at 225 + 44 = 269, which leaves the tabs uncovered.
  // In a table 667 points high it is 398 high.
  const double barBottom = kHeaderHeight + kTabBarHeight;
  const Rect bounds = mainTableView->bounds();
  noRecordView = std::make_shared<ui::ZQRDefaultView>(Rect{0, barBottom, bounds.width(), bounds.height() - barBottom});
  noRecordView->setIsNetWotk(false);
  mainTableView->addSubview(noRecordView);
}

// The tag must change before selectedTab is read, since the click name and the stored model both
// depend on it. A tab without a model is fetched; one with a model is redrawn from memory.
void ZQRRegularViewController::statusButtonClick(uikit::Button& button) {
  if (button.tag == currentStatusButtonTag) return;
  for (const auto& b : statusButtons) b->setSelected(b.get() == &button);
  currentStatusButtonTag = button.tag;
  // Tabs count from 1 and the array from 0: tag 10000003 is tab 3 and takes entry 2.
  shell::ZQRStatistic::zqr_clickName(kTabClicks[selectedTab() - 1], std::nullopt);
  moveHintLine(button);
  if (!storedModel(selectedTab())) {
    reloadRegularList(false);
  } else {
    refreshUI();
  }
}

// Centres the line under the button. At 375 points the middle tab gives 125 + (125 - 125) / 2 =
// 125, as line and tab are equally wide. The block copies the target frame, so it does not depend
// on the button later.
void ZQRRegularViewController::moveHintLine(const uikit::Button& button) {
  const Rect target = button.frame();
  std::weak_ptr<uikit::View> line = hintLine;
  uikit::ViewAnimation::animate(0.25, 0.1, 0, [line, target] {
    auto view = line.lock();
    if (!view) return;
    Rect frame = view->frame();
    frame.origin.x = target.x() + (target.width() - frame.width()) / 2;
    view->setFrame(frame);
  });
}

int ZQRRegularViewController::numberOfRows(uikit::TableView&, int) { return static_cast<int>(orderCount()); }

std::shared_ptr<uikit::TableViewCell> ZQRRegularViewController::cellForRow(uikit::TableView& table, uikit::IndexPath) {
  return table.dequeueReusableCell(kCellIdentifier);
}

// A row outside the current list gets height 0, which keeps an outdated index path from reading
// past the end.
double ZQRRegularViewController::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= orderCount()) return 0;
  return ZQRRegularItemCell::heightForCell((*showModel->page->dataList)[static_cast<size_t>(indexPath.row)], indexPath);
}

std::shared_ptr<uikit::View> ZQRRegularViewController::viewForHeader(uikit::TableView&, int) {
  return tableSectionView;
}

void ZQRRegularViewController::willDisplayCell(uikit::TableView& table, uikit::TableViewCell& cell,
                                               uikit::IndexPath indexPath) {
  const auto content = cell.contentView();
  // A reused cell still carries the view of its last order. Clearing before the range check leaves
  // an out-of-range cell blank.
  content->removeAllSubviews();
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= orderCount()) return;
  const ZQROrderInfo& order = (*showModel->page->dataList)[static_cast<size_t>(indexPath.row)];
  // The gap is taken out of the row's height: a second row of 150 points holds an item of 140 at y
  // = 10, while row 0 has no gap and fills its cell.
  const double gap = indexPath.row > 0 ? 10 : 0;
  const double height = ZQRRegularItemCell::heightForCell(order, indexPath) - gap;
  // The code is copied because the order lives inside dataList, which paging can reallocate and a
  // reload can replace before the button is tapped.
  std::optional<std::string> transferCode;
  if (order.transInfo) transferCode = order.transInfo->transferCode;
  std::weak_ptr<ZQRRegularViewController> weak = self();
  auto item = ZQRRegularItemCell::initWithFrame(
      {0, gap, table.bounds().width(), height}, order, static_cast<int>(selectedTab() - 1),
      [weak, transferCode](const std::string& orderCode) {
        if (auto page = weak.lock()) page->showContract(orderCode, transferCode);
      });
  item->backgroundColor = Color::white();
  content->addSubview(item);
}

void ZQRRegularViewController::scrollViewDidScroll(uikit::ScrollView& scrollView) {
  weathListnavationBarBankGroundColorWithOffset(scrollView.contentOffset());
}

// Gathers contracts from the order's detail and then, if there is a transfer code, from the
// transfer. The second request starts inside the first completion, so the order's contracts come
// first. A failed step adds nothing, and the chain still goes on to showContractResult as long as
// the page lives.
void ZQRRegularViewController::showContract(const std::string& orderCode,
                                            const std::optional<std::string>& transferCode) {
  // Both completions outlive this call and add to the same list, hence the shared vector.
  auto contracts = std::make_shared<std::vector<buy::ZQRProjectContracts>>();
  std::weak_ptr<ZQRRegularViewController> weak = self();
  // The task is not put in requestTask, so list reloads and tab changes do not cancel it.
  ZQRRegularNetworkClient::fetchRegularDetail(
      tokenNow(), orderCode, network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(view()),
      [weak, contracts, transferCode](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        auto detail = std::dynamic_pointer_cast<ZQRRegularDetailModel>(object);
        if (success && detail && detail->orderProjectInfo && detail->orderProjectInfo->projectContracts) {
          for (const auto& contract : *detail->orderProjectInfo->projectContracts) contracts->push_back(contract);
        }
        if (!transferCode || transferCode->empty()) {
          page->showContractResult(*contracts);
          return;
        }
        // This request has no presenter. If it fails, the contracts collected so far are shown.
        ZQRRegularNetworkClient::fetchTransferContracts(
            tokenNow(), *transferCode, nullptr,
            [weak, contracts](bool ok, std::shared_ptr<model::ZQRNetworkModel> reply) {
              auto alive = weak.lock();
              if (!alive) return;
              auto transfer = std::dynamic_pointer_cast<holdings::ZQRTransferContractModel>(reply);
              if (ok && transfer && transfer->contracts) {
                for (const auto& contract : *transfer->contracts) {
                  // Transfer contracts are a different type, so name and URL are carried over and
                  // the other fields keep their defaults.
                  buy::ZQRProjectContracts copy;
                  copy.contractName = contract.contractName;
                  copy.contractUrl = contract.contractUrl;
                  contracts->push_back(std::move(copy));
                }
              }
              alive->showContractResult(*contracts);
            });
      });
}

void ZQRRegularViewController::showContractResult(const std::vector<buy::ZQRProjectContracts>& contracts) {
  if (contracts.empty()) {
    auto window = uikit::Application::shared().keyWindow();
    // The alert goes over the key window, or over the page's own view when there is no such
    // window.
    ui::DialogView::showAlertMessage(window ? std::static_pointer_cast<uikit::View>(window) : view(),
                                     rt::localized("regular_list_cell_no_contract"), nullptr);
    return;
  }
  // The second name tells the two cases apart: one contract reports the show event, two or more
  // the list event.
  shell::ZQRStatistic::zqr_clickName(
      "IdRegularContractClick",
      std::string(contracts.size() == 1 ? "IdRegularContractShowExpose" : "IdRegularContractListExpose"));
  auto page = ZQRContractShowViewController::loadFromLayout();
  page->setContracts(contracts);
  if (auto nav = navigationController()) nav->push(page, true);
}

}  // namespace qf::mine
