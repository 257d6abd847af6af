/*
 * Drives the fixed-term product page and its introduction page through a real navigation stack,
 * with the backend scripted by the fixture. A test normally registers a reply, pushes a page with
 * open, lets time pass, then reads labels, frames, recorded requests or statistics counters. The
 * issue function builds the product payload for both test classes, so its figures reappear as
 * expected texts throughout. Replies stay registered until the same prefix is scripted again, so a
 * reply must be set before the push, pop or drag that triggers the request. Tests that open
 * several pages pop to the root in between, so lookups by text find just the page under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "features/buy/ZQRInvestmentViewController.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/wealth/ZQRFixedFinacialDetailViewController.h"
#include "features/wealth/ZQRFixedFinacialTableViewCell.h"
#include "features/wealth/ZQRFixedIntroductionViewController.h"
#include "ui/categories/NSStringMeasure.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/TouchInjector.h"
#include "tests/features/wealth/pages/WealthPageFixture.h"
#include "tests/support/runtime/ScopedTimeZone.h"

namespace qf::wealth::test {
namespace {

// These are path prefixes, not whole paths: the fixture compares just the start of a request path,
// so the codes or page numbers that follow need no scripting of their own.
const std::string kDetail = "/api/app/projectPage/";
const std::string kInvestments = "/api/app/displayProjectInvestments/";

// Wraps one valid product in the "projectVo" envelope. The values are chosen so that results can
// be checked by hand: 250000 of 1000000 in stock gives progress 0.75, and nowTime to endTime is
// one day, one hour, one minute and one second, or 90061 seconds. Changing a default here shifts
// expectations in many tests.
json issue(json changes = json::object()) {
  json p = {{"displayCode", "F1"},
            {"venderCode", "V1"},
            {"displayName", "稳盈90天"},
            {"userAnnualRate", "6.5"},
            {"period", 90},
            {"minPurchaseAmount", 123456},
            {"riskRank", 3},
            {"riskFlag", 1},
            {"buyFlag", 1},
            {"totalAmount", 1000000},
            {"usableStock", 250000},
            {"repayWay", 4},
            {"productProperties", "0000000000000000"},
            {"desc", "稳健的定期产品"},
            {"dateOfValue", "2026-12-15 00:00:00"},
            {"dateOfExpiry", "2027-03-15 00:00:00"},
            {"nowTime", "2026-12-14 00:00:00"},
            {"endTime", "2026-12-15 01:01:01"}};
  // A null change removes the key instead of storing null, so {"endTime", nullptr} simulates a
  // server that omits the field. Any other value replaces the default or adds a new key.
  for (auto& [k, v] : changes.items()) {
    if (v.is_null())
      p.erase(k);
    else
      p[k] = v;
  }
  return {{"projectVo", p}};
}

class FixedFinancialPagesTest : public WealthPageFixture {
 protected:
  // Opens the page from a model that holds just the two codes and a name, so the remaining content
  // has to come from the scripted reply. With the default empty name the page takes its title from
  // that reply. The reply is registered first because showing the page triggers the load.
  std::shared_ptr<ZQRFixedFinacialDetailViewController> open(const json& reply_, const std::string& name = "") {
    reply(kDetail, reply_);
    auto page = std::make_shared<ZQRFixedFinacialDetailViewController>();
    auto bare = std::make_shared<ZQRProjectDetailModel>();
    bare->displayCode = "F1";
    bare->venderCode = "V1";
    bare->displayName = name;
    page->setProjectDetailMoel(bare);
    show(page);
    return page;
  }
  // Joins both labels of a row in section 0 as "left|right", so one comparison covers caption and
  // value. A row with no cell, or with a cell of another type, yields "none" and fails the
  // comparison instead of dereferencing null.
  std::string rowText(ZQRFixedFinacialDetailViewController& page, int row) {
    auto cell = std::dynamic_pointer_cast<ZQRFixedFinacialTableViewCell>(page.productTableView->cellForRow({0, row}));
    return cell ? cell->leftLabel->text() + "|" + cell->rightLable->text() : "none";
  }
};

TEST_F(FixedFinancialPagesTest, WithoutAProductNothingIsSentAndTheTitleFollowsTheOpener) {
  auto empty = std::make_shared<ZQRFixedFinacialDetailViewController>();
  show(empty);
  // With no product there are no codes to ask for, so no detail request may go out. The button
  // stays disabled, and the countdown row is still drawn, showing zeros.
  EXPECT_TRUE(requestsTo(kDetail).empty());
  EXPECT_FALSE(empty->buyButton->enabled());
  EXPECT_EQ(rowText(*empty, 1), "剩余募集时间|00天00时00分00秒");
  nav->popToRoot(false);
  settle();

  auto bare = open(issue());
  EXPECT_EQ(bare->ownTitleLabel()->text(), "稳盈90天") << "a bare model takes the loaded name";
  // Retitled after the bar was laid out, the title stays centred on the bar.
  const double w = uikit::Screen::width();
  auto title = titleFrameOnBar("稳盈90天");
  ASSERT_TRUE(title) << ScreenDriver::dump();
  // The title started out empty and grew once the reply arrived. A bar that kept the old layout
  // would leave the text off centre or with the wrong width.
  EXPECT_NEAR(title->midX(), w / 2, 0.01);
  EXPECT_EQ(title->origin.y, 10);
  EXPECT_NEAR(title->width(), uikit::stringWidthWithFont(std::string("稳盈90天"), bare->ownTitleLabel()->font, 44),
              0.01);
  // Both codes from the bare model must travel in the request path, since they are what identifies
  // the product to the server.
  auto sent = requestsTo(kDetail).back();
  EXPECT_NE(sent.path.find("/F1"), std::string::npos);
  EXPECT_NE(sent.path.find("/V1"), std::string::npos);
  // The header shows whole units: 123456 in hundredths is 1,234.56, and the fraction is dropped,
  // not rounded.
  EXPECT_EQ(bare->produceTableHeardView->beginningAmountLable->text(), "1,234");
  // After the page is shown, the shared pay manager must hand back this very page and its class
  // name for action type 1.
  EXPECT_EQ(buy::ZQRPayTrantsManager::sharePayTrantsManager().getPopVCWithActionType(1), bare);
  EXPECT_EQ(buy::ZQRPayTrantsManager::sharePayTrantsManager().getVCNameWithActionType(1),
            std::optional<std::string>("ZQRFixedFinacialDetailViewController"));
  nav->popToRoot(false);
  settle();

  reply(kDetail, issue());
  auto listed = std::make_shared<ZQRFixedFinacialDetailViewController>();
  auto item = std::make_shared<ZQRProjectModel>();
  ASSERT_TRUE(item->initWithDictionary({{"displayCode", "F1"}, {"venderCode", "V1"}, {"displayName", "首页精选"}}));
  listed->setProjectBaseDetailMoel(item);
  show(listed);
  // Proves that the detail reply arrived. Without this check the title test below would also pass
  // if nothing had loaded, because the list item's name was there from the start. The reply
  // carries a different name, 稳盈90天, which must not replace it.
  ASSERT_TRUE(listed->detailPageModel());
  EXPECT_EQ(listed->ownTitleLabel()->text(), "首页精选") << "a list item keeps its own title";
  title = titleFrameOnBar("首页精选");
  ASSERT_TRUE(title) << ScreenDriver::dump();
  EXPECT_NEAR(title->midX(), w / 2, 0.01);
}

// Ties each caption to its figure by geometry: same parent view, same horizontal centre, and a top
// edge from 0 up to but not including 8 points below the figure. Exactly one view may carry the
// caption text, or the lookup would be ambiguous.
TEST_F(FixedFinancialPagesTest, TheHeadersFiguresEachHaveTheirCaptionUnderThem) {
  auto page = open(issue());
  auto header = page->produceTableHeardView;
  ASSERT_TRUE(header);
  const std::pair<const char*, std::shared_ptr<uikit::Label>> figures[] = {
      {"预期年化", header->yearRateLable},
      {"理财期限(天)", header->limitDateFinancial},
      {"起投金额(元)", header->beginningAmountLable},
      {"风险等级", header->raskLabel}};
  for (const auto& [caption, value] : figures) {
    SCOPED_TRACE(caption);
    EXPECT_FALSE(value->text().empty());
    auto found = ScreenDriver::findByText(caption);
    ASSERT_EQ(found.size(), 1u) << ScreenDriver::dump();
    EXPECT_EQ(found[0]->superview(), header);
    const auto under = found[0]->frame();
    EXPECT_DOUBLE_EQ(under.midX(), value->frame().midX());
    EXPECT_GE(under.y(), value->frame().maxY());
    EXPECT_LT(under.y(), value->frame().maxY() + 8);
  }
}

// Server times carry no zone, so parsing and formatting must use the same one. The investment time
// of 00:30 is the sensitive value: a shift back of an hour would turn 2026-12-01 into 2026-11-30.
// Los Angeles, behind UTC, exposes a mix of the two zones.
TEST_F(FixedFinancialPagesTest, ServerDatesShowTheDayTheyWereWrittenWhateverTheDevicesZone) {
  for (const char* zone : {"UTC", "America/Los_Angeles"}) {
    SCOPED_TRACE(zone);
    qf::testing::ScopedTimeZone scoped(zone);
    // The extra pair of braces makes dataList an array with one object in it; with one pair fewer
    // the JSON library would build a plain object.
    reply(kInvestments, {{"dataList", {{{"realUserName", "张*"}, {"createTime", "2026-12-01 00:30:00"},
                                        {"investmentAmount", 500000}}}},
                         {"lastPage", true}});
    open(issue());
    EXPECT_TRUE(shows("2026-12-15")) << ScreenDriver::dump();
    EXPECT_TRUE(shows("2027-03-15"));
    EXPECT_TRUE(shows("01天01时01分01秒")) << "a countdown is a difference of two server dates";
    ASSERT_TRUE(ScreenDriver::tap("投资列表"));
    settle();
    advance(0.5);
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZQRFixedIntroductionViewController>(nav->topViewController()));
    EXPECT_TRUE(shows("2026-12-01")) << ScreenDriver::dump();
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(FixedFinancialPagesTest, AFailedLoadShowsItsErrorBelowThePagesOwnBar) {
  fail(kDetail, "繁忙");
  auto page = std::make_shared<ZQRFixedFinacialDetailViewController>();
  auto bare = std::make_shared<ZQRProjectDetailModel>();
  bare->displayCode = "F1";
  page->setProjectDetailMoel(bare);
  show(page);
  const auto& subs = page->view()->subviews();
  // The error view is found by its tag among the page's direct subviews. Later subviews are drawn
  // over earlier ones, so a lower index than the bar's means the error cannot cover the bar and
  // its controls.
  auto errorAt = std::find_if(subs.begin(), subs.end(), [](const auto& v) {
    return v->tag == network::ZQRNetworkStatePresenter::kErrorViewTag;
  });
  auto barAt = std::find(subs.begin(), subs.end(), std::static_pointer_cast<uikit::View>(page->navigationBar));
  ASSERT_NE(errorAt, subs.end());
  ASSERT_NE(barAt, subs.end());
  EXPECT_LT(errorAt - subs.begin(), barAt - subs.begin());
  EXPECT_FALSE(page->buyButton->enabled());
}

TEST_F(FixedFinancialPagesTest, ProgressAndSaleStateByStockAndSaleFlag) {
  struct Case {
    const char* name;
    json changes;
    double progress;
    std::string state;
    bool buyable;
    std::string buyTitle;
  };
  // Progress is the sold share, 1 - usableStock / totalAmount. A total of 0 gives 0 instead of a
  // division by zero, and a buyFlag other than 1 forces progress to 1 even with 250000 left. The
  // button follows buyFlag, not stock, so "none left" remains enabled. The state text changes
  // somewhere between 0.3 and 0.75.
  const Case cases[] = {
      {"a quarter left", {{"usableStock", 250000}}, 0.75, "热卖中", true, "立即购买"},
      {"70% left", {{"usableStock", 700000}}, 1.0f - 0.7f, "火热开抢", true, "立即购买"},
      {"20% left", {{"usableStock", 200000}}, 1.0f - 0.2f, "热卖中", true, "立即购买"},
      {"none left", {{"usableStock", 0}}, 1, "抢光了", true, "立即购买"},
      {"off sale", {{"buyFlag", 0}}, 1, "抢光了", false, "已售罄"},
      {"no total", {{"totalAmount", 0}}, 0, "火热开抢", true, "立即购买"},
      {"not started", {{"buyFlag", 2}}, 1, "抢光了", false, "已售罄"},
  };
  for (const auto& c : cases) {
    auto page = open(issue(c.changes));
    auto header = page->produceTableHeardView;
    EXPECT_FLOAT_EQ(header->sliderView->percen(), c.progress) << c.name;
    EXPECT_EQ(header->showStatueLable->text(), c.state) << c.name;
    EXPECT_EQ(page->buyButton->enabled(), c.buyable) << c.name;
    EXPECT_EQ(page->buyButton->currentTitle(), c.buyTitle) << c.name;
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(FixedFinancialPagesTest, TheStateLabelStaysOnScreenAtTheEndOfTheLine) {
  const double w = uikit::Screen::width();
  auto header = ProductDatileTableHeardView::loadFromLayout();
  auto product = std::make_shared<ZQRProjectDetailModel>();
  // The product is parsed straight from the payload, so the header can be tested without a page or
  // a request. Zero stock gives progress 1, the far end of the line.
  ASSERT_TRUE(product->initWithDictionary(issue({{"usableStock", 0}})["projectVo"]));
  header->refreshTableViewHeardWithSouce(product);
  const double width = uikit::stringWidthWithFont(std::string("抢光了"), header->showStatueLable->font, 20);
  // Placing the label's left edge at the full progress position would push the text off the
  // screen, so the offset stops at the screen width minus the text width.
  EXPECT_DOUBLE_EQ(header->constraintLabel, w - width) << "p = 1 ends at the right edge";
  auto slide = header->showStatueLable->layer()->animationKeys();
  EXPECT_FALSE(slide.empty()) << "the label slides in";

  // A text as wide as the screen stays at the left edge.
  header->showStatueLable->font = uikit::Font::system(w);
  header->refreshTableViewHeardWithSouce(product);
  EXPECT_EQ(header->constraintLabel, 0);
}

TEST_F(FixedFinancialPagesTest, TheHeadersGradientRunsTopToBottomUnderTheBackground) {
  auto header = ProductDatileTableHeardView::loadFromLayout();
  const auto& subs = header->subviews();
  auto under = std::find(subs.begin(), subs.end(), header->gradientBackGroudView);
  auto background = std::find(subs.begin(), subs.end(), header->backGroundView);
  ASSERT_NE(under, subs.end());
  ASSERT_NE(background, subs.end());
  EXPECT_LT(under - subs.begin(), background - subs.begin()) << "drawn before the background";

  // Two calls with different colours show that the layer is reused: adding a layer per call would
  // leave two sublayers, and ignoring the second call would leave the first colours.
  header->detailBackGoundBeganColor(uikit::Color::rgb(17, 123, 206), uikit::Color::rgb(37, 145, 255));
  header->detailBackGoundBeganColor(uikit::Color::white(), uikit::Color::black());
  const auto& layers = header->gradientBackGroudView->layer()->sublayers();
  ASSERT_EQ(layers.size(), 1u) << "a second call recolours the one gradient";
  auto gradient = std::dynamic_pointer_cast<uikit::GradientLayer>(layers.front());
  ASSERT_TRUE(gradient);
  EXPECT_EQ(gradient->colors, (std::vector<uikit::Color>{uikit::Color::white(), uikit::Color::black()}));
  EXPECT_EQ(gradient->startPoint.y, 0);
  EXPECT_EQ(gradient->endPoint.y, 1);
  // Gradient points are in unit coordinates, so y from 0 to 1 with equal x values gives a purely
  // vertical run.
  EXPECT_EQ(gradient->startPoint.x, gradient->endPoint.x);
  EXPECT_EQ(gradient->frame, (uikit::Rect{0, 0, uikit::Screen::width(), ProductDatileTableHeardView::kHeight}));
}

TEST_F(FixedFinancialPagesTest, PullingDownStretchesTheHeaderAndColoursTheBar) {
  auto page = open(issue());
  // A pull of 40 points moves the background up by 40 and makes it 40 taller, 257 + 40 = 297, so
  // its bottom edge stays put and no gap opens above it. Scrolling the other way must restore the
  // origin 0 and height 257.
  page->productTableView->setContentOffset({0, -40});
  page->scrollViewDidScroll(*page->productTableView);
  EXPECT_EQ(page->produceTableHeardView->backGroundView->frame().origin.y, -40);
  EXPECT_EQ(page->produceTableHeardView->backGroundView->frame().size.height, 297);
  page->productTableView->setContentOffset({0, 32});
  page->scrollViewDidScroll(*page->productTableView);
  EXPECT_EQ(page->produceTableHeardView->backGroundView->frame().origin.y, 0);
  EXPECT_EQ(page->produceTableHeardView->backGroundView->frame().size.height, 257);
  EXPECT_EQ(page->navigationBar->backgroundColor,
            shell::ZQRMyNavigationBarViewController::scrollColor(32));
}

TEST_F(FixedFinancialPagesTest, TheCountdownRowTicksFromEachLoad) {
  // 90061 is 86400 + 3600 + 60 + 1, which puts a 1 in each field and so reveals swapped or wrongly
  // divided units. Negative input is shown as zero.
  const std::pair<int64_t, const char*> texts[] = {
      {90061, "01天01时01分01秒"}, {59, "00天00时00分59秒"}, {0, "00天00时00分00秒"}, {-5, "00天00时00分00秒"}};
  for (const auto& [s, t] : texts) EXPECT_EQ(ZQRFixedFinacialDetailViewController::remainingText(s), t) << s;

  auto page = open(issue());
  EXPECT_EQ(page->timeLeft(), 90061);
  EXPECT_EQ(rowText(*page, 1), "剩余募集时间|01天01时01分01秒");
  // Showing the page has already let half a second pass, so about 1.5 seconds have gone by after
  // this step, and the row has dropped by one second.
  advance(1);
  EXPECT_EQ(rowText(*page, 1), "剩余募集时间|01天01时01分00秒");
  EXPECT_EQ(rowText(*page, 0), "项目名称|稳盈90天");
  EXPECT_EQ(rowText(*page, 2), "还款方式|" + platform::Bundle::main().localizedString("section_invest_detail_cell_repay_mode_yici"));
  EXPECT_EQ(rowText(*page, 3), "起息日|2026-12-15");
  EXPECT_EQ(rowText(*page, 4), "到期日|2027-03-15");

  // Each appearance after the first reloads silently and starts again.
  reply(kDetail, issue({{"endTime", "2026-12-14 00:00:59"}}));
  // Covering the page with another and popping that one makes the same page object appear again,
  // which triggers the reload. The new endTime is 59 seconds after nowTime, so the old countdown
  // must be discarded, not continued.
  show(std::make_shared<shell::ZQRBaseViewController>());
  nav->pop(false);
  settle();
  EXPECT_EQ(page->timeLeft(), 59);
  advance(1);
  EXPECT_EQ(rowText(*page, 1), "剩余募集时间|00天00时00分58秒");

  reply(kDetail, issue({{"endTime", "2026-12-13 23:00:00"}}));
  show(std::make_shared<shell::ZQRBaseViewController>());
  nav->pop(false);
  settle();
  // The end lies one hour before nowTime. The raw difference stays negative in timeLeft, while the
  // row shows zeros.
  EXPECT_EQ(page->timeLeft(), -3600);
  EXPECT_FALSE(page->timer()->isRunning()) << "a negative time starts no timer";
  EXPECT_EQ(rowText(*page, 1), "剩余募集时间|00天00时00分00秒");

  reply(kDetail, issue({{"endTime", nullptr}}));
  show(std::make_shared<shell::ZQRBaseViewController>());
  nav->pop(false);
  settle();
  EXPECT_EQ(page->timeLeft(), 0) << "no end time, no time left";

  // A weak pointer lets the test watch the timer without keeping it alive. Once the scope drops
  // the last page reference held here, the timer may be either destroyed or merely stopped; the
  // check accepts both, but not one that still runs.
  std::weak_ptr<foundation::ZQRTimerManager> timer;
  {
    reply(kDetail, issue());
    auto last = open(issue());
    timer = last->timer();
    ASSERT_TRUE(last->timer()->isRunning());
    nav->popToRoot(false);
    settle();
  }
  advance(2);
  auto held = timer.lock();
  EXPECT_FALSE(held && held->isRunning()) << "a released page stops its countdown";
}

TEST_F(FixedFinancialPagesTest, TheLinksOpenTheIntroductionOnTheirTab) {
  auto page = open(issue());
  // The row number in section 1 is also the tab index expected on the introduction page, so a
  // reordering of rows or tabs breaks the pairing.
  const std::pair<int, const char*> cases[] = {{0, "FixedFinancialInfoClick"}, {1, "FixedFinancialDitailInvestmentListClick"}};
  for (const auto& [row, click] : cases) {
    // Counters add up over the whole test, so each click is checked as an increase of one over the
    // value taken just before.
    const size_t before = statistics(click);
    page->productTableView->userSelectRow({1, row});
    settle();
    auto intro = std::dynamic_pointer_cast<ZQRFixedIntroductionViewController>(nav->topViewController());
    ASSERT_TRUE(intro) << row;
    EXPECT_EQ(intro->shownTab(), row);
    ASSERT_TRUE(intro->projectDetailMoel());
    EXPECT_EQ(intro->projectDetailMoel()->displayCode, "F1");
    EXPECT_EQ(statistics(click), before + 1);
    nav->pop(false);
    settle();
  }
  page->productTableView->userSelectRow({0, 2});
  settle();
  EXPECT_EQ(nav->topViewController(), page) << "the information rows do nothing";
}

// Flags are counted from the end of the string. In the product flags the last character marks a
// new-user product and the one before it a staff product; in the user flags position 4 marks a new
// user and position 3 staff. A refused purchase must leave the product page on top, show the
// matching toast and disable the button, yet the click is still counted.
TEST_F(FixedFinancialPagesTest, BuyingChecksNewUserAndStaffRulesAfterTheGate) {
  struct Case {
    const char* name;
    std::string productFlags;
    std::string userFlags;
    std::string toast;  // "" when the buy page opens
  };
  // Positions 1, 2, 6 and 7 from the end give "0000000001100011", a user with neither the new-user
  // nor the staff flag.
  const std::string complete = userFlags({1, 2, 6, 7});
  const Case cases[] = {
      {"ordinary", "0000000000000000", complete, ""},
      {"new-user product, new user", "0000000000000001", userFlags({1, 2, 4, 6, 7}), ""},
      {"new-user product, old user", "0000000000000001", complete, "新手专享只能购买一次，请购买其他产品"},
      {"staff product, staff", "0000000000000010", userFlags({1, 2, 3, 6, 7}), ""},
      {"staff product, not staff", "0000000000000010", complete, "该标仅针对员工"},
  };
  bool first = true;
  for (const auto& c : cases) {
    // The fixture serves this object as the user info reply. It is set before the login of the
    // first case, and later cases keep that login and just change the flags.
    user = {{"userProperties", c.userFlags}, {"riskLevel", 5}};
    if (first) {
      unlock();
      first = false;
    }
    // Changing the scripted user does not touch what the session already holds. It has to be
    // fetched again before the tap, or the rules would run on the previous case's flags.
    session::ZQRUserInfoCenter::share()->requestData();
    settle();
    auto page = open(issue({{"productProperties", c.productFlags}}));
    const size_t clicks = statistics("FixedFinancialDitailBuyClick");
    auto tapped = ScreenDriver::tapView(page->buyButton);
    ASSERT_TRUE(tapped) << tapped.error;
    settle();
    advance(0.5);
    settle();
    EXPECT_EQ(statistics("FixedFinancialDitailBuyClick"), clicks + 1) << c.name;
    auto buyPage = std::dynamic_pointer_cast<buy::ZQRInvestmentViewController>(nav->topViewController());
    if (c.toast.empty()) {
      ASSERT_TRUE(buyPage) << c.name;
      ASSERT_TRUE(buyPage->projectDetailMoel());
      EXPECT_EQ(buyPage->projectDetailMoel()->displayCode, "F1");
      EXPECT_TRUE(buyPage->privateMark());
    } else {
      EXPECT_FALSE(buyPage) << c.name;
      EXPECT_TRUE(shows(c.toast)) << c.name;
      EXPECT_FALSE(page->buyButton->enabled()) << c.name;
    }
    advance(2);
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(FixedFinancialPagesTest, EveryAppearanceAsksForTheUserAndHidesTheBar) {
  auto page = open(issue());
  // The fixture records requests from the start of the test, so the second count of 2 includes
  // this first load and means exactly one more on return.
  const size_t loads = requestsTo(kDetail).size();
  EXPECT_EQ(loads, 1u) << "the first appearance loads once";
  EXPECT_TRUE(page->navHiden());
  show(std::make_shared<shell::ZQRBaseViewController>());
  EXPECT_FALSE(page->navHiden());
  nav->pop(false);
  settle();
  EXPECT_TRUE(page->navHiden());
  EXPECT_EQ(requestsTo(kDetail).size(), 2u);
}

// The introduction shows the stack's bar and this page hides it: back from
// the introduction, the bar goes again and the buy button is at the bottom
// of the page's view, where a tap reaches it.
TEST_F(FixedFinancialPagesTest, BackFromTheIntroductionTheBuyButtonStillSitsAtTheBottomAndBuys) {
  user = {{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 5}};
  unlock();
  auto page = open(issue());
  for (const char* link : {"产品简介", "投资列表"}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(ScreenDriver::tap(link));
    settle();
    advance(0.5);
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZQRFixedIntroductionViewController>(nav->topViewController()));
    ASSERT_TRUE(ScreenDriver::back());
    settle();
    advance(0.5);
    settle();
    ASSERT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(nav->isNavigationBarHidden()) << "the page shows its own bar only";
    const auto bounds = page->view()->bounds();
    // The button takes the bottom 50 points and the table ends where it starts. If the view kept
    // the height it had beside a visible stack bar, these frames would be off and the tap below
    // could miss the button.
    EXPECT_EQ(page->buyButton->frame(), (uikit::Rect{0, bounds.height() - 50, bounds.width(), 50}));
    EXPECT_EQ(page->productTableView->frame(), (uikit::Rect{0, 0, bounds.width(), bounds.height() - 50}));
  }
  auto tapped = ScreenDriver::tap("立即购买");
  ASSERT_TRUE(tapped) << tapped.error << "\n" << ScreenDriver::dump();
  settle();
  advance(0.5);
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<buy::ZQRInvestmentViewController>(nav->topViewController()))
      << ScreenDriver::dump();
}

class FixedIntroductionTest : public WealthPageFixture {
 protected:
  // Unlike the product page, this one is handed a complete product together with its starting tab,
  // and both must be set before the page is shown.
  std::shared_ptr<ZQRFixedIntroductionViewController> open(int64_t tab, const std::string& desc = "稳健的定期产品") {
    auto product = std::make_shared<ZQRProjectDetailModel>();
    EXPECT_TRUE(product->initWithDictionary(issue({{"desc", desc}})["projectVo"]));
    auto page = std::make_shared<ZQRFixedIntroductionViewController>();
    page->seleIndexPath(tab, product);
    show(page);
    return page;
  }
  // Builds one page of n investments. The index is added to each name so that rows can be told
  // apart, and last sets the flag that ends paging.
  json investments(int n, bool last) {
    json list = json::array();
    for (int i = 0; i < n; ++i)
      list.push_back({{"realUserName", "张*" + std::to_string(i)}, {"createTime", "2026-12-01 10:00:00"}, {"investmentAmount", 500000}});
    return {{"dataList", list}, {"lastPage", last}};
  }
  // A finger dragging the list up past its end, as a person asks for more.
  void pullUp(ZQRFixedIntroductionViewController& page) {
    const double x = uikit::Screen::width() / 2;
    // Moves 150 points upwards. A failed ASSERT in a helper returns from the helper only, so the
    // calling test carries on and its own checks then fail as well.
    ASSERT_TRUE(uikit::TouchInjector::drag(page.view(), {x, 400}, {x, 250}));
    settle();
  }
};

TEST_F(FixedIntroductionTest, OpensOnTheGivenTabWithTheUnderlinePlacedAtOnce) {
  const double w = uikit::Screen::width();
  // Each tab takes half the width, so the underline is centred at a quarter or at three quarters
  // of the screen.
  const std::pair<int64_t, double> cases[] = {{0, w / 4}, {1, 3 * w / 4}};
  for (const auto& [tab, centre] : cases) {
    const char* exposure = tab == 0 ? "FixedFinancialInfo" : "FixedFinancialInvestmentList";
    const size_t before = statistics(exposure);
    reply(kInvestments, investments(0, false));
    auto page = open(tab);
    EXPECT_EQ(page->titleLabel()->text(), "稳盈90天详情");
    EXPECT_EQ(page->shownTab(), tab);
    EXPECT_DOUBLE_EQ(page->lineView->frame().midX(), centre);
    EXPECT_EQ(statistics(exposure), before + 1);
    EXPECT_EQ(page->footer->hidden, tab == 0);
    EXPECT_EQ(statistics("ZQRFixedIntroductionViewController"), 0u) << "the page itself is outside the table";
    nav->popToRoot(false);
    settle();
  }
  auto page = open(0);
  // Records from opening the page are dropped first, so the last one found after the tap belongs
  // to the underline's move. Opening places the line at once, while a tap animates it.
  uikit::ViewAnimation::clearRecords();
  ASSERT_TRUE(ScreenDriver::tap("投资列表"));
  auto records = uikit::ViewAnimation::records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().duration, 0.25);
  EXPECT_EQ(records.back().delay, 0.1);
}

// Follows the page counter, which names the page to ask for next: a failure leaves it at 1, an
// empty success moves it to 2, and the final page moves it to 3. Each pull sends the next request,
// so the reply has to be changed before the drag.
TEST_F(FixedIntroductionTest, InvestmentsLoadPageByPage) {
  fail(kInvestments, "繁忙");
  auto page = open(1);
  ASSERT_EQ(requestsTo(kInvestments).size(), 1u);
  EXPECT_EQ(page->pageCounter(), 1) << "a failed page is asked again";
  EXPECT_TRUE(shows("暂无数据"));
  EXPECT_FALSE(shows("繁忙")) << "page 1 fails silently";

  reply(kInvestments, investments(0, false));
  pullUp(*page);
  EXPECT_EQ(page->pageCounter(), 2) << "an empty page still advances";
  // The path still asks for page 1, which shows that the pull repeated the failed page instead of
  // skipping it.
  EXPECT_NE(requestsTo(kInvestments).back().path.find("/1/10"), std::string::npos) << requestsTo(kInvestments).back().path;

  reply(kInvestments, investments(2, true));
  pullUp(*page);
  EXPECT_EQ(page->pageCounter(), 3);
  EXPECT_EQ(page->listTempModel().size(), 2u);
  EXPECT_EQ(page->footer->state(), uikit::RefreshState::NoMoreData);
  // The footer belongs to the investment tab and is hidden on the other one. Switching back must
  // bring it out again without resetting its end state, or the list would offer more pages after
  // the last.
  ASSERT_TRUE(ScreenDriver::tap("产品信息"));
  EXPECT_TRUE(page->footer->hidden);
  ASSERT_TRUE(ScreenDriver::tap("投资列表"));
  EXPECT_FALSE(page->footer->hidden);
  EXPECT_EQ(page->footer->state(), uikit::RefreshState::NoMoreData) << "kept across tabs";

  auto cell = std::dynamic_pointer_cast<ZQRIntroductionTableViewCell>(page->introductionTableView->cellForRow({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameUserLabel->text(), "张*0");
  EXPECT_EQ(cell->timeLable->text(), "2026-12-01");
  EXPECT_EQ(cell->moneyLabel->text(), "5,000元");
  EXPECT_EQ(page->introductionTableView->rectForRow({0, 0})->size.height, 60);
}

TEST_F(FixedIntroductionTest, CellsShowAmountsAndDescriptionHeights) {
  auto cell = ZQRIntroductionTableViewCell::make();
  ZQRProjectInvestmentModel item;
  // createTime is left out on purpose: the time label must then be empty. The amount 123456 keeps
  // its fraction here as 1,234.56, whereas the 500000 used elsewhere prints as 5,000 with no
  // decimals.
  ASSERT_TRUE(item.initWithDictionary({{"realUserName", "李*"}, {"investmentAmount", 123456}}));
  cell->initWithData(item, {0, 0});
  EXPECT_EQ(cell->moneyLabel->text(), "1,234.56元");
  EXPECT_EQ(cell->timeLable->text(), "");
  EXPECT_EQ(ZQRProductIntroduction::heightForCellWithData(std::string(), 0), 44);
  const std::string longText(400, 'x');
  const double h = uikit::stringHeightWithFont(longText, uikit::Font::system(12), uikit::Screen::width() - 32);
  // A long description is measured at 12 points over the screen width less 32, plus 17 points of
  // padding. An empty one gets a fixed 44, and the page below must use that same height for its
  // row.
  EXPECT_EQ(ZQRProductIntroduction::heightForCellWithData(longText, 0), h + 17);

  reply(kInvestments, investments(0, false));
  auto page = open(0, "");
  EXPECT_EQ(page->introductionTableView->rectForRow({0, 0})->size.height, 44);
}

}  // namespace
}  // namespace qf::wealth::test
