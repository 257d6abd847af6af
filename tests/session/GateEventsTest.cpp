/*
 * Checks how the session gate reacts to logins, logouts, tab taps, leaving and returning to the
 * app, and app exit. Tests create the gate over the fixture's tabs, cause one of these events, let
 * simulated time pass, then look at the presented page, the selected tab and the stored state. The
 * gate, the user info centre, the gesture cache and the user defaults are shared state, so order
 * counts: the gate exists before the events, and server replies are prepared before the login that
 * fetches them. Delayed steps show up only after settle() or advance().
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "network/SessionGate.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Application.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/UIViewControllerZQRParam.h"
#include "tests/session/SessionFixture.h"
#include "ui/InfoBox.h"

namespace qf::session::test {
namespace {

using nlohmann::json;

// The block captures this object's address, so an EventCalls must outlive any run that still holds
// its block.
struct EventCalls {
  std::vector<int> kinds;
  SafeHandle::ActionBlock block() {
    return [this](int kind, const json&) { kinds.push_back(kind); };
  }
};

class GateEventsTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    makeTabs();
  }
  // Counts requests whose path starts with the prefix; rfind(prefix, 0) matches at position 0 or
  // not at all.
  size_t requestsTo(const std::string& prefix) {
    size_t n = 0;
    for (const auto& r : backend().requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }
  // The screen is looked up through a weak reference, so calling this when no login page is left
  // just settles.
  void closeLoginPage() {
    if (auto screen = login->last.lock()) screen->close();
    settle();
  }
};

TEST_F(GateEventsTest, CreationSetsTheKitUpAndTakesTheTabBar) {
  auto g = gate();
  settle();
  // The gate is cast to the delegate base so that both sides are pointers of the same type.
  EXPECT_EQ(tabs->delegate(), std::static_pointer_cast<uikit::TabBarController::Delegate>(g));
  auto& kit = accountkit::RQASUserManager::defaultUserManager();
  EXPECT_EQ(kit.platform(), "fnoodkhzr_684");
  EXPECT_EQ(kit.region(), "CN");
  EXPECT_EQ(kit.language(), "zh-cn");
  EXPECT_EQ(accountkit::RQASUserManager::readCustomTouchIdFromAppSetting(), false);
  EXPECT_TRUE(g->gesOpen()) << "no stored switch means on";
  g->setGesOpen(false);
  EXPECT_EQ(platform::UserDefaults::standard().boolForKey(SafeHandle::kGesOpenKey), false);
  // After the restart the tabs are built again before the gate is asked for, as in SetUp. The
  // switch then has to come from the stored key.
  restart();
  makeTabs();
  EXPECT_FALSE(gate()->gesOpen()) << "the switch survives a restart";
  settle();
}

TEST_F(GateEventsTest, ALoginLoadsTheUserReportsItAndAppliesTheEye) {
  recordStatistics();
  gate();
  settle();
  // The eye setting is kept per user id, and it is stored before the login because the login is
  // what applies it to the user info centre.
  platform::UserDefaults::standard().setDictionary(ZQRUserInfoCenter::kEyeCloseKey, {{"u1", true}});
  userInfo({{"userProperties", "11"}});
  logIn("u1", "tk-events");
  EXPECT_EQ(requestsTo("/api/user/userInfo/"), 1u);
  EXPECT_EQ(requestsTo("/api/user/login"), 1u);
  EXPECT_TRUE(ZQRUserInfoCenter::share()->hasData);
  EXPECT_TRUE(ZQRUserInfoCenter::share()->eyeClose);
  EXPECT_EQ(statistics("IdLoginSuccess"), 1u) << "the login event";
}

TEST_F(GateEventsTest, LogoutCleansUpInOrderAndDropsTheStoppedRun) {
  gate();
  settle();
  userInfo({{"userProperties", "0000000000000000"}});
  logIn("u1", "tk-out");
  // From here the test fills everything a logout must clear: the wrong-gesture count, card data,
  // purchase inputs, a waiting action, a popup, a pushed page and a presented page.
  ZQRGuestureCache::cachePath("1478");
  ZQRGuestureCache::cacheCount(2);
  auto center = ZQRUserInfoCenter::share();
  center->cardsModel = std::make_shared<model::ZQRNetworkModel>();

  // A run that stopped at the real-name prompt, with inputs of a purchase.
  EventCalls stopped;
  gate()->setProductLevel(3);
  gate()->setRiskFlag(1);
  SafeHandle::presentWithStep(0, stopped.block());
  advance(0.1);
  ASSERT_TRUE(gesturePage());
  gesturePage()->pass();
  advance(1);
  settle();
  advance(1);
  auto popup = ui::InfoBox::initWithAction([](int) {});
  popup->show();
  tabs->setSelectedIndex(2);
  navs[2]->push(std::make_shared<shell::ZQRBaseViewController>(), false);
  auto presented = shell::ZQRNav::initWithRootViewController(std::make_shared<shell::ZQRBaseViewController>());
  tabs->present(presented, false);
  // The presented page is registered with the gate, since logout works through that registry to
  // close such pages.
  network::sessionGate().addHashVc(std::static_pointer_cast<uikit::ViewController>(presented));
  advance(1);

  logOutThroughKit();
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  advance(1);
  EXPECT_FALSE(popup->superview()) << "popups are hidden";
  EXPECT_EQ(navs[2]->viewControllers().size(), 1u) << "tabs are at their roots";
  EXPECT_FALSE(ZQRGuestureCache::wrongGesCount());
  EXPECT_FALSE(center->hasData);
  EXPECT_FALSE(center->cardsModel);
  EXPECT_EQ(gate()->mStep(), 1);
  EXPECT_FALSE(gate()->productLevel());
  EXPECT_FALSE(gate()->riskFlag());
  EXPECT_EQ(presentedClassName(), "TestLoginScreen") << "presented pages were closed, then the login page came";

  // The second user gets different properties and passes a gesture page if one appears. This gives
  // a leftover run of the first user every chance to go on, which would show up in `stopped`.
  userInfo({{"userProperties", "0000000000100011"}, {"riskLevel", 5}});
  logIn("u2", "tk-next");
  closeLoginPage();
  advance(1);
  if (auto page = presentedPage<TestGesturePage>()) {
    ZQRGuestureCache::cachePath("1234");
    page->pass();
    advance(1);
  }
  settle();
  advance(1);
  EXPECT_TRUE(stopped.kinds.empty()) << "the earlier user's action does not go on for the next user";
}

TEST_F(GateEventsTest, TheSettingsPagesLogoutAsksForNoLogin) {
  gate();
  settle();
  logIn("u1", "tk-settings");
  gate()->logOutWithStopLogoutShow(true);
  settle();
  advance(1);
  EXPECT_EQ(login->presented, 0);
  // The suppression covers one logout: an ordinary one right after it asks for login again. The
  // page is due at 0.25 s, so it is absent at 0.2 s and there at 0.3 s.
  gate()->logOut();
  settle();
  advance(0.2);
  EXPECT_EQ(login->presented, 0);
  advance(0.1);
  EXPECT_EQ(login->presented, 1) << "0.25 s after an ordinary logout";
}

TEST_F(GateEventsTest, ReturningAfterAPauseLocksPrivatePagesAgain) {
  enum Private { kTab, kRegistered, kNone };
  enum Outcome { kNothing, kVerify, kLoggedOut };
  // One pause and what must follow. `away` is in seconds, with 119 and 121 on either side of the
  // limit; `gesture` says whether a gesture path is stored, `checkOn` is the gesture switch, and
  // `privatePage` says where the private mark sits.
  struct Case {
    double away;
    size_t tab;
    bool gesture, checkOn, loggedIn;
    Private privatePage;
    Outcome outcome;
  };
  // Past the limit, a logged-in user on a private page is asked to verify when a gesture is
  // stored, and logged out when none is. With the switch off, tab 0 is left alone although its
  // page is private, while tab 3 still logs out a user without a gesture. A private mark on a
  // registered page counts like one on the tab's own page.
  const Case cases[] = {
      {119, 3, true, true, true, kTab, kNothing},       {121, 3, true, true, true, kTab, kVerify},
      {121, 0, true, true, true, kTab, kVerify},        {121, 0, true, false, true, kTab, kNothing},
      {121, 0, false, true, true, kTab, kLoggedOut},    {121, 3, false, false, true, kTab, kLoggedOut},
      {121, 0, true, true, false, kTab, kNothing},      {121, 0, true, true, true, kNone, kNothing},
      {121, 0, true, true, true, kRegistered, kVerify}, {119, 0, false, true, true, kTab, kNothing},
      {121, 3, true, true, true, kNone, kNothing},
  };
  gate();
  settle();
  int row = 0;
  for (const auto& c : cases) {
    ++row;
    // Each row ends logged out, so a row with loggedIn false simply skips the login.
    if (c.loggedIn) {
      logIn("u1", "tk-relock");
      c.gesture ? ZQRGuestureCache::cachePath("1478") : ZQRGuestureCache::removePath();
    }
    gate()->setGesOpen(c.checkOn);
    tabs->setSelectedIndex(c.tab);
    window->layoutIfNeeded();
    auto root = navs[c.tab]->topViewController();
    shell::setPrivateMark(*root, c.privatePage == kTab);
    // Declared outside the branch so that the page is still alive when the app returns.
    std::shared_ptr<shell::ZQRNav> registered;
    if (c.privatePage == kRegistered) {
      registered = shell::ZQRNav::initWithRootViewController(std::make_shared<uikit::ViewController>());
      shell::setPrivateMark(*registered, true);
      gate()->addHashVc(std::static_pointer_cast<uikit::ViewController>(registered));
    }
    leaveApp();
    advance(c.away);
    returnToApp();
    advance(0.1);
    auto page = gesturePage();
    EXPECT_EQ(page != nullptr, c.outcome == kVerify) << "row " << row;
    if (c.outcome == kLoggedOut) {
      settle();
      EXPECT_FALSE(ZQRUserInfoCenter::share()->isUserLogin()) << "row " << row;
      EXPECT_EQ(tabs->selectedIndex(), 0u) << "row " << row;
      advance(0.3);
      EXPECT_EQ(presentedClassName(), "TestLoginScreen") << "row " << row;
      closeLoginPage();
    }
    if (page) {
      EXPECT_TRUE(page->stopTap) << "row " << row << ": the verify page cannot be tapped away";
      // Not passed: a later long pause finds the page still asking, once.
      leaveApp();
      advance(121);
      returnToApp();
      advance(0.1);
      // Comparing pointers shows that the second long pause neither stacked another page on the
      // first nor replaced it.
      EXPECT_EQ(gesturePage(), page) << "row " << row << ": still the one page";
      page->pass();
      advance(1);
      settle();
      EXPECT_FALSE(gesturePage()) << "row " << row;
      EXPECT_EQ(tabs->selectedIndex(), c.tab) << "row " << row << ": the screen is as before";
      // Five seconds is far below the limit, so a page here would mean that the earlier long pause
      // was still being counted.
      leaveApp();
      advance(5);
      returnToApp();
      advance(0.1);
      EXPECT_FALSE(gesturePage()) << "row " << row << ": a passed gesture clears the pause";
    }
    // The tabs live on through all rows, so a kNone row must not leave its root page unmarked for
    // the rows after it.
    shell::setPrivateMark(*root, true);
    if (ZQRUserInfoCenter::share()->isUserLogin()) logOutThroughKit();
    advance(1);
    closeLoginPage();
  }
}

TEST_F(GateEventsTest, TheMineTabAsksForLoginFirst) {
  recordStatistics();
  gate();
  settle();
  EXPECT_TRUE(tabs->userSelect(1)) << "other tabs answer YES";
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // The tab bar is told NO and the gate takes over: login page, then gesture page, and after the
  // pass the gate selects tab 3 itself. Until then the selection stays on tab 1.
  EXPECT_FALSE(tabs->userSelect(3));
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(presentedClassName(), "TestLoginScreen");
  userInfo({{"userProperties", "0000000000000000"}});
  logIn("u1", "tk-mine");
  login->last.lock()->close();
  advance(0.6);
  auto setPage = presentedPage<TestGesturePage>();
  ASSERT_TRUE(setPage);
  // The test stores the path itself before passing the page, in place of a user drawing one.
  ZQRGuestureCache::cachePath("1478");
  setPage->pass();
  advance(1);
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 3u);
  EXPECT_EQ(statistics("IdClickTabbarProduct"), 1u);
  EXPECT_EQ(statistics("IdClickTabbarMine"), 2u) << "the tap and the selection after the gate";
  EXPECT_EQ(statistics("IdLoginVcShow"), 1u);
}

TEST_F(GateEventsTest, LeavingAndReturningAreAnnounced) {
  gate();
  settle();
  std::vector<std::string> told;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto resign = center.addObserver(SafeHandle::kResignNotification, nullptr,
                                   [&](const platform::Notification&) { told.push_back("UserInfoVcResgin"); });
  auto enter = center.addObserver(SafeHandle::kEnterForegroundNotification, nullptr,
                                  [&](const platform::Notification&) { told.push_back("EnterForeground"); });
  leaveApp();
  EXPECT_EQ(told, std::vector<std::string>{"UserInfoVcResgin"});
  returnToApp();
  EXPECT_EQ(told, (std::vector<std::string>{"UserInfoVcResgin", "EnterForeground"}));

  // Also on a return that locks: the notice comes before the verify page.
  logIn("u1", "tk-notice");
  ZQRGuestureCache::cachePath("1478");
  told.clear();
  // Starts as true, so the check below also fails if the notice never comes.
  bool lockedWhenTold = true;
  auto early = center.addObserver(SafeHandle::kEnterForegroundNotification, nullptr,
                                  [&](const platform::Notification&) { lockedWhenTold = gate()->isGesLock(); });
  leaveApp();
  advance(SafeHandle::kTimeOut + 1);
  returnToApp();
  advance(0.1);
  EXPECT_EQ(told, (std::vector<std::string>{"UserInfoVcResgin", "EnterForeground"}));
  EXPECT_FALSE(lockedWhenTold);
  EXPECT_TRUE(gesturePage());
}

TEST_F(GateEventsTest, AppExitLogsOutOnlyAUserWithoutAGesture) {
  gate();
  settle();
  logIn("u1", "tk-exit");
  // With a stored gesture the login survives the exit. Once the path is removed, the same exit
  // logs the user out.
  ZQRGuestureCache::cachePath("1478");
  terminateApp();
  settle();
  EXPECT_TRUE(ZQRUserInfoCenter::share()->isUserLogin());
  ZQRGuestureCache::removePath();
  terminateApp();
  settle();
  EXPECT_FALSE(ZQRUserInfoCenter::share()->isUserLogin());
  // The logout brings up a login page after a delay; it is waited for and closed so that nothing
  // is pending when the test ends.
  advance(1);
  closeLoginPage();
}

}  // namespace
}  // namespace qf::session::test

namespace qf::session::test {
namespace {

TEST_F(GateEventsTest, ALogoutOverTheVerifyPageLetsTheNextLockShowAgain) {
  gate();
  settle();
  logIn("u1", "tk-cover");
  ZQRGuestureCache::cachePath("1478");
  // Opens the verify page directly, with no action to run afterwards, so that the logout happens
  // while the page covers the app.
  SafeHandle::presentWithStep(1, nullptr);
  advance(1);
  ASSERT_TRUE(gesturePage());
  logOutThroughKit();
  advance(1);
  EXPECT_FALSE(gesturePage());
  EXPECT_FALSE(gate()->isGesLock());
  EXPECT_FALSE(window->viewWithTag(SafeHandle::kOverlayTag)) << "no cover is left over the app";
  closeLoginPage();

  // No path is cached again: this lock relies on the gesture stored before the logout, and on the
  // page, lock flag and cover having been cleared together.
  logIn("u1", "tk-cover");
  leaveApp();
  advance(121);
  returnToApp();
  advance(1);
  EXPECT_TRUE(gesturePage()) << "the next lock shows its page";
}

// A sheet-like view that leaves at logout through its own hiding, never
// through what its rows would run.
class HidableSheet : public uikit::View, public network::LogoutHidable {
 public:
  void hiden() override {
    ++hidden;
    removeFromSuperview();
  }
  // Stands for tapping a row of the sheet. The count must stay 0, because hiding at logout is not
  // a choice.
  void choose() { ++actions; }
  int hidden = 0;
  int actions = 0;
};

TEST_F(GateEventsTest, LogoutHidesRegisteredHidableViewsAndLeavesOtherViewsAlone) {
  gate();
  settle();
  userInfo({{"userProperties", "0000000000000000"}});
  logIn("u1", "tk-sheet");
  auto window = uikit::Application::shared().keyWindow();
  ASSERT_TRUE(window);
  auto sheet = std::make_shared<HidableSheet>();
  auto plain = std::make_shared<uikit::View>();
  window->addSubview(sheet);
  window->addSubview(plain);
  // The sheet is registered as a View, so the gate has to find out from the object itself that it
  // can be hidden. The second registration must not hide it twice.
  network::sessionGate().addHashVc(std::static_pointer_cast<uikit::View>(sheet));
  network::sessionGate().addHashVc(std::static_pointer_cast<uikit::View>(sheet));
  network::sessionGate().addHashVc(plain);
  std::weak_ptr<HidableSheet> gone;
  {
    // The only strong reference ends with this block, so the logout also meets an entry whose view
    // is already gone and has to pass over it.
    auto released = std::make_shared<HidableSheet>();
    network::sessionGate().addHashVc(std::static_pointer_cast<uikit::View>(released));
    gone = released;
  }

  logOutThroughKit();
  advance(1);
  EXPECT_EQ(sheet->hidden, 1) << "once, though registered twice";
  EXPECT_EQ(sheet->actions, 0);
  EXPECT_FALSE(sheet->superview());
  EXPECT_EQ(plain->superview(), window) << "a view that is neither kind stays";
  EXPECT_TRUE(gone.expired()) << "the registry keeps nothing alive";
}

}  // namespace
}  // namespace qf::session::test
