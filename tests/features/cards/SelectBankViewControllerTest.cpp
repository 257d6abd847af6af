/*
 * Exercises the bank card chooser through its table, its requests and the card it hands back.
 * Tests put the server's answer in payCardList, open the page on the second tab's stack and then
 * read rows or tap them. The page asks for its list on each appearance, so the answer has to be in
 * place before open() or reappear(). Picked cards arrive in handed through the callback that
 * open() installs before the push.
 */
#include "features/cards/ZQRSelectBankViewController.h"

#include <optional>
#include <string>
#include <vector>

#include "features/buy/ZQRSelectBankTableViewCell.h"
#include "features/cards/InPutView.h"
#include "features/cards/ZQRCardRelationVc.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "session/ZQRBindMark.h"
#include "tests/features/cards/CardPagesFixture.h"
#include "ui/LongPressButton.h"

namespace qf::cards::test {
namespace {

// The Wealth tab's stack with the chooser pushed as a purchase pushes it,
// by name, with the card chosen so far and the business type.
class SelectBankViewControllerTest : public CardPagesFixture {
 protected:
  // Sets nav, which reappear() and the tests rely on, so it has to run before them. Returns null
  // when the registry gives no object of the chooser's type, and callers check for that before
  // going on.
  std::shared_ptr<ZQRSelectBankViewController> open(const std::optional<ZQRBankCardModel>& chosen,
                                                    const std::string& busiType = "2") {
    nav = navs[1];
    tabs->setSelectedIndex(1);
    settle();
    auto page = std::dynamic_pointer_cast<ZQRSelectBankViewController>(
        platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRSelectBankViewController::kClassName));
    if (!page) return nullptr;
    page->setSelectBank(chosen, busiType, [this](const ZQRBankCardModel& card) { handed.push_back(card); });
    nav->push(page, false);
    finish();
    return page;
  }
  // Builds the chosen card from the same JSON that feeds the list, so it carries the same id as
  // its row.
  static ZQRBankCardModel model(const json& j) {
    ZQRBankCardModel m;
    m.initWithDictionary(j);
    return m;
  }
  // The page holds its table weakly, so this is null once the table is gone.
  std::shared_ptr<uikit::TableView> table(const ZQRSelectBankViewController& page) {
    return page.mainTableView.lock();
  }
  // Gives one flag per row of section 0, the cards; the add row in section 1 is left out. A row
  // without a cell of the expected type counts as unticked.
  std::vector<bool> ticks(const ZQRSelectBankViewController& page) {
    std::vector<bool> shown;
    auto t = table(page);
    for (int row = 0; row < t->numberOfRows(0); ++row) {
      auto cell = std::dynamic_pointer_cast<buy::ZQRSelectBankTableViewCell>(t->cellForRow({0, row}));
      shown.push_back(cell && !cell->selectStatusImageView->hidden);
    }
    return shown;
  }
  // The row needs a cell at the time of the call. A failed ASSERT ends just this helper, so tests
  // check the outcome of the tap themselves.
  void tapRow(const ZQRSelectBankViewController& page, uikit::IndexPath ip) {
    auto cell = table(page)->cellForRow(ip);
    ASSERT_TRUE(cell);
    auto tapped = ScreenDriver::tapView(cell);
    ASSERT_TRUE(tapped.ok) << tapped.error;
    finish();
  }

  // Another page over the chooser and back: the chooser shows again.
  void reappear() {
    // The page on top is a plain base controller that serves to make the chooser disappear and
    // appear again.
    nav->push(std::make_shared<shell::ZQRBaseViewController>(), false);
    finish();
    nav->pop(false);
    finish();
  }

