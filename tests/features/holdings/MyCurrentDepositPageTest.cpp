/*
 * Drives the page of one current deposit account through its whole range: amounts, the ladder of
 * rate steps, the expandable details, the button bar, the state without a product, reloads and
 * errors. Most tests build a reply with account(), open the page with open() and read its labels
 * and views directly. The reply decides which buttons, rows and events appear, so it must be
 * registered before the page is shown. Tests that open several pages pop to the root between them,
 * so that the next page starts from the same stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "features/holdings/ZQRAnnurateCell.h"
#include "features/holdings/ZQRMyCurrentDepositVCViewController.h"
#include "features/holdings/ZQRPickBankViewController.h"
#include "features/holdings/ZQRsectionHeaderView.h"
#include "features/wealth/ZQRCurrentFinancialVC.h"
#include "features/wealth/ZQRMoreFinancialViewController.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/routing/ZQBusMediator.h"
#include "tests/features/holdings/HoldingsPageFixture.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/ZQRWebViewController.h"

namespace qf::holdings::test {
namespace {

using Page = ZQRMyCurrentDepositVCViewController;
const std::string kAccountPath = "/api/app/currentFinancialPage/";
// An account whose productProperties holds this string gets the bar with redemption alone and the
// NewHandle events. The default account has no such key and gets both buttons.
const std::string kNewProductFlags = "1000000000000000000";

// Builds a complete account reply with the given changes laid over it. A null change removes the
// key, so a test that passes nullptr checks an absent field and not a JSON null.
json account(json changes = json::object()) {
  json a = {{"projectName", "稳稳活期"}, {"displayCode", "C01"}, {"projectCode", "P1"}, {"venderCode", "V1"},
            {"assets", 123456},         {"recordUrl", "https://h5.example/records"}};
  for (auto& [k, v] : changes.items()) {
    if (v.is_null())
      a.erase(k);
    else
      a[k] = v;
  }
  return a;
}

class MyCurrentDepositPageTest : public HoldingsPageFixture {
 protected:
  // The code is set before show(), because the first request already carries it as the last part
  // of its path.
  std::shared_ptr<Page> open(const json& data, const std::string& code = "C01") {
    reply(kAccountPath, data);
    auto page = std::make_shared<Page>();
    page->setDisplayCode(code);
    show(page);
    return page;
  }
  // Opens the page with the flag for having no product, and registers no reply since this state
  // sends no request.
  std::shared_ptr<Page> openNoProduct() {
    auto page = std::make_shared<Page>();
    page->disPlayCodeIsNull = true;
    show(page);
    return page;
  }
  // The four column texts of each visible ladder row, by row.
  std::map<int, std::vector<std::string>> ladder(const Page& page) {
    // The result is keyed by row and holds visible rows only, so its size can be smaller than the
    // table's row count.
    std::map<int, std::vector<std::string>> rows;
    page.listTableView->layoutIfNeeded();
    for (const auto& ip : page.listTableView->indexPathsForVisibleRows()) {
      auto cell = std::dynamic_pointer_cast<ZQRAnnurateCell>(page.listTableView->cellForRow(ip));
      if (!cell) continue;
      // The four columns carry the tags 1000 to 1003 from left to right. A missing label adds "?"
      // so that the later columns keep their positions in the vector.
      for (int tag = 1000; tag < 1004; ++tag) {
        auto l = std::dynamic_pointer_cast<uikit::Label>(cell->contentView()->viewWithTag(tag));
        rows[ip.row].push_back(l ? l->text() : "?");
      }
    }
    return rows;
  }
  // A row whose cell can't be fetched, or whose cell has no overlay view, counts as not overlaid.
  bool overlaid(const Page& page, int row) {
    auto cell = std::dynamic_pointer_cast<ZQRAnnurateCell>(page.listTableView->cellForRow({0, row}));
    return cell && cell->view && !cell->view->hidden;
  }
};

// Each pass fills one of nine fields and then reads all nine labels. A label bound to the wrong
// field would show 1,234.56 where 0.00 is expected, so a swapped pair can't go unnoticed.
TEST_F(MyCurrentDepositPageTest, EachAmountLabelReadsItsOwnField) {
  struct Field {
    const char* key;
    std::shared_ptr<uikit::Label> Page::*label;
    bool withUnit;
  } fields[] = {{"assets", &Page::assets, false},
                {"totalIncome", &Page::totallIncome, false},
                {"proceeds", &Page::proceeds, false},
                {"interestAmount", &Page::interestAmount, true},
                {"holdAmount", &Page::holdAmount, true},
                {"redeemToConfirmAmount", &Page::redeemToConfirmAmount, true},
                {"noInterestAmount", &Page::noInterestAmount, true},
                {"buyToConfirmAmount", &Page::buyToConfirmAmount, true},
                {"redeemToPayAmount", &Page::redeemToPayAmount, true}};
  for (const auto& f : fields) {
    // The reply is written from scratch because account() always brings an assets value, which
    // would put an amount on a second label.
    json data = {{"projectName", std::string("P-") + f.key}, {f.key, 123456}};
    auto page = open(data);
    EXPECT_EQ(page->ownTitleLabel()->text(), std::string("P-") + f.key);
    for (const auto& other : fields) {
      const std::string unit = other.withUnit ? "元" : "";
      // The keys are compared as pointers, which is enough here as both entries come from the same
      // array. With holdAmount filled, its own label expects 1,234.56元, proceeds expects 0.00 and
      // interestAmount 0.00元.
      const std::string expected = (other.key == f.key ? "1,234.56" : "0.00") + unit;
      EXPECT_EQ(((*page).*(other.label))->text(), expected) << f.key << " shown on " << other.key;
    }
    nav->popToRoot(false);
    settle();
  }
  // Zero and a value that is no number.
  auto page = open({{"assets", 0}, {"holdAmount", "abc"}});
  EXPECT_EQ(page->assets->text(), "0.00");
  EXPECT_EQ(page->holdAmount->text(), "0.00元");
  auto request = requestsTo(kAccountPath).back();
  // The path has to end with the code that open() set, here C01.
  EXPECT_EQ(request.path.substr(request.path.size() - 10), "/tk123/C01");
}

TEST_F(MyCurrentDepositPageTest, LadderRowsFollowTheSteps) {
  const std::vector<std::string> placeholder{"0~0天", "-", "-", "-"};
  // The null is dropped by account(), so this covers a reply without steps as well as one with an
  // empty list.
  for (const json& steps : {json(nullptr), json::array()}) {
    auto page = open(account({{"annualRateSteps", steps}}));
    auto rows = ladder(*page);
    // The table counts nine placeholder rows, while the text check below reaches just those that
    // are on screen.
    EXPECT_EQ(page->listTableView->numberOfRows(0), 9) << steps;
    ASSERT_FALSE(rows.empty());
    for (const auto& [row, texts] : rows) EXPECT_EQ(texts, placeholder) << steps << " row " << row;
    nav->popToRoot(false);
    settle();
  }
  // Row 0 has everything: 123456 fen gives 1,234.56 and 12 fen gives 0.12. Row 1 is locked up, so
  // its 30 days replace the range, and its rate of 0.00 and amount of 0 both turn into a dash. Row
  // 2 sends its rate as a number instead of text and leaves the amounts out. Row 3 sends an end of
  // 0, which makes it open-ended.
  auto page = open(account({{"annualRateSteps",
                             {{{"daysStart", 1}, {"daysEnd", 7}, {"currentAnnualRate", "3.5"}, {"currentAmount", 123456},
                               {"proceeds", 12}},
                              {{"daysStart", 8}, {"daysEnd", 30}, {"lockupPeriodFlag", "1"}, {"lockupPeriodDays", 30},
                               {"currentAnnualRate", "0.00"}, {"currentAmount", 0}},
                              {{"daysStart", 31}, {"daysEnd", 180}, {"currentAnnualRate", 4.2}},
                              {{"daysStart", 181}, {"daysEnd", 0}, {"lockupPeriodFlag", "1"}, {"lockupPeriodDays", 9}}}}}));
  auto rows = ladder(*page);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1~7天", "3.5%", "1,234.56", "0.12"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"锁定期30天", "-", "-", "-"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"31~180天", "4.2%", "-", "-"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"181天及以上", "-", "-", "-"})) << "the open end wins over the lock-up";
  // The overlay goes with money in the step: row 0 holds 1,234.56, row 1 holds 0.
  EXPECT_TRUE(overlaid(*page, 0));
  EXPECT_FALSE(overlaid(*page, 1));

  // The last step without an end keeps the range form.
  EXPECT_EQ(ZQRAnnurateCell::rowTexts(ZQRAnnualRateStepVoModel{}, 0, 1)[0], "0~0天");
  ZQRAnnualRateStepVoModel last;
  last.daysStart = 181;
  // daysEnd is never assigned on this model, whereas the fourth step above sends a 0 and reads
  // 181天及以上.
  EXPECT_EQ(ZQRAnnurateCell::rowTexts(last, 0, 1)[0], "181~0天");
}

// A table hands cells that scroll out to rows that scroll in, so an overlay left showing by an
// earlier row would mark one without money. Scrolling down and back up catches that.
TEST_F(MyCurrentDepositPageTest, OverlayMarksExactlyTheRowsWithMoneyAlsoOnReusedCells) {
  json steps = json::array();
  for (int i = 0; i < 30; ++i) {
    json step = {{"daysStart", i * 10}, {"daysEnd", i * 10 + 9}};
    // The steps 3, 10, 17 and 24 get an amount. The others have no currentAmount key at all.
    if (i % 7 == 3) step["currentAmount"] = 100 + i;
    steps.push_back(step);
  }
  auto page = open(account({{"annualRateSteps", steps}}));
  // The last offset returns to the top, where rows checked before must look the same after their
  // cells have served other rows.
  for (double y : {0.0, 300.0, 600.0, 0.0}) {
    page->listTableView->setContentOffset({0, y});
    page->listTableView->layoutIfNeeded();
    auto rows = page->listTableView->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty()) << y;
    for (const auto& ip : rows) EXPECT_EQ(overlaid(*page, ip.row), ip.row % 7 == 3) << "row " << ip.row << " at " << y;
  }
}

TEST_F(MyCurrentDepositPageTest, HeaderTitlesTagsAndColours) {
  auto page = open(account());
  auto header = std::dynamic_pointer_cast<ZQRsectionHeaderView>(page->listTableView->headerView(0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame().height(), 30);
  EXPECT_EQ(header->backgroundColor, uikit::Color::rgb(95, 174, 251));
  const char* titles[] = {"收益阶梯", "昨日年化", "计息金额(元)", "昨日收益(元)"};
  // Column widths are whole points: at a header width of 375 a quarter is 93.75 and becomes 93, so
  // the columns start at 0, 93, 186 and 279.
  const double quarter = std::floor(header->frame().width() / 4);
  for (int i = 0; i < 4; ++i) {
    auto l = std::dynamic_pointer_cast<uikit::Label>(header->viewWithTag(2000 + i));
    ASSERT_TRUE(l) << i;
    EXPECT_EQ(l->text(), titles[i]);
    EXPECT_EQ(l->textColor, uikit::Color::white());
    EXPECT_EQ(l->frame(), (uikit::Rect{quarter * i, 0, quarter, 30}));
  }
}

// The arrow switches the top area between heights of 260 and 380, shows or hides the details and
// turns by half a circle. Its visibility depends on openFlag.
TEST_F(MyCurrentDepositPageTest, ExpanderOpensAndClosesTheDetails) {
  auto page = open(account());
  ASSERT_FALSE(page->rotateImageView->hidden);
  EXPECT_TRUE(page->insertContentView->hidden);
  // Records from opening the page are dropped, so the last one read below belongs to the tap.
  uikit::ViewAnimation::clearRecords();
  ASSERT_TRUE(ScreenDriver::tapView(page->rotateImageView));
  settle();
  ASSERT_FALSE(uikit::ViewAnimation::records().empty());
  EXPECT_EQ(uikit::ViewAnimation::records().back().duration, 0.25);
  // The constraint's constant is the height of the open state; the second tap must bring it back
  // to 260.
  EXPECT_EQ(page->topViewHeight->constant(), 380);
  EXPECT_FALSE(page->insertContentView->hidden);
  EXPECT_DOUBLE_EQ(page->rotateImageView->transform.rotation, std::numbers::pi);
  EXPECT_TRUE(page->isSpread);
  ASSERT_TRUE(ScreenDriver::tapView(page->rotateImageView));
  settle();
  EXPECT_EQ(page->topViewHeight->constant(), 260);
  EXPECT_TRUE(page->insertContentView->hidden);
  EXPECT_EQ(page->rotateImageView->transform.rotation, 0);
  auto clicks = tracked("RedeemBtnSpreadClick");
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].widgetId, "7.4.1.4");
  // The event carries the state before the tap: "0" when the details were closed and the tap
  // opened them, "1" for the tap that closes them.
  EXPECT_EQ(clicks[0].props.value("playcode", ""), "0");
  EXPECT_EQ(clicks[1].props.value("playcode", ""), "1");
  EXPECT_FALSE(clicks[0].props.contains("tar_page"));
  nav->popToRoot(false);
  settle();

  // Only "0" hides the arrow. The null is removed by account(), so a reply without the flag leaves
  // the arrow visible.
  for (const auto& [flag, hidden] : {std::pair{json("0"), true}, {json("1"), false}, {json(nullptr), false}}) {
    auto other = open(account({{"openFlag", flag}}));
    EXPECT_EQ(other->rotateImageView->hidden, hidden) << flag;
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(MyCurrentDepositPageTest, RecordsButtonOpensTheAddressOrStaysHidden) {
  auto page = open(account());
  ASSERT_FALSE(page->recordBtn->hidden);
  ASSERT_TRUE(ScreenDriver::tapView(page->recordBtn));
  settle();
  // The clock is moved on so that the push has finished before the top of the stack is read.
  advance(0.5);
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->viewControllers().back());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), "https://h5.example/records");
  EXPECT_EQ(web->webTitle(), "记录详情");
  nav->popToRoot(false);
  settle();

  // The null removes recordUrl from the reply, so the page loads an account without an address.
  auto without = open(account({{"recordUrl", nullptr}}));
  EXPECT_TRUE(without->recordBtn->hidden);
  // A later reply with an address does not bring it back.
  reply(kAccountPath, account());
  // The appearance is triggered by hand to make the page that is already open load again with the
  // new reply.
  without->viewWillAppear(false);
  settle();
  // Checking the model first proves that the second reply was applied, so the button being hidden
  // is not just a sign of a load that hasn't finished.
  EXPECT_EQ(without->currentDepositDetailModel->recordUrl, "https://h5.example/records");
  EXPECT_TRUE(without->recordBtn->hidden);
}

// Two choices are independent: the product kind decides whether the buy button exists, and
// isRedeem decides whether redemption is enabled. The six cases cover their combinations.
TEST_F(MyCurrentDepositPageTest, ButtonBarByProductAndRedemption) {
  const auto blue = uikit::Color::rgb(31, 146, 249);
  const auto grey = uikit::Color::rgb(182, 195, 206);
  const double w = uikit::Screen::width();
  struct Case {
    bool newProduct;
    json isRedeem;
    bool shopPresent;
    bool redeemEnabled;
  } cases[] = {{false, nullptr, true, true}, {false, 0, true, false}, {false, 1, true, true},
               {true, nullptr, false, true}, {true, 0, false, false}, {true, 1, false, true}};
  for (const auto& c : cases) {
    // For the null cases account() drops the key, and an absent isRedeem must leave redemption
    // enabled just like 1 does.
    json changes = {{"isRedeem", c.isRedeem}};
    if (c.newProduct) changes["productProperties"] = kNewProductFlags;
    auto page = open(account(changes));
    auto bar = page->segmentBtn;
    const std::string name = std::string(c.newProduct ? "new" : "other") + " isRedeem " + c.isRedeem.dump();
    // The buy button is taken out of the bar for a new product, not hidden, so its superview is
    // what tells the two kinds apart.
    EXPECT_EQ(bar->shopBtn->superview() != nullptr, c.shopPresent) << name;
    if (c.shopPresent) {
      EXPECT_TRUE(bar->shopBtn->enabled()) << name;
      EXPECT_EQ(bar->shopBtn->backgroundColor, blue) << name;
      // Each half gives up 0.5 point, so a screen 375 wide has a constant of 187.
      EXPECT_EQ(bar->widthConstraint->constant(), w / 2 - 0.5) << name;
    }
    EXPECT_EQ(bar->redeemBtn->enabled(), c.redeemEnabled) << name;
    EXPECT_EQ(bar->redeemBtn->backgroundColor, c.redeemEnabled ? blue : grey) << name;
    // Frames follow the constraints after a layout pass, so the width must not be read earlier.
    // Without the buy button the redeem button fills the full width.
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->redeemBtn->frame().width(), c.newProduct ? w : w / 2 - 0.5) << name;
    EXPECT_FALSE(tracked(c.newProduct ? "NewHandleCurrentControllerExpose" : "CurrentControllerExpose").empty()) << name;
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(MyCurrentDepositPageTest, RedeemAndBuyOpenTheirPagesAndReport) {
  auto page = open(account());
  ASSERT_TRUE(ScreenDriver::tapView(page->segmentBtn->redeemBtn));
  settle();
  advance(0.5);
  auto pick = std::dynamic_pointer_cast<ZQRPickBankViewController>(nav->viewControllers().back());
  ASSERT_TRUE(pick);
  // The redemption pages write the entered amount into the model, so the page has to hand on its
  // own instance and not a copy.
  EXPECT_EQ(pick->currentDepositDetailModel(), page->currentDepositDetailModel) << "the same instance";
  auto redeem = tracked("RedeemBtnClickCount");
  ASSERT_EQ(redeem.size(), 1u);
  EXPECT_EQ(redeem[0].widgetId, "7.4.1.2");
  EXPECT_EQ(redeem[0].props.value("tar_page", ""), "5");
  nav->pop(false);
  settle();

  ASSERT_TRUE(ScreenDriver::tapView(page->segmentBtn->shopBtn));
  settle();
  advance(0.5);
  auto product = std::dynamic_pointer_cast<wealth::ZQRCurrentFinancialVC>(nav->viewControllers().back());
  ASSERT_TRUE(product);
  // The product page must open for the code of the account that was on screen.
  EXPECT_EQ(product->displayCode(), "C01");
  auto shop = tracked("ShopBtnClickCount");
  ASSERT_EQ(shop.size(), 1u);
  EXPECT_EQ(shop[0].widgetId, "7.4.1.1");
  EXPECT_EQ(shop[0].props.value("tar_page", ""), "2.1");
  nav->popToRoot(false);
  settle();

  // A new product reports its redeem tap under an event name of its own.
  auto fresh = open(account({{"productProperties", kNewProductFlags}}));
  ASSERT_TRUE(ScreenDriver::tapView(fresh->segmentBtn->redeemBtn));
  settle();
  EXPECT_EQ(tracked("NewHandleCurrentRedeemClick").size(), 1u);
  EXPECT_EQ(tracked("NewHandleCurrentControllerExpose").size(), 1u);
}

// With the no-product flag the page works without the backend: it shows a message, offers buying
// alone and sends that tap to the list in the Wealth tab instead of a product page.
TEST_F(MyCurrentDepositPageTest, NoProductStateSendsNothingAndBuyOpensTheWealthList) {
  // The count is taken before the page opens and compared again at the end, so a late request
  // would be noticed too.
  const size_t before = requestsTo(kAccountPath).size();
  auto page = openNoProduct();
  EXPECT_EQ(requestsTo(kAccountPath).size(), before);
  // Without anything to load there is no header to pull.
  EXPECT_FALSE(page->refreshHeader());
  EXPECT_TRUE(shows("暂无有效购买纪录"));
  EXPECT_FALSE(ScreenDriver::findByClassName("ImageView").empty());
  EXPECT_EQ(page->ownTitleLabel()->text(), "我的活期理财");
  EXPECT_TRUE(page->recordBtn->hidden);
  // The ladder is removed from its parent here, not just hidden.
  EXPECT_EQ(page->listTableView->superview(), nullptr);
  EXPECT_EQ(page->assets->text(), "0.00");
  EXPECT_EQ(page->redeemToPayAmount->text(), "0.00元");
  EXPECT_FALSE(page->segmentBtn->redeemBtn->enabled());
  EXPECT_TRUE(page->segmentBtn->shopBtn->enabled());
  EXPECT_EQ(tracked("CurrentControllerBtnExpose").size(), 1u);

  // The registry is cleared after every test; the Wealth tab's list registers again.
  platform::ClassRegistry::shared().registerType<wealth::ZQRMoreFinancialViewController, uikit::ViewController>(
      "ZQRMoreFinancialViewController", "ZQRBaseViewController");
  // Resolving the address first separates a missing registration from a tap that does nothing.
  ASSERT_TRUE(shell::ZQBusMediator::shared().controllerForURL("qorfinity://Wealth/MoreList"));
  ASSERT_TRUE(ScreenDriver::tapView(page->segmentBtn->shopBtn));
  settle();
  advance(1);
  settle();
  // The tap has to change the tab and also push on that tab's own stack, which is why navs[1] is
  // read below and not nav.
  EXPECT_EQ(tabs->selectedIndex(), 1);
  auto wealthTop = navs[1]->viewControllers().back();
  EXPECT_EQ(wealthTop->className(), "ZQRMoreFinancialViewController");
  EXPECT_TRUE(wealthTop->hidesBottomBarWhenPushed);
  auto params = shell::routeParams(wealthTop);
  // The title travels as a route parameter of the pushed page.
  EXPECT_EQ(shell::routeText(params, "title"), "活期理财");
  EXPECT_EQ(requestsTo(kAccountPath).size(), before);
  // The buy event belongs to the account state, so this tap must not report it.
  EXPECT_TRUE(tracked("ShopBtnClickCount").empty());
}

TEST_F(MyCurrentDepositPageTest, EveryAppearanceRequestsAndPullsEndBeforeTheReply) {
  auto page = open(account());
  ASSERT_EQ(requestsTo(kAccountPath).size(), 1u);
  EXPECT_EQ(tracked("CurrentControllerBtnExpose").size(), 1u);
  EXPECT_EQ(tracked("CurrentControllerExpose")[0].widgetId, "7.4.1");
  ASSERT_TRUE(ScreenDriver::tapView(page->segmentBtn->redeemBtn));
  // This only visits the redeem page; the pop that follows makes the account page appear a second
  // time.
  settle();
  nav->pop(false);
  settle();
  EXPECT_EQ(requestsTo(kAccountPath).size(), 2u) << "returning from a pushed page loads again";
  EXPECT_EQ(tracked("CurrentControllerBtnExpose").size(), 2u);

  // The pull stops spinning while the reply is still held back.
  backend().hold();
  page->refreshHeader()->beginRefreshing();
  // The request must have reached the backend first, or the check below could run before the pull
  // had done anything.
  ASSERT_TRUE(backend().waitForHeldRequest());
  runUntilIdle();
  EXPECT_FALSE(page->refreshHeader()->isRefreshing());
  backend().release();
  settle();

  // A failed pull shows the message and keeps the account.
  fail(kAccountPath, "系统繁忙");
  page->refreshHeader()->beginRefreshing();
  // The four requests are the first load, the return from the redeem page, the held pull and this
  // failing one.
  awaitRequests(kAccountPath, 4);
  EXPECT_TRUE(shows("系统繁忙"));
  EXPECT_EQ(page->assets->text(), "1,234.56");
  EXPECT_FALSE(errorView(*page)) << "a pull shows no full-page error";
}

TEST_F(MyCurrentDepositPageTest, AFailedLoadShowsTheErrorViewUnderTheBarAndATapRetries) {
  fail(kAccountPath, "系统繁忙");
  // The page is built by hand because open() would register a successful reply for the same path
  // and replace the failure.
  auto page = std::make_shared<Page>();
  page->setDisplayCode("C01");
  show(page);
  auto error = errorView(*page);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->hidden);
  auto subviews = page->view()->subviews();
  // The last subview is drawn on top, so the error view can cover the page but not the bar with
  // its way back.
  EXPECT_EQ(subviews.back(), page->navigationBar) << "the bar stays in front";
  EXPECT_EQ(page->assets->text(), "0.00");
  // The presenter is kept for comparison, as the retry is expected to replace it.
  const auto first = page->statePresenter;

  reply(kAccountPath, account());
  ASSERT_TRUE(ScreenDriver::tapView(error));
  awaitRequests(kAccountPath, 2);
  EXPECT_NE(page->statePresenter, first) << "a new presenter";
  EXPECT_EQ(page->assets->text(), "1,234.56");
  // The order is checked again because the retry changes what lies on the page.
  EXPECT_EQ(page->view()->subviews().back(), page->navigationBar);
}

TEST_F(MyCurrentDepositPageTest, BadRepliesAndCodesShowTheErrorView) {
  // The first two replies arrive but hold steps that can't be read as a list of objects. In the
  // third the account is good and the code itself is the problem, since ".." as a path step would
  // lead out of the account path.
  for (const auto& [name, data, code] :
       {std::tuple{"ladder not a list", account({{"annualRateSteps", "x"}}), std::string("C01")},
        std::tuple{"ladder of numbers", account({{"annualRateSteps", {1, 2}}}), std::string("C01")},
        std::tuple{"code is a path step", account(), std::string("..")}}) {
    const size_t before = backend().requestCount();
    auto page = open(data, code);
    auto error = errorView(*page);
    ASSERT_TRUE(error) << name;
    EXPECT_FALSE(error->hidden) << name;
    // No part of a bad reply may be kept, so the model stays unset even though the other account
    // fields were readable.
    EXPECT_FALSE(page->currentDepositDetailModel) << name;
    if (code == "..") {
      // The code is rejected before sending, so the backend's total must not move.
      EXPECT_EQ(backend().requestCount(), before) << name;
    }
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(MyCurrentDepositPageTest, AReplyForAPageThatHasGoneDoesNothing) {
  reply(kAccountPath, account());
  backend().hold();
  // A weak pointer watches the page without keeping it alive.
  std::weak_ptr<Page> weak;
  {
    // The inner block ends the test's own reference. After the pop nothing in the test holds the
    // page when the reply is let go.
    auto page = std::make_shared<Page>();
    page->setDisplayCode("C01");
    weak = page;
    nav->push(page, false);
    runUntilIdle();
    // The page must have its request on the way before it is popped, or there would be no late
    // reply to test.
    ASSERT_TRUE(backend().waitForHeldRequest());
    nav->popToRoot(false);
    runUntilIdle();
  }
  backend().release();
  settle();
  advance(1);
  // If the waiting request held the page strongly, it would still be alive here.
  EXPECT_TRUE(weak.expired());
  // The page did appear and send its request, but this exposure is not reported without a reply
  // that was applied.
  EXPECT_TRUE(tracked("CurrentControllerExpose").empty());
}

// The page and the ladder inside it scroll separately. Both offsets change in turn, and the bar
// may react only to the outer one.
TEST_F(MyCurrentDepositPageTest, ScrollingThePageColoursTheBarAndTheLadderDoesNot) {
  auto page = open(account());
  // The colour at rest is read before any scrolling, as the reference for the ladder's part.
  const auto rest = page->navigationBar->backgroundColor;
  page->listTableView->setContentOffset({0, 60});
  EXPECT_EQ(page->navigationBar->backgroundColor, rest);
  page->scrollViewList->setContentOffset({0, 32});
  // The expected colour comes from the bar's own function for an offset of 32, so the test doesn't
  // repeat its formula.
  EXPECT_EQ(page->navigationBar->backgroundColor, shell::ZQRMyNavigationBarViewController::scrollColor(32));
}

TEST_F(MyCurrentDepositPageTest, SmallScreensUseTenPointDetails) {
  // The screen size is chosen before the page is built, and the change to the larger one below
  // likewise comes before a new page.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Small320x568);
  auto page = open(account());
  for (const auto& l : {page->interestAmount, page->redeemToPayAmount, page->holdAmountTip, page->redeemToPayAmoutTip}) {
    EXPECT_EQ(l->font.size, 10);
  }
  nav->popToRoot(false);
  settle();
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
  auto large = open(account());
  EXPECT_NE(large->interestAmount->font.size, 10);
}

}  // namespace
}  // namespace qf::holdings::test
