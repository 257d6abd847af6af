#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "features/holdings/ZQRRedemptionInforVC.h"
#include "features/mine/ZQRTradingRecordCell.h"
#include "features/mine/ZQRTradingRecordVC.h"
#include "features/mine/models/ZQRTradingRecordModel.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/crypto/Crypto.h"
#include "platform/net/HttpTransport.h"
#include "platform/partners/WalletSdk.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRDefaultView.h"

namespace qf::mine::test {
namespace {

using platform::crypto::sha512Hex;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using uikit::Color;
using uikit::RefreshState;

constexpr const char* kRecords = "/api/app/myOrdersPage/";
constexpr const char* kCard = "/api/user/myCertCard/";

// Numbers start at 1, so table row 0 is order prefix-O1 and row 1 is prefix-O2. State 11 is the
// pending one, which a tap can pay; the default state 1 is already paid.
json records(const std::string& prefix, int count, int64_t state = 1) {
  json list = json::array();
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({{"orderCode", prefix + "-O" + n},
                    {"projectName", prefix + n},
                    {"projectCode", prefix + "-P" + n},
                    {"venderCode", prefix + "-V" + n},
                    {"orderShowStatus", state},
                    {"orderShowStatusName", state == 11 ? "待支付" : "已支付"},
                    {"orderShowColor", "FE4E4E"},
                    {"orderFeeAmount", 100000},
                    {"orderTime", "2026-03-02 10:00:00"}});
  }
  return list;
}

// The current page is derived from the next one, so the default next of 2 describes page 1. With
// last true the value of next does not matter to these tests.
json page(const json& list, bool last, int64_t next = 2) {
  return {{"dataList", list}, {"lastPage", last}, {"nextPage", next}, {"currentPageNo", next - 1}};
}

// The Mine tab's stack with a records page pushed, the wallet stand-in, pay
// parameters held, and a backend that answers each list ("fixed", "sub",
// "red") by page number, the default card, and the order's pay parameters.
class ZQRTradingRecordVCTest : public MinePageFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first because the replies and the default route below are set on the
    // backend it provides.
    MinePageFixture::SetUp();
    wallet = std::make_shared<platform::partners::WalletStandIn>();
    platform::partners::WalletSDKHeader::install(wallet);
    auto params = std::make_shared<buy::ZQRBasicParamsModel>();
    params->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "PID"}, {"appId", "AID"}});
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(params);
    reply("/api/order/getPayParams/", {{"tradeList", "TL"}, {"requestNo", "R1"}, {"totalAmout", "1000.00"}});
    reply(kCard, {{"id", 7}, {"bankName", "招商银行"}, {"cardNo", "6225********1234"}});
    // List paths go to route, which hands the other requests on to the base fixture's answer,
    // where the card and pay replies above are found.
    backend().setDefault([this](const RecordedRequest& r) { return route(r); });
  }
  void TearDown() override {
    if (screen) {
      // A result page still on screen is dismissed before the records page is dropped.
      if (auto result = screen->resultPage()) result->dissMissShowView();
    }
    screen.reset();
    platform::partners::WalletSDKHeader::install(nullptr);
    wallet.reset();
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<buy::ZQRBasicParamsModel>());
    MinePageFixture::TearDown();
  }

  // Turns a list path into a key of lists. The segments v1, digest, tk123, 1, 2, 10 are six with a
  // 1 in fourth place, which gives "fixed/2". With 4, 2, 1, 10 behind the token there are seven,
  // which gives "red/1".
  Reply route(const RecordedRequest& r) {
    if (r.path.rfind(kRecords, 0) != 0) return answer(r);
    // v1 / digest / token / 1 / page / size, or v1 / digest / token / 4 / kind / page / size
    std::vector<std::string> parts;
    std::string rest = r.path.substr(std::string(kRecords).size());
    // The last segment has no slash behind it, so the end of the string stands in for one; at then
    // becomes size + 1 and ends the loop.
    for (size_t at = 0; at <= rest.size();) {
      size_t slash = rest.find('/', at);
      if (slash == std::string::npos) slash = rest.size();
      parts.push_back(rest.substr(at, slash - at));
      at = slash + 1;
    }
    // A path of another shape keeps this key. No test stores a reply under it, so it gets the
    // empty page below.
    std::string key = "?";
    if (parts.size() == 6 && parts[3] == "1") key = "fixed/" + parts[4];
    if (parts.size() == 7 && parts[3] == "4") key = (parts[4] == "1" ? "sub/" : "red/") + parts[5];
    // The backend reads the map while answering, and the test may replace entries in the meantime,
    // so both sides take the lock.
    std::lock_guard lock(mutex);
    if (auto it = lists.find(key); it != lists.end()) return it->second;
    return Reply::json({{"result", 1}, {"code", 0}, {"data", page(json::array(), true)}});
  }
  // Wraps the data in the success envelope and replaces an earlier reply for the same key, which
  // is how a test makes a reload return something new.
  void list(const std::string& key, const json& data) {
    std::lock_guard lock(mutex);
    lists[key] = Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
  }
  // The failure is reported inside the JSON, with result 0 and a message, not by a broken
  // connection.
  void failList(const std::string& key) {
    std::lock_guard lock(mutex);
    lists[key] = Reply::json({{"result", 0}, {"code", 500}, {"message", "列表失败"}});
  }
  std::vector<RecordedRequest> listRequests() { return requestsTo(kRecords); }
  // Pumps until the replies the test waits for have landed.
  void until(const std::function<bool()>& landed) {
    // Settling inside the condition lets queued work run before the arrays are looked at; without
    // it the condition could stay false although the reply has arrived.
    EXPECT_TRUE(qf::testing::pumpUntil([&] {
      settle();
      return landed();
    }));
    drain();
  }
  void drain() {
    // The condition is false on purpose: this pumps for the full 0.3 s, and its result is ignored.
    // Advancing the clock can queue new work, hence the second settle.
    qf::testing::pumpUntil([] { return false; }, 0.3);
    settle();
    advance(0.5);
    settle();
  }
  void open() {
    screen = std::make_shared<ZQRTradingRecordVC>();
    show(screen);
    drain();
  }
  // Unsuitable while the backend holds replies, because of the drain; such tests call ScreenDriver
  // directly.
  void tapView(const std::shared_ptr<uikit::View>& view) {
    const auto tapped = ScreenDriver::tapView(view);
    ASSERT_TRUE(tapped) << tapped.error;
    drain();
  }
  void drag(uikit::Point from, uikit::Point to) {
    ASSERT_TRUE(uikit::TouchInjector::drag(screen->view(), from, to));
    drain();
  }
  int rows(const std::shared_ptr<uikit::TableView>& table) { return table->numberOfRows(0); }
  std::shared_ptr<ZQRTradingRecordCell> row(const std::shared_ptr<uikit::TableView>& table, int index) {
    // Cells exist after a layout pass, so one is forced first. The result is null when the table
    // has no cell for that row or the cell has another type.
    table->layoutIfNeeded();
    return std::dynamic_pointer_cast<ZQRTradingRecordCell>(table->cellForRow({0, index}));
  }
  // Having an empty view is not enough, since the page may keep one that has been taken off. It
  // counts when this very table is its parent.
  bool emptyShown(const std::shared_ptr<uikit::TableView>& table) {
    auto empty = screen->emptyViewOf(*table);
    return empty && empty->superview().get() == table.get();
  }
  // Pays row `index` of the table up to the wallet.
  void payRow(const std::shared_ptr<uikit::TableView>& table, int index) {
    auto cell = row(table, index);
    ASSERT_TRUE(cell);
    tapView(cell);
    ASSERT_TRUE(qf::testing::pumpUntil([&] {
      settle();
      return wallet->hasOpenOrder();
    }));
    settle();
  }
  // The order code of the latest pay-parameters request, or an empty string if none was sent.
  std::string payParamsOrder() {
    auto paid = requestsTo("/api/order/getPayParams/");
    return paid.empty() ? "" : paid.back().paramMap()["orderCode"];
  }

  std::shared_ptr<platform::partners::WalletStandIn> wallet;
  std::shared_ptr<ZQRTradingRecordVC> screen;
  std::map<std::string, Reply> lists;
};

