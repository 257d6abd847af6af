/*
 * Checks the page that lists the supported banks with their payment limits. The fixture opens it
 * through the link used on the card pages and lets a scripted backend answer, so a test sets the
 * reply first, then opens or reloads the page and reads table, header and error view. The first
 * bank of a reply decides between two and three columns, and an empty or failed reply must leave
 * the rows already shown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRPayBankAndLimitViewController.h"
#include "features/cards/base/CardLimitLab.h"
#include "features/cards/base/ZQRBankLimitTableViewCell.h"
#include "network/UiComponents.h"
#include "platform/crypto/Crypto.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/session/SessionFixture.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::buy {
namespace {

using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;

// The path ends in the SHA-512 digest of its own version segment, "v3".
const std::string kLimitsPath = "/api/pay/bankCardLimits/v3/" + sha512Hex("v3");

// A null limit leaves its key out of the row instead of sending a JSON null, which is how a bank
// without a daily limit is written. The name also serves as the bank's code.
json bankRow(const std::string& name, const json& single, const json& day) {
  json row{{"bankName", name}, {"bankCode", name}};
  if (!single.is_null()) row["singleLimit"] = single;
  if (!day.is_null()) row["dayLimit"] = day;
  return row;
}

// The Wealth tab's stack with the supported-banks page opened by the card
// pages' link, and a backend that answers the bank limits as scripted.
class PayBankAndLimitTest : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    // The link makes the page by its name, so the name has to be registered before open() taps it.
    ZQRPayBankAndLimitViewController::registerPage();
    makeTabs();
    tabs->setSelectedIndex(1);
    // The reply is read from the member when a request comes in, so assigning to limits changes
    // the answer for the next load without a new route.
    backend().route(kLimitsPath, [this](const qf::testing::RecordedRequest&) { return limits; });
  }
  void TearDown() override {
    page.reset();
    network::setUiComponents(nullptr);
    SessionFixture::TearDown();
  }

  // Opens the page as the link does and lets its request finish.
  void open() {
    // The link pushes on navs[1], the stack of the tab selected in SetUp. The settling around the
    // one-second step lets both the request and the transition end before the page is taken from
    // the top of the stack.
    auto link = cards::CardLimitLab::initWithOff(100, navs[1]);
    link->tapAction();
    settle();
    advance(1);
    settle();
    page = std::dynamic_pointer_cast<ZQRPayBankAndLimitViewController>(navs[1]->topViewController());
    ASSERT_TRUE(page) << "the link opens the page made by its name";
  }
  // The page holds its table weakly, and the tests use the result without a null check, so open()
  // must have succeeded first.
  std::shared_ptr<uikit::TableView> table() const { return page->mainTableView.lock(); }
  // Returns the titles in subview order, which the tests read as left to right. The separator line
  // isn't a label and is left out, and without a header the list is empty.
  std::vector<std::shared_ptr<uikit::Label>> headerLabels() const {
    std::vector<std::shared_ptr<uikit::Label>> out;
    auto header = table()->headerView(0);
    if (!header) return out;
    for (const auto& v : header->subviews()) {
      if (auto l = std::dynamic_pointer_cast<uikit::Label>(v)) out.push_back(l);
    }
    return out;
  }
  std::shared_ptr<cards::ZQRBankLimitTableViewCell> row(int index) const {
    return std::dynamic_pointer_cast<cards::ZQRBankLimitTableViewCell>(table()->cellForRow({0, index}));
  }
  // Counts from the start of the test, so a caller compares two readings to see what one action
  // sent.
  size_t limitRequests() {
    size_t n = 0;
    for (const auto& r : backend().requests()) n += r.path == kLimitsPath;
    return n;
  }
  std::shared_ptr<ui::ZQRDefaultView> shownErrorView() const {
    for (const auto& v : ScreenDriver::findByClassName("ZQRDefaultView")) {
      // A dismissed error view may still be in the view tree, so one that is hidden or fully
      // transparent doesn't count as shown.
      if (v->alpha > 0 && !v->hidden) return std::dynamic_pointer_cast<ui::ZQRDefaultView>(v);
    }
    return nullptr;
  }

  Reply limits = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", json::array()}}}});
  std::shared_ptr<ZQRPayBankAndLimitViewController> page;
};

// A later bank can't change the columns. If the first has a daily limit, a bank without one shows
// 0; if the first has none, the daily limit of a later bank stays hidden.
TEST_F(PayBankAndLimitTest, TheFirstBankDecidesTheColumns) {
  struct Case {
    std::string name;
    json banks;
    int64_t columns;
    std::vector<std::string> titles;
  } cases[] = {
      {"first with a daily limit",
       json::array({bankRow("招商银行", "5000000", "50000000"), bankRow("工商银行", "500000", nullptr)}),
       3,
       {"银行", "单笔限额", "单日限额"}},
      {"first without one",
       json::array({bankRow("招商银行", "50000", nullptr), bankRow("工商银行", "1234567", "50000000")}),
       2,
       {"银行", "单笔限额"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the page of the case before off the stack, so that the link opens a new one with no
    // columns or rows left over.
    navs[1]->popToRoot(false);
    settle();
    limits = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", c.banks}}}});
    open();
    EXPECT_EQ(page->columnNumbers, c.columns);
    ASSERT_EQ(table()->numberOfRows(0), 2);
    auto labels = headerLabels();
    ASSERT_EQ(labels.size(), c.titles.size());
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->text(), c.titles[i]);
    auto first = row(0);
    auto second = row(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->nameLabel->text(), "招商银行");
    if (c.columns == 3) {
      // Limits come in fen and are shown in units of 10,000 yuan, so they are divided by
      // 1,000,000: 5000000 gives 5, 500000 gives 0.5 and 50000 gives 0.05.
      EXPECT_EQ(first->singleLabel->text(), "5万元");
      EXPECT_EQ(first->dayLabel->text(), "50万元");
      EXPECT_FALSE(second->dayLabel->hidden);
      EXPECT_EQ(second->dayLabel->text(), "0万元") << "a later bank without a daily limit shows 0";
      EXPECT_EQ(second->singleLabel->text(), "0.5万元");
    } else {
      EXPECT_EQ(first->singleLabel->text(), "0.05万元");
      // Nothing is rounded away: 1234567 fen keep all six decimals.
      EXPECT_EQ(second->singleLabel->text(), "1.234567万元");
      EXPECT_TRUE(first->dayLabel->hidden);
      EXPECT_TRUE(second->dayLabel->hidden) << "no daily limit shows for any bank";
      // With the daily column gone the single limit takes the right half: 375 less two margins of
      // 16 is 343, half of it is 171.5, and 16 + 171.5 gives the left edge of 187.5.
      EXPECT_EQ(second->singleLabel->frame(), (uikit::Rect{187.5, 0, 171.5, 50}));
    }
  }
  // The expected path is built with the hash function itself, so a fixed prefix is compared as
  // well to catch a wrong digest.
  EXPECT_EQ(sha512Hex("v3").substr(0, 16), "1ec7f241f7336423");
}

TEST_F(PayBankAndLimitTest, TitleRowsAndHeaderFollowTheirLayout) {
  limits = Reply::json({{"result", 1},
                        {"code", 0},
                        {"data", {{"result", json::array({bankRow("A", "5000000", nullptr)})}}}});
  open();
  ASSERT_TRUE(page->titleLabel());
  EXPECT_EQ(page->titleLabel()->text(), "支持银行及限额");
  EXPECT_EQ(table()->rowHeight, 50);
  EXPECT_EQ(table()->rectForRow({0, 0})->height(), 50);
  auto header = table()->headerView(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame().height(), 50);
  EXPECT_EQ(header->backgroundColor, uikit::Color::white());
  auto labels = headerLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->frame(), (uikit::Rect{16, 0, 171.5, 50}));
  EXPECT_EQ(labels[0]->textAlignment, uikit::TextAlignment::Left);
  EXPECT_EQ(labels[1]->frame(), (uikit::Rect{187.5, 0, 171.5, 50}));
  EXPECT_EQ(labels[1]->textAlignment, uikit::TextAlignment::Right);
  for (const auto& l : labels) {
    EXPECT_EQ(l->font, uikit::Font::system(16));
    EXPECT_EQ(l->textColor, uikit::Color::rgb(51, 51, 51));
  }
  std::shared_ptr<uikit::View> line;
  for (const auto& v : header->subviews()) {
    // Picks out the separator as the header subview that isn't a label. At 49.5 with a height of
    // 0.5 it closes the 50-point header at its lower edge.
    if (!std::dynamic_pointer_cast<uikit::Label>(v)) line = v;
  }
  ASSERT_TRUE(line);
  EXPECT_EQ(line->frame(), (uikit::Rect{0, 49.5, 375, 0.5}));
  EXPECT_EQ(line->backgroundColor, uikit::Color::rgb(226, 226, 226));

  const auto request = backend().lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->path, kLimitsPath);
  EXPECT_EQ(request->target, request->path) << "no query";
}

// The steps build on one another on one open page: empty reply, failure, retry with one bank,
// empty reply again, then a malformed list. The order matters, because the last two check that the
// bank from the retry is still there.
TEST_F(PayBankAndLimitTest, AnEmptyListOrAFailureKeepsWhatThePageHad) {
  open();
  EXPECT_EQ(table()->numberOfRows(0), 0) << "an empty result gives no rows";
  EXPECT_EQ(page->columnNumbers, 0);
  auto labels = headerLabels();
  ASSERT_EQ(labels.size(), 3u) << "three titles before any list";
  // Before a list has come columnNumbers is 0, yet the header shows three equal columns: 375 / 3 =
  // 125, so the third starts at 250.
  EXPECT_EQ(labels[2]->frame(), (uikit::Rect{250, 0, 125, 50}));
  for (const auto& l : labels) EXPECT_EQ(l->textAlignment, uikit::TextAlignment::Center);
  EXPECT_FALSE(shownErrorView());

  limits = Reply::json({{"result", 0}, {"code", 500}, {"message", "服务异常"}}, 500);
  page->loadBankList();
  settle();
  advance(1);
  auto error = shownErrorView();
  ASSERT_TRUE(error) << "a failure shows the error view";

  limits = Reply::json({{"result", 1},
                        {"code", 0},
                        {"data", {{"result", json::array({bankRow("A", "5000000", nullptr)})}}}});
  // The good reply is already in place, so the tap on the error view is the only thing that can
  // bring in the new row. One more request shows that it reloads once.
  const auto before = limitRequests();
  ASSERT_TRUE(ScreenDriver::tapView(error));
  settle();
  advance(1);
  settle();
  EXPECT_EQ(limitRequests(), before + 1) << "a tap retries";
  EXPECT_EQ(table()->numberOfRows(0), 1);
  EXPECT_EQ(page->columnNumbers, 2);

  limits = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", json::array()}}}});
  page->loadBankList();
  settle();
  advance(1);
  EXPECT_EQ(table()->numberOfRows(0), 1) << "an empty list leaves the rows";
  EXPECT_EQ(headerLabels().size(), 2u) << "and the header's column count";

  // The reply reports success, but its list holds a string where a bank object belongs. It must
  // end like a failure, with the error view shown and the old row kept.
  limits = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", json::array({"A"})}}}});
  page->loadBankList();
  settle();
  advance(1);
  EXPECT_TRUE(shownErrorView()) << "a list that is not of objects is a failed reply";
  EXPECT_EQ(table()->numberOfRows(0), 1);
}

// Thirty rows of 50 points make 1500, more than a screen. Four drags of 400 points ask for 1600,
// enough to reach the end, after which the last row must lie fully on the screen.
TEST_F(PayBankAndLimitTest, TheLastBankOfALongListScrollsIntoSight) {
  json banks = json::array();
  for (int i = 1; i <= 30; ++i) banks.push_back(bankRow("银行" + std::to_string(i), "5000000", nullptr));
  limits = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", banks}}}});
  open();
  ASSERT_EQ(table()->numberOfRows(0), 30);
  EXPECT_EQ(table()->frame(), page->view()->bounds()) << "the table fills the view below the bar";
  EXPECT_TRUE(ScreenDriver::findByText("银行30").empty());
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {187, 500}, {187, 100}));
    settle();
  }
  EXPECT_FALSE(ScreenDriver::findByText("银行30").empty()) << ScreenDriver::dump();
  const auto last = row(29);
  ASSERT_TRUE(last);
  // Converting to no particular view gives coordinates that can be compared with the screen's
  // height.
  const auto onScreen = last->convertRectTo(last->bounds(), nullptr);
  EXPECT_LE(onScreen.maxY(), uikit::Screen::height()) << "the whole last row is on the screen";
}

TEST_F(PayBankAndLimitTest, ALateReplyForAGonePageDoesNothing) {
  backend().hold();
  auto link = cards::CardLimitLab::initWithOff(100, navs[1]);
  link->tapAction();
  runUntilIdle();
  // Makes sure the request is on its way before the page is popped; otherwise the test could pass
  // without a late reply.
  ASSERT_TRUE(backend().waitForHeldRequest());
  std::weak_ptr<uikit::ViewController> weak = navs[1]->topViewController();
  navs[1]->popToRoot(false);
  advance(1);
  backend().release();
  settle();
  advance(1);
  // Once the reply has been delivered nothing may hold the page, the request's own handler
  // included.
  EXPECT_FALSE(weak.lock());
}

}  // namespace
}  // namespace qf::buy
