#include <gtest/gtest.h>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/holdings/ZQRTransferDetailVC.h"
#include "features/holdings/net/ZQRTransferDetailModel.h"
#include "features/wealth/ZQRFixedFinacialTableViewCell.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "session/SafeHandle.h"
#include "foundation/ZQRTimerManager.h"
#include "platform/partners/WalletSdk.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/support/net/PumpUntil.h"
#include "shell/startup/ZQRMainViewController.h"
#include "tests/features/wealth/pages/WealthPageFixture.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRButton.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::holdings::test {
namespace {

using nlohmann::json;
using uikit::driver::ScreenDriver;

// These strings serve both to register a canned reply and to look up the requests made, so a test
// that counts requests uses the same constant as the one that answers them.
constexpr const char* kDetail = "/transfer/detail/";
constexpr const char* kProduct = "/api/app/projectPage/";
constexpr const char* kRecords = "/api/app/displayProjectInvestments/";
constexpr const char* kOrder = "/api/order/orderBuy";

// Builds a new object per call, so a test may change or erase keys freely. Amounts are in
// hundredths: transMoney 100000 shows as 1,000 and proceeds 1234 as 12.34元. leftTransferDate is in
// milliseconds, 3661000 being one hour, one minute and one second.
json claim() {
  return {{"displayCode", "D1"},  {"venderCode", "V9"},         {"projectCode", "P1"},    {"transferCode", "T01"},
          {"name", "稳盈1号"},    {"yield", "8.5"},              {"leftDays", 30},         {"initMoney", 100000},
          {"proceeds", 1234},     {"projectExpected", "123456"}, {"transMoney", 100000},   {"transAgainCond", 30},
          {"leftTransferDate", 3661000}, {"riskBank", 2},
          {"contactList", {{{"contractName", "转让协议"}, {"contractUrl", "https://c.example/a"}},
                           {{"contractName", "协议"}, {"contractUrl", "https://c.example/b"}}}}};
}

// Builds page number page out of of pages with n records. Names join the page and the row, so the
// first record of page 2 is u20. With n at 0 the list is present but empty, which the no-data test
// relies on.
json investPage(int64_t page, int64_t of, int n) {
  json list = json::array();
  for (int i = 0; i < n; ++i) list.push_back({{"userName", "u" + std::to_string(page) + std::to_string(i)}, {"money", 100}});
  return {{"currentPageNo", page}, {"totalPageCount", of}, {"dataList", list}};
}

// The Wealth tab's stack, the user past every step of the gate, the wallet
// stand-in installed, and a backend answering the claim, its product and
// the product's records.
class TransferDetailTest : public wealth::test::WealthPageFixture {
 protected:
  void SetUp() override {
    WealthPageFixture::SetUp();
    // The session fixture empties the class registry after every test.
    ZQRTransferDetailVC::registerPage();
    session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
    // A fixed zone keeps the results independent of the machine's own. TearDown() resets the
    // device, which also undoes a screen size set by useScreen().
    platform::Device::current().timeZoneId = "UTC";
    reply(kDetail, claim());
    reply(kProduct, {{"projectVo", {{"displayCode", "D1"}, {"venderCode", "V9"}, {"desc", "说明"}, {"riskFlag", 2}}}});
    // Page 1 of 2 with two records, so the records tab still has one page left to pull.
    reply(kRecords, investPage(1, 2, 2));
    wallet = std::make_shared<platform::partners::WalletStandIn>();
    // The wallet is installed globally but also kept in a member, so that tests can make it report
    // a result or a cancellation.
    platform::partners::WalletSDKHeader::install(wallet);
    auto params = std::make_shared<buy::ZQRBasicParamsModel>();
    params->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "PID"}, {"appId", "AID"}});
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(params);
    // A purchase needs both of these replies: the order call answers with the order code, and the
    // pay parameters follow before the wallet can open.
    reply(kOrder, {{"result", "O1"}});
    reply("/api/order/getPayParams/", {{"tradeList", "TL"}, {"requestNo", "R1"}, {"totalAmout", "1000.00"}});
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {shell::ZQRMainViewController::kSelectIndexNotification,
                             shell::ZQRMainViewController::kTransactionRecordsNotification}) {
      // Notes hold the notification's name, a space and its object as JSON text, such as
      // "NoticeFication_selectIndex 3". The cast throws if a notification carries something other
      // than json.
      tokens.push_back(center.addObserver(name, nullptr, [this, name](const platform::Notification& n) {
        notes.push_back(std::string(name) + " " + std::any_cast<json>(n.object).dump());
      }));
    }
  }
  void TearDown() override {
    // A test may end with a payment result still showing, so it is dismissed while the page that
    // owns it can still be reached.
    if (page && page->resultPage()) {
      if (auto result = std::dynamic_pointer_cast<buy::ZQRPayResultBaseViewController>(page->resultPage()))
        result->dissMissShowView();
    }
    page.reset();
    // The observers capture this fixture, so their tokens must go before the fixture does.
    tokens.clear();
    platform::partners::WalletSDKHeader::install(nullptr);
    wallet.reset();
    // The payment parameters are shared by the whole process. An empty model replaces them so that
    // the next test does not inherit this one's partner and server.
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<buy::ZQRBasicParamsModel>());
    session::setWebContainer(nullptr);
    WealthPageFixture::TearDown();
    platform::Device::resetCurrent();
  }

  // A phone of that screen: the window takes its size.
  void useScreen(double width, double height) {
    platform::Device::current().screen = {width, height, 2};
    window->setFrame(uikit::Screen::bounds());
    settle();
  }
  // Opens the page made by name, as the transfer list makes it.
  void open(const json& detail) {
    // Has to precede show(), or the page would load whatever detail was registered before.
    reply(kDetail, detail);
    // Creation by class name works only because SetUp() registered the page. A missing or
    // different class leaves page null, which the assertion below catches.
    page = std::dynamic_pointer_cast<ZQRTransferDetailVC>(
        platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRTransferDetailVC::kClassName));
    ASSERT_TRUE(page);
    page->transferCode = "T01";
    page->projectName = "稳盈1号";
    show(page);
    // A failing product reply satisfies this wait too, since it looks for the request and not for
    // its answer. On a second open() in the same test the earlier request already counts.
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return !requestsTo(kProduct).empty(); }));
    settle();
    // The condition is never true, so this runs the loop for the full 0.2 seconds and gives the
    // replies time to arrive and be shown.
    qf::testing::pumpUntil([] { return false; }, 0.2);
    settle();
  }
  // The assertion ends only this helper when the tap is refused, and the calling test carries on.
  // A test that expects a refusal calls ScreenDriver::tapView() itself.
  void tap(const std::shared_ptr<uikit::View>& view) {
    const auto tapped = ScreenDriver::tapView(view);
    ASSERT_TRUE(tapped) << tapped.error;
    settle();
  }
  // Taps the contract link whose text is `name` where a finger would: on its
  // first run of text.
  void tapContract(const std::string& name) {
    const auto& label = page->protocolLLabel;
    ASSERT_FALSE(ScreenDriver::findByClassName("ZQRSImplifyTextLink").empty()) << "the contract line is on screen";
    for (const auto& link : label->links()) {
      // The link's text includes its 《》 marks, so callers pass the name with them.
      if (link.string != name) continue;
      ASSERT_TRUE(uikit::TouchInjector::tap(label, link.rects.front().center()));
      settle();
      return;
    }
    FAIL() << "no link " << name;
  }
  // Waits a fixed 0.3 seconds. It suits checks that something did not happen, such as no further
  // request, where there is no condition to wait for.
  void drain() {
    qf::testing::pumpUntil([] { return false; }, 0.3);
    settle();
  }
  // Pushes the table up with a finger, as a person asks for more records.
  void pullUp() {
    const double x = uikit::Screen::width() / 2;
    // Drags 200 points upwards along the middle of the screen, from 420 to 220 in the page view's
    // coordinates.
    ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {x, 420}, {x, 220}));
    settle();
  }
  void tapTab(int64_t tag) {
    // A tag other than the description's selects the second button.
    tap(page->tabButtons[tag == ZQRTransferDetailVC::kDescriptionTab ? 0 : 1]);
    drain();
  }
  // The loading layer may outlive the loading, so it counts as spinning only while it is attached
  // to a superview.
  bool spinning() const { return page->investBtn->layerView() && page->investBtn->layerView()->superview(); }
  // Returns the parameters of the order requests made so far in this test, oldest first, so an
  // empty result means that no order was sent.
  std::vector<std::map<std::string, std::string>> orders() {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : requestsTo(kOrder)) out.push_back(r.paramMap());
    return out;
  }
  // Buys with the gate passed, up to the wallet.
  void buyToTheWallet() {
    unlock();
    // A fatal failure inside open() returns only from open(), so this wrapper is needed to stop
    // here as well.
    ASSERT_NO_FATAL_FAILURE(open(claim()));
    const auto tapped = ScreenDriver::tapView(page->investBtn);
    ASSERT_TRUE(tapped) << tapped.error;
    // The purchase alternates between replies and screen updates, so the condition settles the
    // screen on every check to let the next step start.
    const bool opened = qf::testing::pumpUntil([&] { settle(); return wallet->hasOpenOrder(); });
    // When the wallet never opens, the texts on screen are reported to show at which step the
    // purchase stopped.
    if (!opened) {
      for (const auto& t : ScreenDriver::visibleTexts()) ADD_FAILURE() << t;
    }
    ASSERT_TRUE(opened);
    settle();
  }

  // Holds the page beyond its time on the navigation stack, so labels can still be read after a
  // pop. A test about the page's release must reset it as well.
  std::shared_ptr<ZQRTransferDetailVC> page;
  std::shared_ptr<platform::partners::WalletStandIn> wallet;
  // Kept for the length of the test so that the observers stay registered.
  std::vector<std::shared_ptr<platform::ObserverToken>> tokens;
  std::vector<std::string> notes;
};