TEST_F(ZQRTradingRecordVCTest, RequestsCarryTheirKindAndDigest) {
  // One pending order, so that the same page can also be used to reach the card request at the
  // end.
  list("fixed/1", page(records("定期", 1, 11), true));
  open();
  ASSERT_EQ(listRequests().size(), 1u);
  // The digest input joins page 1, size 10, token tk123, kind 1 and version v1 into "110tk1231v1".
  // The same values then appear in the path, in another order.
  EXPECT_EQ(listRequests()[0].path, std::string(kRecords) + "v1/" + sha512Hex("110tk1231v1") + "/tk123/1/1/10");

  tapView(screen->huoqiButton);
  tapView(screen->redemptionsButton);
  ASSERT_EQ(listRequests().size(), 3u);
  // The second tab uses kind 4 and puts the filter in front: filter 1, page 1, size 10, token, 4,
  // v1 gives "1110tk1234v1". Redemptions differ in the leading 2.
  EXPECT_EQ(listRequests()[1].path, std::string(kRecords) + "v1/" + sha512Hex("1110tk1234v1") + "/tk123/4/1/1/10");
  EXPECT_EQ(listRequests()[2].path, std::string(kRecords) + "v1/" + sha512Hex("2110tk1234v1") + "/tk123/4/2/1/10");

  tapView(screen->dingqiButton);
  payRow(screen->tableDingqi, 0);
  auto cards = requestsTo(kCard);
  ASSERT_EQ(cards.size(), 1u);
  // Here the parts are business type 2, the token and version v3. Type 2 is what a fixed-term
  // order asks for.
  EXPECT_EQ(cards[0].path, std::string(kCard) + "v3/" + sha512Hex("2tk123v3") + "/tk123/2");
}

