/*
 * Walks the purchase gate end to end with taps, typing and a scripted backend, from the first lock
 * to the closure that tells the caller how the purchase ended. A test signs a user in through
 * unlocked(), starts a purchase or opens the safety page, then moves along with the helpers and
 * checks the kinds gathered in Outcomes. The backend does not work out a user's state, so the
 * tests set it with setUserInfo() ahead of the step that changes it. The helpers look up the page
 * presented at that moment, so they must run in the order in which the pages appear.
 */
#include <gtest/gtest.h>

#include "features/cards/base/ZQRSuccessView.h"
#include "features/mine/base/ItemView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "session/SafeHandle.h"
#include "session/SafeInput.h"
#include "session/SafeKeyBoard.h"
#include "session/GestureLockView.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRGuestureLockVC.h"
#include "session/ZQRNameCertifyVc.h"
#include "session/ZQRPassVc.h"
#include "session/ZQRRiskCustomerStatementView.h"
#include "session/ZQRRiskEvaluationViewController.h"
#include "session/ZQRSafeVC.h"
#include "session/ZQRUserCheckBox.h"
#include "tests/session/pages/PagesFixture.h"
#include "tests/session/security/GestureDrawing.h"
#include "ui/AnimationLabel.h"
#include "ui/LongPressButton.h"
#include "ui/ZQRButton.h"