TEST_F(TransferDetailTest, TheHeaderShowsTheClaim) {
  // Each case overrides one key of the claim and names one label to read. Amounts lose their
  // decimals when they are whole: 123456 gives 1,234.56元, but 100000 gives 1,000元.
  struct Case {
    const char* name;
    json change;
    const char* label;
    std::string shown;
  } cases[] = {
      {"yield", {{"yield", "8.5"}}, "yield", "8.5%"},
      {"price", {{"transMoney", 100000}}, "price", "1,000"},
      {"no price", {{"transMoney", nullptr}}, "money", "实付金额：-元"},
      {"risk 0", {{"riskBank", 0}}, "risk", "未知"},
      {"risk 6", {{"riskBank", 6}}, "risk", "未知"},
      {"risk 2", {{"riskBank", 2}}, "risk", "低"},
      {"risk 3", {{"riskBank", 3}}, "risk", "中"},
      {"risk 5", {{"riskBank", 5}}, "risk", "高"},
      {"hold", {{"transAgainCond", 30}}, "again", "持有后30天"},
      {"no hold", {{"transAgainCond", nullptr}}, "again", ""},
      {"no income", {{"projectExpected", nullptr}}, "expected", "0元"},
      {"zero income", {{"projectExpected", "0"}}, "expected", "0元"},
      {"income", {{"projectExpected", "123456"}}, "expected", "1,234.56元"},
      {"round income", {{"projectExpected", "100000"}}, "expected", "1,000元"},
  };
  for (const auto& c : cases) {
    json detail = claim();
    for (const auto& [key, value] : c.change.items()) {
      // A null in the table means that the key is absent from the reply, not that it is sent as
      // null.
      if (value.is_null()) detail.erase(key); else detail[key] = value;
    }
    open(detail);
    ASSERT_TRUE(page) << c.name;
    const std::map<std::string, std::shared_ptr<uikit::Label>> labels{
        {"yield", page->yieldLabel},         {"price", page->transferMoneyLabel},   {"risk", page->riskBankLabel},
        {"again", page->transAgainCondLabel}, {"expected", page->exceptAddLabel}, {"money", page->moneyLabel}};
    EXPECT_EQ(labels.at(c.label)->text(), c.shown) << c.name;
    // Takes the page off the stack so the next case starts from the root. The member still holds
    // the last page, and the checks after the loop read that one.
    nav->popToRoot(false);
    settle();
  }
  // Principal and interest in the app's money format; the money line's caption grey and small.
  EXPECT_EQ(page->originalMoneyLabel->text(), "1,000元");
  EXPECT_EQ(page->proceedsLabel->text(), "12.34元");
  auto money = page->moneyLabel->attributedText();
  ASSERT_TRUE(money);
  // The caption 实付金额： is five characters long, so index 0 lies in the caption and index 6 inside
  // the amount.
  EXPECT_EQ(money->attributesAt(0).color, uikit::Color::rgb(102, 102, 102));
  EXPECT_EQ(money->attributesAt(0).font, uikit::Font::system(12));
  EXPECT_EQ(money->attributesAt(6).color, uikit::Color::rgb(254, 78, 78));
}

