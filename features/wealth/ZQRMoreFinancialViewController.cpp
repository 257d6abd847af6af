/*
 * Lists products of one kind, named by the route parameters, and opens the tapped one. The kind
 * number leads through kindOf() to the reported names, the cell and the row height, so a further
 * kind needs both an entry in that table and a wider range check. viewDidLoad() reads the
 * parameters before the first request, which sends the kind. The completion then fills list_,
 * which the table callbacks index by section.
 */
#include "features/wealth/ZQRMoreFinancialViewController.h"

#include <cstdlib>

#include "features/wealth/PagedListControls.h"
#include "features/wealth/ProductTaps.h"
#include "features/wealth/WealthCellLayouts.h"
#include "features/wealth/models/ZQRMoreWealthListModel.h"
#include "features/wealth/models/ZQRSingleProductModel.h"
#include "features/wealth/net/ZQRProductNetwork.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {
namespace {

// Runs at start-up for its effect alone: it lets the page be created from its class name.
[[maybe_unused]] const bool registeredZQRMoreFinancialViewController =
    platform::ClassRegistry::shared().registerType<ZQRMoreFinancialViewController, uikit::ViewController>(
        "ZQRMoreFinancialViewController", "ZQRBaseViewController");

// What each product kind shows and reports.
struct Kind {
  // Reported whenever the page appears and again when a refresh reply is handled.
  const char* expose;
  const char* click;
  // The identifier under which cellForRow() looks for a reusable cell before it loads a new one.
  const char* cellClass;
  size_t layoutIndex;
  double height;
};

// Kinds count from 1 and the array from 0, so 2 picks kinds[1], the fixed products with rows of
// 155. Numbers such as 0 or 4 give null, which callers must check. The array is static, so the
// pointer stays valid.
const Kind* kindOf(long long wealthType) {
  static const Kind kinds[] = {
      {"MoreActiveFinancialListExpose", "MorePageActiveFinancialListClick", "ZQRWealthProductTableViewCell", 1, 160},
      {"MoreFixedFinancialListExpose", "MorePageFixedFinancialListClick", "ZQRWealthFixedProductTableViewCell", 2, 155},
      {"MoreCurrentFinancialListExpose", "MorePageCurrentFinancialListClick", "ZQRWealthCurrentProductTableViewCell", 3,
       123},
  };
  return wealthType >= 1 && wealthType <= 3 ? &kinds[wealthType - 1] : nullptr;
}

}  // namespace

// std::any matches the exact stored type, so the number types are tried one by one. A type not
// listed here, such as bool or a bare character pointer, ends as 0.
long long ZQRMoreFinancialViewController::integerValue(const std::any& value) {
  if (auto* n = std::any_cast<int>(&value)) return *n;
  if (auto* n = std::any_cast<long>(&value)) return *n;
  if (auto* n = std::any_cast<long long>(&value)) return *n;
  // Cuts the fraction off: 2.9 becomes 2.
  if (auto* n = std::any_cast<double>(&value)) return static_cast<long long>(*n);
  const std::string* text = std::any_cast<std::string>(&value);
  if (!text) return 0;
  // Leading digits count, as a number read from text; anything else is 0.
  return std::strtoll(text->c_str(), nullptr, 10);
}

void ZQRMoreFinancialViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const auto params = shell::routeParams(sharedController());
  const auto title = params.find("title");
  const auto type = params.find("wealthType");
  // Title and kind are taken together or not at all; if one is missing, both fields keep their
  // initial values.
  if (title != params.end() && type != params.end()) {
    titleStr_ = shell::routeText(params, "title").value_or("");
    wealthType_ = integerValue(type->second);
  }
  solidFinancialTableView_ = std::make_shared<uikit::TableView>(view()->bounds(), uikit::TableView::Style::Grouped);
  view()->addSubview(solidFinancialTableView_);
  solidFinancialTableView_->pinEdges(view());
  solidFinancialTableView_->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  solidFinancialTableView_->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  solidFinancialTableView_->setTableFooterView(std::make_shared<uikit::View>());
  solidFinancialTableView_->contentInset = {-1, 0, 0, 0};
  solidFinancialTableView_->backgroundColor = view()->backgroundColor;

  // The loader is stored with the refresh controls, so it holds the page weakly to avoid keeping
  // it alive through its own table.
  std::weak_ptr<ZQRMoreFinancialViewController> weak = self();
  auto controls = installPagedListControls(
      *solidFinancialTableView_, view(),
      [weak](bool refresh, const network::ZQRNetworkClientManager::Presenter& presenter, std::function<void()> done) {
        if (auto page = weak.lock()) page->requestNetWorkDataRefresh(refresh, presenter, std::move(done));
      });
  // Kept before the first request, because the completion uses footer_.
  header_ = controls.header;
  footer_ = controls.footer;
  requestNetWorkDataRefresh(true, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()), nullptr);
  configNavTitle(titleStr_);
}

