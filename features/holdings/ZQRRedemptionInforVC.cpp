/*
 * Shows one redemption as a table of text rows held in arrItem. recordModel has to be set before
 * the view loads, because viewDidLoad builds the summary rows from it once. A redeemed record then
 * goes through requestData, whose reply reaches refushUI and appends one row for each payout;
 * other records get the hotline label and its dial button instead. The table reads its row count,
 * cells and heights from this page.
 */
#include "features/holdings/ZQRRedemptionInforVC.h"

#include <algorithm>
#include <mutex>

#include "features/holdings/HoldingsText.h"
#include "features/holdings/ZQRRedemptionHeadView.h"
#include "features/holdings/ZQRRedemptionInforCell.h"
#include "features/holdings/net/ZQRRedemptionListModel.h"
#include "features/mine/models/ZQRTradingRecordModel.h"
#include "foundation/NSDateCommon.h"
#include "network/ZQRNetworkClient.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

namespace {

// The number of rows viewDidLoad adds first. refushUI cuts the list back to it and heightForRow
// changes height at it, so a new summary row must be counted here as well.
constexpr size_t kSummaryRows = 4;
constexpr double kSummaryHeight = 50;
constexpr double kPayoutHeight = 70;
const Color kRedemptionHotline = Color::rgb(31, 146, 249);

uikit::LayoutLoad buildRedemptionPage(const std::shared_ptr<uikit::Responder>& owner) {
  auto table = std::make_shared<uikit::TableView>(uikit::Screen::bounds(), uikit::TableView::Style::Plain);
  table->separatorColor = Color::rgb(226, 226, 226);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(table);
  load.connect("mTableView", table);
  // The page's own pointer is set here because viewDidLoad ignores the returned load and uses
  // mTableView right after loading.
  if (auto page = std::dynamic_pointer_cast<ZQRRedemptionInforVC>(owner)) page->mTableView = table;
  return load;
}

}  // namespace

void ZQRRedemptionInforVC::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildRedemptionPage); });
}

std::string ZQRRedemptionInforVC::strStaute() const {
  // No record counts as status 0, which is none of the three redemption statuses, so the stored
  // text is returned.
  const int64_t status = recordModel ? recordModel->orderShowStatus : 0;
  if (status == kRedeeming || status == kRedeemed || status == kRedeemFailed) {
    return ZQRRedemptionHeadView::strWith(status);
  }
  return strStaute_;
}

void ZQRRedemptionInforVC::addRow(std::string left, std::string right, bool payout, std::optional<std::string> below) {
  auto row = std::make_shared<ZQRRedemptionNewModel>();
  row->leftStr = std::move(left);
  row->rigthStr = std::move(right);
  row->isBankInfor = payout;
  row->rightDownStr = std::move(below);
  arrItem.push_back(std::move(row));
}

// The layout has to be registered and loaded before the first use of mTableView, which the builder
// assigns.
void ZQRRedemptionInforVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  registerLayout();
  uikit::LayoutResources::load(kLayoutName, sharedController());
  mTableView->setFrame(view()->bounds());
  view()->addSubview(mTableView);
  auto self = std::static_pointer_cast<ZQRRedemptionInforVC>(sharedController());
  mTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  mTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));

  // Without a record an empty one stands in, so the four summary rows exist in either case and the
  // row count stays valid.
  const mine::ZQRTradingRecordModel empty;
  const auto& record = recordModel ? *recordModel : empty;
  arrItem.clear();
  addRow("赎回名称", record.projectName);
  addRow("赎回状态", strStaute());
  addRow("赎回总金额", yuanTextWithUnit(record.orderFeeAmount));
  addRow("赎回日期", record.orderTime ? foundation::serverDateText(*record.orderTime, "yyyy/MM/dd") : "");
  // Only a redeemed record (9) has payouts to fetch, and refushUI reloads the table once they
  // arrive. The other statuses wait for nothing, so they reload at once.
  if (record.orderShowStatus == kRedeemed) {
    requestData();
    return;
  }
  setmyLableText();
  mTableView->reloadData();
}

void ZQRRedemptionInforVC::requestData() {
  // One request at a time: a retry while the last task is unfinished does nothing, so two replies
  // cannot be under way together.
  if (task_ && !task_->finished()) return;
  removeRecordOrNetWorkView();
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  // The callback holds the page weakly, so a request still running does not keep a closed page
  // alive.
  std::weak_ptr<ZQRRedemptionInforVC> weak = std::static_pointer_cast<ZQRRedemptionInforVC>(sharedController());
  task_ = network::ZQRNetworkClient::fetchRedemptionInfor(
      recordModel ? recordModel->orderCode : std::string(), presenter,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        // A failed reply, or an object of another type, leaves the rows as they are.
        if (!page || !success) return;
        if (auto list = std::dynamic_pointer_cast<ZQRRedemptionListModel>(object)) page->refushUI(*list);
      },
      model::ZQRModelClass::of<ZQRRedemptionListModel>("ZQRRedemptionListModel"));
}

