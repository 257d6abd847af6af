/*
 * Shows products page by page, one per table section, and opens the detail page of a tapped one.
 * viewDidLoad() derives title and product filter from the style, builds the table and its refresh
 * controls, and starts the first load. Later loads go through requestNetWorkDataRefresh() too,
 * which asks paging_ for a ticket before it sends anything. The completion updates list_ and
 * noProduct_ and reloads the table, whose callbacks answer from these two.
 */
#include "features/wealth/ZQRFixedFinancialViewController.h"

#include "features/wealth/PagedListControls.h"
#include "features/wealth/ProductTaps.h"
#include "features/wealth/WealthCellLayouts.h"
#include "features/wealth/ZQRFiedListTableViewCell.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRProjectPageModel.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/routing/PageInputs.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {
namespace {

// The constant exists for its initialiser, which registers the class by name before the page is
// first looked up; nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool registeredZQRFixedFinancialViewController =
    platform::ClassRegistry::shared().registerType<ZQRFixedFinancialViewController, uikit::ViewController>(
        "ZQRFixedFinancialViewController", "ZQRBaseViewController");

// The end of the list, under the last page.
std::shared_ptr<uikit::View> makeEndOfListView() {
  const double w = uikit::Screen::width();
  auto view = std::make_shared<uikit::View>(uikit::Rect{0, 0, w, 44});
  auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, w, 44});
  label->font = uikit::Font::system(12);
  label->textColor = uikit::Color::rgb(153, 153, 153);
  label->textAlignment = uikit::TextAlignment::Center;
  label->setText("没有更多产品了");
  view->addSubview(label);
  return view;
}

}  // namespace

void ZQRFixedFinancialViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  solidFinancialTableView_ = std::make_shared<uikit::TableView>(view()->bounds(), uikit::TableView::Style::Grouped);
  view()->addSubview(solidFinancialTableView_);
  solidFinancialTableView_->pinEdges(view());
  solidFinancialTableView_->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  solidFinancialTableView_->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  solidFinancialTableView_->setTableFooterView(std::make_shared<uikit::View>());
  solidFinancialTableView_->contentInset = {0, 0, 49, 0};
  solidFinancialTableView_->backgroundColor = view()->backgroundColor;
  // Built once and kept in a field, because the completion swaps it in under the last page and a
  // refresh takes it out again.
  tableFoterView_ = makeEndOfListView();
  tableFoterView_->backgroundColor = view()->backgroundColor;

  // Style 1 asks for property "2"; every other value, not just 0, falls to the second branch and
  // asks for "1,3". The filter has to be set before the request at the end of this method, which
  // sends it.
  if (financialStyle_ == 1) {
    configNavTitle("员工专享理财");
    projectProperties_ = "2";
    auto close = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 60, 40});
    close->setImage(uikit::Image::named("closeMessage"));
    // The action holds the page weakly, so the button does not keep a closed page alive.
    std::weak_ptr<ZQRFixedFinancialViewController> weak = self();
    close->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->leftButtonClick();
        },
        uikit::TouchUpInside);
    shell::navigation::setNavigationLeftView(sharedController(), close);
  } else {
    configNavTitle("定期理财");
    projectProperties_ = "1,3";
  }

  std::weak_ptr<ZQRFixedFinancialViewController> weak = self();
  auto controls = installPagedListControls(
      *solidFinancialTableView_, view(),
      [weak](bool refresh, const network::ZQRNetworkClientManager::Presenter& presenter, std::function<void()> done) {
        if (auto page = weak.lock()) page->requestNetWorkDataRefresh(refresh, presenter, std::move(done));
      });
  // Both controls are stored before the first request, since its completion works on footer_.
  header_ = controls.header;
  footer_ = controls.footer;
  // Stays hidden until a reply shows that there may be more to load.
  footer_->setFooterHidden(true);
  requestNetWorkDataRefresh(true, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()), nullptr);
}

void ZQRFixedFinancialViewController::leftButtonClick() {
  if (auto nav = navigationController()) nav->popToRoot(true);
}