TEST_F(ZQRTradingRecordVCTest, TheFirstPageFillsTheTableAndAPullUpAsksForTheNextPage) {
  list("fixed/1", page(records("定期", 10), false, 2));
  list("fixed/2", page(records("后页", 3), true, 3));
  open();
  EXPECT_TRUE(shows("订单记录"));
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  EXPECT_EQ(screen->tableDingqi->frame(), (uikit::Rect{0, 44, w, h - 108}));
  // The second table lies one screen width to the right in the pager and is 56 points shorter than
  // the first.
  EXPECT_EQ(screen->tableHuoqi->frame(), (uikit::Rect{w, 44, w, h - 164}));
  EXPECT_EQ(screen->dingqiButton->currentTitleColor(), Color::rgb(31, 146, 249));
  EXPECT_EQ(screen->huoqiButton->currentTitleColor(), Color::rgb(74, 74, 74));
  EXPECT_EQ(screen->subscriptionsButton->backgroundColor, Color::rgb(33, 143, 255));
  EXPECT_EQ(screen->redemptionsButton->currentTitleColor(), Color::rgb(153, 153, 153));
  ASSERT_EQ(rows(screen->tableDingqi), 10);
  ASSERT_TRUE(screen->tableDingqi->rectForRow({0, 9}));
  EXPECT_EQ(screen->tableDingqi->rectForRow({0, 9})->height(), 72);
  EXPECT_TRUE(shows("定期1"));
  EXPECT_FALSE(emptyShown(screen->tableDingqi));
  EXPECT_EQ(screen->footerDingqi->state(), RefreshState::Idle);
  EXPECT_EQ(listRequests().size(), 1u) << "the footer waits for a pull";

  drag({w / 2, 500}, {w / 2, 100});
  ASSERT_EQ(listRequests().size(), 2u);
  // The page number leads the digest input, so page 2 changes both the digest and the path.
  EXPECT_EQ(listRequests()[1].path, std::string(kRecords) + "v1/" + sha512Hex("210tk1231v1") + "/tk123/1/2/10");
  // The three records of page 2 are added behind the ten of page 1, and since that reply is marked
  // last the footer closes.
  EXPECT_EQ(rows(screen->tableDingqi), 13);
  EXPECT_EQ(screen->arrAll.back()->projectName, "后页3");
  EXPECT_EQ(screen->footerDingqi->state(), RefreshState::NoMoreData);

  // A pull-down replaces the list with page 1 and reports the page's exposure.
  const size_t exposures = statistics("ZQRTradingRecordVC");
  // Back to the top, so that the downward drag reaches the refresh header.
  screen->tableDingqi->setContentOffset({0, 0});
  drag({w / 2, 120}, {w / 2, 480});
  EXPECT_EQ(listRequests().size(), 3u);
  // Ten rows and not 23: page 1 replaces the list. That reply is not the last page, so the footer
  // opens again.
  EXPECT_EQ(rows(screen->tableDingqi), 10);
  EXPECT_EQ(screen->footerDingqi->state(), RefreshState::Idle);
  EXPECT_EQ(statistics("ZQRTradingRecordVC"), exposures + 1);
}