TEST_F(TransferDetailTest, TheCountdownRunsToTheEndAndShowsTheSoldOutLabelAtZero) {
  open(claim());
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->saleOutLabel->hidden);
  // The claim starts at 3661 seconds. One tick leaves 3660, which is 01:01:00, and 3660 more ticks
  // reach zero.
  advance(1);
  EXPECT_EQ(page->leftTransferDateLabel->text(), "01时01分00秒");
  advance(3660);
  EXPECT_EQ(page->leftTransferDateLabel->text(), "00时00分00秒");
  EXPECT_FALSE(page->saleOutLabel->hidden);
  // The tick that reaches zero shows the sold-out label but leaves the timer running. The tick
  // after it stops the timer.
  EXPECT_TRUE(page->mageger()->isRunning());
  advance(1);
  EXPECT_FALSE(page->mageger()->isRunning());

  struct Case {
    int64_t ms;
    bool soldOutAtOnce;
  } cases[] = {{0, true}, {500, false}};
  // Both values show 00:00:00 after one tick, but only an exact 0 shows the sold-out label. With
  // 500 ms, less than a whole second, the label stays hidden even once the timer has stopped.
  for (const auto& c : cases) {
    json detail = claim();
    detail["leftTransferDate"] = c.ms;
    open(detail);
    EXPECT_EQ(page->saleOutLabel->hidden, !c.soldOutAtOnce) << c.ms;
    advance(1);
    EXPECT_EQ(page->leftTransferDateLabel->text(), "00时00分00秒") << c.ms;
    EXPECT_EQ(page->saleOutLabel->hidden, !c.soldOutAtOnce) << c.ms;
    EXPECT_FALSE(page->mageger()->isRunning()) << c.ms;
  }

  // A new detail restarts it; a released page stops it.
  page->requestDetail();
  drain();
  EXPECT_TRUE(page->mageger()->isRunning());
  // Takes its own reference to the timer, because the page through which it is reached is about to
  // go.
  auto timer = page->mageger();
  nav->popToRoot(false);
  settle();
  // The navigation stack and this member both hold the page, so the pop above is not enough to
  // release it.
  page.reset();
  EXPECT_FALSE(timer->isRunning());
}

