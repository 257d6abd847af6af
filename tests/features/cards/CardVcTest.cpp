/*
 * Checks the my-cards page: loading and reloading the list, stacking the card pictures, placing
 * the add button and leading on to the bind page. Each test scripts myCards, opens the page by its
 * class name and reads back picture positions, request counts and the top of the stack. The
 * backend's answer to the list passes through a gate that a test can close, which keeps a refresh
 * running while other requests are answered. The gate has to be opened again before teardown,
 * since a handler may be waiting in it.
 */
#include "features/cards/ZQRCardVc.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "features/cards/ZQRCardRelationVc.h"
#include "features/cards/base/BankCard.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserCheckBox.h"
#include "tests/features/cards/CardPagesFixture.h"
#include "ui/LongPressButton.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::cards::test {
namespace {

// The Mine tab's stack with my cards pushed, made by name as the Mine tab
// makes it, the user's information already loaded.
class CardVcTest : public CardPagesFixture {
 protected:
  // The gate opens first: if a test stops early while the list is held, the handler would
  // otherwise wait forever and the backend could not finish.
  void TearDown() override {
    releaseCardList();
    page.reset();
    CardPagesFixture::TearDown();
  }
  void open() {
    nav = navs[3];
    tabs->setSelectedIndex(3);
    settle();
    page = std::dynamic_pointer_cast<ZQRCardVc>(
        platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRCardVc::kClassName));
    ASSERT_TRUE(page);
    nav->push(page, false);
    finish();
  }
  // The scroll view also holds the add button and the refresh header, so only BankCard views are
  // picked, in the order of the subviews.
  std::vector<std::shared_ptr<BankCard>> pictures() const {
    std::vector<std::shared_ptr<BankCard>> found;
    for (const auto& view : page->scroll->subviews())
      if (auto card = std::dynamic_pointer_cast<BankCard>(view)) found.push_back(card);
    return found;
  }
  std::vector<double> pictureYs() const {
    std::vector<double> ys;
    for (const auto& card : pictures()) ys.push_back(card->frame().y());
    return ys;
  }
  // A finger pulls the list down from its top and lets go (in the list's
  // superview, whose coordinates stay put).
  void pullDown() {
    // The pull has to begin at the very top, or the drag would merely scroll the content back. The
    // finger travels 360 points down in 10 steps, and this returns without waiting for the reply,
    // which a held list needs.
    page->scroll->setContentOffset(page->scroll->minimumOffset());
    const auto frame = page->scroll->frame();
    ASSERT_TRUE(uikit::TouchInjector::drag(page->scroll->superview(), {frame.midX(), frame.y() + 40},
                                           {frame.midX(), frame.y() + 400}, 10));
  }
  // A pull on the list and its reply.
  void pull() {
    pullDown();
    finish();
  }
  // Holds the answer to my cards until the test lets it go.
  void holdCardList() {
    // The flag is shared with the request handler that waits on it, so it changes only under the
    // mutex.
    std::lock_guard lock(cardGate_.mutex);
    cardGate_.held = true;
  }
  void releaseCardList() {
    {
      std::lock_guard lock(cardGate_.mutex);
      cardGate_.held = false;
    }
    // Notified after the lock is gone, so a woken handler can take the mutex at once.
    cardGate_.cv.notify_all();
  }
  void SetUp() override {
    CardPagesFixture::SetUp();
    // This replaces the base fixture's default answer once the login is done. Only the list path
    // waits, so user info is still answered while the list is held. The answer is built after the
    // wait and so uses myCards as it stands when the gate opens.
    backend().setDefault([this](const RecordedRequest& r) {
      if (r.path == kMyCards) {
        std::unique_lock lock(cardGate_.mutex);
        cardGate_.cv.wait(lock, [this] { return !cardGate_.held; });
      }
      return answer(r);
    });
  }

  std::shared_ptr<uikit::NavigationController> nav;
  std::shared_ptr<ZQRCardVc> page;

 private:
  struct {
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false;
  } cardGate_;
};

