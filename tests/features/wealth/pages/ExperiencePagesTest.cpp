/*
 * Tests that put the trial-money pages on a navigation stack, give them canned backend replies,
 * and check the labels, the requests sent and the page each action leads to. A reply has to be in
 * place before its page is shown, because showing the page is what starts the load. The base
 * fixture makes routes resolvable and opens the account page, while two derived fixtures open the
 * project detail page and the order page. Tests that go through several cases share one stack, so
 * each case pops to the root before the next page is shown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "features/wealth/ExperienceText.h"
#include "features/wealth/ZQRExperEnceInvestmentTableViewCell.h"
#include "features/wealth/ZQRExperEnceInvestmentViewController.h"
#include "features/wealth/ZQRExperienceDetailViewCell.h"
#include "features/wealth/ZQRExperienceDetailViewController.h"
#include "features/wealth/ZQRExperienceResultViewController.h"
#include "features/wealth/ZQRExperienceViewController.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/Screen.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/ui/TextMetrics.h"
#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQRPromotionConnector.h"
#include "tests/features/wealth/pages/WealthPageFixture.h"
#include "tests/support/ui/RecordingImageLoader.h"

namespace qf::wealth::test {
namespace {

namespace text = experience_text;
// These serve both to install replies and to look up requests. The project request's real path
// goes on with its codes, so a lookup by kProject also finds a path containing /EP1/EV1.
const std::string kProfit = "/promotion/taste/profit/";
const std::string kProject = "/promotion/taste/project/";
const std::string kOrderPreview = "/promotion/taste/order/";
const std::string kOrderBuy = "/api/order/orderBuy";

class ExperiencePagesTest : public WealthPageFixture {
 protected:
  // The base set-up runs first. The types are registered under their names and the connector is
  // added to the shared mediator, so that a route can end in one of these controllers, as the
  // coupon and result page tests expect.
  void SetUp() override {
    WealthPageFixture::SetUp();
    auto& classes = platform::ClassRegistry::shared();
    classes.registerType<ZQRExperienceViewController, uikit::ViewController>("ZQRExperienceViewController", "");
    classes.registerType<ZQRExperienceDetailViewController, uikit::ViewController>("ZQRExperienceDetailViewController",
                                                                                   "");
    shell::ZQBusMediator::shared().registerConnector(shell::ZQRPromotionConnector::shared());
  }
  // Installs the reply before showing the page, since the page asks for its data when it appears.
  // Callers can read the labels as soon as this returns.
  std::shared_ptr<ZQRExperienceViewController> account(const json& data) {
    reply(kProfit, data);
    auto page = std::make_shared<ZQRExperienceViewController>();
    show(page);
    return page;
  }
  // Walks the view tree from contentView with an explicit stack. The result is not in screen order
  // and takes no account of visibility, so use it only to ask whether a text is present. A label
  // with both plain and attributed text adds two entries. The page must already have its
  // contentView.
  std::vector<std::string> contentTexts(const ZQRExperienceViewController& page) const {
    std::vector<std::string> out;
    std::vector<std::shared_ptr<uikit::View>> stack{page.contentView};
    while (!stack.empty()) {
      auto v = stack.back();
      stack.pop_back();
      if (auto l = std::dynamic_pointer_cast<uikit::Label>(v); l && !l->text().empty()) out.push_back(l->text());
      if (auto l = std::dynamic_pointer_cast<uikit::Label>(v); l && l->attributedText())
        out.push_back(l->attributedText()->string());
      for (const auto& s : v->subviews()) stack.push_back(s);
    }
    return out;
  }
  // Compares whole label texts; a text that is only part of a longer label does not count.
  bool holds(const std::vector<std::string>& texts, const std::string& t) const {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
};

TEST_F(ExperiencePagesTest, TheAccountShowsOneOfThreeViewsAndItsAmounts) {
  const std::string note = text::localized("experience_money_not_enough");
  const std::string unused = text::localized("experience_not_used");
  const std::string used = text::localized("experience_used_left_title");
  struct Case {
    const char* name;
    json data;
    std::string shown;
    std::string earn, had, usedAmount;
  };
  // Amounts arrive in hundredths: 123456 shows as 1,234.56. The coupon needs both status 0 and a
  // hadMoney above zero; status 1 gives the used card, and the remaining cases get the note. A
  // hadMoney of 0 is formatted as 0.00, while a missing or non-numeric one leaves the label's
  // initial 0.
  const Case cases[] = {
      {"unused coupon", {{"status", 0}, {"hadMoney", 123456}, {"prefMoney", 888}}, unused, "0.00", "1,234.56", "0"},
      {"used", {{"status", 1}, {"hadMoney", 500}, {"totalEarn", 123456}, {"usedMoney", 500}}, used, "1,234.56", "5.00", "5.00"},
      {"no money", {{"status", 0}, {"hadMoney", 0}}, note, "0.00", "0.00", "0"},
      {"no status", {{"hadMoney", 500}}, note, "0.00", "5.00", "0"},
      {"no amount", {{"status", 0}}, note, "0.00", "0", "0"},
      {"wrong types keep defaults", {{"status", "0"}, {"hadMoney", "lots"}}, note, "0.00", "0", "0"},
  };
  for (const auto& c : cases) {
    auto page = account(c.data);
    EXPECT_TRUE(page->hadBackground()) << "the header's gradient is laid once the labels have their frames";
    auto texts = contentTexts(*page);
    EXPECT_TRUE(holds(texts, c.shown)) << c.name;
    // The tagged coupon row must exist in the unused view and be absent from the other two, which
    // shows that the views replace each other.
    EXPECT_EQ(static_cast<bool>(page->contentView->viewWithTag(ZQRExperienceViewController::kCouponRowTag)),
              c.shown == unused)
        << c.name;
    EXPECT_EQ(page->earnLabel->text(), c.earn) << c.name;
    EXPECT_EQ(page->hadLabel->text(), c.had) << c.name;
    EXPECT_EQ(page->usedLabel->text(), c.usedAmount) << c.name;
    // The coupon's text takes prefMoney, not hadMoney: 888 gives 8.88 although the account holds
    // 123456.
    if (c.shown == unused) {
      EXPECT_TRUE(holds(texts, text::format("coupon_experience_money_text", "8.88"))) << c.name;
    }
    // Removes this case's page so that the next one starts again from the root.
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(ExperiencePagesTest, TheUsedCardNamesItsProjectAndOrderState) {
  // Pairs each orderStatus with the text key the used card must show for it.
  const std::pair<int, const char*> cases[] = {
      {1, "experience_order_status_exit"}, {2, "experience_order_status_expired"}, {3, "experience_order_status_had"}};
  for (const auto& [status, key] : cases) {
    auto page = account({{"status", 1}, {"hadMoney", 500}, {"orderStatus", status}, {"endDate", "2026-12-31"}});
    auto texts = contentTexts(*page);
    EXPECT_TRUE(holds(texts, text::localized(key))) << status;
    EXPECT_TRUE(holds(texts, text::localized("experience_navigation_title"))) << "an empty name shows the title";
    EXPECT_TRUE(holds(texts, text::format("experience_used_end_date", "2026-12-31")));
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(ExperiencePagesTest, UsingTheCouponFlashesThenRoutesToTheProjectWithItsCodes) {
  // The detail page loads as soon as the route opens it, so its reply has to be ready before the
  // coupon is used.
  reply(kProject, {{"projectCode", "EP1"}, {"venderCode", "EV1"}, {"name", "体验标"}});
  auto page = account({{"status", 0}, {"hadMoney", 500}, {"projectCode", "EP1"}, {"venderCode", "EV1"}});
  auto row = page->contentView->viewWithTag(ZQRExperienceViewController::kCouponRowTag);
  ASSERT_TRUE(row);
  page->useCoupon();
  EXPECT_EQ(row->backgroundColor, uikit::Color::white()) << "the flash ends white";
  EXPECT_EQ(nav->topViewController(), page) << "the route waits for the flash";
  // Time has to move on for the flash to finish and the route to run; settling then lets the
  // opened page send its request.
  advance(0.06);
  settle();
  auto detail = std::dynamic_pointer_cast<ZQRExperienceDetailViewController>(nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed);
  // The codes come from the account reply, travel as route parameters and end up in the project
  // request's path, project code first.
  EXPECT_EQ(detail->getParameters(), (std::map<std::string, std::string>{{"projectCode", "EP1"}, {"venderCode", "EV1"}}));
  ASSERT_FALSE(requestsTo(kProject).empty());
  EXPECT_NE(requestsTo(kProject).back().path.find("/EP1/EV1"), std::string::npos) << requestsTo(kProject).back().path;
}

TEST_F(ExperiencePagesTest, RefreshMakesEveryAppearanceReloadAndANewerLoadWins) {
  auto page = account({{"status", 0}, {"hadMoney", 0}});
  // Counted after the first load, so the checks below measure only what later appearances add.
  const size_t first = requestsTo(kProfit).size();
  auto other = std::make_shared<shell::ZQRBaseViewController>();
  show(other);
  nav->pop(false);
  settle();
  EXPECT_EQ(requestsTo(kProfit).size(), first) << "no refresh asked";
  // Set on a page that already exists: the parameter has to take effect from its next appearance,
  // without a new page.
  shell::setRouteParams(page, {{"refresh", std::string("true")}});
  // Two rounds, because one would not show whether the request to refresh is used up by the first
  // reload. The count must reach first + 1, then first + 2.
  for (int i = 1; i <= 2; ++i) {
    show(std::make_shared<shell::ZQRBaseViewController>());
    nav->pop(false);
    settle();
    EXPECT_EQ(requestsTo(kProfit).size(), first + i);
  }

  // The first of two loads is cancelled: only the second reply shows, with no
  // message. The replies are told apart by arrival, not by the order the
  // server's threads answer in once released.
  auto firstLoad = std::make_shared<std::optional<size_t>>();
  // The handler reads the optional without checking it, so the sequence number must be stored
  // before the backend is released. The first load would show 1.00 and the second 2.00.
  handlers[kProfit] = [firstLoad](const qf::testing::RecordedRequest& r) {
    return envelope({{"status", 1}, {"hadMoney", r.sequence == **firstLoad ? 100 : 200}});
  };
  // Holding the replies keeps the first load unanswered while the second one starts.
  backend().hold();
  page->getExperienceInfo();
  // Until the first request has arrived, the last recorded one could be an older load and the
  // wrong sequence number would be stored.
  ASSERT_TRUE(backend().waitForHeldRequest());
  *firstLoad = requestsTo(kProfit).back().sequence;
  page->getExperienceInfo();
  backend().release();
  settle();
  // Gives a message from the cancelled load time to appear before its absence is checked.
  advance(0.5);
  EXPECT_EQ(page->hadLabel->text(), "2.00");
  EXPECT_TRUE(ScreenDriver::findByClassName("TCShortAlertView").empty());

  // A failure says so and keeps what was shown.
  handlers.clear();
  fail(kProfit, "体验金繁忙");
  page->getExperienceInfo();
  settle();
  advance(0.1);
  EXPECT_TRUE(shows("体验金繁忙"));
  EXPECT_EQ(page->hadLabel->text(), "2.00");
}

TEST_F(ExperiencePagesTest, TheCellsHighlightTheirValuesAndMeasureTheirHtml) {
  auto order = std::make_shared<ZQRExperienceOrderModel>();
  ASSERT_TRUE(order->initWithDictionary({{"expectEarn", 123456}, {"endDate", "2026-12-31"}}));
  auto cell = ZQRExperEnceInvestmentTableViewCell::make();
  cell->setExperienceItemName("体验标");
  cell->initWithData(order, {0, 0});
  EXPECT_EQ(cell->nameLbel->text(), "体验标");
  const auto earn = cell->expectedEaringView->attributedText();
  ASSERT_TRUE(earn);
  const std::string amount = "1,234.56";
  EXPECT_EQ(earn->string(), text::format("regular_list_cell_expect_earn", amount));
  const size_t length = earn->length();
  const uikit::Color highlight = uikit::Color::rgb(255, 77, 15);
  // One character follows the amount, so its eight characters start at length - 9 and the
  // character at length - 10 must keep another colour. Using size() as a character count works
  // because the amount is plain ASCII.
  EXPECT_EQ(earn->attributesAt(length - amount.size() - 1).color, highlight);
  EXPECT_NE(earn->attributesAt(length - amount.size() - 2).color, highlight);
  const auto date = cell->timeLable->attributedText();
  ASSERT_TRUE(date);
  // The date is the last ten characters, so the highlight starts at length - 10 and not one
  // earlier.
  EXPECT_EQ(date->attributesAt(date->length() - 10).color, highlight);
  EXPECT_NE(date->attributesAt(date->length() - 11).color, highlight);
  EXPECT_EQ(ZQRExperEnceInvestmentTableViewCell::heightForCell(), 149);

  auto loader = std::make_shared<uikit::RecordingImageLoader>();
  // Swapped in before any HTML is measured or shown, so that image requests are recorded from here
  // on.
  uikit::ImageLoader::setShared(loader);
  // An empty any and an empty string both leave just the 2 that is added to the measured text
  // height below.
  EXPECT_EQ(ZQRExperienceDetailViewCell::heightForCellWithData(std::any(), 0), 2);
  EXPECT_EQ(ZQRExperienceDetailViewCell::heightForCellWithData(std::string(), 0), 2);
  const std::string html = "<p>体验</p><img src=\"https://img.example/a.png\">";
  // The expected height depends on wrapping, so this must be the same text width the cell measures
  // with.
  const double w = uikit::Screen::width() - 20;
  const auto rendered = uikit::HtmlText::toAttributedString(html, uikit::Font::system(12));
  EXPECT_EQ(ZQRExperienceDetailViewCell::heightForCellWithData(html, 0),
            uikit::TextMetrics::measure(rendered, uikit::Font::system(12), w).height + 2);
  auto detail = ZQRExperienceDetailViewCell::make();
  detail->initWithData(html, {0, 0});
  EXPECT_FALSE(detail->hemlTextView->editable);
  EXPECT_EQ(detail->hemlTextView->text(), rendered.string());
  // One request in total for measuring, rendering and filling the cell.
  ASSERT_EQ(loader->requests().size(), 1u);
  EXPECT_EQ(loader->requests()[0].url, "https://img.example/a.png");
  // The loader is shared by the whole process, so the recording one must not stay behind for later
  // tests.
  uikit::ImageLoader::setShared(nullptr);
}

class ExperienceDetailTest : public ExperiencePagesTest {
 protected:
  // Opens the detail page for a given project. The route parameters must be set before the page is
  // shown, because it takes the codes for its request from them; routed = false leaves them out.
  std::shared_ptr<ZQRExperienceDetailViewController> detail(const json& project, bool routed = true) {
    reply(kProject, project);
    auto page = std::make_shared<ZQRExperienceDetailViewController>();
    if (routed) shell::setRouteParams(page, {{"projectCode", std::string("EP1")}, {"venderCode", std::string("EV1")}});
    show(page);
    return page;
  }
  // How many blocks of the safety rating the screen shows.
  static int ratingBlocksShown() {
    // Reads the screen dump, where indentation stands for depth. Lines are skipped until the one
    // with the safeLevel id, then each deeper line counts as a block until one is indented no
    // further than safeLevel. With safeLevel at 6, lines at 8 count and the next at 6 ends the
    // search. If the id is not found the result is 0, the same as for a rating without blocks.
    std::istringstream lines(uikit::driver::ScreenDriver::dump());
    std::string line;
    // npos means that the rating's line has not been found yet.
    size_t depth = std::string::npos;
    int blocks = 0;
    while (std::getline(lines, line)) {
      const size_t indent = line.find_first_not_of(' ');
      if (depth == std::string::npos) {
        if (line.find("id=\"safeLevel\"") != std::string::npos) depth = indent;
        continue;
      }
      if (indent <= depth) break;
      ++blocks;
    }
    return blocks;
  }
};

TEST_F(ExperienceDetailTest, WithoutRouteParametersNothingIsAskedAndBuyingStaysOff) {
  // A reply is installed all the same, so the missing model comes from the absent codes and not
  // from an unanswered request.
  auto page = detail({{"name", "x"}}, false);
  EXPECT_TRUE(requestsTo(kProject).empty());
  EXPECT_FALSE(page->detailModel());
  EXPECT_FALSE(page->buyButton->enabled());
}

TEST_F(ExperienceDetailTest, TheHeaderShowsRateDaysRatingAndAmount) {
  struct Case {
    json project;
    std::string rate;
    double rating;
    int blocks;  // of the rating, on screen
    std::string amount;
  };
  // The percent sign is added only when the rate lacks one. The rating shows 6 - level blocks, and
  // levels above 5 show none. The width is 14 for one block and 26 more for each further one, so
  // level 3 gives 14 + 2 * 26 = 66. Amounts are in hundredths without grouping or needless
  // decimals: 500000 gives 5000, and a missing amount gives empty text.
  const Case cases[] = {
      {{{"annualRate", "7.2"}, {"securityLevel", 1}, {"minAmount", 500000}, {"period", 7}}, "7.2%", 118, 5, "5000"},
      {{{"annualRate", "7.2%"}, {"securityLevel", 5}, {"minAmount", 123456}}, "7.2%", 14, 1, "1234.56"},
      {{{"annualRate", "8"}, {"securityLevel", 3}}, "8%", 66, 3, ""},
      {{{"annualRate", "8"}, {"securityLevel", 6}}, "8%", 0, 0, ""},
      {{{"annualRate", "8"}, {"securityLevel", 9}}, "8%", 0, 0, ""},
  };
  for (const auto& c : cases) {
    auto page = detail(c.project);
    ASSERT_TRUE(page->detailModel());
    EXPECT_TRUE(page->buyButton->enabled());
    auto rate = page->rateLable->attributedText();
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->string(), c.rate);
    // The percent sign at the end is set at half the size of the digits.
    EXPECT_EQ(rate->attributesAt(rate->length() - 1).font->size, 12);
    EXPECT_EQ(rate->attributesAt(0).font->size, 24);
    EXPECT_EQ(page->safeLevel->frame().size.width, c.rating) << c.rate;
    // The rating is shown by narrowing this view, so it has to clip or the blocks beyond its width
    // would still be drawn.
    EXPECT_TRUE(page->safeLevel->clipsToBounds());
    EXPECT_EQ(ratingBlocksShown(), c.blocks) << uikit::driver::ScreenDriver::dump();
    EXPECT_EQ(page->amuoutLable->text(), text::format("coupon_experience_money_exp_text", c.amount));
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(ExperienceDetailTest, TheDescriptionFoldsAndBuyingLeadsToTheOrder) {
  unlock();
  auto page = detail({{"projectCode", "EP1"}, {"venderCode", "EV1"}, {"name", "体验标"}, {"description", "<p>说明</p>"}});
  ASSERT_TRUE(page->detailModel());
  EXPECT_TRUE(page->buyButton->enabled());
  EXPECT_EQ(page->mainTableView->numberOfRows(0), 1);
  uikit::TableView& table = *page->mainTableView;
  // The table row is 10 higher than the cell's own measured height.
  EXPECT_EQ(page->heightForRow(table, {0, 0}),
            ZQRExperienceDetailViewCell::heightForCellWithData(std::string("<p>说明</p>"), 0) + 10);
  // The button toggles: the first press removes the description row and turns the button, the
  // second brings the row back and must return the rotation to exactly 0.
  page->rightBtnClcik();
  EXPECT_EQ(page->mainTableView->numberOfRows(0), 0);
  EXPECT_NE(page->rightBtn->transform.rotation, 0);
  page->rightBtnClcik();
  EXPECT_EQ(page->mainTableView->numberOfRows(0), 1);
  EXPECT_EQ(page->rightBtn->transform.rotation, 0);

  // The order page asks for its preview when it opens, so this must come before the tap.
  reply(kOrderPreview, {{"name", "体验标"}});
  auto tapped = ScreenDriver::tapView(page->buyButton);
  ASSERT_TRUE(tapped) << tapped.error;
  settle();
  advance(1);
  settle();
  auto order = std::dynamic_pointer_cast<ZQRExperEnceInvestmentViewController>(nav->topViewController());
  ASSERT_TRUE(order);
  // The codes are the same in the route and in the project reply, but the name is only in the
  // reply, so the name check shows that the loaded model is handed on.
  EXPECT_EQ(order->projectCode, "EP1");
  EXPECT_EQ(order->venderCode, "EV1");
  EXPECT_EQ(order->experItemName, "体验标");
}

class ExperienceOrderTest : public ExperiencePagesTest {
 protected:
  // Fills the three fields the detail page would hand over, before the page is shown and asks for
  // its preview.
  std::shared_ptr<ZQRExperEnceInvestmentViewController> order(const json& preview) {
    reply(kOrderPreview, preview);
    auto page = std::make_shared<ZQRExperEnceInvestmentViewController>();
    page->projectCode = "EP1";
    page->venderCode = "EV1";
    page->experItemName = "体验标";
    show(page);
    return page;
  }
  // Finds a label in the coupon row by tag: 1 is the caption, 2 the amount. Gives null when the
  // row has no cell or the tag has no label.
  std::shared_ptr<uikit::Label> couponLabel(const ZQRExperEnceInvestmentViewController& page, int64_t tag) const {
    auto cell = page.mianTableView->cellForRow({1, 0});
    return cell ? std::dynamic_pointer_cast<uikit::Label>(cell->viewWithTag(tag)) : nullptr;
  }
};

TEST_F(ExperienceOrderTest, TheCouponRowByWhatThePreviewHolds) {
  // A preview without a coupon leaves nothing to pay with, so buying is off and the note appears.
  auto none = order({{"name", "体验标"}});
  EXPECT_FALSE(none->buyBtn->enabled());
  EXPECT_TRUE(shows(text::localized("experience_money_not_enough")));
  nav->popToRoot(false);
  settle();

  // An empty coupon name falls back to the standard caption and does not stop the purchase. Here
  // 500 shows as 5, without the two decimals that the account page keeps.
  auto unnamed = order({{"coupon", {{"promotionKey", "K1"}, {"name", ""}, {"prefMoney", 500}}}});
  EXPECT_TRUE(unnamed->buyBtn->enabled());
  auto caption = couponLabel(*unnamed, 1);
  auto value = couponLabel(*unnamed, 2);
  ASSERT_TRUE(caption && value);
  EXPECT_EQ(caption->text(), text::localized("coupon_experience_hint"));
  ASSERT_TRUE(value->attributedText());
  EXPECT_EQ(value->attributedText()->string(), text::format("coupon_experience_money_text", "5"));
  nav->popToRoot(false);
  settle();

  auto named = order({{"coupon", {{"promotionKey", "K1"}, {"name", "体验券"}, {"prefMoney", 888}}}});
  EXPECT_EQ(couponLabel(*named, 1)->text(), "体验券");
  EXPECT_EQ(couponLabel(*named, 2)->attributedText()->string(), text::format("coupon_experience_money_text", "8.88"));
}

TEST_F(ExperienceOrderTest, TheOrderIsPlacedWithTheTrialAmountAndNoPayment) {
  auto page = order({{"coupon", {{"promotionKey", "K1"}, {"name", "体验券"}, {"prefMoney", 500}}}});
  // The first attempt fails, to check that the page stays open and its button works again; the
  // second then succeeds on the same page.
  fail(kOrderBuy, "下单失败");
  ASSERT_TRUE(ScreenDriver::tapView(page->buyBtn));
  settle();
  advance(0.1);
  EXPECT_TRUE(shows("下单失败"));
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_TRUE(page->buyBtn->userInteractionEnabled) << "usable again";
  reply(kOrderBuy, {{"orderCode", "O1"}});
  advance(2);
  ASSERT_TRUE(ScreenDriver::tapView(page->buyBtn));
  settle();
  advance(1);
  auto sent = requestsTo(kOrderBuy);
  // The failed attempt and the successful one, with no repeats.
  ASSERT_EQ(sent.size(), 2u);
  auto params = sent.back().paramMap();
  EXPECT_EQ(sent.back().method, "POST");
  EXPECT_EQ(params["orderType"], "5");
  // The coupon's prefMoney is sent in hundredths as received, not in the form shown on screen.
  EXPECT_EQ(params["projectFeeAmount"], "500");
  EXPECT_EQ(params["feature"], "promotion:K1");
  EXPECT_EQ(params["projectCode"], "EP1");
  // The shorter path also matches other calls under /api/order/, so equal counts mean that placing
  // the order was the only one.
  EXPECT_EQ(requestsTo("/api/order/").size(), sent.size()) << "no pay parameters asked for";
  EXPECT_TRUE(std::dynamic_pointer_cast<ZQRExperienceResultViewController>(nav->topViewController()));
}

TEST_F(ExperienceOrderTest, TheResultPageOffersOnlyItsButtonAndItsLink) {
  // A page beneath the result, so that a refused back action cannot be put down to having nowhere
  // to go.
  auto first = std::make_shared<shell::ZQRBaseViewController>();
  show(first);
  auto result = std::make_shared<ZQRExperienceResultViewController>();
  show(result);
  EXPECT_FALSE(ScreenDriver::back()) << "no back button, no swipe";
  ASSERT_EQ(result->coreTextLable->links().size(), 1u);
  EXPECT_EQ(result->coreTextLable->links()[0].string, text::localized("experience_invest_result_highlight"));

  reply(kProfit, {{"status", 0}, {"hadMoney", 0}});
  // Calls the link's handler directly with an empty address, so where it leads cannot depend on
  // the link's contents. The account reply is installed first because the link opens that page.
  result->coreLabel(*result->coreTextLable, "", {});
  settle();
  advance(0.5);
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 2u);
  auto experience = std::dynamic_pointer_cast<ZQRExperienceViewController>(navs[2]->topViewController());
  ASSERT_TRUE(experience);
  // With this parameter the account page reloads each time it appears, so the new order shows up
  // there.
  EXPECT_EQ(shell::routeText(shell::routeParams(experience), "refresh"), std::optional<std::string>("true"));
  EXPECT_FALSE(requestsTo(kProfit).empty());

  // The link has moved to the tab at index 2, so the tab at index 1 is selected again before the
  // button's handler is called.
  tabs->setSelectedIndex(1);
  settle();
  result->showStatuNexBtnClick();
  settle();
  advance(1);
  // The button clears the stack down to its root, removing both the result page and the one
  // beneath it.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace qf::wealth::test
