/*
 * Runs the wealth list: it fetches the product classes, turns them into table sections and sends
 * taps on to product pages or a longer list. reloadSouce flattens each class into rows, adding
 * title and "more" entries of its own, and the table callbacks then read those rows by index path.
 * Row kind and class type together pick the cell, its height and the tap's action, so those
 * callbacks have to agree. The page also steers the navigation bar of the enclosing product tab,
 * depending on whether a top product exists and whether this page is the one in front.
 */
#include "features/wealth/ZQRWealthListViewController.h"

#include <algorithm>

#include "features/wealth/ProductTaps.h"
#include "features/wealth/WealthCellLayouts.h"
#include "features/wealth/ZQRMoreFinancialViewController.h"
#include "features/wealth/ZQRMoreTableViewCell.h"
#include "features/wealth/ZQRProductViewController.h"
#include "features/wealth/ZQRTitleTableViewCell.h"
#include "features/wealth/models/ZQRWealthListModel.h"
#include "features/wealth/net/ZQRProductNetwork.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {
namespace {

// The initialiser is there for its side effect, registering the page by name along with its base
// class's name; the bool is not read.
[[maybe_unused]] const bool registeredZQRWealthListViewController =
    platform::ClassRegistry::shared().registerType<ZQRWealthListViewController, uikit::ViewController>(
        "ZQRWealthListViewController", "ZQRBaseViewController");

using uikit::Color;
using uikit::IndexPath;

// Indexes of the shared cell layout.
enum CellIndex : size_t { kTopCard = 0, kPictureCard = 1, kFixedCard = 2, kCurrentCard = 3, kMoreRow = 4, kTitleRow = 5 };

Color barBlue() { return Color::rgb(17, 123, 206); }

// What a section kind's "more" row says and opens.
struct MoreRow {
  const char* click;
  const char* target;
  const char* title;  // nullptr: the more list does not open
  int64_t wealthType;
};

// The wealthType passed on is not the class type: 2 becomes 1, 4 becomes 2, and only 3 stays 3.
// Other classes borrow the fixed-term statistic names but have no title, so a tap is counted and
// nothing opens.
MoreRow moreRowOf(int64_t classType) {
  switch (classType) {
    case 2:
      return {"MoreActiveFinancialListClick", "MoreActiveFinancialListExpose", "活动理财", 1};
    case 3:
      return {"MoreCurrentFinancialListClick", "MoreCurrentFinancialListExpose", "活期理财", 3};
    case 4:
      return {"MoreFixedFinancialListClick", "MoreFixedFinancialListExpose", "定期理财", 2};
    default:
      return {"MoreFixedFinancialListClick", "MoreFixedFinancialListExpose", nullptr, 0};
  }
}

// The bottom line is made once per cell; a reused cell moves its start.
void setBottomLineInset(ui::ZRQBaseTableViewCell& cell, double left) {
  cell.initSeparatorLineWithEdgeInsets({0, left, 0, 0});
  // The line's own constraint is found by its item and attribute. A cell first used with an inset
  // of 15 and now reused above a "more" row goes to 0 this way.
  for (const auto& constraint : cell.contentView()->constraints()) {
    if (constraint->firstItem() == cell.separatorLine && constraint->firstAttribute() == uikit::LayoutAttribute::Left)
      constraint->setConstant(left);
  }
}

// Fallback for rows with no matching card, so that the table still gets a cell. New cells carry
// the same identifier that is asked for here, which lets them be reused.
std::shared_ptr<ui::ZRQBaseTableViewCell> plainCell(uikit::TableView& table) {
  if (auto cell = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(table.dequeueReusableCell("ZRQBaseTableViewCell")))
    return cell;
  return std::make_shared<ui::ZRQBaseTableViewCell>(uikit::TableViewCell::Style::Default, "ZRQBaseTableViewCell");
}

}  // namespace

void ZQRWealthListViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  isTopProcts_ = 0;
  // Stays false until scrollTOCurrentViewController reports this page in front; until then
  // reloadSouce leaves the tab's bar colour alone.
  canChageColor_ = false;
  mainTableView_ = std::make_shared<uikit::TableView>(view()->bounds(), uikit::TableView::Style::Grouped);
  view()->addSubview(mainTableView_);
  const auto edges = mainTableView_->pinEdges(view());
  // Relies on pinEdges returning the top edge first. reloadSouce moves it, and its later users
  // check for null.
  topConstraint_ = edges.empty() ? nullptr : edges.front();
  mainTableView_->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  mainTableView_->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  mainTableView_->setTableFooterView(std::make_shared<uikit::View>());
  mainTableView_->contentInset = {0, 0, 49, 0};

  // The page holds the header and the header holds this block, so a strong capture would keep the
  // page alive for good.
  std::weak_ptr<ZQRWealthListViewController> weak = self();
  refreshHeader_ = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    // A pull shows failures as a message over the current list, while the first load further down
    // uses the default state views. The spinner is stopped in the response block, which runs after
    // a failure as well.
    page->requestNetWorkDataRefresh(true, network::ZQRNetworkErrorMessagePresenter::initWithMessage(page->view()),
                                    [weak](bool) {
                                      shell::ZQRStatistic::zqr_exposeName("ZQRWealthListViewController");
                                      if (auto alive = weak.lock(); alive && alive->refreshHeader_)
                                        alive->refreshHeader_->endRefreshing();
                                    });
  });
  mainTableView_->addSubview(refreshHeader_);
  if (auto tab = productTab()) tab->changeNavationBarBankgroudColor(Color::clear());
  requestNetWorkDataRefresh(true, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()), nullptr);
}

// Null when the parent is gone or is another kind of page; each caller checks for that.
std::shared_ptr<ZQRProductViewController> ZQRWealthListViewController::productTab() const {
  return std::dynamic_pointer_cast<ZQRProductViewController>(fatherViewController.lock());
}

// The leading bool is ignored. The response block is told true whatever the outcome, since it
// marks the end of the request and not its success.
void ZQRWealthListViewController::requestNetWorkDataRefresh(
    bool, const network::ZQRNetworkClientManager::Presenter& statePresenter, std::function<void(bool)> responseBlock) {
  std::weak_ptr<ZQRWealthListViewController> weak = self();
  ZQRProductNetwork::fetchWealthProjectStatePresenter(
      statePresenter, [weak, responseBlock](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // The reply may come after the page is gone; then the response block is skipped too.
        auto page = weak.lock();
        if (!page) return;
        if (responseBlock) responseBlock(true);
        // After a failure, or a reply of another model type, the old sections stay on screen.
        if (!success) return;
        shell::ZQRStatistic::zqr_exposeName("ZQRWealthListViewController");
        if (auto model = std::dynamic_pointer_cast<ZQRWealthListModel>(object)) page->reloadSouce(*model);
      });
}

void ZQRWealthListViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) {
  requestNetWorkDataRefresh(true, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()), nullptr);
}

// Rebuilds all sections from the reply. Rows come in the order title, products, "more": a named
// class of type 3 with 3 products and a totalCount of 5 gives 1 + 3 + 1 = 5 rows.
void ZQRWealthListViewController::reloadSouce(const ZQRWealthListModel& model) {
  souceArray_.clear();
  isTopProcts_ = 0;
  // A missing class list counts as empty and clears the table.
  for (const auto& item : model.productClassList.value_or(std::vector<ZQRSingleItemModel>{})) {
    Section section{item, {}};
    if (item.productList) {
      if (item.classType == 1 && !item.productList->empty()) {
        isTopProcts_ = 1;
        // One exposure is counted for each top product, not one for the section.
        for (size_t i = 0; i < item.productList->size(); ++i) shell::ZQRStatistic::zqr_exposeName("TopFinancialExpose");
      }
      for (const auto& product : *item.productList) section.rows.push_back(std::make_shared<ZQRSingleProductModel>(product));
      // The cast keeps the comparison signed. 3 products of 5 add a "more" row; 3 of 3 do not.
      if (static_cast<int64_t>(item.productList->size()) < item.totalCount) {
        auto more = std::make_shared<ZQRSingleProductModel>();
        more->classType = item.classType;
        more->isMoreBtn = true;
        section.rows.push_back(more);
      }
      // Put in front after the other rows are in place, moving them down by one. A named class
      // whose list is present but empty still gets its title.
      if (item.classType > 1 && !item.className.empty()) {
        auto title = std::make_shared<ZQRSingleProductModel>();
        title->classType = item.classType;
        title->isTitle = true;
        section.rows.insert(section.rows.begin(), title);
      }
    }
    // A class without a product list is kept as a section with no rows.
    souceArray_.push_back(std::move(section));
  }

  auto tab = productTab();
  // With a top product the table starts at 0 beneath a clear bar; otherwise it starts at
  // kTopWithoutTopProduct and the bar is blue. The colour changes only while this page is in
  // front, but the offset is set in either case, ready for when it comes forward.
  if (isTopProcts_) {
    if (canChageColor_ && tab) tab->changeNavationBarBankgroudColor(Color::clear());
    if (topConstraint_) topConstraint_->setConstant(0);
  } else {
    if (canChageColor_ && tab) tab->changeNavationBarBankgroudColor(barBlue());
    // The shorter screen side is used, so the bar gets the portrait width even if the screen is
    // wider than tall.
    if (tab && tab->navigationBar)
      tab->navigationBar->setFrame({0, 0, std::min(uikit::Screen::width(), uikit::Screen::height()), 64});
    if (topConstraint_) topConstraint_->setConstant(kTopWithoutTopProduct);
  }
  if (refreshHeader_) refreshHeader_->endRefreshing();
  // Comes last because the table callbacks read souceArray_ and have to see the finished sections.
  if (mainTableView_) mainTableView_->reloadData();
}