TEST_F(CardVcTest, OpeningLoadsTheListOnceAndStacksThePictures) {
  myCards = ok({{"result", cards(3)}});
  open();
  EXPECT_EQ(requestsTo(kMyCards), 1u) << "the reload on registration falls into the running refresh";
  EXPECT_EQ(page->titleLabel()->text(), "我的银行卡");
  // Pictures start at 10 and follow every 140: 10, 150, 290. The button takes the next place, 10 +
  // 3 * 140 = 430.
  EXPECT_EQ(pictureYs(), (std::vector<double>{10, 150, 290}));
  const auto shown = pictures();
  for (size_t i = 0; i < shown.size(); ++i) {
    ZQRBankCardModel model;
    model.initWithDictionary(card(static_cast<int>(i) + 1));
    // Tags count from 1, not from 0.
    EXPECT_EQ(shown[i]->tag, static_cast<int64_t>(i) + 1);
    EXPECT_EQ(shown[i]->cardkind->text(), model.cardTypeShow());
    EXPECT_FALSE(shown[i]->viewWithTag(BankCard::kSafeMarkTag)) << "no safe-card mark";
  }
  ASSERT_TRUE(page->press);
  EXPECT_FALSE(page->press->hidden);
  EXPECT_EQ(page->press->frame().y(), 430);
  EXPECT_EQ(page->press->frame().height(), 130);
  EXPECT_EQ(page->press->titleForState(0), "添加银行卡");
  EXPECT_GE(page->scroll->contentSize().height, page->press->frame().maxY());
}

TEST_F(CardVcTest, AnEmptyListClearsThePicturesAndLeavesTheButtonWhereItWas) {
  myCards = ok({{"result", json::array()}});
  open();
  EXPECT_TRUE(pictures().empty());
  // Without cards the first load puts the button at 20, not at the 10 where a first picture would
  // start.
  EXPECT_EQ(page->press->frame().y(), 20) << "first load";
  myCards = ok({{"result", cards(1)}});
  pull();
  EXPECT_EQ(page->press->frame().y(), 150);
  myCards = ok({{"result", json::array()}});
  pull();
  // An empty reply removes the pictures but does not place the button anew, so it keeps the 10 +
  // 140 = 150 of the one card before.
  EXPECT_EQ(page->press->frame().y(), 150);
  EXPECT_TRUE(pictures().empty()) << "the server no longer has the card";
  EXPECT_TRUE(page->cards().empty());
}

TEST_F(CardVcTest, FiveCardsHideTheButtonForTheRestOfThePage) {
  myCards = ok({{"result", cards(5)}});
  open();
  EXPECT_EQ(pictures().size(), 5u);
  EXPECT_TRUE(page->press->hidden);
  EXPECT_EQ(page->scroll->contentSize().height, 861) << "the content follows the pictures";
  // Four cards alone would not hide the button, but once hidden it is not shown again by a reload.
  myCards = ok({{"result", cards(4)}});
  pull();
  EXPECT_EQ(pictures().size(), 4u);
  EXPECT_TRUE(page->press->hidden);
}

TEST_F(CardVcTest, PullsAndUserInfoLoadsReloadWithoutDuplicates) {
  myCards = ok({{"result", cards(2)}});
  open();
  myCards = ok({{"result", cards(3)}});
  pull();
  EXPECT_EQ(requestsTo(kMyCards), 2u);
  EXPECT_EQ(pictureYs(), (std::vector<double>{10, 150, 290})) << "rebuilt, not added to";

  // A user-info load while idle reloads once.
  session::ZQRUserInfoCenter::share()->requestData();
  finish();
  EXPECT_EQ(requestsTo(kMyCards), 3u);

  // A user-info load that lands during a refresh adds nothing.
  holdCardList();
  pullDown();
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    runUntilIdle();
    return requestsTo(kMyCards) == 4u;
  }));
  // The new name serves as a marker: once the model shows it, the user info has arrived while the
  // list is still held.
  user["realUserName"] = "李四";
  session::ZQRUserInfoCenter::share()->requestData();
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    runUntilIdle();
    return session::ZQRUserInfoCenter::share()->userModel->realUserName() == "李四";
  }));
  runUntilIdle();
  EXPECT_TRUE(page->header()->isRefreshing()) << "the list is still held";
  releaseCardList();
  finish();
  // One request from opening, one from the pull, one from the idle user-info load and one from the
  // held pull make 4; the load during the refresh added none.
  EXPECT_EQ(requestsTo(kMyCards), 4u);
  EXPECT_EQ(pictures().size(), 3u);
}