TEST_F(TransferDetailTest, TheContractLineOpensTheFirstListedContractAndTheTickGatesBuying) {
  open(claim());
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->checkBtn->hidden);
  EXPECT_EQ(page->protocolLLabel->attributedString.string(), "本人同意《转让协议》《协议》，且已理解上述内容，并承担相关风险");
  ASSERT_EQ(page->protocolLLabel->links().size(), 2u);
  EXPECT_EQ(page->protocolLLabel->links()[1].string, "《协议》");
  // This link's text contains both contract names, 转让协议 and 协议. The longer one is listed first in
  // the claim, and that order decides which contract opens.
  tapContract("《转让协议》");
  advance(1);
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web) << "the first contract whose name the link holds: " << nav->topViewController()->className();
  EXPECT_EQ(web->webTitle(), "转让协议");
  EXPECT_EQ(web->scalesPageToFit(), !web->isUIWebView()) << "only the modern kind scales pages to fit";
  nav->popTo(page, false);
  settle();

  EXPECT_TRUE(page->investBtn->enabled());
  tap(page->checkBtn);
  EXPECT_FALSE(page->investBtn->enabled());
  // Counted before the refused tap, so the comparison afterwards shows that this tap added no
  // order.
  const size_t clicks = requestsTo(kOrder).size();
  const auto refused = ScreenDriver::tapView(page->investBtn);
  EXPECT_FALSE(refused) << "a disabled button takes no tap";
  drain();
  EXPECT_EQ(requestsTo(kOrder).size(), clicks) << "unticked: no order";
  tap(page->checkBtn);
  EXPECT_TRUE(page->investBtn->enabled());

  json bare = claim();
  // Without contracts the tick box is hidden and the user could not tick it, so it has to be
  // selected already or buying would be blocked.
  bare.erase("contactList");
  open(bare);
  EXPECT_TRUE(page->checkBtn->hidden);
  EXPECT_TRUE(page->checkBtn->selected()) << "buying stays open without contracts";
  json nameless = claim();
  // One entry has an address but no name, the other a name but no address. Only the named one can
  // be tapped as a link, and it has nowhere to lead.
  nameless["contactList"] = {{{"contractUrl", "https://c.example/x"}}, {{"contractName", "协议"}}};
  open(nameless);
  const auto before = nav->viewControllers().size();
  tapContract("《协议》");
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), before) << "a contract without an address opens nothing";
}

