/*
 * Shows the growth records as a paged table. viewDidLoad and the refresh header ask for page 1,
 * the footer for the next page, and request passes the reply to handleReply. That method alone
 * changes model and muArr, then decides whether the table or a placeholder is seen. The table
 * reads its rows from muArr.
 */
#include "features/mine/ZQRGrowCountVc.h"

#include "features/mine/ZQRGrowCell.h"
#include "features/mine/ZQRGrowRecord.h"
#include "features/mine/ZQRMemberNet.h"
#include "platform/ui/Screen.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::mine {

using uikit::Color;
using uikit::Rect;

void ZQRGrowCountVc::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("成长值记录");
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  table = std::make_shared<uikit::TableView>(Rect{0, 0, w, h - kBarHeight}, uikit::TableView::Style::Plain);
  table->backgroundColor = Color::rgb(243, 244, 248);
  table->separatorNone = true;
  // Stays hidden until handleReply has records to show.
  table->hidden = true;
  auto me = self();
  table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(me));
  table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(me));
  view()->addSubview(table);

  std::weak_ptr<ZQRGrowCountVc> weak = me;
  refreshHeader = ui::ZQRRefreshHeader::headerWithRefreshingBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    page->request(true);
    shell::ZQRStatistic::zqr_exposeName(shell::zqr_widget_name(std::static_pointer_cast<uikit::ViewController>(page)));
  });
  table->addSubview(refreshHeader);
  loadMoreFooter = ui::ZQRLoadMoreFooter::pullOnlyFooterWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) page->request(false);
  });
  table->addSubview(loadMoreFooter);
  loadMoreFooter->setFooterHidden(true);
  request(true);
}

void ZQRGrowCountVc::request(bool refresh) {
  // Clears a placeholder left by an earlier reply, so that it does not cover the new result.
  removeRecordOrNetWorkView();
  // model is replaced only on success, so after a failed load the footer asks for the same page
  // again.
  const int64_t pageNo = refresh || !model ? 1 : model->nextPage();
  std::weak_ptr<ZQRGrowCountVc> weak = self();
  ZQRMemberNet::fetchMemberGrowRecordListWithPageNo(
      pageNo, [weak, refresh](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        if (auto page = weak.lock()) page->handleReply(refresh, success, object);
      });
}

void ZQRGrowCountVc::handleReply(bool refresh, bool success, const std::shared_ptr<model::ZQRNetworkModel>& object) {
  auto reply = std::dynamic_pointer_cast<ZQRGrowRecord>(object);
  if (success) {
    // A success without data is an empty page.
    if (!reply) reply = std::make_shared<ZQRGrowRecord>();
    model = reply;
    // A refresh drops the old records only now, when new ones have arrived, so a failed refresh
    // loses nothing. Other pages are appended.
    if (refresh || !muArr) muArr.emplace();
    if (const auto& records = reply->dataList()) muArr->insert(muArr->end(), records->begin(), records->end());
    table->reloadData();
    // The last page puts the footer in its no-more-data state; otherwise it is ready for another
    // pull.
    if (reply->lastPage())
      loadMoreFooter->endRefreshingWithNoMoreData();
    else
      loadMoreFooter->endRefreshing();
  } else {
    loadMoreFooter->endRefreshing();
    // Shown even when earlier records remain, in which case the table stays visible as well.
    showPlaceholder(true);
  }
  refreshHeader->endRefreshing();
  if (muArr && !muArr->empty()) {
    table->hidden = false;
    loadMoreFooter->setFooterHidden(false);
  } else {
    table->hidden = true;
    loadMoreFooter->setFooterHidden(true);
    // Only for a success without records, as the failure branch has already added its own
    // placeholder.
    if (success) showPlaceholder(false);
  }
}

void ZQRGrowCountVc::showPlaceholder(bool noNetwork) {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  std::weak_ptr<ZQRGrowCountVc> weak = self();
  addNoRecordOrNetWorkView(Rect{0, kBarHeight, w, h - kBarHeight}, noNetwork, [weak] {
    if (auto page = weak.lock()) page->request(true);
  });
}

int ZQRGrowCountVc::numberOfRows(uikit::TableView&, int) {
  // No records exist before the first successful reply, which counts as no rows.
  return muArr ? static_cast<int>(muArr->size()) : 0;
}

std::shared_ptr<uikit::TableViewCell> ZQRGrowCountVc::cellForRow(uikit::TableView& tableView,
                                                                 uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRGrowCell>(tableView.dequeueReusableCell(ZQRGrowCell::kReuseIdentifier));
  if (!cell) cell = ZQRGrowCell::initWithStyle(uikit::TableViewCell::Style::Default, ZQRGrowCell::kReuseIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  if (muArr && row < muArr->size()) cell->setCellModel((*muArr)[row]);
  // With 15 records, row 14 gets the full-width line. After another page arrives reloadData asks
  // again, and row 14 goes back to the inset line.
  cell->handleLine(muArr && row + 1 == muArr->size());
  return cell;
}

}  // namespace qf::mine
