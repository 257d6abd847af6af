/*
 * Checks the detail page of a redemption record, whose rows live in arrItem and are shown by a
 * table. Four summary rows come from the record alone; the open statuses then add a customer
 * hotline, while status 9 sends a request and appends one row for each payout. The tests follow
 * that request through its loading view, failure, retry and a page that has gone before the reply.
 * The last test covers the header view and its status texts separately.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/holdings/ZQRRedemptionHeadView.h"
#include "features/holdings/ZQRRedemptionInforCell.h"
#include "features/holdings/ZQRRedemptionInforVC.h"
#include "features/mine/models/ZQRTradingRecordModel.h"
#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/Application.h"
#include "tests/features/holdings/RedemptionFixture.h"
#include "tests/support/runtime/ScopedTimeZone.h"

namespace qf::holdings::test {
namespace {

using uikit::Color;

// Marks payout amounts; summary rows use the dark colour below.
const Color kRed = Color::rgb(254, 78, 78);
const Color kDark = Color::rgb(51, 51, 51);

class RedemptionDetailTest : public RedemptionFixture {
 protected:
  // With status 9, opening the page sends the payout request, so its route must be registered
  // first. Amounts are in fen, so the default 123456 reads 1,234.56.
  std::shared_ptr<ZQRRedemptionInforVC> openRecord(int64_t status, int64_t fen = 123456) {
    auto record = std::make_shared<mine::ZQRTradingRecordModel>();
    EXPECT_TRUE(record->initWithDictionary({{"orderCode", "O1"},
                                            {"projectName", "珂垣活期"},
                                            {"orderShowStatus", status},
                                            {"orderFeeAmount", fen},
                                            {"orderTime", "2017-03-05 10:00:00"}}));
    auto page = std::make_shared<ZQRRedemptionInforVC>();
    page->setTitle("赎回结果");
    page->recordModel = record;
    return open(page);
  }
  // The member pointer chooses the left or right text, so a whole column can be compared in one
  // check, including its order and length.
  static std::vector<std::string> column(const ZQRRedemptionInforVC& page, std::string ZQRRedemptionNewModel::*field) {
    std::vector<std::string> out;
    for (const auto& row : page.arrItem) out.push_back((*row).*field);
    return out;
  }
  // The two amounts, 5 and 123451, add up to openRecord()'s default of 123456. The 5 also checks
  // that small amounts are padded: 0.05, not 0.5.
  static json payouts() {
    return {{"redemptions",
             {{{"bankName", "招商银行"}, {"bankCardNoMask", "1234"}, {"redemptionAmount", 5}},
              {{"bankName", "工商银行"}, {"bankCardNoMask", "5678"}, {"redemptionAmount", 123451}}}}};
  }
};

// 10:00 on the 5th in China is 21:00 on the 4th in New York, so converting the time would show
// 2017/03/04. Status 3 has an empty text here, although the header view's strWith() has one for
// it.
TEST_F(RedemptionDetailTest, OpenStatusesShowTheSummaryAndTheHotlineWithoutAsking) {
  // The date as the server wrote it, on a phone where that moment is the day before.
  qf::testing::ScopedTimeZone zone("America/New_York");
  struct Case {
    int64_t status;
    const char* text;
    int64_t fen;
    const char* amount;
  } cases[] = {{8, "赎回中", 5, "0.05元"}, {10, "赎回失败", 123456, "1,234.56元"}, {3, "", 0, "0.00元"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Counts requests to every path, so a call to some other endpoint would fail the test too.
    const size_t before = backend().requestCount();
    auto page = openRecord(c.status, c.fen);
    EXPECT_EQ(column(*page, &ZQRRedemptionNewModel::leftStr),
              (std::vector<std::string>{"赎回名称", "赎回状态", "赎回总金额", "赎回日期"}));
    EXPECT_EQ(column(*page, &ZQRRedemptionNewModel::rigthStr),
              (std::vector<std::string>{"珂垣活期", c.text, c.amount, "2017/03/05"}));
    EXPECT_EQ(backend().requestCount(), before) << "no request";
    ASSERT_TRUE(page->hotlineLabel);
    EXPECT_EQ(page->hotlineLabel->text(), "联系客服：400-000-0000");
    // Counted in characters, the prefix fills positions 0 to 4, so position 6 lies inside the
    // number and 0 lies in the prefix. Only the number may look like a link.
    EXPECT_TRUE(page->hotlineLabel->attributedText()->attributesAt(6).underline);
    EXPECT_EQ(page->hotlineLabel->attributedText()->attributesAt(6).color, Color::rgb(31, 146, 249));
    EXPECT_FALSE(page->hotlineLabel->attributedText()->attributesAt(0).underline);
    // The list of opened addresses grows over the loop, so each row compares with its own starting
    // size. The number is dialled without its dashes.
    const size_t calls = uikit::Application::shared().openedURLs().size();
    ASSERT_TRUE(ScreenDriver::tapView(page->hotlineButton));
    ASSERT_EQ(uikit::Application::shared().openedURLs().size(), calls + 1);
    EXPECT_EQ(uikit::Application::shared().openedURLs().back(), "tel://4000000000");
    for (int r = 0; r < 4; ++r) {
      auto cell = std::dynamic_pointer_cast<ZQRRedemptionInforCell>(page->mTableView->cellForRow({0, r}));
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->labelRight->textColor, kDark);
      EXPECT_EQ(cell->labelRightDown->text(), "");
      EXPECT_EQ(page->heightForRow(*page->mTableView, {0, r}), 50);
    }
    nav->pop(false);
    settle();
  }
}

TEST_F(RedemptionDetailTest, ACompletedRedemptionAddsItsPayoutsUnderTheLoadingView) {
  route("/api/order/redemptionDetail", [](const RecordedRequest&) { return ok(payouts()); });
  // Built by hand so that the loading view can be looked at straight after the push, before any
  // waiting lets the reply arrive and remove it.
  auto record = std::make_shared<mine::ZQRTradingRecordModel>();
  ASSERT_TRUE(record->initWithDictionary({{"orderCode", "O1"}, {"orderShowStatus", 9}}));
  auto page = std::make_shared<ZQRRedemptionInforVC>();
  page->recordModel = record;
  nav->push(page, false);
  auto loading = page->view()->viewWithTag(network::ZQRNetworkStatePresenter::kLoadingViewTag);
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->alpha, 1) << "the loading view shows while the payouts load";
  awaitRequests("/api/order/redemptionDetail", 1);

  auto request = *lastTo("/api/order/redemptionDetail");
  EXPECT_EQ(request.method, "GET");
  auto query = request.paramMap();
  EXPECT_EQ(query["version"], "v1");
  EXPECT_EQ(query["orderCode"], "O1");
  EXPECT_EQ(query["token"], "tk-pages");
  // The key is worked out from the other three parameters and must match them exactly. A parameter
  // added to the request has to be added here as well.
  EXPECT_EQ(query["appKey"], network::ZQRNetworkManager::makeAppKey(
                                 {{"orderCode", "O1"}, {"token", "tk-pages"}, {"version", "v1"}}));

  EXPECT_EQ(page->strStaute(), "已赎回");
  EXPECT_FALSE(page->hotlineLabel) << "a completed redemption shows its payouts instead";
  // Four summary rows and two payouts. Payout labels are numbered from 1 by their place in the
  // reply, so row 4 is bank 1.
  ASSERT_EQ(page->arrItem.size(), 6u);
  EXPECT_EQ(column(*page, &ZQRRedemptionNewModel::leftStr)[4], "赎回银行1");
  EXPECT_EQ(column(*page, &ZQRRedemptionNewModel::leftStr)[5], "赎回银行2");
  EXPECT_EQ(column(*page, &ZQRRedemptionNewModel::rigthStr)[4], "0.05元");
  EXPECT_EQ(column(*page, &ZQRRedemptionNewModel::rigthStr)[5], "1,234.51元");
  ASSERT_EQ(page->mTableView->numberOfRows(0), 6);
  for (int r = 4; r < 6; ++r) {
    auto cell = std::dynamic_pointer_cast<ZQRRedemptionInforCell>(page->mTableView->cellForRow({0, r}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelRight->textColor, kRed);
    EXPECT_EQ(page->heightForRow(*page->mTableView, {0, r}), 70);
  }
  // The bank and the card's last digits are joined into a second line under the amount, which is
  // why payout rows are 70 high and summary rows 50.
  auto first = std::dynamic_pointer_cast<ZQRRedemptionInforCell>(page->mTableView->cellForRow({0, 4}));
  EXPECT_EQ(first->labelRightDown->text(), "招商银行(尾号1234)");
  EXPECT_EQ(page->heightForRow(*page->mTableView, {0, 3}), 50);
}

// The first reply is refused by the backend; the second succeeds but holds text where a list
// belongs. Both must lead to the same error view and leave the summary rows untouched.
TEST_F(RedemptionDetailTest, AFailedOrMalformedReplyShowsTheErrorViewAndATapRetriesOnce) {
  struct Case {
    const char* name;
    Reply reply;
  } cases[] = {{"refused", refused("系统繁忙")}, {"not_a_list", ok({{"redemptions", "x"}})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = requestsTo("/api/order/redemptionDetail");
    route("/api/order/redemptionDetail", [reply = c.reply](const RecordedRequest&) { return reply; });
    auto page = openRecord(9);
    awaitRequests("/api/order/redemptionDetail", before + 1);
    EXPECT_EQ(page->arrItem.size(), 4u) << "the summary stays";
    auto error = page->view()->viewWithTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
    ASSERT_TRUE(error);
    ASSERT_GT(error->alpha, 0);

    // Routed again before the tap, so the retry receives payouts.
    route("/api/order/redemptionDetail", [](const RecordedRequest&) { return ok(payouts()); });
    ASSERT_TRUE(ScreenDriver::tapView(error));
    // Two above the starting count: the first request and a single retry. Six rows afterwards show
    // that the summary was not added a second time.
    awaitRequests("/api/order/redemptionDetail", before + 2);
    EXPECT_EQ(page->arrItem.size(), 6u) << "the payouts appear once";
    EXPECT_EQ(page->mTableView->numberOfRows(0), 6);
    nav->pop(false);
    settle();
  }
}

TEST_F(RedemptionDetailTest, AReplyForAPageThatHasGoneDoesNothing) {
  route("/api/order/redemptionDetail", [](const RecordedRequest&) { return ok(payouts()); });
  std::weak_ptr<ZQRRedemptionInforVC> weak;
  {
    auto record = std::make_shared<mine::ZQRTradingRecordModel>();
    ASSERT_TRUE(record->initWithDictionary({{"orderCode", "O1"}, {"orderShowStatus", 9}}));
    auto page = std::make_shared<ZQRRedemptionInforVC>();
    page->recordModel = record;
    weak = page;
    nav->push(page, false);
    // Popped with no waiting after the push, so the request is still open when the page leaves.
    // The inner scope ends the test's own references, and the weak pointer then shows whether the
    // request kept the page alive.
    nav->pop(false);
  }
  awaitRequests("/api/order/redemptionDetail", 1);
  advance(1);
  EXPECT_FALSE(weak.lock());
  EXPECT_EQ(nav->topViewController(), account);
}

TEST_F(RedemptionDetailTest, APayoutWithoutItsFieldsShowsEmptyTexts) {
  // The list holds one empty object. It still earns a row, labelled by position, but the amount
  // and bank line must be empty, without a stray unit or brackets.
  route("/api/order/redemptionDetail", [](const RecordedRequest&) { return ok({{"redemptions", {json::object()}}}); });
  auto page = openRecord(9);
  awaitRequests("/api/order/redemptionDetail", 1);
  ASSERT_EQ(page->arrItem.size(), 5u);
  EXPECT_EQ(page->arrItem[4]->leftStr, "赎回银行1");
  EXPECT_EQ(page->arrItem[4]->rigthStr, "");
  EXPECT_EQ(page->arrItem[4]->rightDownStr.value_or(""), "");
}

// Statuses 1 to 10 have their own texts; 0 and 11, just outside that range, fall back to the
// general one.
TEST_F(RedemptionDetailTest, StatusTextsAndTheHeaderView) {
  const std::vector<std::pair<int64_t, const char*>> texts{
      {1, "支付成功"}, {2, "支付失败"}, {3, "订单超时"}, {4, "已退款"},   {5, "已回款"},  {6, "申购成功"},
      {7, "申购失败"}, {8, "赎回中"},   {9, "已赎回"},   {10, "赎回失败"}, {0, "交易状态"}, {11, "交易状态"}};
  for (const auto& [status, text] : texts) EXPECT_EQ(ZQRRedemptionHeadView::strWith(status), text) << status;

  // The server's day, on a phone where it is still the day before.
  qf::testing::ScopedTimeZone zone("America/New_York");
  mine::ZQRTradingRecordModel record;
  ASSERT_TRUE(record.initWithDictionary(
      {{"projectName", "珂垣活期"}, {"orderShowStatus", 9}, {"orderFeeAmount", 123456}, {"orderTime", "2017-03-05 10:00:00"}}));
  auto head = ZQRRedemptionHeadView::initWithFrame({0, 0, 375, 90});
  head->setRecordModel(record);
  EXPECT_EQ(head->labelName->text(), "珂垣活期");
  // The header shows the bare figure, while the detail rows add the unit to the same amount.
  EXPECT_EQ(head->labelRedempitonCount->text(), "1,234.56");
  EXPECT_EQ(head->labelRedemptionDate->text(), "2017/03/05");
  EXPECT_EQ(head->labelRedemptionStatus->text(), "已赎回");
}

}  // namespace
}  // namespace qf::holdings::test
