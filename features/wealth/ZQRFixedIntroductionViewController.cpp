/*
 * Shows a product's description or its investments in one table, switched by two buttons in the
 * section header. seleIndexPath() must come first, since viewDidLoad() uses the product for the
 * title and the first request and the index for the opening tab. shownTab_ decides what the table
 * callbacks answer, so a switch sets it and then reloads. Investments gather in list_ whichever
 * tab is shown, and pageNo_ names the page to ask for next.
 */
#include "features/wealth/ZQRFixedIntroductionViewController.h"

#include "features/wealth/ZQRFixedFinacialTableViewCell.h"
#include "features/wealth/models/ZQRProjectInvestmentPageModel.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

[[maybe_unused]] const bool registeredZQRFixedIntroductionViewController =
    platform::ClassRegistry::shared().registerType<ZQRFixedIntroductionViewController, uikit::ViewController>(
        "ZQRFixedIntroductionViewController", "ZQRBaseViewController");

const Color kIntroductionBlue = Color::rgb(37, 145, 255);
const Color kIntroductionGrey = Color::rgb(102, 102, 102);

}  // namespace

void ZQRFixedIntroductionViewController::seleIndexPath(int64_t index, std::shared_ptr<ZQRProjectDetailModel> product) {
  indexPath_ = index;
  product_ = std::move(product);
}

void ZQRFixedIntroductionViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  auto self = std::static_pointer_cast<ZQRFixedIntroductionViewController>(sharedController());
  std::weak_ptr<ZQRFixedIntroductionViewController> weak = self;
  // Without a product the title is just the suffix.
  configNavTitle((product_ ? product_->displayName : std::string()) + "详情");

  // Built once and returned by viewForHeader(); its height of 44 matches heightForHeader().
  sectionHeradView = std::make_shared<uikit::View>(Rect{0, 0, w, 44});
  sectionHeradView->backgroundColor = Color::white();
  const char* titles[2] = {"产品信息", "投资列表"};
  for (int i = 0; i < 2; ++i) {
    auto button = std::make_shared<uikit::Button>(Rect{w / 2 * i, 0, w / 2, 43});
    // The tag is the tab number, which the click handler passes on to sectionBtnClick().
    button->tag = i;
    button->setTitle(titles[i]);
    button->setTitleColor(kIntroductionGrey);
    button->setTitleColor(kIntroductionBlue, uikit::Selected);
    button->addAction(
        [weak](uikit::Control& c) {
          if (auto page = weak.lock()) page->sectionBtnClick(c.tag);
        },
        uikit::TouchUpInside);
    sectionHeradView->addSubview(button);
    setionBtns[i] = button;
  }
  // A provisional frame: placeLine() moves the line to the bottom of the header before this method
  // ends.
  lineView = std::make_shared<uikit::View>(Rect{0, 0, w / 2, 1.5});
  lineView->backgroundColor = kIntroductionBlue;
  sectionHeradView->addSubview(lineView);

  introductionTableView = std::make_shared<uikit::TableView>(view()->bounds());
  introductionTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  introductionTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));
  introductionTableView->setTableFooterView(std::make_shared<uikit::View>());
  introductionTableView->separatorColor = Color::rgb(226, 226, 226);
  view()->addSubview(introductionTableView);

  loadInvestments(nullptr);

  // Loads only when pulled: the footer does not start on sight.
  footer = uikit::RefreshComponent::withRefreshingBlock<uikit::RefreshAutoFooter>([weak] {
    auto page = weak.lock();
    // On the description tab there is nothing to page through, so a pull is ended at once without
    // a request.
    if (!page || page->shownTab_ != 1) {
      if (page) page->footer->endRefreshing();
      return;
    }
    page->loadInvestments([weak](bool) {
      if (auto alive = weak.lock()) {
        // Leaves the no-more-data state alone, which ending the refresh could otherwise overwrite.
        if (alive->footer->state() != uikit::RefreshState::NoMoreData) alive->footer->endRefreshing();
      }
    });
  });
  footer->setAutomaticallyRefresh(false);
  introductionTableView->addSubview(footer);
  placeLine(indexPath_ == 0 ? 0 : 1);
  // Comes last because it reloads the table and sets the footer, so both must exist. An index
  // other than 0 opens the investments tab.
  sectionBtnClick(indexPath_ == 0 ? 0 : 1);
}

