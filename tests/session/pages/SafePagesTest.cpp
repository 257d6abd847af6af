/*
 * Drives the account safety page and the pages it opens inside the full tab and navigation setup,
 * using injected taps and a controllable clock. A test signs in with chosen user flags, pushes the
 * page on the fourth tab, then checks row looks, the gate's box kind, click statistics, stored
 * switch values or the top of the navigation stack. The gate, the standard user defaults and the
 * cached gesture are state shared between the pages, so a value changed on one page is read back
 * through another object. Steps that start a transition are followed by advance() before the stack
 * is inspected.
 */
#include <gtest/gtest.h>

#include "features/mine/base/ItemView.h"
#include "ui/categories/UIViewCorner.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "session/SafeHandle.h"
#include "session/SafeHead.h"
#include "session/ZQRGuestureLockVC.h"
#include "session/ZQRPassVc.h"
#include "session/ZQRSafeVC.h"
#include "session/ZQRSetGuestureVc.h"
#include "session/ZQRGuestureCache.h"
#include "tests/session/pages/PagesFixture.h"
#include "tests/session/security/GestureDrawing.h"
#include "ui/AnimationLabel.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::session::test {
namespace {

using nlohmann::json;
using uikit::Color;

class SafePagesTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    recordStatistics();
  }
  // Signs in before the page is created, so its rows are built from the given user info. The push
  // goes onto the stack of tab 3, which is also selected so the page is on screen and can be
  // tapped, and settle() lets pending work finish before the caller looks at rows.
  std::shared_ptr<ZQRSafeVC> open(const json& info) {
    signIn(info);
    auto page = std::make_shared<ZQRSafeVC>();
    tabs->setSelectedIndex(3);
    navs[3]->push(page, false);
    settle();
    return page;
  }
  // What a row shows: right text, grey or gold, arrow, taps ignored, separator, bottom border, hidden.
  static std::string look(const std::shared_ptr<mine::ItemView>& row) {
    // A row without a right label gives "-" and no colour word. Any text colour other than the one
    // grey is written as gold, so the word does not prove an exact gold value.
    auto right = row->rightLabel();
    std::string s = right ? right->text() : "-";
    if (right) s += right->textColor == Color::rgb(153, 153, 153) ? " grey" : " gold";
    if (row->hasArrow()) s += " arrow";
    if (row->actionStop()) s += " stopped";
    if (row->viewWithTag(mine::ItemView::kLineTag)) s += " line";
    if (row->viewWithTag(uikit::kBottomLineTag)) s += " bottom";
    if (row->hidden) s += " hidden";
    return s;
  }
  // Flag 6 is what separates a user with a trade password here: {1, 2, 6} shows the change row,
  // while {1, 2} in a later test still hides it.
  const json withPassword = {{"userProperties", userFlags({1, 2, 6})}, {"phoneNumber", "138****8000"},
                             {"realUserName", "张三"}};
  const json withoutPassword = {{"userProperties", userFlags({})}, {"phoneNumber", "138****8000"}};
};

