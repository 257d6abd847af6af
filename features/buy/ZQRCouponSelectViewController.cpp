/*
 * Carries the coupon choice from the request to the delegate call. viewDidLoad builds a header and
 * two tables inside a paging view, then asks for the lists; the reply lands in listPageModel_,
 * from which both Source objects serve their rows. Header taps scroll the paging view, and Paging
 * reports a finished swipe back to the header. selectedIndexPath_ is the one record of the choice
 * and refers to rows of the usable list. Choosing a row or going back ends in popSelfAction, which
 * hands over the coupon and pops the page.
 */
#include "features/buy/ZQRCouponSelectViewController.h"

#include "features/buy/ZQRCouponInfoTableViewCell.h"
#include "features/buy/net/ZQRPromotionNetworkClient.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/ZQRNoRecordView.h"

namespace qf::buy {

using uikit::Color;
using uikit::IndexPath;
using uikit::Rect;
using uikit::TableView;

namespace {

// The constant exists for its side effect: its initialiser registers the class by name before the
// page is first asked for.
[[maybe_unused]] const bool registeredZQRCouponSelectViewController =
    platform::ClassRegistry::shared().registerType<ZQRCouponSelectViewController, uikit::ViewController>(
        ZQRCouponSelectViewController::kClassName, "ZQRBaseViewController");
// The comma expression drops the result of registerLayout and yields true, so there is a value to
// initialise the constant with.
[[maybe_unused]] const bool layoutRegisteredZQRCouponSelectViewController =
    (uikit::LayoutResources::registerLayout(ZQRCouponSelectViewController::kClassName,
                                            &ZQRCouponSelectViewController::buildLayout),
     true);

std::string couponText(const char* key) { return platform::Bundle::main().localizedString(key); }

}  // namespace

// One table's rows and taps.
class ZQRCouponSelectViewController::Source : public TableView::DataSource, public TableView::Delegate {
 public:
  // The page owns both sources, so they point back weakly; a strong pointer would form a cycle.
  Source(std::weak_ptr<ZQRCouponSelectViewController> page, bool usable) : page_(std::move(page)), usable_(usable) {}
  int numberOfRows(TableView&, int) override {
    auto page = page_.lock();
    // Until a reply has arrived there is no list, and the table shows no rows.
    if (!page || !page->listPageModel_) return 0;
    return static_cast<int>(list(*page).size());
  }
  std::shared_ptr<uikit::TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override {
    auto cell = std::dynamic_pointer_cast<ZQRCouponInfoTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = ZQRCouponInfoTableViewCell::initWithStyle(uikit::TableViewCell::Style::Default, kCellIdentifier);
    auto page = page_.lock();
    if (!page || !page->listPageModel_) return cell;
    const auto& coupons = list(*page);
    // A row outside the list gets the bare cell rather than a read past the end.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= coupons.size()) return cell;
    cell->loadCouponInfo(coupons[static_cast<size_t>(indexPath.row)]);
    // The mark is drawn from selectedIndexPath_ whenever a row is served, after loadCouponInfo, so
    // the choice survives scrolling and cell reuse. Rows of the unusable list are never marked.
    if (usable_ && page->selectedIndexPath_ == indexPath) {
      cell->updateCellUIWithCouponStatus(ZQRCouponInfoTableViewCell::kChosen);
    }
    return cell;
  }
  void didSelectRow(TableView& table, IndexPath indexPath) override {
    if (auto page = page_.lock()) page->didSelectRow(table, indexPath);
  }

 private:
  // Dereferences listPageModel_ without a test, so callers must check it first, as both do.
  const std::vector<ZQRPromotionModel>& list(ZQRCouponSelectViewController& page) const {
    return usable_ ? page.listPageModel_->avaliablePromotionList : page.listPageModel_->disAvaliablePromotionList;
  }
  std::weak_ptr<ZQRCouponSelectViewController> page_;
  bool usable_;
};

// The paging view coming to rest.
class ZQRCouponSelectViewController::Paging : public uikit::ScrollView::Delegate {
 public:
  explicit Paging(std::weak_ptr<ZQRCouponSelectViewController> page) : page_(std::move(page)) {}
  void scrollViewDidEndDragging(uikit::ScrollView&, bool willDecelerate) override {
    // A drag released with speed left is still moving; scrollViewDidEndDecelerating reports it
    // once it stops, so one swipe is not handled twice.
    if (willDecelerate) return;
    if (auto page = page_.lock()) page->pageDidEnd();
  }
  void scrollViewDidEndDecelerating(uikit::ScrollView&) override {
    if (auto page = page_.lock()) page->pageDidEnd();
  }

