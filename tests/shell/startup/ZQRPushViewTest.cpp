#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/startup/ZQRPushView.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::shell {
namespace {

using nlohmann::json;
using uikit::TouchInjector;

class ZQRPushViewTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    window = std::make_shared<uikit::Window>();
    window->makeKeyAndVisible();
    token = platform::NotificationCenter::defaultCenter().addObserver(
        ZQRPushView::kOpenNotification, nullptr, [this](const platform::Notification& n) {
          posted.push_back(std::any_cast<json>(n.object));
        });
  }
  void TearDown() override {
    token.reset();
    window.reset();
    RuntimeFixture::TearDown();
  }

  static json payload(const std::string& text = "hello") {
    return {{"aps", {{"alert", text}}}, {"transtype", "web"}, {"type", 2}, {"param", R"({"url":"https://x"})"}};
  }
  std::shared_ptr<ZQRPushView> show(const json& p = payload()) {
    auto banner = ZQRPushView::showPushViewDic(p);
    runUntilIdle();
    return banner;
  }
  bool onScreen(const std::shared_ptr<ZQRPushView>& banner) const { return banner->superview() != nullptr; }

  std::shared_ptr<uikit::Window> window;
  std::shared_ptr<platform::ObserverToken> token;
  std::vector<json> posted;
};

TEST_F(ZQRPushViewTest, TextOfEachAlertForm) {
  struct Case {
    const char* name;
    json payload;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases = {
      {"getui body", {{"from", "getui"}, {"aps", {{"alert", {{"body", "X"}}}}}}, "X"},
      {"text alert, no from", {{"aps", {{"alert", "X"}}}}, "X"},
      {"text alert, getui", {{"from", "getui"}, {"aps", {{"alert", "X"}}}}, "X"},
      {"dictionary alert, other sender", {{"from", "other"}, {"aps", {{"alert", {{"body", "Y"}}}}}}, "Y"},
      {"dictionary without body text", {{"aps", {{"alert", {{"body", 3}}}}}}, ""},
      {"number alert", {{"aps", {{"alert", 5}}}}, ""},
      {"no alert", {{"aps", {{"badge", 1}}}}, std::nullopt},
      {"no aps", {{"alert", "X"}}, std::nullopt},
      {"aps not an object", {{"aps", "X"}}, std::nullopt},
      {"not a dictionary", json::array({1}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZQRPushView::alertText(c.payload), c.text);
    auto banner = show(c.payload);
    EXPECT_EQ(banner->frame().origin.y, c.text ? 0 : -ZQRPushView::kHeight);
    if (c.text) {
      EXPECT_EQ(banner->showLabel()->text(), *c.text);
    }
    banner->removeFromSuperview();
  }
}

TEST_F(ZQRPushViewTest, UntouchedBannerSlidesInStaysTwoSecondsAndLeavesWithoutPosting) {
  uikit::ViewAnimation::clearRecords();
  auto banner = show();
  EXPECT_EQ(banner->frame(), (uikit::Rect{0, 0, uikit::Screen::width(), 74}));
  EXPECT_EQ(banner->showView()->layer()->cornerRadius, 2.5);
  advance(0.25 + 1.99);
  EXPECT_EQ(uikit::ViewAnimation::records().size(), 1u) << "still shown just before 2 s";
  advance(0.02);
  ASSERT_EQ(uikit::ViewAnimation::records().size(), 2u);
  EXPECT_EQ(uikit::ViewAnimation::records()[1].duration, 0.25);
  EXPECT_EQ(banner->frame().origin.y, -74);
  EXPECT_TRUE(onScreen(banner));
  advance(0.25);
  EXPECT_FALSE(onScreen(banner));
  EXPECT_TRUE(posted.empty());
}

TEST_F(ZQRPushViewTest, TapOpensOnceWithTheWholePayload) {
  auto banner = show();
  // The banner acts on the touch and passes it on as well: a finger on its
  // text is taken.
  auto tapped = uikit::driver::ScreenDriver::tap("hello");
  ASSERT_TRUE(tapped.ok) << tapped.error;
  EXPECT_FALSE(onScreen(banner)) << "removed at once";
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], payload());
  banner->touchesEnded({});
  advance(5);
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(ZQRPushViewTest, HoldingKeepsTheBannerAndLiftingOpens) {
  auto banner = show();
  ASSERT_TRUE(TouchInjector::began(banner, uikit::Point{100, 40}));
  advance(10);
  EXPECT_TRUE(onScreen(banner));
  EXPECT_EQ(banner->frame().origin.y, 0);
  ASSERT_TRUE(TouchInjector::ended(banner, uikit::Point{100, 40}));
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(ZQRPushViewTest, UpwardDragDismissesAndOpensNothing) {
  auto banner = show();
  ASSERT_TRUE(TouchInjector::drag(banner, uikit::Point{100, 60}, uikit::Point{100, 10}));
  advance(0.3);
  EXPECT_FALSE(onScreen(banner));
  EXPECT_TRUE(posted.empty());
}

TEST_F(ZQRPushViewTest, DownwardDragOpensOnce) {
  auto banner = show();
  // The banner leaves under the finger, so the drag ends on no view.
  TouchInjector::drag(banner, uikit::Point{100, 10}, uikit::Point{100, 70}, 8);
  EXPECT_FALSE(onScreen(banner));
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(ZQRPushViewTest, BannerGoesOnTheHighestWindowAndStacksNewestOnTop) {
  auto alert = std::make_shared<uikit::Window>();
  alert->windowLevel = uikit::Window::kLevelAlert;
  alert->hidden = false;
  auto first = show(payload("one"));
  auto second = show(payload("two"));
  EXPECT_EQ(first->superview().get(), alert.get());
  ASSERT_FALSE(alert->subviews().empty());
  EXPECT_EQ(alert->subviews().back(), second);
}

}  // namespace
}  // namespace qf::shell