TEST_F(ZQRTradingRecordVCTest, AReplyWithoutANextPageAsksNoPageOnAPullUp) {
  // Not marked as the last page, but naming no next page either (or page 0).
  json withoutNext = page(records("定期", 10), false);
  // lastPage stays false, so the missing field alone must be what stops the paging.
  withoutNext.erase("nextPage");
  // The second variant names page 0 as the next one, which has to count as no next page too.
  json pageZero = page(records("活期", 10), false, 0);
  list("fixed/1", withoutNext);
  list("sub/1", pageZero);
  open();
  const double w = uikit::Screen::width();
  ASSERT_EQ(rows(screen->tableDingqi), 10);
  EXPECT_EQ(screen->footerDingqi->state(), RefreshState::NoMoreData);

  // The reply gives no page to ask for, so the pull must send nothing. Asking for page 1 again
  // would append the same ten rows.
  drag({w / 2, 500}, {w / 2, 100});
  EXPECT_EQ(listRequests().size(), 1u) << "page 1 is not asked a second time";
  EXPECT_EQ(rows(screen->tableDingqi), 10);
  EXPECT_EQ(screen->footerDingqi->state(), RefreshState::NoMoreData);

  tapView(screen->huoqiButton);
  ASSERT_EQ(listRequests().size(), 2u);
  ASSERT_EQ(rows(screen->tableHuoqi), 10);
  EXPECT_EQ(screen->footerHuoqi->state(), RefreshState::NoMoreData);
  drag({w / 2, 500}, {w / 2, 100});
  EXPECT_EQ(listRequests().size(), 2u);
  EXPECT_EQ(rows(screen->tableHuoqi), 10);
}