TEST_F(SafePagesTest, RowsFollowTheTradePassword) {
  struct Case {
    const char* name;
    json info;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases{
      {"with a trade password",
       withPassword,
       {"138****8000 grey line", "已完成 grey stopped line", "已设置 grey arrow line", " grey line",
        " grey arrow bottom"}},
      {"without",
       withoutPassword,
       {"138****8000 grey line", "未完成 gold arrow line", "已设置 grey arrow line", " grey bottom",
        " grey arrow bottom hidden"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(c.info);
    EXPECT_EQ(page->titleLabel()->text(), "账户安全");
    std::vector<std::string> rows;
    // Tags 1 to 5 are read in order, so the expected strings list the rows from tag 1 up. The
    // bottom border moves to row 4 when row 5 is hidden, though row 5 keeps its own border as
    // well.
    for (int64_t tag = 1; tag <= 5; ++tag) rows.push_back(look(page->item(tag)));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(page->item(ZQRSafeVC::kPhone)->titleLabel()->text(), "绑定手机");
    // The next case pushes a new page, so the stack must be back at its root or the old page would
    // stay underneath.
    navs[3]->popToRoot(false);
    settle();
  }
  // A reload that finds the set-up finished updates the open page.
  auto page = open(withoutPassword);
  // Signing in again with the page already open stands for the reload. The page is not rebuilt, so
  // the new row texts can only come from it refreshing itself.
  signIn(withPassword);
  EXPECT_EQ(look(page->item(ZQRSafeVC::kSetUp)), "已完成 grey stopped line");
  EXPECT_FALSE(page->item(ZQRSafeVC::kChangePassword)->hidden);
  EXPECT_EQ(page->top->nameLabel->text(), "张三");
}

TEST_F(SafePagesTest, SetUpTapRunsTheGateWithTheCertificationPageDirectly) {
  auto page = open(withoutPassword);
  ASSERT_TRUE(ScreenDriver::tapView(page->item(ZQRSafeVC::kSetUp)).ok);
  // With no flags set the gate picks box kind 4; the test below has flags 1 and 2 set and gets
  // kind 3.
  EXPECT_EQ(gate()->boxKind(), 4);
  EXPECT_EQ(statistics("IdSafeRealNameClick"), 1u);
  advance(1);
  // The gesture comes first on a fresh login.
  auto gesture = gesturePage();
  ASSERT_TRUE(gesture);
  // Passes the gesture step without drawing, since only what the gate presents afterwards matters
  // here.
  gesture->pass();
  advance(1);
  settle();
  EXPECT_EQ(presentedClassName(), "ZQRNameCertifyVc");
}

TEST_F(SafePagesTest, ChangeTapWithoutATradePasswordStartsTheSetUp) {
  auto page = open({{"userProperties", userFlags({1, 2})}});
  EXPECT_TRUE(page->item(ZQRSafeVC::kChangePassword)->hidden);
  // The row is hidden for this user, so its handler is called directly instead of through a tap.
  page->itemClick(ZQRSafeVC::kChangePassword);
  EXPECT_EQ(gate()->boxKind(), 3);
  advance(1);
  EXPECT_FALSE(std::dynamic_pointer_cast<ZQRPassVc>(navs[3]->viewControllers().back()));
}

TEST_F(SafePagesTest, ChangeTapWithATradePasswordOpensTheCurrentPassword) {
  auto page = open(withPassword);
  // The finished set-up row ignores taps.
  ASSERT_TRUE(ScreenDriver::tapView(page->item(ZQRSafeVC::kSetUp)).ok);
  EXPECT_EQ(gate()->boxKind(), 0);
  EXPECT_EQ(statistics("IdSafeRealNameClick"), 0u);
  ASSERT_TRUE(ScreenDriver::tapView(page->item(ZQRSafeVC::kChangePassword)).ok);
  advance(1);
  auto pass = std::dynamic_pointer_cast<ZQRPassVc>(navs[3]->viewControllers().back());
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->kind, 0);
  // The password page's check refers back to the safety page through a weak reference, so lock()
  // must give this very page.
  EXPECT_EQ(pass->check->markVc.lock(), page);
  EXPECT_EQ(statistics("IdSafePassClick"), 1u);
}

TEST_F(SafePagesTest, SwitchesStoreTheirValues) {
  auto page = open(withPassword);
  auto gestureSwitch = page->item(ZQRSafeVC::kGestureSwitch)->swith();
  ASSERT_TRUE(gestureSwitch);
  EXPECT_EQ(gestureSwitch->isOn(), gate()->gesOpen());
  ASSERT_TRUE(ScreenDriver::tapView(gestureSwitch).ok);
  // One tap turns the switch off, so gestures start out open for this user. The gate and the
  // stored default must both change.
  EXPECT_FALSE(gate()->gesOpen());
  EXPECT_EQ(platform::UserDefaults::standard().boolForKey(SafeHandle::kGesOpenKey), false);

  ASSERT_TRUE(ScreenDriver::tapView(page->item(ZQRSafeVC::kGesture)).ok);
  advance(1);
  auto settings = std::dynamic_pointer_cast<ZQRSetGuestureVc>(navs[3]->viewControllers().back());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->titleLabel()->text(), "手势密码");
  EXPECT_TRUE(settings->trailSwitch->isOn());
  ASSERT_TRUE(ScreenDriver::tapView(settings->trailSwitch).ok);
  // The switch and the stored key have opposite senses: the switch is on while the trail is drawn,
  // so turning it off stores true for hiding the path.
  EXPECT_EQ(platform::UserDefaults::standard().boolForKey(ZQRSetGuestureVc::kHidenPathKey), true);
  // The next verify page draws no trail.
  auto verify = std::make_shared<ZQRGuestureLockVC>();
  verify->pathKind = ZQRGuestureLockVC::kVerify;
  // Asking for the view makes the page load it, so hidenPath() is checked on a page that has been
  // set up.
  verify->view();
  EXPECT_TRUE(verify->hidenPath());

  // Changing the gesture opens the gesture page from the safety pages.
  ASSERT_TRUE(ScreenDriver::tapView(settings->changeRow).ok);
  advance(1);
  auto lock = std::dynamic_pointer_cast<ZQRGuestureLockVC>(navs[3]->viewControllers().back());
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->pathKind, ZQRGuestureLockVC::kChange);
  EXPECT_TRUE(lock->fromSafe);
}