TEST_F(TransferDetailTest, TabsShowTheDescriptionAndLoadRecordsOnce) {
  open(claim());
  ASSERT_TRUE(page);
  auto& table = *page->projectDetailTableView;
  ASSERT_EQ(table.numberOfRows(0), 1);
  EXPECT_EQ(table.rectForRow({0, 0})->height(), 256);
  auto desc = std::dynamic_pointer_cast<wealth::ZQRProductIntroduction>(table.cellForRow({0, 0}));
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->describeLabel->text(), "说明");
  EXPECT_TRUE(page->refreshFooter()->hidden);

  tapTab(ZQRTransferDetailVC::kRecordsTab);
  ASSERT_EQ(requestsTo(kRecords).size(), 1u);
  EXPECT_EQ(table.numberOfRows(0), 2);
  EXPECT_FALSE(page->refreshFooter()->hidden);
  EXPECT_EQ(page->refreshFooter()->state(), uikit::RefreshState::Idle);
  EXPECT_EQ(statistics("IdTransferDetail_InvestListShow"), 1u);
  EXPECT_EQ(statistics("IdTransferDetail_InvestListClick"), 1u);

  // Registered after page 1 has loaded, so the pull receives page 2 of 2 with one record. That
  // makes three rows and leaves the footer with nothing more to load.
  reply(kRecords, investPage(2, 2, 1));
  pullUp();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kRecords).size() == 2; }));
  drain();
  EXPECT_EQ(table.numberOfRows(0), 3);
  // The new record is added by a row insertion, not by reloading the table.
  EXPECT_EQ(table.rowInsertions().size(), 1u);
  pullUp();
  drain();
  EXPECT_EQ(requestsTo(kRecords).size(), 2u) << "the last page was loaded: a pull asks for nothing";
  EXPECT_EQ(page->refreshFooter()->state(), uikit::RefreshState::NoMoreData);

  tapTab(ZQRTransferDetailVC::kDescriptionTab);
  tapTab(ZQRTransferDetailVC::kRecordsTab);
  EXPECT_EQ(requestsTo(kRecords).size(), 2u) << "records once loaded are kept";
  EXPECT_EQ(page->titleLine->frame().x(), uikit::Screen::width() / 2);
}

TEST_F(TransferDetailTest, AFailedPageOfRecordsShowsAnAlertAndKeepsTheRows) {
  open(claim());
  ASSERT_TRUE(page);
  tapTab(ZQRTransferDetailVC::kRecordsTab);
  auto& table = *page->projectDetailTableView;
  ASSERT_EQ(table.numberOfRows(0), 2);
  // Replaces the reply only after the first page has loaded, so the failure hits the second page
  // while two rows are showing.
  fail(kRecords, "记录暂不可查");
  pullUp();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kRecords).size() == 2; }));
  drain();
  EXPECT_TRUE(shows("记录暂不可查"));
  EXPECT_EQ(table.numberOfRows(0), 2);
  EXPECT_TRUE(table.rowInsertions().empty());
  EXPECT_EQ(page->refreshFooter()->state(), uikit::RefreshState::Idle) << "the footer may pull again";
  advance(3);

  // The same page 2 is answered this time. Its one record joins the two kept rows, which gives
  // three.
  reply(kRecords, investPage(2, 2, 1));
  pullUp();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kRecords).size() == 3; }));
  drain();
  EXPECT_EQ(table.numberOfRows(0), 3) << "the failed page is asked again";
}