TEST_F(ZQRTradingRecordVCTest, EachFilterReplyFillsItsOwnList) {
  list("sub/1", page(records("申购", 2), true));
  list("red/1", page(records("赎回", 3), true));
  open();
  tapView(screen->huoqiButton);
  EXPECT_FALSE(screen->isDingqi);
  EXPECT_EQ(rows(screen->tableHuoqi), 2);
  tapView(screen->redemptionsButton);
  EXPECT_EQ(screen->typeNumber, ZQRTradingRecordVC::kRedemptions);
  ASSERT_EQ(rows(screen->tableHuoqi), 3);
  EXPECT_EQ(row(screen->tableHuoqi, 0)->labelName->text(), "赎回1");
  // Going back shows the two subscriptions again, so the redemptions reply did not overwrite them.
  tapView(screen->subscriptionsButton);
  EXPECT_EQ(screen->typeNumber, ZQRTradingRecordVC::kSubscriptions);
  EXPECT_EQ(screen->subscriptionsButton->backgroundColor, Color::rgb(33, 143, 255));
  EXPECT_EQ(screen->redemptionsButton->backgroundColor, Color::white());
  ASSERT_EQ(rows(screen->tableHuoqi), 2);

  // Replies that cross: a pulled-down subscriptions page, then the
  // redemptions filter; each reply lands in its own list and the table
  // shows the filter tapped last.
  list("sub/1", page(records("新申购", 4), true));
  list("red/1", page(records("新赎回", 1), true));
  const size_t before = listRequests().size();
  // Nothing may wait for the transport to go idle while the server holds.
  backend().hold();
  const double w = uikit::Screen::width();
  // The pull is made while subscriptions are selected. The filter changes before its reply
  // arrives, so the reply has to remember which list it belongs to.
  ASSERT_TRUE(uikit::TouchInjector::drag(screen->view(), {w / 2, 120}, {w / 2, 480}));
  runUntilIdle();
  ASSERT_TRUE(ScreenDriver::tapView(screen->redemptionsButton));
  runUntilIdle();
  // Both requests must be out before the release; otherwise the replies would not overlap.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return listRequests().size() >= before + 2; }));
  backend().release();
  until([&] { return screen->arrAllH1.size() == 4 && screen->arrAllH2.size() == 1; });
  EXPECT_EQ(screen->arrAllH1.size(), 4u);
  EXPECT_EQ(screen->arrAllH2.size(), 1u);
  // The four new subscriptions are stored but not drawn, because redemptions were selected last.
  ASSERT_EQ(rows(screen->tableHuoqi), 1);
  EXPECT_EQ(row(screen->tableHuoqi, 0)->labelName->text(), "新赎回1");
}

TEST_F(ZQRTradingRecordVCTest, ATabSwitchDuringAFirstLoadLeavesTheReplyInItsList) {
  list("fixed/1", page(records("定期", 4), true));
  list("sub/1", page(records("申购", 1), true));
  // Nothing may wait for the transport to go idle while the server holds.
  backend().hold();
  // Built and pushed by hand, since open() drains and the first reply is held back here.
  screen = std::make_shared<ZQRTradingRecordVC>();
  screen->hidesBottomBarWhenPushed = true;
  nav->push(screen, false);
  runUntilIdle();
  ASSERT_TRUE(backend().waitForHeldRequest());
  runUntilIdle();
  const auto tapped = ScreenDriver::tapView(screen->huoqiButton);
  ASSERT_TRUE(tapped) << tapped.error;
  runUntilIdle();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return listRequests().size() >= 2; }));
  backend().release();
  // Waits for both arrays, because the order in which the two replies land is not fixed.
  until([&] { return screen->arrAll.size() == 4 && screen->arrAllH1.size() == 1; });
  EXPECT_EQ(screen->arrAll.size(), 4u);
  EXPECT_EQ(screen->arrAllH1.size(), 1u);
  // The first table is off screen by now and must be filled regardless.
  EXPECT_EQ(rows(screen->tableDingqi), 4);
  EXPECT_EQ(rows(screen->tableHuoqi), 1);
  EXPECT_FALSE(emptyShown(screen->tableDingqi));
  EXPECT_FALSE(emptyShown(screen->tableHuoqi));

  // Back on a loaded tab nothing reloads.
  tapView(screen->dingqiButton);
  EXPECT_EQ(listRequests().size(), 2u);
  EXPECT_TRUE(screen->isDingqi);
}