  std::shared_ptr<uikit::NavigationController> nav;
  // Cards passed to the callback, in the order they were picked.
  std::vector<ZQRBankCardModel> handed;
};

// Repeats the steps of open() by hand, because open() ends in finish() and the loading view has to
// be seen while the reply is still held back.
TEST_F(SelectBankViewControllerTest, EachAppearanceRequestsTheListWithTheLoadingViewShown) {
  nav = navs[1];
  tabs->setSelectedIndex(1);
  settle();
  auto page = std::dynamic_pointer_cast<ZQRSelectBankViewController>(
      platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRSelectBankViewController::kClassName));
  ASSERT_TRUE(page);
  page->setSelectBank(std::nullopt, "2", nullptr);
  // Holding starts before the push, since the appearance itself sends the request.
  backend().hold();
  nav->push(page, false);
  ASSERT_TRUE(backend().waitForHeldRequest());
  window->layoutIfNeeded();
  EXPECT_FALSE(ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kLoadingViewTag).empty())
      << "loading while the list runs";
  backend().release();
  finish();
  window->layoutIfNeeded();
  EXPECT_EQ(requestsTo(payCards("2")), 1u);
  EXPECT_TRUE(ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kLoadingViewTag).empty());
  EXPECT_EQ(page->titleLabel()->text(), "请选择银行卡");
  ASSERT_TRUE(table(*page)->tableFooterView());
  EXPECT_EQ(table(*page)->tableFooterView()->frame().size.height, 0);

  // Back from a page above it, the list is asked for again.
  reappear();
  EXPECT_EQ(requestsTo(payCards("2")), 2u);
}

TEST_F(SelectBankViewControllerTest, FewerThanFiveCardsEndWithTheAddRowAfterAGap) {
  // The cases take both sides of the limit and the empty list: 4 cards still leave a second
  // section for the add row, 5 drop it, and 0 keep an empty first section ahead of it.
  struct Case {
    int n;
    int sections;
    bool addRow;
  } cases[] = {{4, 2, true}, {5, 1, false}, {0, 2, true}};
  for (const auto& c : cases) {
    // Set before open(), which loads the list.
    payCardList = ok({{"result", cards(c.n)}});
    auto page = open(std::nullopt, "1");
    ASSERT_TRUE(page) << c.n;
    auto t = table(*page);
    ASSERT_EQ(t->numberOfSections(), c.sections) << c.n;
    EXPECT_EQ(t->numberOfRows(0), c.n) << c.n;
    for (int row = 0; row < c.n; ++row) {
      auto rect = t->rectForRow({0, row});
      ASSERT_TRUE(rect);
      EXPECT_EQ(rect->size.height, 60) << c.n;
      auto cell = std::dynamic_pointer_cast<buy::ZQRSelectBankTableViewCell>(t->cellForRow({0, row}));
      ASSERT_TRUE(cell) << "made from the registered layout";
      // The fixture's cards are numbered from 1, so row 0 shows the tail 0001.
      EXPECT_EQ(cell->payMethodLabel->text(), "工商银行(尾号000" + std::to_string(row + 1) + ")");
      // Lines between cards are inset; the last card's runs the full width.
      EXPECT_EQ(cell->separatorInset.left, row + 1 == c.n ? 0 : 15) << c.n << " row " << row;
    }
    if (c.addRow) {
      EXPECT_EQ(t->numberOfRows(1), 1);
      auto rect = t->rectForRow({1, 0});
      ASSERT_TRUE(rect);
      // Card rows are 60 high: with 4 cards the add row starts at 4 * 60 + 10 = 250, and with none
      // at 10.
      EXPECT_EQ(rect->y(), c.n * 60 + 10) << "a 10-point gap after the cards";
      EXPECT_TRUE(std::dynamic_pointer_cast<buy::ZQRAddBankTableViewCell>(t->cellForRow({1, 0})));
      EXPECT_EQ(t->cellForRow({1, 0})->separatorInset.left, uikit::Screen::width()) << "the add row shows no line";
    }
    // Empties the stack so that the next case pushes its own chooser onto the root page.
    nav->popToRoot(false);
    finish();
  }
}

TEST_F(SelectBankViewControllerTest, TheTickMarksOnlyTheChosenCard) {
  payCardList = ok({{"result", cards(3)}});
  json noId = card(9);
  noId.erase("payCardId");
  struct Case {
    const char* name;
    std::optional<ZQRBankCardModel> chosen;
    std::vector<bool> ticks;
  } cases[] = {
      {"none chosen", std::nullopt, {false, false, false}},
      {"row 2's card", model(card(2)), {false, true, false}},
      {"a card of no row", model(card(8)), {false, false, false}},
  };
  for (const auto& c : cases) {
    auto page = open(c.chosen);
    ASSERT_TRUE(page) << c.name;
    EXPECT_EQ(ticks(*page), c.ticks) << c.name;
    nav->popToRoot(false);
    finish();
  }
  // Neither a chosen card nor a row with an id: not the same card.
  json rowsNoId = cards(2);
  // Just the second row loses its id. The chosen card without an id therefore meets a row with one
  // and a row without, and must match neither.
  rowsNoId[1].erase("payCardId");
  payCardList = ok({{"result", rowsNoId}});
  auto page = open(model(noId));
  ASSERT_TRUE(page);
  EXPECT_EQ(ticks(*page), (std::vector<bool>{false, false}));
}