void ZQRFixedFinancialViewController::requestNetWorkDataRefresh(
    bool refresh, const network::ZQRNetworkClientManager::Presenter& statePresenter,
    std::function<void()> responseBlock) {
  // No ticket means that this load may not start now. The block is still called, so the control
  // that asked can end its refreshing state.
  const auto ticket = paging_.begin(refresh);
  if (!ticket) {
    if (responseBlock) responseBlock();
    return;
  }
  // The completion captures nothing: page and ticket come in as arguments, and the ticket tells it
  // whether this load was a refresh or a further page.
  ZQRFixedPrefixHeard::fetchProjectsPageWithPageNo(
      ticket->pageNo, kPageSize, projectProperties_, statePresenter,
      pageCompletion<ZQRFixedFinancialViewController>(
          self(), &ZQRFixedFinancialViewController::paging_, *ticket, responseBlock,
          [](ZQRFixedFinancialViewController& list, const ListPaging::Ticket& ticket,
             const std::shared_ptr<model::ZQRNetworkModel>& object) {
            auto& table = *list.solidFinancialTableView_;
            // Old products go when the reply is handled, not when the request is sent, so they
            // stay on screen meanwhile. The no-more mark and the end-of-list view belong to the
            // old list and are undone with it; the last-page check below may set both again.
            if (ticket.refresh) {
              list.list_.clear();
              list.footer_->resetNoMoreData();
              table.setTableFooterView(std::make_shared<uikit::View>());
            }
            auto reply = std::dynamic_pointer_cast<ZQRProjectPageModel>(object);
            // A reply of another type, or one without a list, adds nothing.
            if (reply && reply->proModelList) {
              for (const auto& item : *reply->proModelList) {
                list.list_.push_back(std::make_shared<ZQRProjectDetailModel>(item));
              }
            }
            // Judged by the whole list after appending, so an empty later page does not bring up
            // the no-product row while earlier products are there.
            list.noProduct_ = list.list_.empty();
            // The last page swaps the load-more footer for the end-of-list view. With 23 products
            // in pages of 10, 10 and 3, a reply flagged as last on page 3 does this, while pages 1
            // and 2 show the footer.
            if (reply && reply->lastPage) {
              list.footer_->endRefreshingWithNoMoreData();
              list.footer_->setFooterHidden(true);
              table.setTableFooterView(list.tableFoterView_);
            } else {
              list.footer_->setFooterHidden(false);
            }
            table.reloadData();
          }));
}

void ZQRFixedFinancialViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) {
  requestNetWorkDataRefresh(true, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()), nullptr);
}

int ZQRFixedFinancialViewController::numberOfSections(uikit::TableView&) {
  // Before the first reply noProduct_ is false and list_ empty, which makes 0 sections: the table
  // stays blank rather than claiming that there is nothing.
  return noProduct_ ? 1 : static_cast<int>(list_.size());
}

std::shared_ptr<uikit::TableViewCell> ZQRFixedFinancialViewController::cellForRow(uikit::TableView& table,
                                                                                 uikit::IndexPath indexPath) {
  // The no-product row is sought in three steps: a reusable cell, then one from the layout, then
  // one made in code, so this branch returns a cell even without a usable layout.
  if (noProduct_) {
    if (auto cell = table.dequeueReusableCell("ZQRSolidNoneTableViewCell")) return cell;
    if (auto fromLayout = uikit::LayoutResources::load("ZQRSolidNoneTableViewCell", self()).first()) {
      if (auto cell = std::dynamic_pointer_cast<uikit::TableViewCell>(fromLayout)) return cell;
    }
    return std::make_shared<ui::ZQRSolidNoneTableViewCell>(uikit::TableViewCell::Style::Default,
                                                            "ZQRSolidNoneTableViewCell");
  }
  auto cell = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(table.dequeueReusableCell(kFiedListCellLayout));
  if (!cell) {
    // Runs before the load so that the wealth cell layouts are registered by then.
    registerWealthCellLayouts();
    cell = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(
        uikit::LayoutResources::load(kFiedListCellLayout, self()).first());
  }
  // The section number is the index into list_, so it is checked against the current size before
  // the lookup.
  if (cell && indexPath.section >= 0 && indexPath.section < static_cast<int>(list_.size())) {
    cell->initWithData(list_[indexPath.section], indexPath);
  }
  return cell;
}

double ZQRFixedFinancialViewController::heightForRow(uikit::TableView&, uikit::IndexPath) {
  return noProduct_ ? ui::ZQRSolidNoneTableViewCell::heightForCell() : ZQRFiedListTableViewCell::heightForCell();
}

void ZQRFixedFinancialViewController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  // The no-product row is section 0 too but has no product behind it, so a tap on it ends here.
  if (noProduct_ || list_.empty() || indexPath.section < 0 || indexPath.section >= static_cast<int>(list_.size()))
    return;
  table.deselectRow(indexPath, true);
  // Copies the shared pointer, which keeps the product alive here even if list_ is cleared.
  const auto item = list_[indexPath.section];
  auto page = platform::ClassRegistry::shared().create<uikit::ViewController>(producttaps::kFixedDetailPage);
  if (auto nav = navigationController(); page && nav) {
    page->hidesBottomBarWhenPushed = true;
    // The product is handed over before the push, so the page has it when it comes on screen. A
    // page that does not implement the input interface is still pushed, without it.
    if (auto input = std::dynamic_pointer_cast<shell::ZQRProjectDetailInput>(page)) input->setProjectDetailMoel(item);
    nav->push(page, true);
  }
  // Both codes always go along, "" for an absent one.
  shell::ZQRStatistic::zqr_clickName("FixedFinancialCellBtnClick", std::nullopt,
                                     {{"displaycode", item->displayCode}, {"vendercode", item->venderCode}});
}

}  // namespace qf::wealth
