/*
 * Drives the interim login page through what is on screen, finding its buttons and fields as a
 * user would. The set-up takes the test login page away, builds the tabs and makes the gate, and
 * each test then starts a gate run that has to open the page. One test goes from empty fields
 * through a refused login to an accepted one and on to the gesture page; the other closes the page
 * and expects no completion.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/InterimLoginViewController.h"
#include "session/ZQRGuestureCache.h"
#include "tests/session/SessionFixture.h"

namespace qf::session::test {
namespace {

using nlohmann::json;
using uikit::driver::ScreenDriver;

class InterimLoginPageTest : public SessionFixture {
 protected:
  // The base set-up installs the test login page, so it has to run before the page is set to null.
  void SetUp() override {
    SessionFixture::SetUp();
    setLoginPage(nullptr);  // the interim page, as the launcher has it for now
    makeTabs();
    gate();
    settle();
  }
  // The button of that title (the bar shows the page's title too).
  bool tapButton(const std::string& title) {
    // Labels with the same text are passed over by the cast. The result is false when no button
    // has the title or the tap does not go through.
    for (const auto& v : ScreenDriver::findByText(title))
      if (std::dynamic_pointer_cast<uikit::Button>(v)) return static_cast<bool>(ScreenDriver::tapView(v));
    return false;
  }
  // The fields are told apart by their order alone: account first, password second.
  void fill(const std::string& account, const std::string& password) {
    auto fields = ScreenDriver::findByClassName("TextField");
    ASSERT_EQ(fields.size(), 2u);
    std::static_pointer_cast<uikit::TextField>(fields[0])->setText(account);
    std::static_pointer_cast<uikit::TextField>(fields[1])->setText(password);
  }
};

TEST_F(InterimLoginPageTest, SignsInThroughTheKitAndTheRunGoesOn) {
  secret("pw-1");
  int calls = 0;
  SafeHandle::presentWithStep(1, [&](int kind, const json&) { calls += kind == 1; });
  advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<InterimLoginViewController>(
      std::dynamic_pointer_cast<uikit::NavigationController>(tabs->presentedViewController())->topViewController()));
  // Tapped with both fields still empty, so the page has to ask for them.
  ASSERT_TRUE(tapButton("登录"));
  EXPECT_FALSE(ScreenDriver::findByText("请输入账号和密码").empty());

  server().route("/SdkAccount/login", json{{"status", 0}, {"errorCode", 1002}, {"message", "密码错误"}});
  fill("13800000001", "pw-1");
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(pump([] { return !ScreenDriver::findByText("密码错误").empty(); }));
  EXPECT_FALSE(accountkit::RQASUserManager::defaultUserManager().isUserLogin());

  server().route("/SdkAccount/login",
                 json{{"status", 1}, {"sso_tk", "tk-interim"}, {"bean", {{"uid", "u5"}, {"mobile", "13800000001"}}}});
  // The fields are not filled again, so the page must have kept the account and password of the
  // refused try.
  ASSERT_TRUE(tapButton("登录"));
  ASSERT_TRUE(pump([] { return accountkit::RQASUserManager::defaultUserManager().isUserLogin(); }));
  settle();
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByText("关闭").empty()) << "the page closed";
  auto setPage = presentedPage<TestGesturePage>();
  ASSERT_TRUE(setPage) << "the run went on to the gesture";
  // The test gesture page stores nothing itself, so the digest is put in place before pass()
  // reports success.
  ZQRGuestureCache::cachePath("1478");
  setPage->pass();
  advance(1);
  settle();
  EXPECT_EQ(calls, 1);
}

TEST_F(InterimLoginPageTest, ClosingItEndsNothing) {
  int calls = 0;
  // Counts a completion of whatever kind, so a cancel reported on closing would fail the test as
  // well.
  SafeHandle::presentWithStep(1, [&](int, const json&) { ++calls; });
  advance(1);
  ASSERT_TRUE(tapButton("关闭"));
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByText("关闭").empty());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(presentedClassName(), "");
}

}  // namespace
}  // namespace qf::session::test