// A retry takes the same path as the first request, including its check for a running task; which
// view was tapped makes no difference.
void ZQRRedemptionInforVC::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { requestData(); }

void ZQRRedemptionInforVC::refushUI(const ZQRRedemptionListModel& list) {
  // A reply replaces the payout rows of an earlier one.
  if (arrItem.size() > kSummaryRows) arrItem.resize(kSummaryRows);
  if (list.redemptions) {
    int position = 0;
    for (const auto& payout : *list.redemptions) {
      // A payout the server left without its amount or card shows nothing there.
      const bool card = !payout.bankName.empty() || !payout.bankCardNoMask.empty();
      addRow("赎回银行" + std::to_string(++position), payout.redemptionAmount ? yuanTextWithUnit(payout.redemptionAmount) : "",
             true, card ? payout.bankName + "(尾号" + payout.bankCardNoMask + ")" : "");
    }
  }
  mTableView->reloadData();
}

void ZQRRedemptionInforVC::setmyLableText() {
  // The label marks the work as done, so a second call adds neither another label nor another
  // button.
  if (hotlineLabel) return;
  // The service hotline the call box shows, with its dashes on screen.
  hotline_ = platform::Bundle::main().localizedString("hotline_left");
  const std::string caption = "联系客服：";
  uikit::AttributedString text(caption + hotline_);
  // The start is taken from AttributedString's own length because the range counts in its units.
  // The size of the std::string counts bytes, 15 in UTF-8 for these five characters.
  const size_t start = uikit::AttributedString(caption).length();
  uikit::TextAttributes number;
  number.underline = true;
  number.color = kRedemptionHotline;
  text.addAttributes({start, text.length() - start}, number);

  const double width = view()->bounds().width();
  hotlineLabel = std::make_shared<uikit::Label>(Rect{(width - 200) / 2, view()->bounds().height() - 130, 200, 22});
  hotlineLabel->font = uikit::Font::system(16);
  hotlineLabel->textAlignment = uikit::TextAlignment::Center;
  hotlineLabel->setAttributedText(text);
  view()->addSubview(hotlineLabel);

  // The button covers the number, the right part of the centred line.
  const double captionWidth = uikit::TextMetrics::measure(caption, hotlineLabel->font).width;
  // Measured with the label's font, so the font must be set first. The text is centred in 200:
  // with a full width of 180 and a caption of 80, the button starts 10 + 80 = 90 into the label
  // and is 100 wide. The cap at 200 keeps the left offset from going negative, and the max below
  // does the same for the width.
  const double fullWidth = std::min(200.0, uikit::TextMetrics::measure(text.string(), hotlineLabel->font).width);
  const double left = hotlineLabel->frame().x() + (200 - fullWidth) / 2 + captionWidth;
  hotlineButton = std::make_shared<uikit::Button>(
      Rect{left, hotlineLabel->frame().y(), std::max(0.0, fullWidth - captionWidth), 22});
  hotlineButton->backgroundColor = Color::clear();
  // The page owns the button, so a strong pointer in its action would form a cycle and keep both
  // alive.
  std::weak_ptr<ZQRRedemptionInforVC> weak = std::static_pointer_cast<ZQRRedemptionInforVC>(sharedController());
  hotlineButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->callPhone();
      },
      uikit::TouchUpInside);
  view()->addSubview(hotlineButton);
}

void ZQRRedemptionInforVC::callPhone() {
  std::string digits = hotline_;
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  uikit::Application::shared().openURL("tel://" + digits);
}

int ZQRRedemptionInforVC::numberOfRows(uikit::TableView&, int) { return static_cast<int>(arrItem.size()); }

std::shared_ptr<uikit::TableViewCell> ZQRRedemptionInforVC::cellForRow(uikit::TableView& table,
                                                                     uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRRedemptionInforCell>(table.dequeueReusableCell("ZQRRedemptionInforCell"));
  // A new cell is loaded only when none can be reused. Either way setModel overwrites what the
  // cell showed before.
  if (!cell) cell = ZQRRedemptionInforCell::loadFromLayout();
  cell->setModel(arrItem.at(static_cast<size_t>(indexPath.row)));
  return cell;
}

double ZQRRedemptionInforVC::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  // Rows 0 to 3 are 50 high and rows from 4 on are 70. The card label of a payout ends at 38 + 18
  // = 56, which would not fit into 50.
  return indexPath.row < static_cast<int>(kSummaryRows) ? kSummaryHeight : kPayoutHeight;
}

}  // namespace qf::holdings