// An index below 1 means this page is in front. Any other index, or no product tab, stops
// reloadSouce from recolouring the bar.
void ZQRWealthListViewController::scrollTOCurrentViewController(int64_t index) {
  auto tab = productTab();
  if (index >= 1 || !tab) {
    canChageColor_ = false;
    return;
  }
  canChageColor_ = true;
  if (mainTableView_) tab->setCurrentContenOffset(mainTableView_->contentOffset());
  // Reads back what reloadSouce set: the constant is 0 when there is a top product, so a larger
  // one stands for the blue bar.
  if (topConstraint_ && topConstraint_->constant() > 1) {
    tab->changeNavationBarBankgroudColor(barBlue());
  } else {
    tab->navationBarBankgroudColor = Color::clear();
  }
  shell::ZQRStatistic::zqr_exposeName("ZQRWealthListViewController");
}

void ZQRWealthListViewController::transferToWebViewControllerWithOriginalUrl(
    const std::string& url, const std::string& title, const std::optional<std::string>& statisInfo) {
  producttaps::openWebPage(url, title, statisInfo, navigationController());
}

// Bounds-checked lookup shared by the table callbacks. The pointer belongs to souceArray_ and must
// not be kept past the next reloadSouce, which clears it.
const ZQRSingleProductModel* ZQRWealthListViewController::entry(IndexPath indexPath) const {
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(souceArray_.size())) return nullptr;
  const auto& rows = souceArray_[indexPath.section].rows;
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return nullptr;
  return rows[indexPath.row].get();
}

int ZQRWealthListViewController::numberOfSections(uikit::TableView&) { return static_cast<int>(souceArray_.size()); }

int ZQRWealthListViewController::numberOfRows(uikit::TableView&, int section) {
  return section >= 0 && section < static_cast<int>(souceArray_.size())
             ? static_cast<int>(souceArray_[section].rows.size())
             : 0;
}

std::shared_ptr<uikit::TableViewCell> ZQRWealthListViewController::cellForRow(uikit::TableView& table,
                                                                             IndexPath indexPath) {
  const auto* product = entry(indexPath);
  if (!product) return plainCell(table);
  const auto& section = souceArray_[indexPath.section];
  const int64_t classType = section.item.classType;
  const auto data = section.rows[indexPath.row];
  // Reuses a cell by name or loads one by its index in the shared layout. Name and index must
  // stand for the same kind of cell, as the title and "more" branches cast the result and use it
  // at once.
  auto cellOf = [&](const std::string& name, size_t index) {
    auto cell = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(table.dequeueReusableCell(name));
    return cell ? cell : loadWealthProductCell(index, self());
  };
  const std::string moreText = "更多" + section.item.className;

  std::shared_ptr<ui::ZRQBaseTableViewCell> cell;
  if (classType == 1) {
    cell = cellOf("ZQRWealthTopProductTableViewCell", kTopCard);
    cell->initWithData(data, indexPath);
  } else if (classType >= 2 && classType <= 4 && product->isTitle) {
    auto title = std::dynamic_pointer_cast<ZQRTitleTableViewCell>(cellOf("ZQRTitleTableViewCell", kTitleRow));
    title->setTitle(section.item.className);
    if (classType != 2) title->initSeparatorLine();
    cell = title;
  } else if (classType >= 2 && classType <= 4 && product->isMoreBtn) {
    auto more = std::dynamic_pointer_cast<ZQRMoreTableViewCell>(cellOf("ZQRMoreTableViewCell", kMoreRow));
    more->initWithData(data, indexPath);
    if (classType == 2) {
      more->setBtnText(moreText);
      more->initTopLine();
      more->topLine->hidden = false;
    } else {
      more->initSeparatorLine();
      more->setBtnText(moreText);
    }
    cell = more;
  } else if (classType == 2) {
    // Tested before projectType, so an entry marked empty gets the picture card whatever its type.
    if (product->isEmpty) {
      cell = cellOf("ZQRWealthProductTableViewCell", kPictureCard);
    } else if (product->projectType == 1) {
      cell = cellOf("ZQRWealthFixedProductTableViewCell", kFixedCard);
    } else if (product->projectType == 4) {
      cell = cellOf("ZQRWealthCurrentProductTableViewCell", kCurrentCard);
    } else {
      return plainCell(table);
    }
    cell->initWithData(data, indexPath);
  } else if (classType == 3 || classType == 4) {
    cell = classType == 3 ? cellOf("ZQRWealthCurrentProductTableViewCell", kCurrentCard)
                          : cellOf("ZQRWealthFixedProductTableViewCell", kFixedCard);
    cell->initWithData(data, indexPath);
    // The last product before a "more" row gets a line across the full width, the others one that
    // starts at 15. With title, A, B and "more", A has 15 and B has 0.
    const bool aboveMore = indexPath.row + 1 < static_cast<int>(section.rows.size()) &&
                           section.rows[indexPath.row + 1]->isMoreBtn;
    setBottomLineInset(*cell, aboveMore ? 0.0 : 15.0);
  } else {
    return plainCell(table);
  }
  if ((classType == 3 || classType == 4) && cell->separatorLine) {
    // Set both ways on each pass, since a reused cell may have been the last row of its section
    // before.
    cell->separatorLine->hidden = indexPath.row + 1 == static_cast<int>(section.rows.size());
  }
  return cell;
}

