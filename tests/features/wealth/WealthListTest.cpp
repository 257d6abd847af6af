/*
 * Drives the wealth list page inside its tab against served replies and checks its rows, the
 * navigation bar, the click records and the pages that taps open. A reply is prepared first, then
 * openList opens the tab and waits for the sections; after that the tests call the page's table
 * methods directly or tap the screen. Class type, product list and total count of each section
 * decide which rows exist. Records add up over time, so tests clear them before counting a step. A
 * few tests stage the first load themselves, to make it fail or outlive its page.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "features/wealth/ZQRCurrentFinancialVC.h"
#include "features/wealth/ZQRFixedFinacialDetailViewController.h"
#include "features/wealth/ZQRMoreFinancialViewController.h"
#include "features/wealth/ZQRMoreTableViewCell.h"
#include "features/wealth/ZQRTitleTableViewCell.h"
#include "features/wealth/models/ZQRWealthListModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "tests/features/wealth/WealthPagesFixture.h"
#include "tests/support/net/ServedPictures.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/ZQRWebViewController.h"

namespace qf::wealth::test {
namespace {

// Fields in more replace the defaults of the same name, so a test can give its own displayName.
// The vendor code follows from the code: A1 gets VA1.
json productOf(const std::string& code, int64_t type, const json& more = json::object()) {
  json p = {{"displayCode", code}, {"venderCode", "V" + code}, {"displayName", "产品" + code}, {"projectType", type}};
  p.update(more);
  return p;
}

// A discarded value leaves the productList key out altogether, while null and an empty array are
// sent as they are. The page treats these differently, so all three must be expressible.
json section(int64_t classType, const std::string& className, int64_t totalCount, const json& products) {
  json s = {{"classType", classType}, {"className", className}, {"totalCount", totalCount}};
  if (!products.is_discarded()) s["productList"] = products;
  return s;
}

const json kNoList = json(json::value_t::discarded);

class WealthListTest : public WealthPagesFixture {
 protected:
  // The tab in list-only mode with its wealth list loaded from `sections`.
  std::shared_ptr<ZQRWealthListViewController> openList(const json& sections) {
    // The reply has to be in place before the tab opens, because opening it sends the request.
    answer(kWealthList, ok({{"productClassList", sections}}));
    tab = openTab();
    // Waits for the section count as well as the request, since a received request does not mean
    // its reply has been handled. On a timeout the test only records a failure, so callers assert
    // the returned list.
    EXPECT_TRUE(qf::testing::pumpUntil([&] {
      auto list = wealthList(*tab);
      return list && !received(kWealthList).empty() && list->souceArray().size() == sections.size();
    }));
    advance(0.2);
    return wealthList(*tab);
  }
  // Asks the page itself for every row, on screen or not, and joins them as class:height. The %g
  // format prints 230 without decimals, and a section without rows gives an empty string.
  static std::string rowsOf(ZQRWealthListViewController& list, int section) {
    auto& table = *list.mainTableView();
    std::string out;
    for (int row = 0; row < list.numberOfRows(table, section); ++row) {
      auto cell = list.cellForRow(table, {section, row});
      char height[16];
      std::snprintf(height, sizeof height, "%g", list.heightForRow(table, {section, row}));
      out += (out.empty() ? "" : " ") + cell->className() + ":" + height;
    }
    return out;
  }
  // Selects the row through the table's delegate method, without a touch, then gives a pushed page
  // time to arrive.
  void tapRow(ZQRWealthListViewController& list, int section, int row) {
    list.didSelectRow(*list.mainTableView(), {section, row});
    advance(1);
  }

  std::shared_ptr<ZQRProductViewController> tab;
};

TEST_F(WealthListTest, SectionsGetTheirRowsCellsAndHeights) {
  const json sections = json::array({
      section(1, "", 2, json::array({productOf("T1", 1)})),
      section(2, "", 4,
              json::array({productOf("P1", 1, {{"isEmpty", true}}), productOf("A1", 1), productOf("A2", 4), productOf("A3", 7)})),
      section(3, "活期理财", 3, json::array({productOf("C1", 4)})),
      section(4, "定期理财", 5, kNoList),
      section(4, "定期理财", 5, json(nullptr)),
      section(4, "定期理财", 5, json::array()),
      section(4, "定期理财", 1, json::array({productOf("F1", 1)})),
      section(9, "其他", 1, json::array({productOf("X1", 1)})),
      section(2, "活动理财", 1, json::array({productOf("A4", 1)})),
  });
  auto list = openList(sections);
  ASSERT_TRUE(list);
  // A class name adds a title row, and a total above the number of products adds a closing row:
  // section 3 has one product of 3, so it gets title, product and more. A missing or null list
  // gives no rows at all, but an empty array with total 5 still gives title and more. Rows in a
  // type 2 section are 10 taller, 165 against 155 and 133 against 123. Unknown project or class
  // types fall back to the plain cell at 44.
  const char* expected[] = {
      "ZQRWealthTopProductTableViewCell:230 ZQRWealthTopProductTableViewCell:176",
      "ZQRWealthProductTableViewCell:160 ZQRWealthFixedProductTableViewCell:165 "
      "ZQRWealthCurrentProductTableViewCell:133 ZRQBaseTableViewCell:44",
      "ZQRTitleTableViewCell:44 ZQRWealthCurrentProductTableViewCell:123 ZQRMoreTableViewCell:44",
      "",
      "",
      "ZQRTitleTableViewCell:44 ZQRMoreTableViewCell:44",
      "ZQRTitleTableViewCell:44 ZQRWealthFixedProductTableViewCell:155",
      "ZRQBaseTableViewCell:44 ZRQBaseTableViewCell:44",
      "ZQRTitleTableViewCell:44 ZQRWealthFixedProductTableViewCell:165",
  };
  ASSERT_EQ(list->souceArray().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(rowsOf(*list, static_cast<int>(i)), expected[i]) << i;
  // rowsOf has built two top cells by now, yet only one exposure may be on record.
  EXPECT_EQ(records("TopFinancialExpose").size(), 1u);
  EXPECT_TRUE(list->isTopProcts());

  auto& table = *list->mainTableView();
  auto title = std::dynamic_pointer_cast<ZQRTitleTableViewCell>(list->cellForRow(table, {2, 0}));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->titlelable->text(), "活期理财");
  auto more = std::dynamic_pointer_cast<ZQRMoreTableViewCell>(list->cellForRow(table, {2, 2}));
  ASSERT_TRUE(more);
  EXPECT_EQ(more->showText->text(), "更多活期理财");
}

TEST_F(WealthListTest, BottomLinesStartFlushAboveMoreAndEndOnTheLastRow) {
  auto list = openList(json::array({section(3, "", 3, json::array({productOf("C1", 4), productOf("C2", 4)})),
                                    section(4, "", 2, json::array({productOf("F1", 1), productOf("F2", 1)}))}));
  ASSERT_TRUE(list);
  auto& table = *list->mainTableView();
  // Finds the constraint that ties the separator's left side. If there is none, -1 comes back,
  // which matches neither 0 nor 15 and so fails the row.
  auto leftInset = [](ui::ZRQBaseTableViewCell& cell) {
    for (const auto& c : cell.contentView()->constraints())
      if (c->firstItem() == cell.separatorLine && c->firstAttribute() == uikit::LayoutAttribute::Left)
        return c->constant();
    return -1.0;
  };
  // Section 0 has two products of 3 and no title, so row 1 stands above the more row and its line
  // starts at 0. The inset -2 marks a row whose inset is not compared, only its hidden line.
  struct Row {
    int section, row;
    double inset;
    bool hidden;
  } rows[] = {{0, 0, 15, false}, {0, 1, 0, false}, {0, 2, -2, true}, {1, 0, 15, false}, {1, 1, 15, true}};
  for (const auto& r : rows) {
    auto cell = std::dynamic_pointer_cast<ui::ZRQBaseTableViewCell>(list->cellForRow(table, {r.section, r.row}));
    ASSERT_TRUE(cell && cell->separatorLine) << r.section << "," << r.row;
    if (r.inset >= 0) {
      EXPECT_EQ(leftInset(*cell), r.inset) << r.section << "," << r.row;
    }
    EXPECT_EQ(cell->separatorLine->hidden, r.hidden) << r.section << "," << r.row;
  }
}

TEST_F(WealthListTest, ATopProductPutsTheListUnderAClearBar) {
  auto list = openList(json::array({section(1, "", 1, json::array({productOf("T1", 1)}))}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->topConstraint()->constant(), 0);
  EXPECT_TRUE(list->canChageColor());
  EXPECT_EQ(tab->navationBarBankgroudColor, uikit::Color::clear());
}

TEST_F(WealthListTest, WithoutATopProductTheListStartsBelowASolidBar) {
  auto list = openList(json::array({section(4, "定期理财", 1, json::array({productOf("F1", 1)}))}));
  ASSERT_TRUE(list);
  // The list starts at 63, one less than the bar's height of 64.
  EXPECT_EQ(list->topConstraint()->constant(), 63);
  EXPECT_EQ(tab->navationBarBankgroudColor, uikit::Color::rgb(17, 123, 206));
  EXPECT_EQ(tab->navigationBar->frame(),
            (uikit::Rect{0, 0, std::min(uikit::Screen::width(), uikit::Screen::height()), 64}));
  EXPECT_FALSE(list->isTopProcts());

  // Not the current page: the reply leaves the bar's colour alone.
  list->scrollTOCurrentViewController(1);
  EXPECT_FALSE(list->canChageColor());
  tab->changeNavationBarBankgroudColor(uikit::Color::clear());
  // An empty model has no top product and would normally bring the solid colour back. The clear
  // colour set just before must survive because this page is not the current one.
  list->reloadSouce(ZQRWealthListModel());
  EXPECT_EQ(tab->navationBarBankgroudColor, uikit::Color::clear());
}

TEST_F(WealthListTest, ScrollingColoursTheTabsBar) {
  auto list = openList(json::array({section(1, "", 1, json::array({productOf("T1", 1)})),
                                    section(4, "", 9, json::array({productOf("F1", 1)}))}));
  ASSERT_TRUE(list);
  auto& table = *list->mainTableView();
  // The scroll callback is called by hand after each offset. At 32, half of the bar's height of
  // 64, the bar's colour has alpha 0.5.
  table.setContentOffset({0, 32});
  list->scrollViewDidScroll(table);
  EXPECT_EQ(tab->navigationBar->backgroundColor, uikit::Color::rgb(17, 123, 206, 0.5)) << "half way under the card";
  table.setContentOffset({0, -30});
  list->scrollViewDidScroll(table);
  EXPECT_EQ(tab->navigationBar->frame().y(), 30) << "the bar follows a pull";

  // Without a top product the bar keeps the tab's stored colour.
  list->reloadSouce(ZQRWealthListModel());
  // The stored colour is set after the reload, because a reload without a top product writes that
  // colour itself.
  tab->navationBarBankgroudColor = uikit::Color::rgb(1, 2, 3);
  table.setContentOffset({0, 80});
  list->scrollViewDidScroll(table);
  EXPECT_EQ(tab->navigationBar->backgroundColor, uikit::Color::rgb(1, 2, 3));
}

TEST_F(WealthListTest, TapsRecordTheirClickAndOpenTheirPage) {
  // Rows follow from the sections loaded below. In section 0 a title and A1 come first and the
  // total of 3 exceeds one product, so row 2 is more; section 1 has no title, so its extra row is
  // 1. A click can be recorded without a page opening, as on a title row.
  struct Case {
    const char* name;
    int section, row;
    const char* click;       // "" none
    const char* target;      // "" no target page recorded
    const char* params;      // a text the record holds, "" none
    const char* opened;      // class of the pushed page, "" none
  } cases[] = {
      {"more, activity", 0, 2, "MoreActiveFinancialListClick", "MoreActiveFinancialListExpose", "",
       "ZQRMoreFinancialViewController"},
      {"more, top", 1, 1, "MoreFixedFinancialListClick", "MoreFixedFinancialListExpose", "", ""},
      {"top product", 1, 0, "TopFinancialClick", "", "\"displaycode\":\"T1\"", "ZQRFixedFinacialDetailViewController"},
      {"activity fixed-term", 0, 1, "ActiveFinancialClick", "ZQRFixedFinacialDetailViewController",
       "\"vendorcode\":\"VA1\"", "ZQRFixedFinacialDetailViewController"},
      {"current deposit", 2, 1, "CurrentFinancialListClick", "", "", "ZQRCurrentFinancialVC"},
      {"fixed-term without display code", 3, 0, "FixedFinancialCellBtnClick", "", "", ""},
      {"title row", 2, 0, "CurrentFinancialListClick", "", "", ""},
      {"web page", 3, 1, "FixedFinancialCellBtnClick", "", "\"displaycode\":\"F2\"", "ZQRWebViewController"},
  };
  auto list = openList(json::array({
      section(2, "活动理财", 3, json::array({productOf("A1", 1)})),
      section(1, "", 2, json::array({productOf("T1", 1)})),
      section(3, "活期理财", 1, json::array({productOf("C1", 4)})),
      section(4, "", 2,
              json::array({productOf("", 7), productOf("F2", 1, {{"httpUrl", "https://h5.example.com/a"}, {"displayName", "活动页"}})})),
  }));
  ASSERT_TRUE(list);
  for (const auto& c : cases) {
    forgetRecords();
    tapRow(*list, c.section, c.row);
    if (*c.click) {
      const auto lines = records(c.click);
      ASSERT_EQ(lines.size(), 1u) << c.name;
      const bool hasTarget = lines[0].find("\"tar_page\"") != std::string::npos;
      EXPECT_EQ(hasTarget, *c.target != 0) << c.name << lines[0];
      if (*c.target) {
        EXPECT_NE(lines[0].find(widgetId(c.target)), std::string::npos) << c.name << lines[0];
      }
      if (*c.params) {
        EXPECT_NE(lines[0].find(c.params), std::string::npos) << c.name << lines[0];
      }
      // An empty params text is a check of its own: the record must then carry no display code, as
      // for the current deposit.
      if (!*c.params) {
        EXPECT_EQ(lines[0].find("displaycode"), std::string::npos) << c.name << lines[0];
      }
    }
    const auto top = tabNav->topViewController();
    EXPECT_EQ(top == tab ? std::string() : top->className(), c.opened) << c.name;
    if (top != tab) {
      EXPECT_TRUE(top->hidesBottomBarWhenPushed) << c.name;
      // Goes back to the tab, since the next case compares the top page with it.
      tabNav->popToRoot(false);
      advance(1);
    }
  }
}

// The top card's 立即购买 has no action of its own: a person's tap on it
// selects the card's row, which opens the product.
TEST_F(WealthListTest, TheTopCardsBuyButtonOpensItsProduct) {
  auto list = openList(json::array({section(1, "", 1, json::array({productOf("T1", 1)}))}));
  ASSERT_TRUE(list);
  forgetRecords();
  ASSERT_TRUE(ScreenDriver::tap("立即购买")) << ScreenDriver::dump();
  advance(1);
  EXPECT_EQ(tabNav->topViewController()->className(), "ZQRFixedFinacialDetailViewController");
  const auto lines = records("TopFinancialClick");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"displaycode\":\"T1\""), std::string::npos) << lines[0];
}

TEST_F(WealthListTest, OpenedPagesGetWhatTheyShow) {
  auto list = openList(json::array({
      section(2, "活动理财", 3, json::array({productOf("A1", 1, {{"userAnnualRate", "8"}}), productOf("A2", 4)})),
      section(4, "", 1, json::array({productOf("F1", 1, {{"httpUrl", "https://h5.example.com/a?u={token}"}})})),
  }));
  ASSERT_TRUE(list);
  // Row 3 is more: a title, two products, and a total of 3.
  tapRow(*list, 0, 3);
  auto more = std::dynamic_pointer_cast<ZQRMoreFinancialViewController>(tabNav->topViewController());
  ASSERT_TRUE(more);
  EXPECT_EQ(more->wealthType(), 1);
  EXPECT_EQ(more->titleStr(), "活动理财");
  tabNav->popToRoot(false);

  tapRow(*list, 0, 1);
  auto detail = std::dynamic_pointer_cast<ZQRFixedFinacialDetailViewController>(tabNav->topViewController());
  ASSERT_TRUE(detail);
  // The detail page gets a model with just these three fields. Comparing whole dictionaries shows
  // that the list's userAnnualRate of 8 is not passed along.
  ZQRProjectDetailModel bare;
  ASSERT_TRUE(bare.initWithDictionary({{"displayCode", "A1"}, {"venderCode", "VA1"}, {"displayName", "产品A1"}}));
  EXPECT_EQ(detail->projectDetailMoel()->dictionaryFromModel(), bare.dictionaryFromModel());
  tabNav->popToRoot(false);

  tapRow(*list, 0, 2);
  auto current = std::dynamic_pointer_cast<ZQRCurrentFinancialVC>(tabNav->topViewController());
  ASSERT_TRUE(current);
  EXPECT_EQ(current->displayCode(), "A2");
  tabNav->popToRoot(false);

  forgetRecords();
  tapRow(*list, 1, 0);
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(tabNav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->webTitle(), "产品F1");
  // rfind with position 0 tests for a prefix. The query with its {token} mark is left out of the
  // comparison.
  EXPECT_EQ(web->url().rfind("https://h5.example.com/a", 0), 0u);
  EXPECT_EQ(records("FixedFinancialCellBtnClick").size(), 1u);
  // Opening a web page writes a second record under the top product's click name, even from a type
  // 4 section, and that one carries the target address.
  const auto second = records("TopFinancialClick");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0].find("tar_url"), std::string::npos);
}

TEST_F(WealthListTest, OnlyWebAddressesOpenAsWebPages) {
  auto list = openList(json::array({section(4, "", 1, json::array({productOf("F1", 1, {{"httpUrl", "file:///etc/passwd"}})}))}));
  ASSERT_TRUE(list);
  // The product has a display code and type 1, yet the tap does not fall back to its detail page:
  // the tab stays on top.
  tapRow(*list, 0, 0);
  EXPECT_EQ(tabNav->topViewController(), tab);
}

TEST_F(WealthListTest, AFailedFirstLoadShowsTheErrorViewWhoseTapLoadsAgain) {
  answer(kWealthList, Reply::text("down", "text/plain", 503));
  tab = openTab();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !received(kWealthList).empty(); }));
  // The wait above ends once the request has reached the server; draining lets the page handle the
  // failed reply before its error view is looked up.
  drain();
  auto list = wealthList(*tab);
  ASSERT_TRUE(list);
  auto error = list->view()->viewWithTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->hidden);
  EXPECT_TRUE(list->souceArray().empty());

  answer(kWealthList, ok({{"productClassList", json::array({section(4, "", 1, json::array({productOf("F1", 1)}))})}}));
  // Stands in for the tap on the error view, which is passed as the sender.
  list->afreshNetWorkRequest(error);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return list->souceArray().size() == 1; }));
}

TEST_F(WealthListTest, APullReloadsOrKeepsTheSectionsWithAToast) {
  auto list = openList(json::array({section(4, "", 1, json::array({productOf("F1", 1)}))}));
  ASSERT_TRUE(list);
  forgetRecords();

  answer(kWealthList, refused("系统繁忙"));
  list->refreshHeader()->beginRefreshing();
  // The count includes the first load from openList, so 2 means the pull's own request has
  // arrived.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return received(kWealthList).size() == 2; }));
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !list->refreshHeader()->isRefreshing(); }));
  advance(0.1);
  EXPECT_TRUE(shows("系统繁忙"));
  EXPECT_EQ(list->souceArray().size(), 1u);
  // The refused pull leaves one record of the page, while the successful one further down leaves
  // two.
  EXPECT_EQ(records("ZQRWealthListViewController").size(), 1u);

  advance(5);
  forgetRecords();
  answer(kWealthList, ok({{"productClassList", json::array({section(4, "", 1, json::array({productOf("F1", 1)})),
                                                             section(3, "", 1, json::array({productOf("C1", 4)}))})}}));
  list->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return list->souceArray().size() == 2; }));
  // Checked without another wait: the header must have stopped by the time the new sections are
  // seen.
  EXPECT_FALSE(list->refreshHeader()->isRefreshing());
  EXPECT_EQ(records("ZQRWealthListViewController").size(), 2u);
}

TEST_F(WealthListTest, AReplyForAPageThatIsGoneDoesNothing) {
  hold(kWealthList);
  std::weak_ptr<ZQRWealthListViewController> weak;
  {
    // The inner scope holds the only strong pointer here. Loading the view sends the request,
    // whose answer is held back, so an expired weak pointer afterwards proves that the pending
    // request does not keep the page alive. Only then is the reply released.
    auto list = std::make_shared<ZQRWealthListViewController>();
    weak = list;
    list->view();
    ASSERT_TRUE(waitForRequests(kWealthList, 1));
  }
  EXPECT_FALSE(weak.lock());
  release(kWealthList, 0);
  drain();
  EXPECT_TRUE(records("ZQRWealthListViewController").empty());
}

// The top card's and a picture card's backgrounds are what the server sends,
// with the app's own loader.
TEST_F(WealthListTest, TheTopAndPictureCardsShowThePicturesTheServerSends) {
  // Replaces the fixture's recording loader, so it has to exist before the list opens and asks for
  // its pictures.
  qf::testing::RealImageLoader real;
  const std::string base = backend().baseUrl();
  // The two pictures differ in size as well as address, so swapping them between the cards would
  // be noticed.
  answer("/pics/top", qf::testing::pictureReply(750, 460));
  answer("/pics/card", qf::testing::pictureReply(710, 300));
  auto list = openList(json::array({
      section(1, "", 1, json::array({productOf("T1", 1, {{"backgroundUrl", base + "/pics/top.png"}})})),
      section(2, "", 1, json::array({productOf("P1", 1, {{"isEmpty", true}, {"backgroundUrl", base + "/pics/card.png"}})})),
  }));
  ASSERT_TRUE(list);
  const std::vector<std::string> shown = {
      qf::testing::shownPicture(750, 460, base + "/pics/top.png"),
      qf::testing::shownPicture(710, 300, base + "/pics/card.png"),
  };
  // Pictures arrive after the sections do, so the screen is dumped again until both are shown.
  EXPECT_TRUE(qf::testing::pumpUntil([&] {
    return qf::testing::showsAll(uikit::driver::ScreenDriver::dump(), shown);
  })) << uikit::driver::ScreenDriver::dump();
}

}  // namespace
}  // namespace qf::wealth::test