TEST_F(TransferDetailTest, RecordsAfterTheNoDataRowReloadTheTable) {
  // An empty first page out of two: the table shows its no-data row, yet the footer can still pull
  // the next page.
  reply(kRecords, investPage(1, 2, 0));
  open(claim());
  ASSERT_TRUE(page);
  tapTab(ZQRTransferDetailVC::kRecordsTab);
  auto& table = *page->projectDetailTableView;
  ASSERT_EQ(table.numberOfRows(0), 1);
  ASSERT_TRUE(table.cellForRow({0, 0})->contentView()->viewWithTag(ZQRTransferDetailVC::kNoneLabelTag));

  reply(kRecords, investPage(2, 2, 1));
  pullUp();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kRecords).size() == 2; }));
  drain();
  EXPECT_TRUE(table.rowInsertions().empty()) << "the no-data row is no record to insert after";
  ASSERT_EQ(table.numberOfRows(0), 1);
  // The table has one row before and after the pull, so the row count cannot tell the two states
  // apart. The type of the cell can.
  auto record = std::dynamic_pointer_cast<wealth::ZQRIntroductionTableViewCell>(table.cellForRow({0, 0}));
  EXPECT_TRUE(record) << "the record replaced the no-data row";
}

TEST_F(TransferDetailTest, TheMoneyLineMovesInOnSmallScreens) {
  struct Case {
    double width, height;
    double left;
  } cases[] = {{320, 480, 5}, {320, 568, 5}, {375, 667, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // The size is set before open() because the page is to be built for that screen.
    useScreen(c.width, c.height);
    open(claim());
    ASSERT_TRUE(page);
    // The driver lays out what is marked before it reads the screen.
    ASSERT_TRUE(shows("实付金额：1,000元"));
    // Converting to nullptr gives window coordinates, so x is the distance from the screen's left
    // edge. The width is 32 less than the screen on all three sizes, 288 on the narrow ones and
    // 343 on the wide one, and only the left edge moves.
    const auto money = page->moneyLabel->convertRectTo(page->moneyLabel->bounds(), nullptr);
    EXPECT_EQ(money.x(), c.left);
    EXPECT_EQ(money.width(), c.width - 32);
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(TransferDetailTest, TheTabLineMovesUnderTheChosenTabInAQuarterSecond) {
  open(claim());
  ASSERT_TRUE(page);
  const double half = uikit::Screen::width() / 2;
  EXPECT_EQ(page->titleLine->frame().x(), 0) << "under the description at the start";
  EXPECT_EQ(page->titleLine->frame().width(), half);
  struct Case {
    int64_t tab;
    double x;
  } cases[] = {{ZQRTransferDetailVC::kRecordsTab, half}, {ZQRTransferDetailVC::kDescriptionTab, 0}};
  for (const auto& c : cases) {
    // Drops the animations recorded while opening or by the previous case, so the single record
    // expected below belongs to this tap.
    uikit::ViewAnimation::clearRecords();
    tapTab(c.tab);
    const auto moves = uikit::ViewAnimation::records();
    ASSERT_EQ(moves.size(), 1u) << c.tab;
    EXPECT_EQ(moves[0].kind, "animate") << c.tab;
    EXPECT_EQ(moves[0].duration, 0.25) << c.tab;
    // The stand-in gives views their end values at once: there is no mid-way frame to read.
    EXPECT_EQ(page->titleLine->frame().x(), c.x) << c.tab;
    EXPECT_EQ(page->titleLine->frame().width(), half) << c.tab;
  }
}

TEST_F(TransferDetailTest, WithoutProductOrRecordsTheTabsSayNothingIsThere) {
  // The failed request is still recorded, so the wait inside open() ends as usual. Without a
  // product the records tab sends no request of its own and shows the no-data row.
  fail(kProduct, "系统繁忙");
  open(claim());
  ASSERT_TRUE(page);
  auto& table = *page->projectDetailTableView;
  auto desc = std::dynamic_pointer_cast<wealth::ZQRProductIntroduction>(table.cellForRow({0, 0}));
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->describeLabel->text(), "暂无信息");
  tapTab(ZQRTransferDetailVC::kRecordsTab);
  EXPECT_TRUE(requestsTo(kRecords).empty());
  ASSERT_EQ(table.numberOfRows(0), 1);
  auto none = table.cellForRow({0, 0})->contentView()->viewWithTag(ZQRTransferDetailVC::kNoneLabelTag);
  auto label = std::dynamic_pointer_cast<uikit::Label>(none);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "暂无数据");
}

TEST_F(TransferDetailTest, AFailedDetailShowsTheErrorViewAndRetryLoadsIt) {
  fail(kDetail, "系统繁忙");
  // The page is built by hand here because open() would register a good detail reply over the
  // failure.
  page = std::dynamic_pointer_cast<ZQRTransferDetailVC>(
      platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRTransferDetailVC::kClassName));
  ASSERT_TRUE(page);
  page->transferCode = "T01";
  show(page);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { settle(); return !ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kErrorViewTag).empty(); }));
  EXPECT_FALSE(page->detailModel());
  // The good reply must be in place before the tap, since tapping the error view sends the request
  // again.
  reply(kDetail, claim());
  tap(ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kErrorViewTag).front());
  ASSERT_TRUE(qf::testing::pumpUntil([&] { settle(); return page->detailModel() != nullptr; }));
  EXPECT_EQ(page->yieldLabel->text(), "8.5%");
}