TEST_F(CardVcTest, AFailedLoadKeepsThePicturesAndSaysWhy) {
  myCards = ok({{"result", cards(2)}});
  open();
  struct Case {
    const char* name;
    Reply reply;
    std::string shown;
  } cases[] = {
      {"refused", refused("系统繁忙"), "系统繁忙"},
      {"a null card: format error", ok({{"result", json::array({card(1), nullptr})}}), ""},
      {"session expired", refused("登录失效", 1014), "重新登录"},
  };
  for (const auto& c : cases) {
    myCards = c.reply;
    // All cases run on the same page, so the two pictures have to outlast three failures in a row,
    // and the header must stop each time for the next pull to start a refresh.
    pull();
    EXPECT_EQ(pictureYs(), (std::vector<double>{10, 150})) << c.name;
    EXPECT_FALSE(page->header()->isRefreshing()) << c.name;
    if (!c.shown.empty()) {
      EXPECT_TRUE(shows(c.shown)) << c.name;
    }
    if (shows("重新登录")) closeReLoginBox();
    advance(5);
    finish();
  }
}

TEST_F(CardVcTest, TheAddButtonOpensTheBindPageForAUserWithATradePassword) {
  // The default user has flag 6, the trade password, so the tap leads straight to the bind page
  // without the access gate.
  myCards = ok({{"result", cards(2)}});
  open();
  auto tapped = ScreenDriver::tapView(page->press);
  ASSERT_TRUE(tapped.ok) << tapped.error;
  finish();
  EXPECT_EQ(clickTarget("IdBankCardAddClick"), "3.1.1");
  auto bind = std::dynamic_pointer_cast<ZQRCardRelationVc>(nav->topViewController());
  ASSERT_TRUE(bind);
  EXPECT_TRUE(bind->fromeCardVc);
  EXPECT_EQ(bind->markVc(), page);
}

TEST_F(CardVcTest, BindingFromMyCardsLeadsToWealthOrBackToTheNewCard) {
  struct Case {
    const char* name;
    std::string tap;
  } cases[] = {{"to invest", "前往投资"}, {"done", "完成"}};
  for (const auto& c : cases) {
    myCards = ok({{"result", cards(2)}});
    open();
    ASSERT_TRUE(ScreenDriver::tapView(page->press).ok);
    finish();
    auto bind = std::dynamic_pointer_cast<ZQRCardRelationVc>(nav->topViewController());
    ASSERT_TRUE(bind) << c.name;
    for (const auto& [index, text] : std::vector<std::pair<int, std::string>>{
             {2, "6222020200112233445"}, {3, "13800138000"}, {4, "123456"}}) {
      ASSERT_TRUE(ScreenDriver::tapView(bind->inputFiledWithIndex(index)).ok);
      ASSERT_TRUE(ScreenDriver::type(text).ok);
    }
    // The server's list grows before the bind is confirmed, so any reload from then on brings the
    // third card.
    myCards = ok({{"result", cards(3)}});
    ASSERT_TRUE(ScreenDriver::tapView(bind->press).ok);
    finish();
    // Counted after the bind and its own user-info load have settled; a higher number later must
    // come from the tap on the overlay.
    const size_t lists = requestsTo(kMyCards);
    auto tapped = ScreenDriver::tap(c.tap);
    ASSERT_TRUE(tapped.ok) << c.name << ": " << tapped.error;
    finish();
    if (c.tap == "前往投资") {
      EXPECT_EQ(tabs->selectedIndex(), 1u) << c.name;
      EXPECT_EQ(nav->viewControllers().size(), 1u) << c.name;
    } else {
      EXPECT_EQ(nav->topViewController(), page) << c.name;
      EXPECT_GT(requestsTo(kMyCards), lists) << "reloaded after the user info";
      EXPECT_EQ(pictures().size(), 3u) << "the new card shows";
    }
    // The next case opens a new page, so the old one is taken off the stack and released here,
    // whichever way this case ended.
    nav->popToRoot(false);
    page.reset();
    finish();
  }
}