TEST_F(SelectBankViewControllerTest, ATappedRowHandsItsCardBackAndPops) {
  payCardList = ok({{"result", cards(3)}});
  // Card 1 is the one chosen so far and row 1 holds card 2, so "C2" below shows that the tapped
  // card is handed back and not the earlier choice.
  auto page = open(model(card(1)));
  ASSERT_TRUE(page);
  tapRow(*page, {0, 1});
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].payCardId, "C2");
  EXPECT_EQ(nav->topViewController(), nav->viewControllers().front()) << "popped";
}

TEST_F(SelectBankViewControllerTest, AFailedLoadKeepsTheRowsAndItsErrorViewRetries) {
  payCardList = ok({{"result", cards(2)}});
  auto page = open(std::nullopt);
  ASSERT_TRUE(page);
  struct Case {
    const char* name;
    Reply reply;
  } cases[] = {
      {"server refusal", refused("系统繁忙")},
      {"a null card in the list: a format error", ok({{"result", json::array({card(1), nullptr})}})},
  };
  // Each round starts with two rows on screen, fails a reload, retries through the error view and
  // ends with two rows again.
  for (const auto& c : cases) {
    payCardList = c.reply;
    // Requests add up over the cases, so each one counts from its own start.
    const size_t before = requestsTo(payCards("2"));
    reappear();
    EXPECT_EQ(requestsTo(payCards("2")), before + 1) << c.name;
    // The second reply has one good card before the null entry. Still two rows here means that the
    // reply was dropped whole, not taken up to the bad entry.
    EXPECT_EQ(table(*page)->numberOfRows(0), 2) << c.name;
    auto errors = ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
    ASSERT_FALSE(errors.empty()) << c.name;
    // The answer changes before the tap, so three rows can come just from the retry.
    payCardList = ok({{"result", cards(3)}});
    auto tapped = ScreenDriver::tapView(errors.front());
    ASSERT_TRUE(tapped.ok) << tapped.error;
    finish();
    EXPECT_EQ(requestsTo(payCards("2")), before + 2) << c.name;
    EXPECT_EQ(table(*page)->numberOfRows(0), 3) << c.name;
    // Brings the list back to two cards, the number the next case expects to find kept.
    payCardList = ok({{"result", cards(2)}});
    reappear();
  }
}

TEST_F(SelectBankViewControllerTest, TheAddRowBindsACardAndComesBackToTheLongerList) {
  payCardList = ok({{"result", cards(2)}});
  auto page = open(std::nullopt);
  ASSERT_TRUE(page);
  // With two cards the add row is the single row of section 1.
  tapRow(*page, {1, 0});
  auto bind = std::dynamic_pointer_cast<ZQRCardRelationVc>(nav->topViewController());
  ASSERT_TRUE(bind) << "the bind page";
  // The bind page remembers the chooser as the page to come back to.
  EXPECT_EQ(bind->markVc(), page);
  EXPECT_TRUE(bind->bindSuccess());

  for (const auto& [index, text] : std::vector<std::pair<int, std::string>>{
           {2, "6222020200112233445"}, {3, "13800138000"}, {4, "123456"}}) {
    ASSERT_TRUE(ScreenDriver::tapView(bind->inputFiledWithIndex(index)).ok);
    ASSERT_TRUE(ScreenDriver::type(text).ok);
  }
  // The longer list is put in place after the form is filled, so the third row proves a load made
  // after the binding.
  payCardList = ok({{"result", cards(3)}});
  const size_t before = requestsTo(payCards("2"));
  auto tapped = ScreenDriver::tapView(bind->press);
  ASSERT_TRUE(tapped.ok) << tapped.error;
  finish();
  EXPECT_EQ(nav->topViewController(), page) << "back on the chooser";
  EXPECT_TRUE(ScreenDriver::findByClassName("ZQRSuccessView").empty()) << "no overlay";
  // At least one more request is required; the exact number is left open.
  EXPECT_GE(requestsTo(payCards("2")), before + 1);
  EXPECT_EQ(table(*page)->numberOfRows(0), 3) << "the new card is listed";
}

}  // namespace
}  // namespace qf::cards::test
