/*
 * Starts SafeHandle runs through presentWithStep and checks which page or box each one puts up and
 * what its closure receives. A test shapes the user with a userProperties string, sets the gate's
 * inputs (product level, risk flag, box kind, always-risk switch), starts the run and answers what
 * appears. Time moves by hand through settle() and advance(), so an outcome is checked only after
 * the wait that belongs to it. The gate is shared and a run uses up its inputs, so they are set
 * again before a run that needs them. An empty RunCalls means that no outcome was reported.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "network/Functions.h"
#include "network/SessionGate.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "session/GatePages.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserCheckBox.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/SessionFixture.h"
#include "ui/AnimationLabel.h"

namespace qf::session::test {
namespace {

using nlohmann::json;

// A flag string with the given positions (counted from its end) set.
std::string flags(std::initializer_list<int> positions) {
  // Position p lands at index 16 - p, so valid positions run from 1 (last character) to 16
  // (first). flags({1, 2, 6}) sets indexes 15, 14 and 10 and gives 0000000000100011.
  std::string s(16, '0');
  for (int p : positions) s[16 - p] = '1';
  return s;
}
// With these three positions set a run asks for no more set-up, while position 1 alone still
// brings up the real-name box.
const std::string kComplete = flags({1, 2, 6});
// Differs from kComplete only at position 7. With it set, the strict road compares risk levels
// instead of showing the untested box.
const std::string kCompleteTested = flags({1, 2, 6, 7});

// Records one run's outcomes. The closure from block() keeps a pointer to this object, so the
// object must outlive any run that can still call it. Both vectors grow together, and the same
// index belongs to the same call.
struct RunCalls {
  std::vector<std::pair<int, json>> list;
  std::vector<bool> riskSuccess;
  SafeHandle::ActionBlock block() {
    return [this](int kind, const json& dic) {
      list.emplace_back(kind, dic);
      // Sampled during the call, because the gate's value is back to false once the run is over
      // and a later read would miss it.
      riskSuccess.push_back(SafeHandle::share()->riskSuccess());
    };
  }
  std::vector<int> kinds() const {
    std::vector<int> k;
    for (const auto& c : list) k.push_back(c.first);
    return k;
  }
};

// Gives the tests a settled app with tabs and a gate, and helpers that bring the user past the
// first lock, start a purchase run and read or press the box by its visible text.
class GateRunTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    makeTabs();
    gate();
    settle();
  }
  // Logged in with a stored gesture, the first lock passed.
  void unlocked(const json& info) {
    // The answer is prepared before the login, so user info loaded from then on carries these
    // properties.
    userInfo(info);
    logIn("u1", "tk-gate");
    ZQRGuestureCache::cachePath("1478");
    RunCalls first;
    SafeHandle::presentWithStep(1, first.block());
    advance(0.1);
    // The first decision after start locks; later logins within the pause do not.
    if (auto page = gesturePage()) {
      // Without passing this page the helper's own run would stay open, and the caller's run would
      // start behind a verify page.
      page->pass();
      advance(1);
    }
    settle();
    // Shows that the helper's run has ended, so nothing calls the local RunCalls after it is gone.
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(first.kinds(), std::vector<int>{1});
  }
  // A buy action's run: the product's risk level and flag, then step 0.
  void buy(RunCalls& calls, const json& level, const json& flag) {
    // Level and flag are inputs that the run reads, so both are set before it starts. A null value
    // stands for an input that was not given.
    gate()->setProductLevel(level);
    gate()->setRiskFlag(flag);
    SafeHandle::presentWithStep(0, calls.block());
    settle();
    advance(1);
  }
  // Joins the title and the button titles in subview order, for example "风险提示 | 确定". A title box
  // without buttons would end in " |", so the expected text also fixes the number of buttons.
  std::string boxText() const {
    auto b = checkBox();
    if (!b) return "no box";
    std::string text = b->titleLab()->str() + " |";
    for (const auto& v : b->subviews())
      if (auto button = std::dynamic_pointer_cast<uikit::Button>(v)) text += " " + button->titleForState(0).value_or("");
    return text;
  }
  void tapBoxButton(const std::string& title) {
    auto b = checkBox();
    ASSERT_TRUE(b);
    for (const auto& v : b->subviews())
      if (auto button = std::dynamic_pointer_cast<uikit::Button>(v); button && button->titleForState(0) == title) {
        // Goes through the button's own action, as a touch would. The loop ends right after it, so
        // one call presses one button even if two share a title.
        button->sendActions(uikit::TouchUpInside);
        advance(1);
        return;
      }
    FAIL() << "no button " << title << " in " << boxText();
  }
};

// Takes one user and one set of inputs per row. Risk flag 1 gives a box without a skip button, 2
// adds the skip button and 0 ends the run without asking. With flag 1 a tested user is held back
// only below the product's level: 2 against 3 shows the box, 3 against 3 passes.
TEST_F(GateRunTest, RoadsFromTheStartStateToPagesAndOutcomes) {
  struct Case {
    const char* name;
    std::string userProperties;
    int64_t riskLevel;
    int step;
    json productLevel;
    json riskFlag;
    bool awaysRisk;
    std::string box;           // the box shown, "no box" when none
    std::vector<int> kinds;    // closure calls so far
  };
  const std::string untestedTitle = "亲，您还没有进行风险测评哦!";
  const Case cases[] = {
      {"step 1 unlocked", flags({}), 0, 1, nullptr, nullptr, false, "no box", {1}},
      {"complete, flag 0, tested", kCompleteTested, 3, 0, 3, 0, false, "no box", {1}},
      {"tested, no flag", kCompleteTested, 3, 0, nullptr, nullptr, false, "no box", {1}},
      {"set-up missing", flags({1}), 0, 0, 3, 1, false, "亲，您未完成实名认证 | 点击进入实名认证", {}},
      {"a step outside 0 to 2 is step 0", flags({1}), 0, 7, nullptr, nullptr, false,
       "亲，您未完成实名认证 | 点击进入实名认证", {}},
      {"strict, untested, product", kComplete, 0, 0, 3, 1, false, untestedTitle + " | 立即测评", {}},
      {"lenient, untested, product", kComplete, 0, 0, 3, 2, false, untestedTitle + " | 跳过 立即测评", {}},
      {"flag 0 ends at once, untested", kComplete, 0, 0, 3, 0, false, "no box", {1}},
      {"strict, tested below the product", kCompleteTested, 2, 0, 3, 1, false, "风险提示 | 再次测评", {}},
      {"strict, tested at the product", kCompleteTested, 3, 0, 3, 1, false, "no box", {1}},
      {"product level not a number", kComplete, 0, 0, "high", 1, false, "no box", {1}},
  };
  for (const auto& c : cases) {
    unlocked({{"userProperties", c.userProperties}, {"riskLevel", c.riskLevel}});
    auto g = gate();
    ZQRUserInfoCenter::share()->hasData = false;
    // Set after unlocked(), which makes a run of its own; the end of a run empties the flag, so an
    // earlier value would be lost.
    g->setProductLevel(c.productLevel);
    g->setRiskFlag(c.riskFlag);
    g->setAwaysRisk(c.awaysRisk);
    RunCalls calls;
    SafeHandle::presentWithStep(c.step, calls.block());
    settle();
    advance(1);
    EXPECT_EQ(boxText(), c.box) << c.name;
    EXPECT_EQ(calls.kinds(), c.kinds) << c.name;
    // A tap on the box itself stops the run, which takes an open box away before the next row
    // starts.
    if (auto b = checkBox()) b->tap();
    advance(1);
    logOutThroughKit();
    advance(1);
    // The logout can bring up the login page. It is closed here so that the next row starts with
    // nothing presented; the pointer is weak and may already be empty.
    if (auto screen = login->last.lock()) screen->close();
    settle();
  }
}

// Fixes the order for an expired test: the closure gets its 1 while the notice is on screen, and
// closing the notice reports nothing more.
TEST_F(GateRunTest, AnExpiredTestEndsTheRunOnceAndThenShowsTheOneButtonNotice) {
  // Position 16 is the one flag beyond kCompleteTested. The same flags without it and risk flag 0
  // end with no box at all.
  unlocked({{"userProperties", flags({1, 2, 6, 7, 16})}, {"riskLevel", 5}});
  RunCalls calls;
  gate()->setRiskFlag(0);
  SafeHandle::presentWithStep(0, calls.block());
  settle();
  advance(1);
  EXPECT_EQ(calls.kinds(), std::vector<int>{1});
  EXPECT_EQ(boxText(), "风险提示 | 确定");
  tapBoxButton("确定");
  EXPECT_EQ(boxText(), "no box");
  EXPECT_EQ(calls.kinds(), std::vector<int>{1}) << "no second call";
  EXPECT_EQ(presentedClassName(), "") << "the notice's button only closes it";
}

// Follows the strict road to a failed questionnaire. The closure gets 2, the page closes, and the
// user still counts as tested, since a fail concerns the product and not the answers.
TEST_F(GateRunTest, TheStrictRoadOpensTheQuestionnaireAndAFailGivesTwo) {
  unlocked({{"userProperties", kComplete}});
  RunCalls calls;
  buy(calls, 3, 1);
  tapBoxButton("立即测评");
  auto risk = presentedPage<TestRiskPage>();
  ASSERT_TRUE(risk);
  EXPECT_FALSE(risk->reAskRisk);
  EXPECT_EQ(risk->productRiskLevel, 3);
  EXPECT_EQ(risk->from, 1);
  EXPECT_EQ(risk->riskFlag, 1);
  EXPECT_FALSE(gate()->productLevel()) << "the questionnaire took it";
  auto loads = [&] {
    size_t n = 0;
    // rfind with start 0 can match only at the beginning, so this is a prefix test; the comparison
    // adds 1 for a match and 0 otherwise.
    for (const auto& r : backend().requests()) n += r.path.rfind("/api/user/userInfo/", 0) == 0;
    return n;
  };
  // Logging in has already loaded user info, so the test compares with this count instead of
  // expecting a fixed total.
  size_t before = loads();
  risk->finish(false);
  EXPECT_TRUE(ZQRUserInfoCenter::share()->userModel->isRiskTested()) << "the saved answers mark the user tested";
  advance(1);
  settle();
  EXPECT_EQ(calls.kinds(), std::vector<int>{2});
  EXPECT_EQ(loads(), before + 1) << "and reload the user info";
  EXPECT_EQ(presentedClassName(), "");
}

// Level 2 against product level 4 leads to the re-test. The pass is visible as riskSuccess only
// while the closure runs, so a caller has to read it there and not afterwards.
TEST_F(GateRunTest, AMismatchOffersAReTestAndAPassIsRiskSuccessOnlyInsideTheClosure) {
  unlocked({{"userProperties", kCompleteTested}, {"riskLevel", 2}});
  RunCalls calls;
  buy(calls, 4, 1);
  EXPECT_EQ(checkBox()->riskInfo, std::string(SafeHandle::kMismatchText));
  tapBoxButton("再次测评");
  auto risk = presentedPage<TestRiskPage>();
  ASSERT_TRUE(risk);
  // This tells the page it is a repeat; an untested user who comes through the other box gets
  // false.
  EXPECT_TRUE(risk->reAskRisk);
  EXPECT_EQ(risk->from, 1);
  risk->finish(true);
  advance(1);
  settle();
  EXPECT_EQ(calls.kinds(), std::vector<int>{1});
  EXPECT_EQ(calls.riskSuccess, std::vector<bool>{true});
  EXPECT_FALSE(gate()->riskSuccess());
}

// Runs the lenient road twice, once confirming the statement and once tapping beside it. Skipping
// the questionnaire is not an outcome yet: the closure stays silent until the statement is
// confirmed.
TEST_F(GateRunTest, TheLenientRoadSkipsThroughTheStatement) {
  unlocked({{"userProperties", kComplete}});
  RunCalls calls;
  buy(calls, 3, 2);
  tapBoxButton("跳过");
  ASSERT_EQ(TestStatementView::shown.size(), 1u) << "0.25 s after the skip";
  auto statement = TestStatementView::shown.back().lock();
  ASSERT_TRUE(statement);
  EXPECT_TRUE(calls.kinds().empty());
  statement->confirm();
  EXPECT_EQ(calls.kinds(), std::vector<int>{1});
  EXPECT_FALSE(gate()->riskFlag()) << "the end of a run empties the flag";

  // A fresh recorder keeps the first run's 1 out of the second check, and buy() sets level and
  // flag again because the first run used them up.
  RunCalls beside;
  buy(beside, 3, 2);
  tapBoxButton("跳过");
  ASSERT_EQ(TestStatementView::shown.size(), 2u);
  auto second = TestStatementView::shown.back().lock();
  ASSERT_TRUE(second);
  second->tapBeside();
  advance(1);
  EXPECT_TRUE(beside.kinds().empty()) << "a tap beside the statement stops the run";
}

// A stopped run must not leave its product level or flag behind, or the next run would judge the
// user against a product that is no longer being bought.
TEST_F(GateRunTest, ATapBesideARiskBoxStopsTheRunAndClearsItsInputs) {
  unlocked({{"userProperties", kComplete}});
  RunCalls calls;
  buy(calls, 3, 1);
  checkBox()->tap();
  advance(1);
  EXPECT_TRUE(calls.kinds().empty());
  EXPECT_FALSE(gate()->productLevel());
  EXPECT_FALSE(gate()->riskFlag());
}

// A tested user with no flag would otherwise go straight through, so the page here comes from the
// switch alone. The switch is already off while the page shows, which makes it good for one run.
TEST_F(GateRunTest, AlwaysRiskOpensTheQuestionnaireForATestedUserOnce) {
  unlocked({{"userProperties", kCompleteTested}, {"riskLevel", 5}});
  RunCalls calls;
  gate()->setAwaysRisk(true);
  SafeHandle::presentWithStep(0, calls.block());
  settle();
  advance(1);
  auto risk = presentedPage<TestRiskPage>();
  ASSERT_TRUE(risk);
  // The box roads hand the page 1 here, so this value tells the two ways in apart.
  EXPECT_EQ(risk->from, 2);
  EXPECT_FALSE(gate()->awaysRisk());
  risk->finish(true);
  advance(1);
  settle();
  EXPECT_EQ(calls.kinds(), std::vector<int>{1});
}

// Step 2 hands the certification page's result to the closure unchanged, both 0 and 1, together
// with the page's dictionary.
TEST_F(GateRunTest, StepTwoEndsWithTheCertification) {
  for (int result : {0, 1}) {
    unlocked({{"userProperties", flags({})}});
    RunCalls calls;
    // Must come after the login, because setBoxKind looks at the user's flags. With no position
    // set kind 1 is accepted; for a fully set-up user it would stay 0.
    gate()->setBoxKind(1);
    // This json holds a string, not a parsed object, and the page must receive the same string.
    SafeHandle::presentWithStep(2, json("{\"activity\":7}"), calls.block());
    settle();
    advance(1);
    EXPECT_EQ(boxText(), "no box") << "box kind 1 opens the page at once";
    auto certify = presentedPage<TestCertifyPage>();
    ASSERT_TRUE(certify);
    EXPECT_EQ(certify->mParam, json("{\"activity\":7}"));
    EXPECT_EQ(gate()->boxKind(), 0);
    certify->finish(result, {{"message", "done"}});
    advance(1);
    settle();
    ASSERT_EQ(calls.list.size(), 1u);
    EXPECT_EQ(calls.list[0].first, result);
    EXPECT_EQ(calls.list[0].second, (json{{"message", "done"}}));
    EXPECT_EQ(presentedClassName(), "");
    logOutThroughKit();
    advance(1);
    if (auto screen = login->last.lock()) screen->close();
    settle();
  }
}

// Calls setBoxKind with 1 to 4 in turn without a reset between them, so each number depends on the
// calls before it. With only position 2 set the held kind goes 0, 2, 2, 4: the call with 1 leaves
// 0, and the call with 3 leaves 2.
TEST_F(GateRunTest, SetBoxKindFollowsTheUsersSetUp) {
  struct Case {
    std::string props;
    int after[4];  // the kind held after setBoxKind 1, 2, 3 and 4 in turn, from 0
  };
  for (const auto& c : {Case{flags({}), {1, 1, 1, 4}}, Case{flags({2}), {0, 2, 2, 4}},
                        Case{flags({1, 2}), {0, 0, 3, 4}}, Case{kComplete, {0, 0, 0, 4}}}) {
    // A logout starts every run's inputs afresh.
    platform::NotificationCenter::defaultCenter().post(accountkit::kRQASDidLogoutNotification);
    ASSERT_EQ(gate()->boxKind(), 0);
    ZQRUserInfoModel model;
    // Filled in a local model first, so a dictionary that fails to load ends the test before the
    // shared model is overwritten.
    ASSERT_TRUE(model.initWithDictionary({{"userProperties", c.props}}));
    *ZQRUserInfoCenter::share()->userModel = model;
    for (int k = 1; k <= 4; ++k) {
      gate()->setBoxKind(k);
      EXPECT_EQ(gate()->boxKind(), c.after[k - 1]) << c.props << " kind " << k;
    }
  }
  advance(1);
}

// Closing the login page without a login drops the run; closing it after one lets the run go on.
// Both runs share one recorder, so the single 1 at the end also shows that the dropped run did not
// come back.
TEST_F(GateRunTest, ALoginThroughTheGatesPageContinuesTheRun) {
  userInfo({{"userProperties", kComplete}});
  RunCalls calls;
  SafeHandle::presentWithStep(1, calls.block());
  ASSERT_EQ(login->presented, 1);
  auto screen = login->last.lock();
  ASSERT_TRUE(screen);
  screen->close();
  advance(1);
  EXPECT_TRUE(calls.kinds().empty()) << "closed without a login: nothing";
  EXPECT_EQ(presentedClassName(), "");

  SafeHandle::presentWithStep(1, calls.block());
  ASSERT_EQ(login->presented, 2);
  logIn("u1", "tk-login");
  login->last.lock()->close();
  EXPECT_TRUE(gate()->loginSuccessMark());
  // Stops just short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s and the page
  // must be there.
  advance(0.45);
  EXPECT_EQ(presentedClassName(), "") << "the road goes on 0.5 s later";
  advance(0.1);
  auto setPage = presentedPage<TestGesturePage>();
  ASSERT_TRUE(setPage) << "a user without a gesture sets one";
  EXPECT_EQ(setPage->pathKind, 0);
  EXPECT_TRUE(gate()->hasPrivateMark()) << "a set page counts as private";
  // Stored by the test before pass(), because a set page that reports success leaves a stored
  // gesture behind.
  ZQRGuestureCache::cachePath("1478");
  setPage->pass();
  advance(1);
  settle();
  EXPECT_EQ(calls.kinds(), std::vector<int>{1});
  EXPECT_TRUE(gate()->loginSuccessMark()) << "1.55 s after the login";
  // Brings the total to 2.05 s after the login, just past the life of the mark.
  advance(0.5);
  EXPECT_FALSE(gate()->loginSuccessMark()) << "the mark holds for 2 s";
}

// Leaves out unlocked(), since the verify page has to be still open when the second run starts.
// The page is kept and only the run behind it changes, so the first closure is not called.
TEST_F(GateRunTest, ASecondRunWhileTheVerifyPageShowsReplacesTheFirst) {
  userInfo({{"userProperties", kCompleteTested}, {"riskLevel", 5}});
  logIn("u1", "tk-two");
  ZQRGuestureCache::cachePath("1478");
  RunCalls first, second;
  SafeHandle::presentWithStep(1, first.block());
  advance(0.1);
  auto page = gesturePage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(gate()->isGesLock());
  SafeHandle::presentWithStep(0, second.block());
  advance(0.1);
  EXPECT_EQ(gesturePage(), page) << "no second verify page";
  page->pass();
  advance(1);
  settle();
  EXPECT_TRUE(first.kinds().empty());
  EXPECT_EQ(second.kinds(), std::vector<int>{1}) << "the gesture continues the second run, through the checks";
  EXPECT_FALSE(gate()->isGesLock());
}

// Reports the keyboard window's class name and is otherwise a plain window, so the gate's choice
// between windows can be tested without a real keyboard.
class RemoteKeyboardWindow : public uikit::Window {
 public:
  using Window::Window;
  std::string className() const override { return "UIRemoteKeyboardWindow"; }
};

// The overlay belongs on the app's window while the keyboard is down, even though the keyboard
// window is visible at a higher level, and on the keyboard window once it is up.
TEST_F(GateRunTest, TheVerifyOverlayAvoidsTheIdleKeyboardWindow) {
  logIn("u1", "tk-overlay");
  ZQRGuestureCache::cachePath("1478");
  auto keyboardWindow = std::make_shared<RemoteKeyboardWindow>(uikit::Screen::bounds());
  keyboardWindow->windowLevel = 10;
  keyboardWindow->show();
  // The order matters: no hide notification is posted, so the keyboard counts as up from the
  // second pass on.
  for (bool keyboardUp : {false, true}) {
    if (keyboardUp) platform::NotificationCenter::defaultCenter().post(uikit::Keyboard::kDidShow);
    RunCalls calls;
    SafeHandle::presentWithStep(1, calls.block());
    advance(0.1);
    auto page = gesturePage();
    ASSERT_TRUE(page) << keyboardUp;
    // The cast gives both branches the same pointer type, which the conditional expression needs.
    auto expected = keyboardUp ? std::static_pointer_cast<uikit::Window>(keyboardWindow) : window;
    EXPECT_EQ(page->view()->window(), expected) << keyboardUp;
    EXPECT_EQ(expected->accessibilityValue, SafeHandle::kOverlayWindowValue);
    EXPECT_TRUE(expected->viewWithTag(SafeHandle::kOverlayTag));
    page->pass();
    advance(1);
    settle();
    EXPECT_FALSE(expected->viewWithTag(SafeHandle::kOverlayTag)) << "the overlay goes with the page";
    // The next run locks again only after a time-out.
    leaveApp();
    advance(121);
  }
}

// The blocker and the verify overlay carry the same tag on the same window, so removing a view by
// tag alone could take the wrong one. The first half closes the overlay under a blocker that was
// added earlier, the second removes a blocker that was added later.
TEST_F(GateRunTest, TheRequestBlockerAndTheOverlayLeaveEachOtherInPlace) {
  logIn("u1", "tk-blocker");
  ZQRGuestureCache::cachePath("1478");
  network::Functions::addTopVision();
  RunCalls calls;
  SafeHandle::presentWithStep(1, calls.block());
  advance(0.1);
  auto page = gesturePage();
  ASSERT_TRUE(page);
  // Counts the window's direct subviews, because viewWithTag would return one view and could not
  // tell one from two.
  auto count = [&] {
    int n = 0;
    for (const auto& v : window->subviews()) n += v->tag == SafeHandle::kOverlayTag;
    return n;
  };
  page->pass();
  advance(1);
  settle();
  EXPECT_EQ(count(), 1) << "the blocker stays after the overlay went";
  network::Functions::removeTopVision();
  EXPECT_EQ(count(), 0);

  leaveApp();
  advance(121);
  SafeHandle::presentWithStep(1, calls.block());
  advance(0.1);
  ASSERT_TRUE(gesturePage());
  network::Functions::addTopVision();
  network::Functions::removeTopVision();
  EXPECT_TRUE(window->viewWithTag(SafeHandle::kOverlayTag)) << "removing the blocker leaves the overlay";
  EXPECT_TRUE(gesturePage());
}

// Closing the page from the network side ends the lock without an outcome, so the closure hears
// nothing.
TEST_F(GateRunTest, DisGesVcClosesTheVerifyPageAndItsOverlay) {
  logIn("u1", "tk-dis");
  ZQRGuestureCache::cachePath("1478");
  RunCalls calls;
  SafeHandle::presentWithStep(1, calls.block());
  advance(0.1);
  ASSERT_TRUE(gesturePage());
  network::sessionGate().disGesVc();
  advance(1);
  EXPECT_FALSE(gesturePage());
  EXPECT_FALSE(window->viewWithTag(SafeHandle::kOverlayTag));
  EXPECT_FALSE(gate()->isGesLock());
  EXPECT_TRUE(calls.kinds().empty());
  // Repeats the call with no page left, which must return without trouble.
  network::sessionGate().disGesVc();
}

}  // namespace
}  // namespace qf::session::test

namespace qf::session::test {
namespace {

// When the gate finds no page under the class name, the run ends quietly: nothing is presented,
// the closure is not called, and the log names the class.
TEST_F(GateRunTest, AMissingPageStopsTheRunWithALogLine) {
  // Empties the registry after the fixture's set-up, so the name lookup fails when the run wants
  // its gesture page.
  platform::ClassRegistry::shared().clear();
  logIn("u1", "tk-missing");
  RunCalls calls;
  SafeHandle::presentWithStep(1, calls.block());
  advance(1);
  EXPECT_EQ(presentedClassName(), "");
  EXPECT_TRUE(calls.kinds().empty());
  bool logged = false;
  for (const auto& line : loggerLines) logged = logged || line.find("ZQRGuestureLockVC") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace qf::session::test
