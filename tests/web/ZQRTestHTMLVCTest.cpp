/*
 * Drives the HTML5 debug page by tapping its on-screen texts and typing, then checks the address
 * it builds and the web page it opens. SetUp installs ZQRWebViewUtils as the session's web
 * container, so a successful open ends as a ZQRWebViewController on top of the first tab's
 * navigation stack, where pushedWebPage looks for it. The tests steer the page through its address
 * field, its two segmented controls and its button, and let queued work and animations run with
 * settle and advance. Login state comes from the session fixture, which also counts the login
 * screens shown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "network/ServerConfig.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/WebContainer.h"
#include "session/ZQRGuestureCache.h"
#include "tests/session/SessionFixture.h"
#include "web/ZQRTestHTMLVC.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::web {
namespace {

using uikit::driver::ScreenDriver;

// The session as the launcher wires it, the tab shell and the web
// container, with the debug page made by its name and pushed on Home.
class DebugPageTest : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    session::setWebContainer(std::make_shared<ZQRWebViewUtils>());
    makeTabs();
    // The gate and the settling come before the page is made, so the page is pushed onto a
    // finished tab shell.
    gate();
    settle();
    page = std::dynamic_pointer_cast<ZQRTestHTMLVC>(
        platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRTestHTMLVC"));
    ASSERT_TRUE(page) << "the page is registered by its name";
    navs[0]->push(page, false);
    advance(1);
  }
  void TearDown() override {
    // The page and the container are released before the base class takes down the session they
    // were made in.
    page.reset();
    session::setWebContainer(nullptr);
    SessionFixture::TearDown();
  }

  // Looks the field up on the screen at each call and takes the first TextField found. It gives
  // null when there is none, or when the view found under that name is no TextField.
  std::shared_ptr<uikit::TextField> addressField() const {
    auto fields = ScreenDriver::findByClassName("TextField");
    return fields.empty() ? nullptr : std::dynamic_pointer_cast<uikit::TextField>(fields.front());
  }
  std::string shownAddress() const {
    auto field = addressField();
    return field ? field->text() : "<no field on screen>";
  }
  // Taps the field, holds the delete key until it is empty, types `text`.
  void typeAddress(const std::string& text) {
    auto field = addressField();
    // A fatal assertion here returns from this helper alone. The calling test runs on and then
    // shows further failures of its own.
    ASSERT_TRUE(field);
    ASSERT_TRUE(ScreenDriver::tapView(field)) << ScreenDriver::dump();
    while (field->deleteBackward()) {
    }
    ASSERT_TRUE(ScreenDriver::type(text));
  }
  void tap(const std::string& text) {
    auto result = ScreenDriver::tap(text);
    ASSERT_TRUE(result) << result.error;
  }
  // The web page pushed over the debug page, if any.
  std::shared_ptr<ZQRWebViewController> pushedWebPage() const {
    // The cast gives null while the debug page itself is on top, which is how a test sees that
    // nothing was opened.
    return std::dynamic_pointer_cast<ZQRWebViewController>(navs[0]->topViewController());
  }

  std::shared_ptr<ZQRTestHTMLVC> page;
};

TEST_F(DebugPageTest, SwitchesAppendTheVariablesToTheTypedAddress) {
  ASSERT_TRUE(page->titleLabel());
  EXPECT_EQ(page->titleLabel()->text(), "调试HTML5");
  EXPECT_EQ(shownAddress(), "html5_test");
  const auto dump = ScreenDriver::dump();
  // Index 1 is the "leave out" choice on both controls, which is why the first address shown
  // carries no variables.
  EXPECT_NE(dump.find(R"(segments=["带token","不带token"] selected=1)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(R"(segments=["带quorUserId","不带quorUserId"] selected=1)"), std::string::npos) << dump;

  typeAddress("a");
  struct Step {
    const char* tap;
    std::string address;
  };
  // The steps run on one page, each from the state the last one left. The fourth turns the token
  // on while quorUserId is already on, yet the token still comes first: the order is fixed and
  // does not follow the taps. The last step gives back the bare base "a".
  const Step steps[] = {
      {"带token", "a?token={{token}}"},
      {"带quorUserId", "a?token={{token}}&quorUserId={{quorUserId}}"},
      {"不带token", "a?quorUserId={{quorUserId}}"},
      {"带token", "a?token={{token}}&quorUserId={{quorUserId}}"},
      {"不带quorUserId", "a?token={{token}}"},
      {"不带token", "a"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.tap);
    tap(step.tap);
    EXPECT_EQ(shownAddress(), step.address);
  }

  // Typing after a switch makes the whole text the new base.
  tap("带token");
  // The token switch is still on when "b" is typed, so the text "a?token={{token}}b" becomes the
  // base with the variable inside it. The next switch appends both variables to that base, and so
  // the token shows twice.
  ASSERT_TRUE(ScreenDriver::type("b"));
  EXPECT_EQ(shownAddress(), "a?token={{token}}b");
  tap("带quorUserId");
  EXPECT_EQ(shownAddress(), "a?token={{token}}b?token={{token}}&quorUserId={{quorUserId}}");
  // Turning both switches off strips just what they appended and leaves the new base, not the
  // earlier "a".
  tap("不带quorUserId");
  tap("不带token");
  EXPECT_EQ(shownAddress(), "a?token={{token}}b");
}

TEST_F(DebugPageTest, TheButtonOpensTheBundledPageOnlyAfterALogin) {
  // Logged out: the login first; given up, nothing opens.
  tap("打开");
  settle();
  // The count runs over the whole test, so the second attempt below expects 2.
  ASSERT_EQ(login->presented, 1);
  login->last.lock()->close();
  settle();
  advance(1);
  EXPECT_EQ(navs[0]->topViewController(), page);

  // Logged in through it, the gesture set: the bundled page as a file address.
  EXPECT_FALSE(ScreenDriver::findByClassName("TabBar").empty()) << "the debug page shows the tabs";
  tap("打开");
  settle();
  ASSERT_EQ(login->presented, 2);
  logIn("u7", "tk-debug");
  login->last.lock()->close();
  // Closing the login brings up the gesture page, and the open waits behind it until pass is
  // called.
  advance(0.6);
  auto gesture = presentedPage<session::test::TestGesturePage>();
  ASSERT_TRUE(gesture) << presentedClassName();
  session::ZQRGuestureCache::cachePath("1478");
  gesture->pass();
  settle();
  advance(1);
  auto web = pushedWebPage();
  ASSERT_TRUE(web) << navs[0]->topViewController()->className();
  EXPECT_EQ(web->url(), "file://" + (platform::Bundle::main().root() / "Attachments" / "index.html").string());
  EXPECT_TRUE(web->hidesBottomBarWhenPushed);
  // The tab bar was found before the push, so finding none now shows that the flag took effect on
  // the screen.
  EXPECT_TRUE(ScreenDriver::findByClassName("TabBar").empty()) << ScreenDriver::dump();
}

TEST_F(DebugPageTest, TheTokenGoesOnlyToTheWebHost) {
  // Logging in first keeps the login screen out of every case; the last line of the test checks
  // that none was shown.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk-debug", "0000000000000000"));
  const std::string webHost = "https://" + network::serverConfig().h5ServerURL();
  struct Case {
    const char* name;
    std::string typed;
    const char* tokenSegment;
    const char* userIdSegment;
    std::string opened;  // "" when no page opens
  };
  // The variables are filled in for https on the configured web host, where "/p" with the token on
  // opens as "/p?token=tk-debug". On another host, or over plain http, the address opens without
  // them. A file or script address opens nothing.
  const Case cases[] = {
      {"token on the web host", webHost + "/p", "带token", "不带quorUserId", webHost + "/p?token=tk-debug"},
      {"both on the web host", webHost + "/p", "带token", "带quorUserId", webHost + "/p?token=tk-debug&quorUserId=u7"},
      {"another host", "https://elsewhere.example/p", "带token", "带quorUserId", "https://elsewhere.example/p"},
      {"plain http on the web host", "http://" + network::serverConfig().h5ServerURL() + "/p", "带token",
       "不带quorUserId", "http://" + network::serverConfig().h5ServerURL() + "/p"},
      {"no variables", "https://elsewhere.example/q?x=1", "不带token", "不带quorUserId",
       "https://elsewhere.example/q?x=1"},
      {"a file address", "file:///etc/passwd", "不带token", "不带quorUserId", ""},
      {"a script", "javascript:alert(1)", "不带token", "不带quorUserId", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One debug page serves all the cases, so the web page the last case pushed is popped before
    // its controls are used again.
    navs[0]->popTo(page, false);
    advance(1);
    // Both back to "leave out" before the base is typed.
    ScreenDriver::tap("不带token");
    ScreenDriver::tap("不带quorUserId");
    typeAddress(c.typed);
    // The switches come after the typing, because they append to the base that was typed.
    ScreenDriver::tap(c.tokenSegment);
    ScreenDriver::tap(c.userIdSegment);
    tap("打开");
    settle();
    advance(1);
    auto web = pushedWebPage();
    if (c.opened.empty()) {
      EXPECT_EQ(navs[0]->topViewController(), page);
      continue;
    }
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url(), c.opened);
    EXPECT_TRUE(web->hidesBottomBarWhenPushed);
  }
  EXPECT_EQ(login->presented, 0);
}

TEST_F(DebugPageTest, ABackgroundTapEndsEditing) {
  auto field = addressField();
  ASSERT_TRUE(field);
  // The field is found by the address it shows, so this tap puts the cursor in it and raises the
  // keyboard.
  tap("html5_test");
  ASSERT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(uikit::Keyboard::shared().isVisible());
  // Below the button, where the page shows only its background.
  const uikit::Point below{page->view()->bounds().midX(), 400};
  auto hit = uikit::TouchInjector::hitView(page->view(), below);
  // Makes sure the point hits a direct child of the page's view. A layout change that moved a
  // control under it would fail here and not further down.
  ASSERT_TRUE(hit && hit->superview() == page->view()) << ScreenDriver::dump();
  ASSERT_TRUE(uikit::TouchInjector::tap(page->view(), below));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(uikit::Keyboard::shared().isVisible());
  EXPECT_EQ(shownAddress(), "html5_test");
  EXPECT_EQ(login->presented, 0);
}

}  // namespace
}  // namespace qf::web
