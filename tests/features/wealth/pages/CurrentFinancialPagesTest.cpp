/*
 * Opens the ZQRCurrentFinancialVC product page and the ZQRCurrentDetailsVC pager on a navigation
 * stack, feeds them canned products, and checks layout, tabs, sale state, countdown and the pages
 * they lead to. `product` supplies a baseline that a test alters by key, and `open` registers it
 * as the reply and shows the page. Time is moved by hand: `advance` lets timers and animations run
 * for a number of seconds, and `settle` lets pending work finish. Statistics counts keep growing,
 * so tests compare them with a count read beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "features/wealth/ZQRCurrentDetailsVC.h"
#include "features/wealth/ZQRCurrentFinancialVC.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "tests/features/wealth/pages/WealthPageFixture.h"
#include "web/ZQRWebViewController.h"

namespace qf::wealth::test {
namespace {

const std::string kDetailPath = "/api/app/currentProjectPage/";

// Names and addresses are numbered from 0, so "协议1" is the second entry and opens /c1.
json contracts(int n) {
  json list = json::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"contractName", "协议" + std::to_string(i)}, {"contractUrl", "https://h5.example/c" + std::to_string(i)}});
  return list;
}

// `changes` replaces whole top-level values, and a null removes the key. The baseline times lie
// 1:02:05 apart, or 3725 seconds, which the countdown tests build on.
json product(json changes = json::object()) {
  json p = {{"displayCode", "C1"},
            {"projectCode", "P1"},
            {"venderCode", "V1"},
            {"projectName", "稳稳活期"},
            {"minAnnualRate", "3.5"},
            {"maxAnnualRate", "6.8"},
            {"minPurchaseAmount", 100000},
            {"buyFlag", 1},
            {"riskRank", 3},
            {"riskFlag", 1},
            {"desc", "&lt;b&gt;B&lt;/b&gt;\r\n"},
            {"deduceExplain", "https://h5.example/explain"},
            {"annualRates", json::array({{{"daysStart", 1}, {"annualRate", "3.5"}}, {{"daysStart", 30}, {"annualRate", "6.8"}}})},
            {"projectContracts", contracts(2)},
            {"startTime", "2026-12-14 10:00:00"},
            {"nowTime", "2026-12-14 08:57:55"}};
  for (auto& [k, v] : changes.items()) {
    if (v.is_null())
      p.erase(k);
    else
      p[k] = v;
  }
  return p;
}

class CurrentFinancialPagesTest : public WealthPageFixture {
 protected:
  // The reply and the code are in place before `show`, because the page asks for its product when
  // it loads.
  std::shared_ptr<ZQRCurrentFinancialVC> open(const json& data, const std::string& code = "C1") {
    reply(kDetailPath, data);
    auto page = std::make_shared<ZQRCurrentFinancialVC>();
    page->setDisplayCode(code);
    show(page);
    return page;
  }
  std::string buyTitle(const ZQRCurrentFinancialVC& page) const { return page.btnBuyButton->currentTitle(); }
  // Whether the dump shows a button of that title, and shows it enabled.
  static std::optional<bool> dumpedEnabled(const std::string& title) {
    // The title and " disabled" have to stand on the same dump line as "Button". An empty result
    // means that no such button was found, which is different from a disabled one.
    std::istringstream lines(ScreenDriver::dump());
    for (std::string line; std::getline(lines, line);)
      if (line.find("Button") != std::string::npos && line.find("title=\"" + title + "\"") != std::string::npos)
        return line.find(" disabled") == std::string::npos;
    return std::nullopt;
  }
  // Through the gate to the purchase page, as a person taps the button.
  bool buyOpensThePurchase(const ZQRCurrentFinancialVC& page) {
    if (!ScreenDriver::tapView(page.btnBuyButton)) return false;
    // Pending work is run, a second passes, and the work that second set off is run too, before
    // the top page is looked at. If another page is on top by then, the cast gives null and the
    // result is false.
    settle();
    advance(1);
    settle();
    return static_cast<bool>(std::dynamic_pointer_cast<PurchasePageDouble>(nav->topViewController()));
  }
};

// A reply is ready, yet without a code the page does not ask for it, so it has no model and
// nothing that could be bought.
TEST_F(CurrentFinancialPagesTest, WithoutADisplayCodeNothingIsSentAndTheButtonStaysOff) {
  auto page = open(product(), "");
  EXPECT_TRUE(requestsTo(kDetailPath).empty());
  EXPECT_FALSE(page->model());
  EXPECT_FALSE(page->btnBuyButton->enabled());
}

TEST_F(CurrentFinancialPagesTest, DotCodesAreRefusedBeforeAnythingIsSent) {
  for (const char* code : {".", ".."}) {
    auto page = open(product(), code);
    EXPECT_TRUE(requestsTo(kDetailPath).empty()) << code;
    EXPECT_FALSE(page->model()) << code;
    // Unlike the empty code, a dot code ends in the error view, which is found by its tag.
    EXPECT_TRUE(page->view()->viewWithTag(network::ZQRNetworkStatePresenter::kErrorViewTag)) << code;
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(CurrentFinancialPagesTest, TheProductBuildsHeaderTabsAndSectionsAtTheirPlaces) {
  struct Case {
    const char* name;
    json changes;
    std::string title;
    double tabY;
  };
  // A comparison chart pushes the tabs down by 250, from 170 to 420. The second row also removes
  // the name, which brings up the default title.
  const Case cases[] = {
      {"no comparison", json::object(), "稳稳活期", 170},
      {"comparison, no name", {{"compareYield", {{"yields", json::array()}}}, {"projectName", nullptr}}, "珂珂高", 420},
  };
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  for (const auto& c : cases) {
    auto page = open(product(c.changes));
    ASSERT_TRUE(page->model()) << c.name;
    auto request = requestsTo(kDetailPath).back();
    EXPECT_NE(request.path.find("/v4/"), std::string::npos) << request.path;
    EXPECT_EQ(request.path.substr(request.path.size() - 3), "/C1");
    EXPECT_EQ(page->ownTitleLabel()->text(), c.title) << c.name;
    // The title comes with the product, after the bar was laid out.
    const auto title = titleFrameOnBar(c.title);
    ASSERT_TRUE(title) << c.name << "\n" << ScreenDriver::dump();
    EXPECT_NEAR(title->midX(), w / 2, 0.01) << c.name;
    EXPECT_EQ(title->origin.y, 10) << c.name;
    EXPECT_GT(title->width(), 0) << c.name;
    EXPECT_EQ(page->headView->labelEarnings->text(), "3.5%~6.8%");
    // The minimum of 100000 fen is 1,000 yuan, grouped and without decimals.
    EXPECT_EQ(page->headView->labelAbout->text(), "灵活存取   收益稳健   1,000元起投");
    EXPECT_EQ(page->mScrollView->frame(), (uikit::Rect{0, 64, w, h - 114}));
    EXPECT_EQ(page->tabs.bar->frame().origin.y, c.tabY) << c.name;
    EXPECT_EQ(page->ladder.scroll->frame().origin.y, c.tabY + 44) << c.name;
    ASSERT_TRUE(page->webViewInfor) << c.name;
    EXPECT_EQ(page->webViewInfor->frame().origin.y, c.tabY + 44);
    EXPECT_EQ(static_cast<bool>(page->compareChart), c.tabY == 420) << c.name;
    // The first section starts 44 below the top of the tabs and is 325 high: 170 + 44 + 325 = 539
    // without the chart and 789 with it. When that is less than the scroll view's own height, the
    // content is made 5 higher than the view, so the page can still be scrolled.
    const double content = c.tabY + 44 + 325;
    const double expected = content < h - 114 ? h - 114 + 5 : content;
    EXPECT_EQ(page->mScrollView->contentSize().height, expected) << c.name;
    // The bar chart is bounded by the product's own rates.
    EXPECT_EQ(page->ladder.histogram->maxValue(), "6.8");
    EXPECT_EQ(page->ladder.histogram->arrData().size(), 2u);
    EXPECT_TRUE(page->ladder.brokenLine->hidden);
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(CurrentFinancialPagesTest, TabsShowOneSectionReportOnceAndSizeTheContentAfterTheUnderline) {
  auto page = open(product({{"projectContracts", contracts(8)}}));
  // The same place as 170 + 44 in the layout test. Eight agreements take 480, so the content
  // should end at 214 + 480 = 694.
  const double sectionsY = 160 + 54;
  const double w = uikit::Screen::width();
  const size_t before = statistics("IdCurrentFinancialDetails_TheAgreementShow");
  ASSERT_TRUE(ScreenDriver::tap("相关协议"));
  EXPECT_FALSE(page->threeView->hidden);
  EXPECT_TRUE(page->ladder.scroll->hidden);
  EXPECT_TRUE(page->webViewInfor->hidden);
  EXPECT_EQ(page->tabs.underline->frame.origin.x, 2 * w / 3);
  EXPECT_EQ(statistics("IdCurrentFinancialDetails_TheAgreementShow"), before + 1);
  // The new height waits for the underline's animation, which is still running after 0.2 seconds
  // and is over after 0.4.
  advance(0.2);
  EXPECT_NE(page->mScrollView->contentSize().height, sectionsY + 480) << "only once the underline has moved";
  advance(0.2);
  EXPECT_EQ(page->mScrollView->contentSize().height, sectionsY + 480);
  // The segments switch the charts.
  ASSERT_TRUE(ScreenDriver::tap("阶梯收益"));
  // The chart segments belong to the first section, so its tab is selected again and given time to
  // settle before a segment is tapped.
  advance(0.5);
  ASSERT_TRUE(ScreenDriver::tap("基准收益率走势"));
  EXPECT_TRUE(page->ladder.histogram->hidden);
  EXPECT_FALSE(page->ladder.brokenLine->hidden);
}

TEST_F(CurrentFinancialPagesTest, TheDescriptionLoadsTheUnescapedPageAndMeasuresItsHeight) {
  auto page = open(product());
  ASSERT_TRUE(page->webViewInfor);
  auto inner = page->webViewInfor->webView();
  // The description arrives with escaped tags and a trailing line break; the loaded page has real
  // tags and no break before the closing body tag.
  EXPECT_NE(inner->documentText().find("<body><b>B</b></body>"), std::string::npos) << inner->documentText();
  // The description is as high as its text and moves with the page's outer scroll view, so it does
  // not scroll by itself.
  EXPECT_FALSE(page->webViewInfor->isScrollEnabled());
  EXPECT_EQ(inner->evaluatedScripts(), std::vector<std::string>{"document.body.offsetHeight"});
  const double measured = uikit::WebView::bodyOffsetHeight(inner->documentText(), uikit::Screen::width());
  EXPECT_GT(measured, 0);
  // The measured height is rounded up and given 15 more: a body of 40.2 would make the section 41
  // + 15 = 56 high.
  EXPECT_EQ(page->twoHeight, std::ceil(measured) + 15);
  EXPECT_EQ(page->webViewInfor->frame().size.height, page->twoHeight);
  ASSERT_TRUE(ScreenDriver::tap("项目详情"));
  advance(0.5);
  EXPECT_EQ(page->mScrollView->contentSize().height, 160 + 54 + page->twoHeight);

  // A script that answers nothing usable counts 0.
  inner->setScriptError(std::string("no script"));
  // The finish callback is called by hand to make the page measure again, this time with the
  // failing script: 0 + 15 leaves 15.
  page->webViewDidFinishLoad(*page->webViewInfor);
  settle();
  EXPECT_EQ(page->twoHeight, 15);
  EXPECT_EQ(page->mScrollView->contentSize().height, 160 + 54 + 15) << "the shown section follows at once";
}

// The description's view starts 100 high and takes the page's measured
// height: a long one shows whole, not its first 100 points.
TEST_F(CurrentFinancialPagesTest, ALongDescriptionShowsWholeInItsSection) {
  std::string desc;
  for (int i = 0; i < 12; ++i) desc += "&lt;p&gt;随心存按日计息，持有越久年化越高，T+1日起可随时赎回。&lt;/p&gt;";
  auto page = open(product({{"desc", desc}}));
  ASSERT_TRUE(ScreenDriver::tap("项目详情"));
  advance(0.5);
  settle();
  // At 100 or less the starting height would already do, and the checks below would prove nothing.
  ASSERT_GT(page->twoHeight, 100);
  const double w = uikit::Screen::width();
  EXPECT_EQ(page->webViewInfor->frame(), (uikit::Rect{0, 160 + 54, w, page->twoHeight}));
  // Three views are nested here: the outer one, its web view and that one's scroll view. Each has
  // to take the measured height, since an inner one left behind would cut the text off.
  auto inner = page->webViewInfor->webView();
  EXPECT_EQ(inner->frame(), (uikit::Rect{0, 0, w, page->twoHeight}));
  const auto shown = inner->scrollView()->frame();
  EXPECT_EQ(shown, (uikit::Rect{0, 0, w, page->twoHeight})) << ScreenDriver::dump();
  EXPECT_GE(shown.height(), inner->scrollView()->contentSize().height);
}

TEST_F(CurrentFinancialPagesTest, AgreementSectionsBySizeAndARowOpensItsPage) {
  const double h = uikit::Screen::height();
  // A single agreement takes h - 44 and has no rows; two rows take 325 and eight take 480.
  const std::pair<int, double> cases[] = {{1, h - 44}, {2, 325}, {8, 480}};
  for (const auto& [count, height] : cases) {
    auto page = open(product({{"projectContracts", contracts(count)}}));
    EXPECT_EQ(page->threeHeight, height) << count;
    EXPECT_EQ(page->threeView->subviews().size(), count < 2 ? 0u : static_cast<size_t>(count)) << count;
    nav->popToRoot(false);
    settle();
  }
  auto page = open(product());
  ASSERT_TRUE(ScreenDriver::tap("相关协议"));
  advance(0.5);
  const size_t clicks = statistics("IdCurrentFinancialDetails_TheAgreementClick");
  ASSERT_TRUE(ScreenDriver::tap("协议1"));
  settle();
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), "https://h5.example/c1");
  EXPECT_EQ(web->webTitle(), "协议1");
  EXPECT_EQ(shell::zqr_widget_name(std::static_pointer_cast<uikit::ViewController>(web)),
            "IdCurrentFinancialDetails_TheContractShow");
  EXPECT_FALSE(web->scalesPageToFit()) << "the older kind fits no page";
  EXPECT_EQ(statistics("IdCurrentFinancialDetails_TheAgreementClick"), clicks + 1);
  nav->pop(false);
  settle();
  // The explanation opens in the same kind of web page, with the address from the product's
  // `deduceExplain`.
  page->btnClickdEduction();
  settle();
  web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->webTitle(), "推演说明");
  EXPECT_EQ(web->url(), "https://h5.example/explain");
}

TEST_F(CurrentFinancialPagesTest, TheBuyButtonFollowsTheSaleState) {
  struct Case {
    const char* name;
    json changes;
    std::string title;
    bool enabled;
  };
  // The countdown takes its first step at once: 10:00:00 less 08:57:55 is 1:02:05, shown as
  // 01:02:04. The next row lies a day and 1:01:02 ahead; the day is dropped and 01:01:01 is left.
  // A start equal to now counts as begun, while a missing start shows the buying title with the
  // button off.
  const Case cases[] = {
      {"on sale", {{"buyFlag", 1}}, "立即购买", true},
      {"sold out", {{"buyFlag", 3}}, "已售罄", false},
      {"not started, countdown", {{"buyFlag", 2}}, "距离开始 01:02:04", false},
      {"not started, a day and more", {{"buyFlag", 2}, {"startTime", "2026-12-15 09:58:57"}}, "距离开始 01:01:01", false},
      {"not started, start passed", {{"buyFlag", 2}, {"startTime", "2026-12-14 08:57:55"}}, "立即购买", true},
      {"not started, no start", {{"buyFlag", 2}, {"startTime", nullptr}}, "立即购买", false},
  };
  for (const auto& c : cases) {
    auto page = open(product(c.changes));
    EXPECT_EQ(buyTitle(*page), c.title) << c.name;
    EXPECT_EQ(dumpedEnabled(c.title), std::optional<bool>(c.enabled)) << c.name << "\n" << ScreenDriver::dump();
    ASSERT_TRUE(ScreenDriver::back().ok);
    settle();
  }
}

TEST_F(CurrentFinancialPagesTest, TheStartCountdownTicksToTheSaleAndStopsWithTheBackButton) {
  auto page = open(product({{"buyFlag", 2}}));
  // 3725 seconds with the first step already taken.
  EXPECT_EQ(page->secondsCount(), 3724);
  advance(1);
  EXPECT_EQ(buyTitle(*page), "距离开始 01:02:03");
  // A rebuild keeps the one countdown and takes the new value.
  auto again = std::make_shared<ZQRProjecCurrentModel>();
  ASSERT_TRUE(again->initWithDictionary(product({{"buyFlag", 2}, {"startTime", "2026-12-14 08:58:00"}})));
  page->refrshUIWithModle(again);
  // 08:58:00 less 08:57:55. A countdown is already running here, so the new value is taken as it
  // is and first drops at the next tick.
  EXPECT_EQ(page->secondsCount(), 5);
  advance(1);
  EXPECT_EQ(page->secondsCount(), 4) << "one tick a second, not two";
  advance(4);
  EXPECT_EQ(page->secondsCount(), 0);
  EXPECT_EQ(buyTitle(*page), "立即购买");
  EXPECT_TRUE(page->btnBuyButton->enabled());

  auto other = open(product({{"buyFlag", 2}}));
  advance(2);
  ASSERT_TRUE(other->leftBtn());
  ASSERT_TRUE(ScreenDriver::tapView(other->leftBtn()));
  settle();
  // Read after the back button has done its work. Five more seconds must not change this title,
  // and the count is back at 0.
  const std::string shown = buyTitle(*other);
  advance(5);
  EXPECT_EQ(buyTitle(*other), shown);
  EXPECT_EQ(other->secondsCount(), 0);

  std::weak_ptr<ZQRCurrentFinancialVC> gone;
  {
    // The inner scope ends the test's own hold on the page and the pop ends the navigation's, this
    // time without the back button. A timer that owned the page would keep it alive beyond both.
    auto last = open(product({{"buyFlag", 2}}));
    gone = last;
    nav->popToRoot(false);
    settle();
  }
  advance(3);
  EXPECT_FALSE(gone.lock()) << "the countdown holds the page weakly";
}

TEST_F(CurrentFinancialPagesTest, ANotYetStartedProductBecomesBuyableAtItsStart) {
  // Clears the gate in advance, so that a tap on the button is enough to reach the purchase page.
  unlock();
  // Three seconds to go: the first step is shown at once, the sale opens two seconds later.
  auto page = open(product({{"buyFlag", 2}, {"startTime", "2026-12-14 08:57:58"}}));
  EXPECT_FALSE(ScreenDriver::tapView(page->btnBuyButton)) << "not before the start";
  // Three seconds less the immediate step leave 2 on opening, so 1 is left after this second and 0
  // after the next.
  advance(1);
  EXPECT_EQ(dumpedEnabled("距离开始 00:00:01"), std::optional<bool>(false));
  advance(1);
  EXPECT_EQ(dumpedEnabled("立即购买"), std::optional<bool>(true));
  EXPECT_TRUE(buyOpensThePurchase(*page)) << "once the countdown has ended";
  nav->popToRoot(false);
  settle();

  // The start passed before the page loaded.
  page = open(product({{"buyFlag", 2}, {"startTime", "2026-12-14 08:00:00"}}));
  EXPECT_TRUE(buyOpensThePurchase(*page)) << "a start already past";
  nav->popToRoot(false);
  settle();

  // A reload while counting down whose start has passed opens the sale at once.
  page = open(product({{"buyFlag", 2}}));
  advance(1);
  auto started = std::make_shared<ZQRProjecCurrentModel>();
  // Now lies one second past the baseline start of 10:00:00.
  ASSERT_TRUE(started->initWithDictionary(product({{"buyFlag", 2}, {"nowTime", "2026-12-14 10:00:01"}})));
  page->refrshUIWithModle(started);
  EXPECT_EQ(dumpedEnabled("立即购买"), std::optional<bool>(true));
  // A countdown still running would write its own title over this one within these two seconds.
  advance(2);
  EXPECT_EQ(buyTitle(*page), "立即购买") << "the old countdown is gone";
  EXPECT_TRUE(buyOpensThePurchase(*page));
}

TEST_F(CurrentFinancialPagesTest, BuyingPassesTheGateAndHandsTheProductToThePurchasePage) {
  unlock();
  // The page is opened with C9 while the product says C1, so the check on the purchase page can
  // tell which of the two codes was handed on.
  auto page = open(product({{"riskRank", 3}}), "C9");
  const size_t clicks = statistics("ZQRCurrentFinancialVC_buyClick");
  ASSERT_TRUE(ScreenDriver::tapView(page->btnBuyButton));
  settle();
  advance(1);
  settle();
  EXPECT_EQ(statistics("ZQRCurrentFinancialVC_buyClick"), clicks + 1);
  auto purchase = std::dynamic_pointer_cast<PurchasePageDouble>(nav->topViewController());
  ASSERT_TRUE(purchase) << nav->topViewController()->className();
  ASSERT_TRUE(purchase->titleLabel());
  EXPECT_EQ(purchase->titleLabel()->text(), "购买");
  EXPECT_EQ(purchase->model(), page->model());
  EXPECT_EQ(purchase->displayCode(), "C9") << "the page's own code";
  EXPECT_TRUE(purchase->hidesBottomBarWhenPushed);
}

TEST_F(CurrentFinancialPagesTest, GotoInforOpensTheDetailsPagerOnTheTappedSection) {
  auto page = open(product());
  struct Case {
    int64_t tag;
    int64_t which;
    const char* click;
  };
  // Tags 10, 20 and 30 stand for sections 0, 1 and 2, each with a click count of its own.
  const Case cases[] = {{10, 0, "IdCurrentFinancial_LadderYieldsClick"},
                        {20, 1, "IdCurrentFinancial_ProjectDetailsClick"},
                        {30, 2, "IdCurrentFinancial_TheAgreementClick"}};
  for (const auto& [tag, which, click] : cases) {
    const size_t clicks = statistics(click);
    page->gotoInfor(tag);
    settle();
    EXPECT_EQ(statistics(click), clicks + 1) << tag;
    auto details = std::dynamic_pointer_cast<ZQRCurrentDetailsVC>(nav->topViewController());
    ASSERT_TRUE(details) << tag;
    EXPECT_EQ(details->whichTag(), which);
    EXPECT_EQ(details->model(), page->model());
    EXPECT_EQ(details->displayCode(), "C1");
    EXPECT_TRUE(details->hidesBottomBarWhenPushed);
    // Returns to the same product page, which serves all three tags.
    nav->pop(false);
    settle();
  }
}

class CurrentDetailsPagerTest : public CurrentFinancialPagesTest {
 protected:
  // With `handed` the pager gets a ready product with three agreements; otherwise it has to ask
  // the server itself. The setters come before `show`, because loading settles the opening section
  // and whether a request is needed.
  std::shared_ptr<ZQRCurrentDetailsVC> pager(int64_t which, bool handed, const std::string& code = "") {
    auto details = std::make_shared<ZQRCurrentDetailsVC>();
    details->setWhichTag(which);
    details->setDisplayCode(code);
    if (handed) {
      auto model = std::make_shared<ZQRProjecCurrentModel>();
      EXPECT_TRUE(model->initWithDictionary(product({{"projectContracts", contracts(3)}})));
      details->setModel(model);
    }
    show(details);
    return details;
  }
};

TEST_F(CurrentDetailsPagerTest, OpensOnTheChosenSectionWithOneExposure) {
  const double w = uikit::Screen::width();
  struct Case {
    int64_t which;
    double x;
    const char* blue;
    const char* exposure;
  };
  // Section n lies n screen widths in. 7 is no section and falls back to the first.
  const Case cases[] = {{0, 0, "阶梯收益", "IdCurrentFinancialDetails_LadderYieldsShow"},
                        {1, w, "项目详情", "IdCurrentFinancialDetails_ProjectDetailsShow"},
                        {2, 2 * w, "相关协议", "IdCurrentFinancialDetails_TheAgreementShow"},
                        {7, 0, "阶梯收益", "IdCurrentFinancialDetails_LadderYieldsShow"}};
  for (const auto& c : cases) {
    const size_t before = statistics(c.exposure);
    // The sum over the three sections catches a stray exposure, such as one for the first section
    // on the way to the third.
    const size_t all = statistics("IdCurrentFinancialDetails_LadderYieldsShow") +
                       statistics("IdCurrentFinancialDetails_ProjectDetailsShow") +
                       statistics("IdCurrentFinancialDetails_TheAgreementShow");
    auto details = pager(c.which, true);
    EXPECT_EQ(details->titleLabel()->text(), "珂珂高详情");
    EXPECT_EQ(details->mScrollView->contentOffset().x, c.x) << c.which;
    // Compared in both directions: the chosen tab has to be blue and the other tabs must not be.
    for (const auto& b : details->tabs.buttons)
      EXPECT_EQ(b->currentTitleColor() == uikit::Color::rgb(37, 145, 255), b->currentTitle() == c.blue) << c.which;
    EXPECT_EQ(statistics(c.exposure), before + 1) << c.which;
    EXPECT_EQ(statistics("IdCurrentFinancialDetails_LadderYieldsShow") +
                  statistics("IdCurrentFinancialDetails_ProjectDetailsShow") +
                  statistics("IdCurrentFinancialDetails_TheAgreementShow"),
              all + 1)
        << "one exposure only";
    nav->popToRoot(false);
    settle();
  }
  EXPECT_TRUE(requestsTo(kDetailPath).empty()) << "a handed product is not asked for";
}

TEST_F(CurrentDetailsPagerTest, WithoutAProductItAsksByCodeOrTheBuiltInOne) {
  reply(kDetailPath, product());
  pager(0, false, "C7");
  pager(0, false);
  auto sent = requestsTo(kDetailPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path.substr(sent[0].path.size() - 3), "/C7");
  // The slash and the twelve digits of the built-in code make up the 13 characters compared.
  EXPECT_EQ(sent[1].path.substr(sent[1].path.size() - 13), "/602003161321");
}

TEST_F(CurrentDetailsPagerTest, SwipesAndTapsSelectTheirTab) {
  const double w = uikit::Screen::width();
  auto details = pager(0, true);
  EXPECT_EQ(details->agreements->subviews().size(), 3u);
  EXPECT_FALSE(details->ladder.histogram->hidden);
  EXPECT_EQ(details->ladder.histogram->maxValue(), "") << "the pager's bars are unbounded";
  EXPECT_FALSE(details->webView->webView()->documentText().empty());
  EXPECT_TRUE(details->webView->isScrollEnabled()) << "the pager's description scrolls by itself";
  const size_t before = statistics("IdCurrentFinancialDetails_ProjectDetailsShow");
  // An offset slightly past the edge still has to count as section 1. Setting it does not end a
  // swipe, so the callback that selects the tab is called by hand.
  details->mScrollView->setContentOffset({w + 0.7, 0});
  details->scrollViewDidEndDecelerating(*details->mScrollView);
  EXPECT_EQ(statistics("IdCurrentFinancialDetails_ProjectDetailsShow"), before + 1);
  EXPECT_EQ(details->tabs.buttons[1]->currentTitleColor(), uikit::Color::rgb(37, 145, 255));
  EXPECT_EQ(details->tabs.underline->frame.origin.x, w / 3);
  ASSERT_TRUE(ScreenDriver::tap("相关协议"));
  advance(0.5);
  // A tap moves the pager as well as the tabs: the third section lies two widths in.
  EXPECT_EQ(details->mScrollView->contentOffset().x, 2 * w);
}

}  // namespace
}  // namespace qf::wealth::test