TEST_F(SafePagesTest, AChangedGestureReturnsToTheSafetyPage) {
  auto page = open(withPassword);
  // Stores the current gesture that the first stroke below has to match.
  ZQRGuestureCache::cachePath("1478");
  ASSERT_TRUE(ScreenDriver::tapView(page->item(ZQRSafeVC::kGesture)).ok) << ScreenDriver::dump();
  advance(1);
  auto settings = std::dynamic_pointer_cast<ZQRSetGuestureVc>(navs[3]->viewControllers().back());
  ASSERT_TRUE(settings);
  settings->changeGesture();
  advance(1);
  auto lock = std::dynamic_pointer_cast<ZQRGuestureLockVC>(navs[3]->viewControllers().back());
  ASSERT_TRUE(lock);
  // Three strokes make a change: the old gesture 1478, then the new one 2589 drawn twice. Pending
  // work and a second of time run after each stroke so that the grid accepts the next one.
  for (const char* points : {"1478", "2589", "2589"}) {
    ASSERT_TRUE(draw(lock->mlock(), points)) << points;
    runUntilIdle();
    advance(1);
  }
  advance(1.5);
  EXPECT_EQ(lock->infoLabel()->str(), "手势密码已修改!");
  // The finished change goes back past the gesture settings page, straight to the safety page that
  // was opened first.
  EXPECT_EQ(navs[3]->viewControllers().back(), page);
}

TEST_F(SafePagesTest, OfflinePullDownOnlyEndsTheRefreshing) {
  auto page = open(withoutPassword);
  userInfoDown = true;
  // Opening the page may already have loaded the user info, so the wait below counts from this
  // number and needs one further request.
  const size_t loads = requestsTo("/api/user/userInfo/");
  page->refreshHeader->beginRefreshing();
  awaitRequests("/api/user/userInfo/", loads + 1);
  advance(1);
  EXPECT_FALSE(page->refreshHeader->isRefreshing());
  // The failed load must leave the row as it was, not blank it or mark it finished.
  EXPECT_EQ(look(page->item(ZQRSafeVC::kSetUp)), "未完成 gold arrow line");
}

}  // namespace
}  // namespace qf::session::test