void ZQRFixedIntroductionViewController::loadInvestments(std::function<void(bool)> done) {
  if (!product_) return;
  // Page 1 shows no message of its own (the client passes no presenter for it).
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessage(view());
  // Held weakly, so a request still running does not keep a closed page alive; its reply is then
  // dropped.
  std::weak_ptr<ZQRFixedIntroductionViewController> weak =
      std::static_pointer_cast<ZQRFixedIntroductionViewController>(sharedController());
  ZQRFixedPrefixHeard::fetchProjectInvestmentsPageWithDisplayCode(
      product_->displayCode, product_->venderCode, pageNo_, kPageSize, presenter,
      [weak, done](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        auto reply = std::dynamic_pointer_cast<ZQRProjectInvestmentPageModel>(object);
        // A failure leaves pageNo_ and list_ as they were, so the next pull asks for the same page
        // again.
        if (!success) {
          if (done) done(false);
          return;
        }
        // Runs before the footer's state is saved below, so the footer has been told to end its
        // refreshing by then.
        if (done) done(true);
        // Counts up after success only: once page 1 is in, the value is 2, the page to request
        // next.
        ++page->pageNo_;
        if (reply && reply->investmentList && !reply->investmentList->empty())
          page->list_.insert(page->list_.end(), reply->investmentList->begin(), reply->investmentList->end());
        if (reply && reply->lastPage) page->footer->endRefreshingWithNoMoreData();
        // Saved even while the description tab hides the footer, so that sectionBtnClick() can
        // restore it later.
        if (page->footer) page->footerState_ = page->footer->state();
        page->introductionTableView->reloadData();
      });
}

void ZQRFixedIntroductionViewController::placeLine(int64_t tag) {
  const double w = uikit::Screen::width();
  // The line is half a screen wide and centred under its button. With w = 400, tab 0 has its
  // centre at 100 and the line covers 0 to 200; tab 1 has 300 and 200 to 400. Vertically it runs
  // from 41.75 to 43.25, inside the header's 44.
  const double centre = tag == 0 ? w / 4 : 3 * w / 4;
  lineView->setFrame({centre - w / 4, 42.5 - 0.75, w / 2, 1.5});
}

void ZQRFixedIntroductionViewController::sectionBtnClick(int64_t tag) {
  for (const auto& b : setionBtns) b->setSelected(b->tag == tag);
  // Must be set before reloadData(), as row count, height and cell all depend on it. Tags other
  // than 0 count as tab 1.
  shownTab_ = tag == 0 ? 0 : 1;
  shell::ZQRStatistic::zqr_exposeName(shownTab_ == 1 ? "FixedFinancialInvestmentList" : "FixedFinancialInfo");
  introductionTableView->reloadData();
  if (shownTab_ == 1) {
    footer->setFooterHidden(false);
    // Brings back the state saved at the last loaded page, so a list known to be complete still
    // says so after a visit to the other tab.
    footer->setState(footerState_);
  } else {
    footer->setFooterHidden(true);
  }
  // The opening selection puts the line in place at once; later ones slide it there in 0.25
  // seconds.
  if (firstSelection_) {
    firstSelection_ = false;
    placeLine(shownTab_);
    return;
  }
  std::weak_ptr<ZQRFixedIntroductionViewController> weak =
      std::static_pointer_cast<ZQRFixedIntroductionViewController>(sharedController());
  // A copy, so the animation heads for the tab of this click even if shownTab_ changes before the
  // block runs.
  const int64_t shown = shownTab_;
  uikit::ViewAnimation::animate(0.25, 0.1, uikit::ViewAnimation::None, [weak, shown] {
    if (auto page = weak.lock()) page->placeLine(shown);
  });
}

int ZQRFixedIntroductionViewController::numberOfRows(uikit::TableView&, int) {
  if (shownTab_ == 0) return 1;
  // An empty list still has one row, which cellForRow() fills with the no-records cell; this also
  // shows while the first page is loading.
  return list_.empty() ? 1 : static_cast<int>(list_.size());
}

double ZQRFixedIntroductionViewController::heightForRow(uikit::TableView&, uikit::IndexPath) {
  // Both branches give a std::string, the type heightForCellWithData() looks for inside the
  // std::any. A bare character pointer would count as no text and give 44.
  if (shownTab_ == 0) return ZQRProductIntroduction::heightForCellWithData(product_ ? product_->desc : std::string(), 0);
  return 60;
}

std::shared_ptr<uikit::TableViewCell> ZQRFixedIntroductionViewController::cellForRow(uikit::TableView& table,
                                                                                       uikit::IndexPath indexPath) {
  const double w = uikit::Screen::width();
  if (shownTab_ == 0) {
    auto cell = std::dynamic_pointer_cast<ZQRProductIntroduction>(table.dequeueReusableCell(ZQRProductIntroduction::kIdentifier));
    if (!cell) cell = ZQRProductIntroduction::make();
    // A left inset as wide as the screen pushes the separator out of view under the description.
    cell->separatorInset = {0, w, 0, 0};
    cell->setDescription(product_ ? product_->desc : std::string());
    return cell;
  }
  if (list_.empty()) {
    // Made anew rather than dequeued, so it never mixes with the reusable investment cells.
    return ZQRIntroductionTableViewCell::noRecordsCell(w);
  }
  auto cell = std::dynamic_pointer_cast<ZQRIntroductionTableViewCell>(
      table.dequeueReusableCell(ZQRIntroductionTableViewCell::kIdentifier));
  if (!cell) cell = ZQRIntroductionTableViewCell::make();
  // The row is a valid index here: the list is not empty, and numberOfRows() reports exactly its
  // size.
  cell->initWithData(list_[static_cast<size_t>(indexPath.row)], indexPath);
  return cell;
}

}  // namespace qf::wealth