// Follows the same branches as cellForRow; a new row kind needs a case in both. 155 and 123 match
// heightForCell of the fixed and current cards.
double ZQRWealthListViewController::heightForRow(uikit::TableView&, IndexPath indexPath) {
  const auto* product = entry(indexPath);
  if (!product) return uikit::TableView::kDefaultRowHeight;
  const int64_t classType = souceArray_[indexPath.section].item.classType;
  // Later activity rows keep 10 pt apart; the first one starts the section.
  const double firstRowLess = indexPath.row == 0 ? 10 : 0;
  // The first top card is 230 high, later ones 230 - 64 + 10 = 176.
  if (classType == 1) return indexPath.row == 0 ? 230 : 230 - 64 + 10;
  if (classType < 2 || classType > 4) return 44;
  if (product->isTitle || product->isMoreBtn) return 44;
  if (classType == 2) {
    if (product->isEmpty) return 170 - firstRowLess;
    // 165 for a later row and 155 for row 0. Under a title no product is at row 0, so they all get
    // 165.
    if (product->projectType == 1) return 155 + 10 - firstRowLess;
    if (product->projectType == 4) return 123 + 10 - firstRowLess;
    return 44;
  }
  return classType == 3 ? 123 : 155;
}

void ZQRWealthListViewController::didSelectRow(uikit::TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto* product = entry(indexPath);
  if (!product) return;
  const int64_t classType = souceArray_[indexPath.section].item.classType;
  // Handled before the product code below, because a "more" entry has no product to open.
  if (product->isMoreBtn) {
    const MoreRow more = moreRowOf(classType);
    // Counted before the title check, so the tap is recorded even when no list opens.
    shell::ZQRStatistic::zqr_clickName(more.click, std::string(more.target));
    if (!more.title) return;
    auto page = std::make_shared<ZQRMoreFinancialViewController>();
    page->setWealthType(more.wealthType);
    page->setTitleStr(more.title);
    page->hidesBottomBarWhenPushed = true;
    if (auto nav = navigationController()) nav->push(page, true);
    return;
  }
  // Built once for the statistics below. The current-deposit class sends none of it, and the
  // activity class adds the name of the target page.
  const auto params = producttaps::clickParams(*product);
  switch (classType) {
    case 1:
      shell::ZQRStatistic::zqr_clickName("TopFinancialClick", std::nullopt, params);
      break;
    case 2:
      shell::ZQRStatistic::zqr_clickName("ActiveFinancialClick", producttaps::targetPageName(*product), params);
      break;
    case 3:
      shell::ZQRStatistic::zqr_clickName("CurrentFinancialListClick", std::nullopt);
      break;
    default:
      shell::ZQRStatistic::zqr_clickName("FixedFinancialCellBtnClick", std::nullopt, params);
      break;
  }
  producttaps::openProduct(*product, navigationController());
}

void ZQRWealthListViewController::scrollViewDidScroll(uikit::ScrollView& scrollView) {
  auto tab = productTab();
  if (!tab) return;
  // With a top product the tab works out the bar's colour from the scroll offset. Without one the
  // stored colour is put back on each scroll, so the bar does not change with the offset.
  if (isTopProcts_) {
    tab->weathListnavationBarBankGroundColorWithOffset(scrollView.contentOffset());
  } else if (tab->navigationBar) {
    tab->navigationBar->backgroundColor = tab->navationBarBankgroudColor;
  }
}

}  // namespace qf::wealth