 private:
  std::weak_ptr<ZQRCouponSelectViewController> page_;
};

ZQRCouponSelectViewController::ZQRCouponSelectViewController() = default;
ZQRCouponSelectViewController::~ZQRCouponSelectViewController() = default;

std::shared_ptr<ZQRCouponSelectViewController> ZQRCouponSelectViewController::self() {
  return std::static_pointer_cast<ZQRCouponSelectViewController>(sharedController());
}

void ZQRCouponSelectViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  selectedIndexPath_.reset();
  // Must be read before requestList, whose completion compares the coupons with it.
  historyPromotionID_ = data ? data->selectedPromotionID() : std::nullopt;
  configNavTitle(couponText("coupon_select_navigation_title"));
  // The layout comes before the request because the completion refreshes the tables built here.
  uikit::LayoutResources::load(kClassName, sharedController());
  requestList();
}

// Builds the views on the owner itself and returns them under their outlet names. An owner of
// another class gets an empty load and is left untouched.
uikit::LayoutLoad ZQRCouponSelectViewController::buildLayout(const std::shared_ptr<uikit::Responder>& owner) {
  uikit::LayoutLoad load;
  auto page = std::dynamic_pointer_cast<ZQRCouponSelectViewController>(owner);
  if (!page) return load;
  page->buildViews();
  load.topLevelObjects = {page->headerView, page->mainScrollView};
  load.connect("avaliableTableView", page->avaliableTableView);
  load.connect("historyTableView", page->historyTableView);
  return load;
}

void ZQRCouponSelectViewController::buildViews() {
  const double width = uikit::Screen::width();
  const double height = view()->bounds().height();
  const std::string usableTitle = couponText("coupon_select_avaliable_title");
  headerView = ZQRCouponSelectHeaderView::initWithFrame(
      {0, 0, width, kHeaderHeight}, {usableTitle, couponText("coupon_select_disavaliable_title")});
  std::weak_ptr<ZQRCouponSelectViewController> weak = self();
  // The page holds the header and the header holds this block, hence the weak pointer. The block
  // receives only a title, so the usable title is captured to tell the left page from the right
  // one.
  headerView->setItemSelectedActionBlock([weak, usableTitle](const std::string& title) {
    auto page = weak.lock();
    if (!page) return;
    const double x = title == usableTitle ? 0 : page->mainScrollView->bounds().width();
    page->mainScrollView->setContentOffset({x, 0}, true);
  });
  view()->addSubview(headerView);

  mainScrollView = std::make_shared<uikit::ScrollView>(Rect{0, kHeaderHeight, width, height - kHeaderHeight});
  mainScrollView->pagingEnabled = true;
  mainScrollView->showsHorizontalScrollIndicator = false;
  // Two pages side by side: at a width of 375 the content is 750 wide and the second page starts
  // at x 375.
  mainScrollView->setContentSize({width * 2, height - kHeaderHeight});
  paging_ = std::make_shared<Paging>(weak);
  mainScrollView->setScrollDelegate(paging_);
  view()->addSubview(mainScrollView);

  avaliableSource_ = std::make_shared<Source>(weak, true);
  historySource_ = std::make_shared<Source>(weak, false);
  for (int page = 0; page < 2; ++page) {
    auto content = std::make_shared<uikit::View>(Rect{width * page, 0, width, height - kHeaderHeight});
    auto table = std::make_shared<TableView>(Rect{0, 0, width, height - kHeaderHeight});
    table->rowHeight = kRowHeight;
    table->separatorNone = true;
    table->backgroundColor = Color::clear();
    // Each table uses one source for both rows and taps, so what a row shows and what a tap on it
    // means come from the same list.
    const auto& source = page == 0 ? avaliableSource_ : historySource_;
    table->setDataSource(source);
    table->setDelegate(source);
    content->addSubview(table);
    mainScrollView->addSubview(content);
    (page == 0 ? avaliableTableView : historyTableView) = table;
  }
}

// Serves the first load and the retry from afreshNetWorkRequest. Without a product there is
// nothing to ask for, and a missing fee amount is sent as 0.
void ZQRCouponSelectViewController::requestList() {
  if (!data || !data->proBuyPageModel()) return;
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  auto page = self();
  ZQRPromotionNetworkClient::fetchUserPromotionList(
      data->proBuyPageModel()->displayCode, data->projectFeeAmount().value_or(0), presenter,
      // The completion holds the page until it has run.
      [page](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto list = std::dynamic_pointer_cast<ZQRPromotionListPageModel>(object);
        // A failure or a reply of another type leaves the earlier list and selection as they were.
        if (!success || !list) return;
        page->listPageModel_ = list;
        if (page->historyPromotionID_) {
          const auto& usable = list->avaliablePromotionList;
          // Turns the coupon ID chosen on an earlier visit into a row of the new usable list. The
          // first match wins; if none matches, the selection is not touched.
          for (size_t i = 0; i < usable.size(); ++i) {
            if (usable[i].promotionId == page->historyPromotionID_) {
              page->selectedIndexPath_ = IndexPath{0, static_cast<int>(i)};
              break;
            }
          }
        }
        // Comes after the selection is set, so the reload already draws the check mark on the
        // right row.
        page->refreshPages();
      });
}

void ZQRCouponSelectViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { requestList(); }

void ZQRCouponSelectViewController::refreshPages() {
  refreshPage(true);
  refreshPage(false);
}

// Shows either the table or the empty view for one page. The references let the same code fill and
// clear the member of whichever page is meant.
void ZQRCouponSelectViewController::refreshPage(bool usable) {
  auto& empty = usable ? avaliableEmptyView : historyEmptyView;
  auto& table = usable ? avaliableTableView : historyTableView;
  const bool none = !listPageModel_ || (usable ? listPageModel_->avaliablePromotionList.empty()
                                               : listPageModel_->disAvaliablePromotionList.empty());
  if (none) {
    if (!empty) {
      // The empty view goes into the table's container above the table and is made once; repeated
      // empty replies reuse it.
      auto container = table->superview();
      empty = ui::ZQRNoRecordView::initWithFrame(container->bounds(), uikit::Image::named("image_nocoupon"),
                                                 couponText(usable ? "coupon_no_avaiable" : "coupon_select_no_avaiable"));
      empty->backgroundColor = Color::rgb(243, 244, 248);
      container->addSubview(empty);
    }
    return;
  }
  // Resetting the pointer as well as removing the view lets a later empty reply build a new one.
  if (empty) {
    empty->removeFromSuperview();
    empty.reset();
  }
  table->reloadData();
}

// Taps in the right-hand table are ignored, since its coupons cannot be chosen.
void ZQRCouponSelectViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  if (&table != avaliableTableView.get() || !listPageModel_) return;
  // May give null for a row without a cell at hand. Then only selectedIndexPath_ changes, and
  // Source draws the state when the row is next served.
  auto cellAt = [&](IndexPath ip) {
    return std::dynamic_pointer_cast<ZQRCouponInfoTableViewCell>(avaliableTableView->cellForRow(ip));
  };
  // A tap on the chosen row clears the choice and stays on the page; going back afterwards hands
  // over no coupon.
  if (selectedIndexPath_ == indexPath) {
    if (auto cell = cellAt(indexPath)) cell->updateCellUIWithCouponStatus(ZQRCouponInfoTableViewCell::kNormal);
    selectedIndexPath_.reset();
    return;
  }
  if (selectedIndexPath_) {
    if (auto cell = cellAt(*selectedIndexPath_)) cell->updateCellUIWithCouponStatus(ZQRCouponInfoTableViewCell::kNormal);
  }
  // Must be set before popSelfAction, which reads the coupon from it.
  selectedIndexPath_ = indexPath;
  if (auto cell = cellAt(indexPath)) cell->updateCellUIWithCouponStatus(ZQRCouponInfoTableViewCell::kChosen);
  popSelfAction();
}

// Turns the resting offset into a page index: 375 / 375 gives 1, and 0 / 375 gives 0. A view
// without width would divide by zero and is skipped.
void ZQRCouponSelectViewController::pageDidEnd() {
  const double width = mainScrollView->bounds().width();
  if (width <= 0) return;
  headerView->refreshHeaderView(static_cast<int64_t>(mainScrollView->contentOffset().x / width));
}

void ZQRCouponSelectViewController::navigationBackButtonAction(uikit::Control*) { popSelfAction(); }

void ZQRCouponSelectViewController::popSelfAction() {
  // A row tap and the back button can both arrive while the page is closing; the flag lets only
  // the first one tell the delegate and pop.
  if (closed_) return;
  closed_ = true;
  if (delegate) {
    std::optional<ZQRPromotionModel> chosen;
    if (selectedIndexPath_ && listPageModel_) {
      const auto& usable = listPageModel_->avaliablePromotionList;
      // A negative row turns into a huge unsigned value, so the single test below refuses both
      // ends of the range.
      const auto row = static_cast<size_t>(selectedIndexPath_->row);
      if (row < usable.size()) chosen = usable[row];
    }
    // The delegate hears of the choice before the pop starts, and gets an empty optional when
    // nothing is chosen.
    delegate->popViewControllerWithSelectedCoupon(chosen);
  }
  if (auto nav = navigationController()) nav->pop(true);
}

}  // namespace qf::buy