TEST_F(ZQRTradingRecordVCTest, EmptyListsShowTheNoRecordViewOnTheirOwnTable) {
  // No list has been set, so both kinds answer with an empty last page.
  open();
  tapView(screen->huoqiButton);
  const uikit::Rect frame{0, 0, uikit::Screen::width(), uikit::Screen::height() - 56};
  for (const auto& table : {screen->tableDingqi, screen->tableHuoqi}) {
    ASSERT_TRUE(emptyShown(table));
    EXPECT_EQ(screen->emptyViewOf(*table)->frame(), frame);
    EXPECT_FALSE(screen->emptyViewOf(*table)->isNetWotk());
  }
  // A view has one parent at a time, so a shared empty view would vanish from the first table when
  // added to the second.
  EXPECT_NE(screen->emptyViewOf(*screen->tableDingqi), screen->emptyViewOf(*screen->tableHuoqi));
  EXPECT_TRUE(shows("还没有相关记录"));

  // Records on a pull-down take the view away.
  list("sub/1", page(records("申购", 1), true));
  const double w = uikit::Screen::width();
  drag({w / 2, 120}, {w / 2, 480});
  EXPECT_FALSE(emptyShown(screen->tableHuoqi));
  // The records belong to the second tab, so the first tab keeps its empty view.
  EXPECT_TRUE(emptyShown(screen->tableDingqi));
}

TEST_F(ZQRTradingRecordVCTest, SwipingThePagerSelectsATabAsATapDoes) {
  open();
  const double w = uikit::Screen::width();
  // A leftward swipe over most of the width turns the pager to its second page.
  drag({w - 40, 300}, {60, 300});
  EXPECT_FALSE(screen->isDingqi);
  EXPECT_EQ(screen->pager->contentOffset().x, w);
  // Two tabs share the bar, so the indicator moves by half the width.
  EXPECT_EQ(screen->indicator->frame.x(), w / 2);
  EXPECT_EQ(screen->huoqiButton->currentTitleColor(), Color::rgb(31, 146, 249));
  EXPECT_EQ(screen->dingqiButton->currentTitleColor(), Color::rgb(74, 74, 74));
  EXPECT_EQ(statistics("ZQRTradingRecordVC_current"), 1u);
  EXPECT_EQ(listRequests().size(), 2u) << "the current tab's first visit loads it";

  drag({60, 300}, {w - 40, 300});
  EXPECT_TRUE(screen->isDingqi);
  EXPECT_EQ(screen->pager->contentOffset().x, 0);
  EXPECT_EQ(screen->indicator->frame.x(), 0);
  EXPECT_EQ(statistics("ZQRTradingRecordVC_regular"), 1u);
  // Both lists are empty in this test and swiping back still sends nothing, so the visit decides
  // about loading and not the number of rows.
  EXPECT_EQ(listRequests().size(), 2u);
}