namespace qf::session::test {
namespace {

using nlohmann::json;

// Scores 5/10, 5/20, 1/30, 4/40: the first options give 15 (type 1), the
// second ones of the first two questions 30 (type 2), all second ones 100 (type 5).
json fourQuestions() {
  json list = json::array();
  // Indexed by question, then by option: option 1 of question index 2 scores 30.
  const int scores[4][2] = {{5, 10}, {5, 20}, {1, 30}, {4, 40}};
  for (int q = 0; q < 4; ++q) {
    list.push_back({{"name", "q" + std::to_string(q + 1)},
                    {"questionType", 2},
                    {"options",
                     {{{"name", "a"}, {"score", scores[q][0]}, {"selected", "false"}},
                      {{"name", "b"}, {"score", scores[q][1]}, {"selected", "false"}}}}});
  }
  return {{"questions", list}};
}

// Collects what the gate reports. Both vectors grow in the same call, so entry i of one belongs to
// entry i of the other. The closure holds a bare pointer to this object, which must therefore stay
// in place and outlive the closure's last call.
struct Outcomes {
  std::vector<int> kinds;
  std::vector<bool> riskSuccess;
  SafeHandle::ActionBlock block() {
    return [this](int kind, const json&) {
      kinds.push_back(kind);
      // Read inside the call, because later steps may change the flag on the shared handle.
      riskSuccess.push_back(SafeHandle::share()->riskSuccess());
    };
  }
};

// Every road of the gate on the real pages, against the loopback backend.
class GateRoadsTest : public PagesFixture {
 protected:
  // The base fixture matches routes by path prefix. None of these replies looks at what was
  // posted, so a test has to decide the user's later state itself.
  void SetUp() override {
    PagesFixture::SetUp();
    route("/api/app/riskRate/", [](const qf::testing::RecordedRequest&) { return ok(fourQuestions()); });
    route("/api/user/saveRiskRateApp/", [](const qf::testing::RecordedRequest&) { return ok({{"result", 1}}); });
    route("/api/user/certAndBind", [](const qf::testing::RecordedRequest&) { return ok({{"result", true}}); });
    route("/api/pay/setupTradePassword", [](const qf::testing::RecordedRequest&) { return ok({{"result", true}}); });
  }
  // Logged in with a stored gesture, the first lock passed.
  void unlocked(const json& info) {
    signIn(info);
    // The gesture has to be stored before the step below; the re-lock test later draws the same
    // 1478.
    ZQRGuestureCache::cachePath("1478");
    Outcomes first;
    SafeHandle::presentWithStep(1, first.block());
    advance(0.1);
    if (auto page = gesturePage()) {
      page->pass();
      advance(1);
    }
    settle();
    // A failure here ends only this helper, as ASSERT does in a void function. The check also
    // shows that the closure pointing at the local object was called before that object goes away.
    ASSERT_EQ(first.kinds, std::vector<int>{1});
  }
  // Level and flag go in before the gate starts, so that this run sees them. Product level and the
  // user's riskLevel are compared on one scale: a product at 3 is met by a user at 4 and missed by
  // one at 2.
  void buy(Outcomes& outcomes, int level, int flag) {
    gate()->setProductLevel(level);
    gate()->setRiskFlag(flag);
    SafeHandle::presentWithStep(0, outcomes.block());
    settle();
    advance(1);
  }
  // Looks at the box's direct subviews and keeps their order. Without a box the result is empty,
  // so a caller that takes back() needs the box on screen.
  std::vector<std::string> boxButtons() const {
    std::vector<std::string> titles;
    if (auto b = checkBox())
      for (const auto& v : b->subviews())
        if (auto button = std::dynamic_pointer_cast<uikit::Button>(v)) titles.push_back(button->currentTitle());
    return titles;
  }
  void tapBoxButton(const std::string& title) {
    auto b = checkBox();
    ASSERT_TRUE(b);
    for (const auto& v : b->subviews())
      if (auto button = std::dynamic_pointer_cast<uikit::Button>(v); button && button->currentTitle() == title) {
        auto tapped = ScreenDriver::tapView(button);
        ASSERT_TRUE(tapped.ok) << tapped.error;
        advance(1);
        settle();
        // Stop at the first match: the tap may have taken the box down, and running out of the
        // loop would report a missing button.
        return;
      }
    FAIL() << "no button " << title;
  }
  // Answers the questionnaire on screen with the given option of each question and submits.
  void answer(const std::vector<int>& options) {
    // The options need four entries, 0 or 1, one for each question.
    auto page = presented<ZQRRiskEvaluationViewController>();
    ASSERT_TRUE(page);
    // Waits for the first questionnaire load if none was seen yet. Otherwise the count is already
    // met and the call just lets the reply be handled.
    awaitRequests("/api/app/riskRate/", requestsTo("/api/app/riskRate/") > 0 ? requestsTo("/api/app/riskRate/") : 1);
    auto table = page->mainTableView.lock();
    ASSERT_EQ(table->numberOfSections(), 4);
    for (int q = 0; q < 4; ++q) {
      // The row is scrolled in and laid out first, so that its answer box is there for the tag
      // lookup and can take the tap.
      table->scrollToRow({q, options[q]}, uikit::TableView::ScrollPosition::Top, false);
      table->layoutIfNeeded();
      auto boxes = ScreenDriver::findByTag(ZQRRiskEvaluationViewController::answerTag(q, options[q]));
      ASSERT_EQ(boxes.size(), 1u);
      ASSERT_TRUE(ScreenDriver::tapView(boxes.front()).ok);
    }
    // Counted before the tap, so that the wait below is for this submission and not an earlier
    // one: with 0 posts so far it waits for 1.
    const size_t posts = requestsTo("/api/user/saveRiskRateApp/");
    ASSERT_TRUE(dragToAndTap(table, page->commitButton));
    advance(0.3);
    awaitRequests("/api/user/saveRiskRateApp/", posts + 1);
    advance(1);
    settle();
  }
  void tapDecision(const std::string& title) {
    auto page = presented<ZQRRiskEvaluationViewController>();
    ASSERT_TRUE(page);
    auto view = std::dynamic_pointer_cast<ZQRRiskResultView>(
        page->view()->viewWithTag(ZQRRiskEvaluationViewController::kResultViewTag));
    ASSERT_TRUE(view);
    auto next = view->nextButton.lock();
    // The title tells which verdict the result view shows, so a wrong verdict stops here, before
    // the tap.
    ASSERT_EQ(next->currentTitle(), title);
    auto tapped = ScreenDriver::tapView(next);
    ASSERT_TRUE(tapped.ok) << tapped.error;
    advance(1);
    settle();
  }
  // Null while no declaration is on screen, so the tests can check for its absence as well.
  std::shared_ptr<ZQRRiskCustomerStatementView> statement() const {
    auto found = ScreenDriver::findByClassName("ZQRRiskCustomerStatementView");
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ZQRRiskCustomerStatementView>(found.front());
  }
  void typeDigits(ZQRPassVc& page, const std::string& digits) {
    auto& keyboard = *page.input->keyBoard();
    // Keys are matched by title and not by tag, so the digits may sit on the keys in whatever
    // order. The break goes on to the next digit after one tap.
    for (char d : digits)
      for (int64_t tag : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11})
        if (auto key = std::dynamic_pointer_cast<uikit::Button>(keyboard.viewWithTag(tag));
            key && key->currentTitle() == std::string(1, d)) {
          ASSERT_TRUE(ScreenDriver::tapView(key).ok);
          break;
        }
  }
  // The certification and first trade password of an uncertified user, ending
  // on the success view's main button.
  void certifyAndSetPassword(const json& infoAfter) {
    auto certify = presented<ZQRNameCertifyVc>();
    ASSERT_TRUE(certify);
    const std::vector<std::string> values{"张三", "11010519491231002X", "6222020200112233", "13800138000", "123456"};
    for (int i = 0; i < 5; ++i) {
      // The tap gives the row the focus that the typing goes to.
      auto focused = ScreenDriver::tapView(certify->inputWithIndex(i)->filed());
      ASSERT_TRUE(focused.ok) << focused.error;
      ASSERT_TRUE(ScreenDriver::type(values[i]).ok);
    }
    auto pressed = ScreenDriver::tapView(certify->press);
    ASSERT_TRUE(pressed.ok) << pressed.error;
    // The count of 1 covers the whole test, here and for the password request, so this helper fits
    // one run per test.
    awaitRequests("/api/user/certAndBind", 1);
    advance(1);
    auto first = presented<ZQRPassVc>();
    ASSERT_TRUE(first);
    // Kind 5 takes the first entry and kind 6 its repetition. The sixth digit alone leads from one
    // to the other; no button is tapped in between.
    ASSERT_EQ(first->kind, 5);
    typeDigits(*first, "112233");
    advance(0.3);
    settle();
    auto second = presented<ZQRPassVc>();
    ASSERT_EQ(second->kind, 6);
    typeDigits(*second, "112233");
    // Set before the confirming tap, so that a reload after the password is stored finds the new
    // flags.
    setUserInfo(infoAfter);
    auto confirmed = ScreenDriver::tapView(second->btn);
    ASSERT_TRUE(confirmed.ok) << confirmed.error;
    awaitRequests("/api/pay/setupTradePassword", 1);
    advance(0.3);
    settle();
    auto found = ScreenDriver::findByClassName("ZQRSuccessView");
    ASSERT_EQ(found.size(), 1u);
    auto done = ScreenDriver::tapView(std::dynamic_pointer_cast<cards::ZQRSuccessView>(found.front())->press);
    ASSERT_TRUE(done.ok) << done.error;
    advance(1);
    settle();
  }
};

// With risk flag 1, a level of 2 against product level 3 ends in the offer to give up, and the
// closure gets kind 2.
TEST_F(GateRoadsTest, UncertifiedBuyerGivesUpAfterALowResult) {
  unlocked({{"userProperties", userFlags({})}, {"riskLevel", 0}});
  Outcomes outcomes;
  buy(outcomes, 3, 1);
  ASSERT_TRUE(checkBox());
  tapBoxButton(boxButtons().back());
  // Positions count from the string's end, so {1, 2, 6} makes 0000000000100011. Position 7 is
  // unset and the level is 0, a user not tested yet, which is why the risk page comes next.
  certifyAndSetPassword({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
  // The gate goes on to the risk check.
  ASSERT_TRUE(presented<ZQRRiskEvaluationViewController>()) << presentedClassName();
  setUserInfo({{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 2}});
  answer({1, 1, 0, 0});
  tapDecision("放弃购买");
  EXPECT_EQ(outcomes.kinds, std::vector<int>{2});
}

// The same road with level 4 against 3: the purchase may continue, the closure gets kind 1, and
// riskSuccess is already true when it runs.
TEST_F(GateRoadsTest, UncertifiedBuyerContinuesAfterAHighResult) {
  unlocked({{"userProperties", userFlags({})}, {"riskLevel", 0}});
  Outcomes outcomes;
  buy(outcomes, 3, 1);
  tapBoxButton(boxButtons().back());
  certifyAndSetPassword({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
  ASSERT_TRUE(presented<ZQRRiskEvaluationViewController>());
  setUserInfo({{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 4}});
  answer({1, 1, 1, 0});  // 10 + 20 + 30 + 4 = 64: type 4
  tapDecision("继续购买");
  EXPECT_EQ(outcomes.kinds, std::vector<int>{1});
  EXPECT_EQ(outcomes.riskSuccess, std::vector<bool>{true});
}

// With risk flag 2, a level of 2 against 3 does not end the purchase but puts a declaration in its
// way. The closure has to stay uncalled until that is confirmed.
TEST_F(GateRoadsTest, UntestedBuyerTestsThenConfirmsTheDeclaration) {
  unlocked({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
  Outcomes outcomes;
  buy(outcomes, 3, 2);
  EXPECT_EQ(boxButtons(), (std::vector<std::string>{"跳过", "立即测评"}));
  tapBoxButton("立即测评");
  ASSERT_TRUE(presented<ZQRRiskEvaluationViewController>());
  setUserInfo({{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 2}});
  answer({1, 1, 0, 0});  // 10 + 20 + 1 + 4 = 35: type 2
  tapDecision("继续购买");
  auto declaration = statement();
  ASSERT_TRUE(declaration);
  EXPECT_TRUE(outcomes.kinds.empty());
  ASSERT_TRUE(ScreenDriver::tapView(declaration->confirmButton.lock()).ok);
  advance(1);
  settle();
  EXPECT_EQ(outcomes.kinds, std::vector<int>{1});
}

TEST_F(GateRoadsTest, UntestedBuyerSkipsToTheDeclaration) {
  unlocked({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
  Outcomes outcomes;
  buy(outcomes, 3, 2);
  ASSERT_TRUE(checkBox());
  // Tapped directly because tapBoxButton() lets a whole second pass, too long to see that the
  // declaration is absent after 0.2 seconds and present after 0.3.
  auto skipped = ScreenDriver::tap("跳过");
  ASSERT_TRUE(skipped.ok) << skipped.error;
  advance(0.2);
  EXPECT_FALSE(statement());
  advance(0.1);
  auto declaration = statement();
  ASSERT_TRUE(declaration);
  ASSERT_TRUE(ScreenDriver::tapView(declaration->confirmButton.lock()).ok);
  advance(1);
  EXPECT_EQ(outcomes.kinds, std::vector<int>{1});
}

// A pending purchase has to survive a lock that comes over the certification page, and its closure
// has to run once in all.
TEST_F(GateRoadsTest, ARelockInTheMiddleOfTheCertificationLetsThePurchaseGoOn) {
  unlocked({{"userProperties", userFlags({})}, {"riskLevel", 0}});
  // From here on the real gesture page, drawn on as a person draws.
  ZQRGuestureLockVC::registerPage();
  Outcomes outcomes;
  buy(outcomes, 3, 1);
  ASSERT_TRUE(checkBox());
  auto tapped = ScreenDriver::tap(boxButtons().back());
  ASSERT_TRUE(tapped.ok) << tapped.error;
  advance(1);
  settle();
  ASSERT_TRUE(presented<ZQRNameCertifyVc>()) << presentedClassName();

  // Away long enough for the re-lock, in the middle of the certification.
  auto relock = [&] {
    leaveApp();
    // One second past the limit, so that coming back brings up the lock.
    advance(SafeHandle::kTimeOut + 1);
    returnToApp();
    advance(1);
    ASSERT_TRUE(shows("请输入手势密码")) << ScreenDriver::dump();
    auto grids = ScreenDriver::findByClassName("GestureLockView");
    ASSERT_EQ(grids.size(), 1u);
    ASSERT_TRUE(draw(std::dynamic_pointer_cast<GestureLockView>(grids.front()), "1478"));
    advance(1);
    settle();
    EXPECT_FALSE(shows("请输入手势密码"));
  };
  // The macro carries a failed ASSERT in the lambda out to the test, which would otherwise go on.
  ASSERT_NO_FATAL_FAILURE(relock());
  EXPECT_TRUE(outcomes.kinds.empty()) << "the re-lock calls no caller's closure";
  ASSERT_TRUE(presented<ZQRNameCertifyVc>()) << "the certification is where the user left it";

  // Certified and already tested at a level the product allows: nothing more to ask.
  certifyAndSetPassword({{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 4}});
  // Position 7 is set and level 4 meets product level 3, so no risk page follows.
  EXPECT_EQ(presentedClassName(), "");
  EXPECT_EQ(outcomes.kinds, std::vector<int>{1}) << "the purchase goes on";

  ASSERT_NO_FATAL_FAILURE(relock());
  EXPECT_EQ(outcomes.kinds, std::vector<int>{1}) << "the closure was used up";
}

// No purchase closure takes part here. The road starts on the safety page, and a result of 2 ends
// in an offer to invest instead of a purchase decision.
TEST_F(GateRoadsTest, SafetyPageSetUpEndingInATestGoesToTheWealthTab) {
  unlocked({{"userProperties", userFlags({})}, {"riskLevel", 0}});
  tabs->setSelectedIndex(3);
  auto safe = std::make_shared<ZQRSafeVC>();
  navs[3]->push(safe, false);
  settle();
  ASSERT_TRUE(ScreenDriver::tapView(safe->item(ZQRSafeVC::kSetUp)).ok) << ScreenDriver::dump();
  advance(1);
  settle();
  // Box kind 4: straight to the certification page, then on to the risk test.
  certifyAndSetPassword({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
  ASSERT_TRUE(presented<ZQRRiskEvaluationViewController>()) << presentedClassName();
  setUserInfo({{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 2}});
  answer({1, 1, 0, 0});
  tapDecision("立即投资");
  advance(1);
  // Tab 3 held its root and the safety page. The move to tab 1 also brings that stack back down to
  // its root.
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(navs[3]->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace qf::session::test
