/*
 * Draws patterns on the real ZQRGuestureLockVC and checks its texts, stored gesture, wrong count
 * and way of closing. The page works in three kinds: setting a first gesture, changing one, and
 * verifying. open() puts it on screen the way each kind is reached, drawOn() feeds it a pattern,
 * and advance() lets the page's delays pass before the next step. What the page reports through
 * its two callbacks is kept in order in events. The last test goes through SafeHandle instead and
 * lets the gate choose the kind.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "foundation/NSStringMD5.h"
#include "network/AccountAvatarSource.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/GestureLockView.h"
#include "session/MarkView.h"
#include "session/MemberGradeView.h"
#include "session/PathView.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRGuestureLockVC.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/SessionFixture.h"
#include "tests/session/security/GestureDrawing.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "ui/AnimationLabel.h"

namespace qf::session::test {
namespace {

using uikit::driver::ScreenDriver;
using Page = ZQRGuestureLockVC;

class GesturePageTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    makeTabs();
    // Loader and avatar source are in place before the login, so picture requests made from then
    // on reach the recorder.
    loader = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(loader);
    network::setAccountAvatarSource(ZQRUserInfoCenter::share());
    logInWithAvatar("u1", "tk1");
  }
  void TearDown() override {
    // These settings are shared beyond one test. The layout test changes the device's screen, and
    // without the reset later tests would run at that size.
    network::setAccountAvatarSource(nullptr);
    uikit::ImageLoader::setShared(nullptr);
    platform::Device::resetCurrent();
    SessionFixture::TearDown();
  }
  // Builds a user whose picture field lists three addresses separated by commas, with the uid only
  // in the middle one. The avatar test can thus tell which of the three the page asks for.
  void logInWithAvatar(const std::string& uid, const std::string& token) {
    saveSession(uid, token);
    auto& kit = accountkit::RQASUserManager::defaultUserManager();
    auto user = std::make_shared<accountkit::RQUserModel>(accountkit::RQUserModel::initWithDictionary(
        {{"uid", uid}, {"mobile", "13800000000"},
         {"picture", "https://img.example/300.png,https://img.example/" + uid + ".png,https://img.example/70.png"}}));
    kit.saveUser(user, token, token);
    // Posted by hand after the user is saved, so that listeners which read the current user find
    // the new one.
    platform::NotificationCenter::defaultCenter().post(accountkit::kRQASDidLoginNotification, kit.currentUser());
    settle();
  }
  bool loggedIn() { return accountkit::RQASUserManager::defaultUserManager().isUserLogin(); }

  // Opens the page as its openers do: kinds 0 and 2 presented in the app's
  // navigation controller, kind 1 pushed above the safety pages.
  std::shared_ptr<Page> open(int kind, const std::function<void(Page&)>& configure = nullptr) {
    auto page = std::make_shared<Page>();
    page->pathKind = kind;
    // Both callbacks write to the same list, so a test can check their order as well as their
    // number. They hold the fixture's pointer, which stays valid for the whole test.
    page->successHandle = [this](int result) { events.push_back("success " + std::to_string(result)); };
    page->disMissBlock = [this](uikit::ViewController&) { events.push_back("dismissed"); };
    // Runs before the page goes on screen, so options such as stopTap and fromSafe are set before
    // its view loads.
    if (configure) configure(*page);
    if (kind == Page::kChange) {
      auto& nav = navs[3];
      tabs->setSelectedIndex(3);
      // Puts two pages under the gesture page, so a test can tell a pop to ZQRSafeVC from a pop of
      // one level.
      nav->push(std::make_shared<TabRootPage>("ZQRSafeVC"), false);
      nav->push(std::make_shared<TabRootPage>("ZQRSetGuestureVc"), false);
      nav->push(page, false);
    } else {
      EXPECT_EQ(presentedClassName(), "") << "nothing presented before";
      auto nav = shell::ZQRNav::initWithRootViewController(page);
      tabs->present(nav, false);
    }
    advance(1);
    EXPECT_TRUE(page->isViewLoaded());
    return page;
  }
  void drawOn(const std::shared_ptr<Page>& page, const std::string& points) {
    // Each digit names a point of the grid, so "1478" is a stroke through four points. The check
    // fails when the stroke could not be drawn.
    ASSERT_TRUE(draw(page->mlock(), points)) << points;
    runUntilIdle();
  }
  static std::string info(const Page& page) { return page.infoLabel()->str(); }
  // The gesture page on screen in any window, presented or on the gate's overlay.
  static std::shared_ptr<Page> shownPage() {
    // Walks each window's views with its own stack and asks every view for its controller. Looking
    // only at what the tabs present would miss a verify page, which hangs on the gate's overlay.
    for (const auto& w : uikit::Application::shared().windows()) {
      std::vector<std::shared_ptr<uikit::View>> stack{w};
      while (!stack.empty()) {
        auto v = stack.back();
        stack.pop_back();
        if (auto page = std::dynamic_pointer_cast<Page>(v->owningViewController()); page && page->isVisible())
          return page;
        for (const auto& sub : v->subviews()) stack.push_back(sub);
      }
    }
    return nullptr;
  }
  // Empty and 0 differ here: the value is empty when no wrong drawing is on record, so tests can
  // check that nothing was written at all.
  static std::optional<int64_t> wrongCount() {
    return platform::UserDefaults::standard().integerForKey("WrongGesCount");
  }

  std::shared_ptr<uikit::RecordingImageLoader> loader;
  std::vector<std::string> events;
};

// Brings the page into each state, draws three points and checks that only the text and the error
// display change. In the verify_after_wrong row the count is 1 before and must still be 1
// afterwards, so a short stroke does not use up an attempt.
TEST_F(GesturePageTest, ThreePointsAreRefusedOnEveryKindAndInEveryState) {
  ZQRGuestureCache::cachePath("1478");
  struct Case {
    const char* name;
    int kind;
    std::vector<std::string> before;  // drawings that lead to the state
  };
  const Case cases[] = {
      {"set_first", Page::kSet, {}},
      {"set_confirm", Page::kSet, {"2589"}},
      {"change_old", Page::kChange, {}},
      {"change_new", Page::kChange, {"1478"}},
      {"change_confirm", Page::kChange, {"1478", "2589"}},
      {"verify", Page::kVerify, {}},
      {"verify_after_wrong", Page::kVerify, {"2589"}},
  };
  for (const auto& c : cases) {
    auto page = open(c.kind);
    for (const auto& d : c.before) {
      drawOn(page, d);
      // Gives the page time to finish with one drawing before the next one starts.
      advance(1);
    }
    // Copied before the short stroke, because the right values depend on the state: empty for
    // set_first, "2589" for set_confirm.
    const auto first = page->mlock()->firstPattern;
    const bool newSet = page->newSet();
    const auto count = wrongCount();
    drawOn(page, "123");
    EXPECT_EQ(info(*page), "请至少滑动4个点") << c.name;
    EXPECT_EQ(page->mlock()->state(), GestureLockView::kError) << c.name;
    EXPECT_EQ(page->mlock()->firstPattern, first) << c.name;
    EXPECT_EQ(page->newSet(), newSet) << c.name;
    EXPECT_EQ(wrongCount(), count) << c.name;
    EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("1478")) << c.name;
    if (c.kind == Page::kChange) {
      navs[3]->popToRoot(false);
    } else {
      tabs->dismiss(false);
    }
    advance(1);
    // Wrong drawings from a verify row are kept outside the page, so without this they would count
    // against the next verify page.
    ZQRGuestureCache::clearErrorCount();
  }
}

// Follows a first set from start to finish. A mismatch leaves the first pattern in force and the
// gesture is stored on a match, but success is reported only after a delay, before the dismissal.
TEST_F(GesturePageTest, SetFlowFreezesThePreviewComparesWithTheFirstAndStores) {
  // Switched on before the page opens, since the exposure is counted as the page comes on screen.
  recordStatistics();
  ZQRGuestureCache::removePath();
  auto page = open(Page::kSet);
  EXPECT_EQ(page->titleLabel()->text(), "设置手势密码");
  EXPECT_EQ(info(*page), "为了您的帐户安全，请设置手势密码");
  EXPECT_TRUE(page->backButton()->hidden) << "the set page cannot be left";
  EXPECT_EQ(statistics("IdGesSetVc"), 1u) << "the set page's exposure, once it is on screen";

  drawOn(page, "1478");
  EXPECT_EQ(info(*page), "请再次绘制手势密码");
  EXPECT_TRUE(page->clearBack());
  EXPECT_FALSE(page->backButton()->hidden);
  advance(1);
  // The preview keeps the first pattern after the touch ended.
  EXPECT_EQ(page->pathView()->layers.size(), 3u);
  // Four points joined by three lines give the three layers above, and point 8 is the end of
  // "1478".
  EXPECT_TRUE(page->pathView()->mark(8)->selected());

  drawOn(page, "1236");
  EXPECT_EQ(info(*page), "手势密码不一致，请重新绘制");
  EXPECT_EQ(page->mlock()->state(), GestureLockView::kError);
  advance(1);
  // Repeats the wrong pattern on purpose. Had the first mismatch replaced the stored first
  // pattern, this drawing would match and be accepted.
  drawOn(page, "1236");
  EXPECT_EQ(info(*page), "手势密码不一致，请重新绘制") << "still compared with the first drawing";
  EXPECT_FALSE(wrongCount().has_value()) << "set mismatches are not counted";
  EXPECT_EQ(statistics("IdGesSetSuccess"), 0u);
  advance(1);
  drawOn(page, "1478");
  EXPECT_EQ(info(*page), "手势密码设置成功!");
  EXPECT_EQ(statistics("IdGesSetSuccess"), 1u);
  EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("1478"));
  EXPECT_FALSE(page->pathView()->stopPath);
  EXPECT_TRUE(events.empty());
  advance(0.99);
  EXPECT_TRUE(events.empty());
  // Success falls between 0.99 s and 1.49 s after the last drawing, so the success text stays
  // readable before the page goes.
  advance(0.5);
  EXPECT_EQ(events, (std::vector<std::string>{"success 1", "dismissed"}));
  EXPECT_EQ(tabs->presentedViewController(), nullptr);
}

// Going back during a set forgets the first pattern and stays on the page, so neither callback
// runs.
TEST_F(GesturePageTest, SetBackButtonRestarts) {
  auto page = open(Page::kSet);
  drawOn(page, "1478");
  advance(1);
  ASSERT_FALSE(page->backButton()->hidden) << "a first pattern offers the way back";
  ASSERT_TRUE(ScreenDriver::tapView(page->backButton())) << ScreenDriver::dump();
  EXPECT_EQ(info(*page), "为了您的帐户安全，请设置手势密码");
  EXPECT_TRUE(page->backButton()->hidden);
  EXPECT_FALSE(page->clearBack());
  EXPECT_FALSE(page->mlock()->firstPattern.has_value());
  EXPECT_TRUE(page->pathView()->layers.empty());
  drawOn(page, "2589");
  // The next drawing becomes a new first pattern instead of being compared with the dropped
  // "1478".
  EXPECT_EQ(page->mlock()->firstPattern, "2589");
  EXPECT_TRUE(events.empty());
}

// Goes through the three steps of a change: old gesture, new gesture, confirmation. Wrong old
// gestures are refused but not counted, so they cannot log the user out.
TEST_F(GesturePageTest, ChangeFlowNeverCountsWrongOldGesturesAndPopsToTheSafetyPage) {
  recordStatistics();
  ZQRGuestureCache::cachePath("1478");
  auto page = open(Page::kChange, [](Page& p) { p.fromSafe = true; });
  EXPECT_EQ(page->titleLabel()->text(), "更改手势密码");
  EXPECT_EQ(info(*page), "请输入原手势密码");
  ASSERT_NE(page->view()->viewWithTag(Page::kBottomTag), nullptr);
  // Seven tries go past the five that end a verify page, and 2.5 s between them is longer than
  // that page waits before its logout, so a wrongly started logout would show up.
  for (int i = 0; i < 7; ++i) {
    drawOn(page, "2589");
    EXPECT_EQ(info(*page), "手势密码错误") << i;
    advance(2.5);
  }
  EXPECT_TRUE(loggedIn());
  EXPECT_FALSE(wrongCount().has_value());

  drawOn(page, "1478");
  EXPECT_EQ(info(*page), "请绘制新的手势密码");
  EXPECT_TRUE(page->newSet());
  // The preview follows the drawing and clears 0.25 s after the finger lifts.
  EXPECT_EQ(page->pathView()->layers.size(), 3u);
  advance(0.24);
  EXPECT_EQ(page->pathView()->layers.size(), 3u);
  advance(0.01);
  EXPECT_TRUE(page->pathView()->layers.empty());
  EXPECT_EQ(page->view()->viewWithTag(Page::kBottomTag), nullptr) << "the link goes";
  // The new gesture may equal the old one: "1478" is taken first as the new pattern and then as
  // its confirmation.
  drawOn(page, "1478");
  EXPECT_EQ(info(*page), "请再次绘制新手势密码");
  advance(1);
  drawOn(page, "1478");
  EXPECT_EQ(info(*page), "手势密码已修改!");
  EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("1478"));
  advance(1.5);
  // The pop passes ZQRSetGuestureVc and ends two levels below the gesture page.
  EXPECT_EQ(navs[3]->topViewController()->className(), "ZQRSafeVC");
  EXPECT_TRUE(events.empty()) << "a pushed page reports through its pop";
  // Neither count can be negative, so a sum of 0 proves both are 0.
  EXPECT_EQ(statistics("IdGesSetVc") + statistics("IdGesSetSuccess"), 0u) << "a change is not a first set";
}

// Each wrong drawing raises the stored count, and the text gives 5 minus that count: after the
// first it is 1 and four tries are left. The fifth changes the text and leads to a delayed logout
// instead of a success call.
TEST_F(GesturePageTest, VerifyCountsDownThenLogsOut) {
  ZQRGuestureCache::cachePath("1478");
  auto page = open(Page::kVerify);
  EXPECT_EQ(info(*page), "请输入手势密码");
  const char* texts[] = {"手势密码错误，您还可以输入4次", "手势密码错误，您还可以输入3次", "手势密码错误，您还可以输入2次",
                         "手势密码错误，您还可以输入1次", "您已输错5次，请重新登录"};
  for (int i = 0; i < 5; ++i) {
    drawOn(page, "2589");
    EXPECT_EQ(info(*page), texts[i]);
    EXPECT_EQ(wrongCount(), i + 1);
    // Skipped after the fifth drawing, so that the checks below start from the moment the logout
    // delay begins.
    if (i < 4) advance(1);
  }
  advance(1);
  // Uses the right gesture, which would normally clear the count. The count staying at 5 shows
  // that the drawing was ignored.
  drawOn(page, "1478");
  EXPECT_EQ(wrongCount(), 5) << "no drawing is taken after the fifth";
  EXPECT_TRUE(loggedIn());
  advance(0.99);
  EXPECT_TRUE(loggedIn());
  // After waits of 1 s and 0.99 s the user is still logged in; this last half second covers the
  // logout.
  advance(0.5);
  EXPECT_FALSE(loggedIn());
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed"})) << "no success call on a logout";
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  advance(1);
  EXPECT_GE(login->presented, 1);
}

// A right gesture clears the count and closes the page with success. The second half starts from a
// stored 4, so a new page goes on counting where an earlier one stopped.
TEST_F(GesturePageTest, VerifyAcceptsTheRightGestureAndResumesTheCount) {
  ZQRGuestureCache::cachePath("1478");
  auto page = open(Page::kVerify);
  for (int i = 0; i < 3; ++i) {
    drawOn(page, "2589");
    advance(1);
  }
  EXPECT_EQ(wrongCount(), 3);
  drawOn(page, "1478");
  EXPECT_FALSE(wrongCount().has_value());
  advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"success 1", "dismissed"}));

  events.clear();
  // With 4 on record a single wrong drawing makes 5, which gives the final text at once.
  ZQRGuestureCache::cacheCount(4);
  auto again = open(Page::kVerify);
  drawOn(again, "2589");
  EXPECT_EQ(info(*again), "您已输错5次，请重新登录");
  advance(2.5);
  EXPECT_FALSE(loggedIn());
}

// The preference hides only the connecting line and leaves the rings coloured, and the set page
// ignores it, since a user who is choosing a gesture needs to see it.
TEST_F(GesturePageTest, HiddenTrailOnlyOnTheVerifyPage) {
  platform::UserDefaults::standard().setBool("hidenPath", true);
  auto verify = open(Page::kVerify);
  for (int state : {0, 1, 2}) EXPECT_EQ(verify->gestureLockStyle(state).line, uikit::Color::clear()) << state;
  EXPECT_EQ(verify->gestureLockStyle(1).ring, uikit::Color::rgb(37, 145, 255));
  tabs->dismiss(false);
  advance(1);
  auto set = open(Page::kSet);
  EXPECT_EQ(set->gestureLockStyle(1).line, uikit::Color::rgb(37, 145, 255));
}

// Checks ring, dot and line colour for each state, with the fill, dot radius and line width that
// stay the same throughout. It uses a set page because the hidden trail preference could make a
// verify page's lines clear.
TEST_F(GesturePageTest, ColourTable) {
  auto page = open(Page::kSet);
  struct Row {
    int state;
    uikit::Color ring, dot, line;
  };
  const Row rows[] = {
      {0, uikit::Color::rgb(163, 176, 186), uikit::Color::white(), uikit::Color::rgb(237, 66, 66)},
      {1, uikit::Color::rgb(37, 145, 255), uikit::Color::rgb(37, 145, 255), uikit::Color::rgb(37, 145, 255)},
      {2, uikit::Color::rgb(237, 66, 66), uikit::Color::rgb(237, 66, 66), uikit::Color::rgb(237, 66, 66)},
  };
  for (const auto& r : rows) {
    auto style = page->gestureLockStyle(r.state);
    EXPECT_EQ(style.ring, r.ring) << r.state;
    EXPECT_EQ(style.dot, r.dot) << r.state;
    EXPECT_EQ(style.line, r.line) << r.state;
    EXPECT_EQ(style.fill, uikit::Color::white()) << r.state;
    EXPECT_DOUBLE_EQ(style.dotRadius, 10) << r.state;
    EXPECT_DOUBLE_EQ(style.lineWidth, 1) << r.state;
  }
}

// A tap outside the grid cancels a verify page with result 0 and then dismisses it. With stopTap
// set the same tap does nothing and the page stays.
TEST_F(GesturePageTest, TapOnTheVerifyPageCancelsUnlessStopped) {
  ZQRGuestureCache::cachePath("1478");
  auto stopped = open(Page::kVerify, [](Page& p) { p.stopTap = true; });
  // x = 20 lies left of the grid, which starts at x = 60, so the touch cannot begin a drawing.
  ASSERT_TRUE(uikit::TouchInjector::tap(stopped->view(), uikit::Point{20, 600}));
  advance(1);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(tabs->presentedViewController(), nullptr);
  tabs->dismiss(false);
  advance(1);

  auto page = open(Page::kVerify);
  // A stroke is no tap.
  drawOn(page, "2589");
  advance(1);
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(uikit::TouchInjector::tap(page->view(), uikit::Point{20, 600}));
  advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"success 0", "dismissed"}));
}

// The link logs the user out and removes the gesture. It closes the eye at once, yet the user's
// earlier choice survives in the per-user dictionary.
TEST_F(GesturePageTest, ForgotLinkRemovesTheGestureKeepsTheEyeAndLogsOut) {
  ZQRGuestureCache::cachePath("1478");
  // An open eye is the opposite of what the link sets, so the two later checks can tell the
  // temporary value from the kept one.
  ZQRUserInfoCenter::share()->setEyeClose(false);
  settle();
  auto page = open(Page::kVerify);
  ASSERT_TRUE(ScreenDriver::tap("忘记手势密码，重新登录"));
  EXPECT_TRUE(ZQRUserInfoCenter::share()->eyeClose) << "at once";
  runUntilIdle();
  advance(1);
  EXPECT_FALSE(loggedIn());
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed"}));
  advance(3);
  settle();
  auto dic = ZQRUserInfoCenter::share()->eye_close_dic();
  ASSERT_TRUE(dic.has_value());
  EXPECT_EQ((*dic)["u1"], false) << "the old choice is written back for that user";
  // Logs the same user in again, so the empty path means that this user's gesture is gone and not
  // merely that nobody is logged in.
  logInWithAvatar("u1", "tk1");
  EXPECT_FALSE(ZQRGuestureCache::getPath().has_value());
}

// Checks positions for several screen sizes. The grid is a square with 60 points on either side,
// so its edge is the width less 120: 200 at 320, 255 at 375 and 294 at 414.
TEST_F(GesturePageTest, LayoutOnSmallAndLargerScreens) {
  struct Case {
    double width, height;
    int kind;
    double top, info, grid;
  };
  const Case cases[] = {
      {320, 480, Page::kVerify, 30, 135, 170},
      {375, 667, Page::kVerify, 50, 160, 210},
      {320, 480, Page::kSet, 20, 105, 140},
      {414, 736, Page::kChange, 20, 130, 180},
  };
  for (const auto& c : cases) {
    // Screen and window are resized before the page is created, so its layout starts from the new
    // size.
    platform::Device::current().screen = {c.width, c.height, 2};
    window->setFrame(uikit::Screen::bounds());
    auto page = open(c.kind);
    // The top element depends on the kind: a verify page shows the avatar there, the other two
    // show the pattern preview.
    const auto top = c.kind == Page::kVerify ? page->avatar()->frame() : page->pathView()->frame();
    EXPECT_DOUBLE_EQ(top.origin.y, c.top) << c.width << " kind " << c.kind;
    EXPECT_DOUBLE_EQ(page->infoLabel()->frame().origin.y, c.info) << c.width << " kind " << c.kind;
    EXPECT_EQ(page->mlock()->frame(), (uikit::Rect{60, c.grid, c.width - 120, c.width - 120})) << c.width;
    if (c.kind != Page::kSet) {
      auto link = page->view()->viewWithTag(Page::kBottomTag);
      ASSERT_NE(link, nullptr);
      // On the change page the link sits 64 points higher: 736 - 50 - 64 = 622, against 430 for a
      // verify page 480 points high.
      EXPECT_DOUBLE_EQ(link->frame().origin.y, c.height - 50 - (c.kind == Page::kChange ? 64 : 0));
    }
    if (c.kind == Page::kChange) {
      navs[3]->popToRoot(false);
    } else {
      tabs->dismiss(false);
    }
    advance(1);
  }
}

// Level 3 from the user info must show as icon-lv3, and the avatar must be requested from the
// middle address of the picture list.
TEST_F(GesturePageTest, AvatarAndBadgeOfTheLoggedInUser) {
  userInfo({{"userProperties", "0000000000000000"}, {"memberLevel", 3}});
  // The new answer is loaded before the page opens, so the badge finds the member level already
  // there.
  ZQRUserInfoCenter::share()->requestDataWithBlock(nullptr);
  settle();
  auto page = open(Page::kVerify);
  settle();
  bool asked = false;
  for (const auto& r : loader->requests()) asked = asked || r.url == "https://img.example/u1.png";
  EXPECT_TRUE(asked);
  // The request has been recorded but no picture has arrived, so the default head must still be
  // showing.
  EXPECT_EQ(page->avatar()->image()->name(), "public_default_head");
  EXPECT_FALSE(page->gradeView()->hidden);
  EXPECT_EQ(page->gradeView()->imageView->image()->name(), "icon-lv3");
}

// Runs the gate with the real page. A stored gesture leads to a verify page and none leads to a
// set page, and both end the run with 1.
TEST_F(GesturePageTest, GateVerifiesOnThisPageOrAsksForANewGesture) {
  // Makes the real page available to the gate, which finds its pages through registration.
  ZQRGuestureLockVC::registerPage();
  struct Case {
    const char* name;
    bool stored;
    int kind;
    std::vector<std::string> drawings;
  };
  const Case cases[] = {
      {"verify", true, Page::kVerify, {"1478"}},
      {"set", false, Page::kSet, {"2589", "2589"}},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      ZQRGuestureCache::cachePath("1478");
    } else {
      ZQRGuestureCache::removePath();
    }
    std::vector<int> kinds;
    SafeHandle::presentWithStep(1, [&](int k, const nlohmann::json&) { kinds.push_back(k); });
    advance(1);
    auto page = shownPage();
    ASSERT_NE(page, nullptr) << c.name;
    EXPECT_EQ(page->pathKind, c.kind) << c.name;
    // The verify page covers the screen from the gate's overlay controller.
    auto presenter = page->navigationController() ? page->navigationController()->presentingViewController() : nullptr;
    ASSERT_NE(presenter, nullptr) << c.name;
    // Compares two truths: the verify page must have a presenter other than the tabs, and the set
    // page must be presented by the tabs themselves.
    EXPECT_EQ(presenter != tabs, c.kind == Page::kVerify) << c.name;
    for (const auto& d : c.drawings) {
      drawOn(page, d);
      // Longer than the delay between an accepted drawing and the success call, so the run can
      // finish before the checks.
      advance(1.5);
    }
    settle();
    EXPECT_EQ(kinds, (std::vector<int>{1})) << c.name;
    EXPECT_EQ(shownPage(), nullptr) << c.name;
    if (!c.stored) {
      EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("2589")) << c.name;
    }
  }
}

}  // namespace
}  // namespace qf::session::test