TEST_F(ZQRTradingRecordVCTest, RowTapsPayPendingOrdersAndOpenRedemptions) {
  // A row names the list to fill, the order state, the filters to tap on the way, and the expected
  // outcome: a payment with its business type, a detail page, or nothing.
  struct Case {
    const char* name;
    const char* key;
    int64_t state;
    bool current;
    bool redemptions;
    const char* busiType;  // "" when nothing is paid
    bool detail;
  } cases[] = {
      {"pending fixed-term", "fixed/1", 11, false, false, "2", false},
      {"pending subscription", "sub/1", 11, true, false, "1", false},
      {"pending redemption", "red/1", 11, true, true, "", true},
      {"settled redemption", "red/1", 9, true, true, "", true},
      {"settled fixed-term", "fixed/1", 1, false, false, "", false},
      {"settled subscription", "sub/1", 6, true, false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(mutex);
      // Removes the previous case's reply, so the lists a case does not name are empty.
      lists.clear();
    }
    list(c.key, page(records("行", 2, c.state), true));
    open();
    if (c.current) tapView(screen->huoqiButton);
    if (c.redemptions) tapView(screen->redemptionsButton);
    const auto table = c.current ? screen->tableHuoqi : screen->tableDingqi;
    const size_t cardsBefore = requestsTo(kCard).size();
    const size_t clicks = statistics("IdMineRecordClick");
    // Row 1, not row 0, so that a mix-up of rows would show in the order code -O2 and in the model
    // that the detail page receives.
    auto cell = row(table, 1);
    ASSERT_TRUE(cell);
    tapView(cell);
    // Tests the first character: the empty string marks the cases in which nothing is paid.
    if (*c.busiType) {
      ASSERT_TRUE(qf::testing::pumpUntil([&] {
        settle();
        return wallet->hasOpenOrder();
      }));
      ASSERT_EQ(requestsTo(kCard).size(), cardsBefore + 1);
      // The business type is the last path segment: 2 for fixed-term orders, 1 for subscriptions.
      EXPECT_EQ(requestsTo(kCard).back().path.substr(requestsTo(kCard).back().path.rfind('/') + 1), c.busiType);
      EXPECT_EQ(statistics("IdMineRecordClick"), clicks + 1);
      EXPECT_EQ(payParamsOrder(), "行-O2");
      // Closes the wallet's order, so the next case starts without one and its wait means
      // something.
      wallet->reportCancel();
      drain();
    } else {
      EXPECT_EQ(requestsTo(kCard).size(), cardsBefore);
      EXPECT_FALSE(wallet->hasOpenOrder());
    }
    auto detail = std::dynamic_pointer_cast<holdings::ZQRRedemptionInforVC>(nav->topViewController());
    // A redemption opens its detail page even in state 11, which starts a payment for the other
    // two kinds.
    EXPECT_EQ(detail != nullptr, c.detail);
    if (detail) {
      EXPECT_EQ(detail->titleLabel()->text(), "赎回结果");
      // Compares pointers: the detail page gets the very record held in the list, not a copy.
      EXPECT_EQ(detail->recordModel, screen->arrAllH2[1]);
    }
    // Pops the page before the last reference is dropped, so the next case opens a new one on a
    // clean stack.
    nav->popToRoot(false);
    drain();
    screen.reset();
  }
}

TEST_F(ZQRTradingRecordVCTest, PayingAgainSetsTheDefaultCardOrKeepsItWhenTheRequestFails) {
  list("fixed/1", page(records("定期", 1, 11), true));
  auto& user = *session::ZQRUserInfoCenter::share()->userModel;
  // Cleared first, so that a card found afterwards must come from the card reply.
  user.setDefaultBankCard(std::nullopt);
  open();
  payRow(screen->tableDingqi, 0);
  ASSERT_TRUE(user.defaultBankCard());
  EXPECT_EQ(user.defaultBankCard()->bankName, "招商银行");
  EXPECT_EQ(payParamsOrder(), "定期-O1");
  bool again = false;
  // The loop runs through the recorded calls to the end, so the flag of the latest matching one is
  // kept.
  for (const auto& call : wallet->calls()) {
    if (call.name == "orderAndPay:isAgainPay:fromViewController:delegate:blockObjc:")
      again = call.arguments.value("isAgainPay", false);
  }
  EXPECT_TRUE(again);
  wallet->reportCancel();
  drain();

  // The card request now fails, yet the payment goes on with the card stored before: one more
  // pay-parameters request is sent and the wallet opens again.
  fail(kCard, "查询银行卡失败");
  const size_t orders = requestsTo("/api/order/getPayParams/").size();
  payRow(screen->tableDingqi, 0);
  ASSERT_TRUE(user.defaultBankCard()) << "a failed request keeps the card";
  EXPECT_EQ(user.defaultBankCard()->bankName, "招商银行");
  EXPECT_EQ(requestsTo("/api/order/getPayParams/").size(), orders + 1);
  wallet->reportCancel();
  drain();
}