TEST_F(TransferDetailTest, TheGateHearsTheClaimsRiskAndAStoppedGateOrdersNothing) {
  // The product level is 2 in both cases, even when the product fails to load, so it comes from
  // the claim's riskBank. The risk flag is the product's own 2, or 1 when there is no product.
  struct Case {
    const char* name;
    bool productLoads;
    std::optional<int64_t> flag;
  } cases[] = {{"with the product", true, 2}, {"without a product", false, 1}};
  for (const auto& c : cases) {
    if (c.productLoads) {
      reply(kProduct, {{"projectVo", {{"displayCode", "D1"}, {"venderCode", "V9"}, {"riskFlag", 2}}}});
    } else {
      fail(kProduct, "系统繁忙");
    }
    open(claim());
    ASSERT_TRUE(page) << c.name;
    tap(page->investBtn);
    // Nobody is logged in: the gate stops at its login page with the inputs kept.
    auto gate = session::SafeHandle::share();
    EXPECT_EQ(gate->productLevel(), 2) << c.name;
    EXPECT_EQ(gate->riskFlag(), c.flag) << c.name;
    EXPECT_EQ(gate->mStep(), 0) << c.name;
    drain();
    EXPECT_TRUE(orders().empty()) << c.name;
    EXPECT_FALSE(spinning()) << c.name;
    // The gate leaves its login page presented over the stack. What is presented has to be
    // dismissed before the pop, or the next case would open its page underneath.
    while (nav->presentedViewController()) {
      nav->dismiss(false);
      settle();
    }
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(TransferDetailTest, AnEmptyReplyChangesNothingAndANewRequestCancelsTheRunningOne) {
  open(claim());
  ASSERT_TRUE(page);
  // An empty object is a successful reply with nothing in it. The page must keep the claim it
  // already shows instead of clearing its labels.
  reply(kDetail, json::object());
  page->requestDetail();
  drain();
  EXPECT_EQ(page->detailModel()->transferCode, "T01");
  EXPECT_EQ(page->yieldLabel->text(), "8.5%");

  json second = claim();
  second["yield"] = "9.1";
  reply(kDetail, second);
  const size_t before = requestsTo(kDetail).size();
  page->requestDetail();
  page->requestDetail();
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    settle();
    return page->yieldLabel->text() == "9.1%";
  }));
  drain();
  // The first of the two requests may be cancelled before it reaches the server, so either one or
  // two new requests are right.
  EXPECT_GE(requestsTo(kDetail).size(), before + 1);
}