TEST_F(CardVcTest, ACardWithoutMaskBankOrNameDrawsEmptyInTheDefaultColour) {
  // The first card has nothing but an id. Unlike a null entry it is accepted, and it takes up a
  // full place: the second picture still sits at 150.
  myCards = ok({{"result", json::array({json{{"id", 3}}, card(1)})}});
  open();
  const auto shown = pictures();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->backgroundColor, uikit::Color::rgb(242, 231, 231));
  for (const auto& view : shown[0]->subviews()) {
    auto label = std::dynamic_pointer_cast<uikit::Label>(view);
    // The card-kind label is left out of the check, since its text is worked out by the model and
    // not copied from a field.
    if (label && label != shown[0]->cardkind) {
      EXPECT_EQ(label->text(), "") << "no text of its own";
    }
  }
  EXPECT_EQ(shown[1]->frame().y(), 150);
}

TEST_F(CardVcTest, WithoutATradePasswordTheAccessGateDecides) {
  gate();
  session::ZQRGuestureCache::cachePath("1478");
  // Starts at -1, so a callback that never came can be told from one that reported 0. The gesture
  // step must have passed with 1 before the cases begin.
  int first = -1;
  session::SafeHandle::presentWithStep(1, [&first](int kind, const json&) { first = kind; });
  advance(0.1);
  ASSERT_TRUE(gesturePage());
  gesturePage()->pass();
  settle();
  advance(1);
  ASSERT_EQ(first, 1);

  struct Case {
    const char* name;
    std::string userProperties;
    int certified;       // what the certification reports
    bool questionnaire;  // the questionnaire follows and is passed
    std::string result;  // "bind", "wealth", "nothing"
  } cases[] = {
      {"gate passes", flags({1, 2, 7}), 1, false, "bind"},
      {"gate passes after the questionnaire", flags({1, 2}), 1, true, "wealth"},
      {"gate gives 0", flags({1, 2, 7}), 0, false, "nothing"},
  };
  for (const auto& c : cases) {
    user["userProperties"] = c.userProperties;
    session::ZQRUserInfoCenter::share()->requestData();
    finish();
    open();
    ASSERT_TRUE(ScreenDriver::tapView(page->press).ok) << c.name;
    finish();
    EXPECT_EQ(clickTarget("IdBankCardAddClick"), "3.1.1");
    auto box = checkBox();
    ASSERT_TRUE(box) << c.name << ": the gate asks first";
    std::shared_ptr<uikit::Button> go;
    // The box may also hold buttons without a title; those are passed over, and the last one with
    // a title is the one to tap.
    for (const auto& v : box->subviews())
      if (auto button = std::dynamic_pointer_cast<uikit::Button>(v); button && !button->currentTitle().empty())
        go = button;
    ASSERT_TRUE(go) << c.name;
    ASSERT_TRUE(ScreenDriver::tapView(go).ok) << c.name;
    advance(1);
    settle();
    auto certify = presentedPage<session::test::TestCertifyPage>();
    ASSERT_TRUE(certify) << c.name << ": " << presentedClassName();
    // Reporting 1 lets the gate go on, and 0 ends it with the user still on my cards.
    certify->finish(c.certified, json::object());
    advance(1);
    settle();
    if (c.questionnaire) {
      auto risk = presentedPage<session::test::TestRiskPage>();
      ASSERT_TRUE(risk) << c.name << ": " << presentedClassName();
      risk->finish(true);
      advance(1);
      settle();
    }
    finish();
    if (c.result == "bind") {
      auto bind = std::dynamic_pointer_cast<ZQRCardRelationVc>(nav->topViewController());
      ASSERT_TRUE(bind) << c.name;
      EXPECT_TRUE(bind->fromeCardVc);
    } else if (c.result == "wealth") {
      EXPECT_EQ(tabs->selectedIndex(), 1u) << c.name;
      EXPECT_EQ(nav->viewControllers().size(), 1u) << c.name;
    } else {
      EXPECT_EQ(nav->topViewController(), page) << c.name;
    }
    nav->popToRoot(false);
    page.reset();
    finish();
  }
}

}  // namespace
}  // namespace qf::cards::test