TEST_F(ZQRTradingRecordVCTest, TheWalletsOutcomeShowsItsResultPageAndLeavingReloads) {
  // Status 0 leads to the success page; 3 and 1 lead to the other result page, which carries the
  // status and the wallet's message.
  struct Case {
    int64_t status;
    bool paid;
  } cases[] = {{0, true}, {3, false}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    list("fixed/1", page(records("定期", 1, 11), true));
    open();
    payRow(screen->tableDingqi, 0);
    const size_t exposures = statistics("ZQRWalletPayResultExpose");
    wallet->reportResult({{"error_message", "余额不足"}, {"bankName", "招商银行"}}, c.status);
    drain();
    EXPECT_EQ(statistics("ZQRWalletPayResultExpose"), exposures + 1);
    auto result = screen->resultPage();
    ASSERT_TRUE(result);
    // Counted after the result page is up, so the difference below is the reload caused by leaving
    // it.
    const size_t loads = listRequests().size();
    // Two rows in place of one, so the array's size shows that the new reply was used.
    list("fixed/1", page(records("刷新", 2), true));
    if (c.paid) {
      auto success = std::dynamic_pointer_cast<buy::ZQRSuccessPayResultViewController>(result);
      ASSERT_TRUE(success);
      // The view is requested first so that its button exists when the tap is made; the other
      // branch does the same.
      success->view();
      tapView(success->leftButton);
    } else {
      auto other = std::dynamic_pointer_cast<buy::ZQRNomoalPayResultsViewController>(result);
      ASSERT_TRUE(other);
      EXPECT_EQ(other->resultCode, c.status);
      EXPECT_EQ(other->ordertype, 4);
      EXPECT_EQ(other->message, "余额不足");
      other->view();
      tapView(other->mainButton);
    }
    EXPECT_EQ(listRequests().size(), loads + 1) << "leaving reloads page 1";
    // The last five characters are page 1 and page size 10.
    EXPECT_EQ(listRequests().back().path.substr(listRequests().back().path.size() - 5), "/1/10");
    EXPECT_EQ(screen->arrAll.size(), 2u);
    if (auto left = screen->resultPage()) left->dissMissShowView();
    nav->popToRoot(false);
    drain();
    screen.reset();
  }
}

// The list requests hold the page weakly: one left before its reply is
// released, and the late reply runs nothing.
TEST_F(ZQRTradingRecordVCTest, AReplyForAPageThatIsGoneRunsNothing) {
  // Two records are ready to be delivered, so the late reply would have something to write if the
  // page were still reachable.
  list("fixed/1", page(records("定期", 2), true));
  std::weak_ptr<ZQRTradingRecordVC> gone;
  backend().hold();
  {
    // A local variable in its own block, not the fixture's screen, so the test's strong reference
    // ends with the block and the weak one can expire.
    auto leaving = std::make_shared<ZQRTradingRecordVC>();
    leaving->hidesBottomBarWhenPushed = true;
    nav->push(leaving, false);
    runUntilIdle();
    ASSERT_TRUE(backend().waitForHeldRequest());
    nav->popToRoot(false);
    runUntilIdle();
    gone = leaving;
  }
  EXPECT_TRUE(gone.expired());
  backend().release();
  // Waits until the transport has nothing in flight, so the reply has been dealt with before the
  // test ends.
  until([&] { return platform::HttpTransport::shared().inFlight() == 0; });
  EXPECT_TRUE(gone.expired());
}

TEST_F(ZQRTradingRecordVCTest, AFailedFirstLoadShowsTheErrorViewWhoseTapReloads) {
  failList("fixed/1");
  open();
  // Looked up by the presenter's tag, because the page offers no accessor for the error view here.
  auto error = screen->view()->viewWithTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_TRUE(error);
  EXPECT_TRUE(screen->arrAll.empty());
  // The working reply is set before the tap, since the tap sends the second request at once.
  list("fixed/1", page(records("定期", 2), true));
  tapView(error);
  EXPECT_EQ(listRequests().size(), 2u);
  EXPECT_EQ(rows(screen->tableDingqi), 2);
}

}  // namespace
}  // namespace qf::mine::test