TEST_F(TransferDetailTest, BuyingOrdersTheClaimThroughTheGateAndShowsTheResult) {
  buyToTheWallet();
  EXPECT_FALSE(spinning()) << "the order block ended the loading";
  ASSERT_EQ(orders().size(), 1u);
  // The order takes its codes from the claim. The fee amount goes out as the raw 100000, not as
  // the 1,000 shown on the page, and the feature ties the order to transfer T01.
  EXPECT_EQ(orders()[0]["projectCode"], "P1");
  EXPECT_EQ(orders()[0]["venderCode"], "V9");
  EXPECT_EQ(orders()[0]["orderType"], "6");
  EXPECT_EQ(orders()[0]["projectFeeAmount"], "100000");
  EXPECT_EQ(orders()[0]["feature"], "transfer:T01");
  EXPECT_EQ(statistics("IdTransferDetail_BuyClick"), 1u);

  // Code 0 leads to the success page, and the process time given here appears there as the
  // subtitle of the first step. The next test reports code 1 and gets the other result page.
  wallet->reportResult({{"processTime", "2017-03-04 10:11:12"}}, 0);
  settle();
  advance(1);
  auto success = std::dynamic_pointer_cast<buy::ZQRSuccessPayResultViewController>(page->resultPage());
  ASSERT_TRUE(success);
  ASSERT_TRUE(success->table);
  auto& steps = *success->table;
  // Lays out the table first, so that the two cells exist when they are asked for.
  steps.layoutIfNeeded();
  auto paid = std::dynamic_pointer_cast<buy::ZQRSuccessPayResultTbleViewCell>(steps.cellForRow({0, 0}));
  auto bought = std::dynamic_pointer_cast<buy::ZQRSuccessPayResultTbleViewCell>(steps.cellForRow({0, 1}));
  ASSERT_TRUE(paid && bought);
  EXPECT_EQ(paid->titleLabel->text(), "支付完成");
  EXPECT_EQ(paid->subtitleLabel->text(), "2017-03-04 10:11:12");
  EXPECT_EQ(bought->titleLabel->text(), "购买成功");
  EXPECT_EQ(success->titleLabel()->text(), "支付结果");
  ASSERT_TRUE(ScreenDriver::tap("查看我的")) << ScreenDriver::dump();
  EXPECT_EQ(notes, (std::vector<std::string>{"NoticeFication_selectIndex 3"}));
}

TEST_F(TransferDetailTest, APendingOrFailedPaymentShowsTheTransferResult) {
  buyToTheWallet();
  wallet->reportResult({{"error_message", "余额不足"}}, 1);
  settle();
  advance(1);
  auto other = std::dynamic_pointer_cast<buy::ZQRNomoalPayResultsViewController>(page->resultPage());
  ASSERT_TRUE(other);
  // Calls the result page's button handler directly with 5 instead of tapping. The check is that
  // this posts the transaction records notification with the value 2.
  other->btnClick()(5);
  EXPECT_EQ(notes, (std::vector<std::string>{"ZQRTransactionRecordsNoticeFication 2"}));
}

TEST_F(TransferDetailTest, LeavingTheWalletReturnsToTheDetail) {
  buyToTheWallet();
  // A cancellation, unlike the results above, must bring the user back to the same detail page
  // object.
  wallet->reportCancel();
  settle();
  advance(1);
  EXPECT_EQ(nav->topViewController(), page);
}

TEST_F(TransferDetailTest, AClaimWithoutItsCodesMakesNoOrder) {
  // Passing the gate first matters: otherwise the login step would stop the purchase, and the
  // empty order list would say nothing about the missing project code.
  unlock();
  json detail = claim();
  detail.erase("projectCode");
  open(detail);
  ASSERT_TRUE(page);
  tap(page->investBtn);
  drain();
  EXPECT_TRUE(orders().empty());
  EXPECT_FALSE(spinning());
  EXPECT_TRUE(shows("服务异常，请一会再试"));
}

}  // namespace
}  // namespace qf::holdings::test