void ZQRMoreFinancialViewController::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  // The kind is known by now, as the view loads before it appears. Coming back from a product page
  // runs this again and reports another exposure. An unknown kind reports nothing and leaves
  // clickName_ empty, which also silences didSelectRow().
  const Kind* kind = kindOf(wealthType_);
  clickName_ = kind ? kind->click : "";
  if (kind) shell::ZQRStatistic::zqr_exposeName(kind->expose);
}

void ZQRMoreFinancialViewController::requestNetWorkDataRefresh(
    bool refresh, const network::ZQRNetworkClientManager::Presenter& statePresenter,
    std::function<void()> responseBlock) {
  // Asks whether the load may start and, if so, for which page; a refusal still calls the block,
  // so the control does not go on spinning.
  const auto ticket = paging_.begin(refresh);
  if (!ticket) {
    // A load-more waits for the running refresh to end.
    if (responseBlock) responseBlock();
    return;
  }
  // The kind is sent as decimal text, even one that kindOf() does not know; such products then
  // appear in plain base cells.
  ZQRProductNetwork::fetchMoreWealthProductType(
      std::to_string(wealthType_), kPageSize, ticket->pageNo, std::string(), statePresenter,
      pageCompletion<ZQRMoreFinancialViewController>(
          self(), &ZQRMoreFinancialViewController::paging_, *ticket, responseBlock,
          [](ZQRMoreFinancialViewController& list, const ListPaging::Ticket& ticket,
             const std::shared_ptr<model::ZQRNetworkModel>& object) {
            // The old products stay visible until the reply is handled. Resetting the footer here,
            // before the last-page check below, lets a refreshed list load more again, while a
            // refresh whose first page is also the last is marked complete once more.
            if (ticket.refresh) {
              list.list_.clear();
              if (const Kind* kind = kindOf(list.wealthType_)) shell::ZQRStatistic::zqr_exposeName(kind->expose);
              list.footer_->resetNoMoreData();
            }
            auto reply = std::dynamic_pointer_cast<ZQRMoreWealthListModel>(object);
            if (reply && reply->dataList) {
              for (const auto& item : *reply->dataList) {
                // Copies the item into an object of its own, so a cell or a tap can hold it after
                // the reply is gone or list_ is cleared.
                list.list_.push_back(std::make_shared<ZQRSingleProductModel>(item));
              }
            }
            // A reply of another type leaves the footer able to load more.
            if (reply && reply->lastPage) list.footer_->endRefreshingWithNoMoreData();
            list.solidFinancialTableView_->reloadData();
          }));
}

void ZQRMoreFinancialViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) {
  requestNetWorkDataRefresh(true, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()), nullptr);
}

void ZQRMoreFinancialViewController::transferToWebViewControllerWithOriginalUrl(
    const std::string& url, const std::string& title, const std::optional<std::string>& statisInfo) {
  producttaps::openWebPage(url, title, statisInfo, navigationController());
}

std::shared_ptr<uikit::TableViewCell> ZQRMoreFinancialViewController::cellForRow(uikit::TableView& table,
                                                                                uikit::IndexPath indexPath) {
  const Kind* kind = kindOf(wealthType_);
  std::shared_ptr<ui::ZRQBaseTableViewCell> cell;
  if (kind) {
    cell = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(table.dequeueReusableCell(kind->cellClass));
    // With nothing to reuse, the cell comes from the layout that belongs to this kind.
    if (!cell) cell = loadWealthProductCell(kind->layoutIndex, self());
  } else {
    cell = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(table.dequeueReusableCell("ZRQBaseTableViewCell"));
    if (!cell) cell = std::make_shared<ui::ZRQBaseTableViewCell>(uikit::TableViewCell::Style::Default, "ZRQBaseTableViewCell");
  }
  // A section beyond the list gets its cell back without new data instead of reading past the end.
  if (indexPath.section >= 0 && indexPath.section < static_cast<int>(list_.size())) {
    cell->initWithData(list_[indexPath.section], indexPath);
  }
  return cell;
}

double ZQRMoreFinancialViewController::heightForRow(uikit::TableView&, uikit::IndexPath) {
  const Kind* kind = kindOf(wealthType_);
  // An unknown kind gets the default height, to go with the plain cell that cellForRow() gives it.
  return kind ? kind->height : uikit::TableView::kDefaultRowHeight;
}

void ZQRMoreFinancialViewController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  // Done before the range check, so the highlight goes away even when no product is found.
  table.deselectRow(indexPath, true);
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(list_.size())) return;
  const auto item = list_[indexPath.section];
  // Reported before the product opens, under the name chosen in viewWillAppear().
  if (!clickName_.empty()) {
    shell::ZQRStatistic::zqr_clickName(clickName_, producttaps::targetPageName(*item), producttaps::clickParams(*item));
  }
  producttaps::openProduct(*item, navigationController());
}

}  // namespace qf::wealth
