/*
 * Checks the prompt box that sends a user on to real-name, bank-card, password or risk steps. A
 * test builds a box around an action closure, picks its kind with setTKind and, where it looks at
 * views or taps, shows it and advances time first. shownButtons and buttonAt read the box's direct
 * subviews, so the table test can compare titles, tags and separators and then press a button by
 * position. Presses report through closures into a local list, which shows which path ran.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "session/ZQRUserCheckBox.h"
#include "tests/session/SessionFixture.h"
#include "ui/AnimationLabel.h"
#include "ui/LongPressButton.h"

namespace qf::session::test {
namespace {

class UserCheckBoxTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    makeTabs();
  }
  void TearDown() override {
    // Undoes selectScreen, which changes the process-wide current device; otherwise a small screen
    // chosen in one test would carry over into the next.
    platform::Device::resetCurrent();
    SessionFixture::TearDown();
  }
};

// titles and tags are filled together, so the same index in both means the same button.
struct Shown {
  std::vector<std::string> titles;  // visible buttons, left to right
  std::vector<int64_t> tags;
  int separators = 0;
};

// Walks the direct subviews in stored order, so the result runs left to right as long as the box
// adds its buttons that way. A view that is no button counts as a separator when its background is
// exactly the grey 204, 204, 204; other views are skipped.
Shown shownButtons(const ZQRUserCheckBox& box) {
  Shown shown;
  for (const auto& v : box.subviews()) {
    if (auto b = std::dynamic_pointer_cast<uikit::Button>(v)) {
      shown.titles.push_back(b->titleForState(uikit::Normal).value_or(""));
      shown.tags.push_back(b->tag);
    } else if (v->backgroundColor && *v->backgroundColor == uikit::Color::rgb(204, 204, 204)) {
      ++shown.separators;
    }
  }
  return shown;
}

// The && stops before i++ for a view that is no button, so index counts buttons alone: among
// label, button, line, button, index 1 is the last. With too few buttons the result is null.
std::shared_ptr<uikit::Button> buttonAt(const ZQRUserCheckBox& box, size_t index) {
  size_t i = 0;
  for (const auto& v : box.subviews())
    if (auto b = std::dynamic_pointer_cast<uikit::Button>(v); b && i++ == index) return b;
  return nullptr;
}

TEST_F(UserCheckBoxTest, EachKindNoticeAndRiskFlagGivesItsBoxAndItsTaps) {
  struct Case {
    const char* name;
    int kind;
    std::optional<std::string> info;
    std::optional<int64_t> flag;
    std::string title;
    std::string image;
    std::vector<std::string> buttons;
    std::vector<int64_t> tags;
    double height;
    int separators;
    // Must have one entry per button, because its length decides how often the case runs.
    std::vector<std::string> taps;  // what a tap on each button gave
  };
  const std::string notice = "您的风险测评值已过期失效，建议重新风险测评购买金融服务产品！";
  // Without notice text, flag 2 offers skip and test, while flag 1 or no flag offers the test
  // alone. With notice text, flag 1 leads to a new test, flag 2 turns the button into a skip, and
  // no flag gives a button that calls nothing.
  const Case cases[] = {
      {"real name", 0, {}, {}, "亲，您未完成实名认证", "id_s", {"点击进入实名认证"}, {0}, 300, 0, {"action 1"}},
      {"bank card", 1, {}, {}, "亲，您还没有绑卡", "c_s", {"点击去绑卡"}, {0}, 300, 0, {"action 1"}},
      {"trade password", 2, {}, {}, "亲，您还没有设置支付密码", "cp_s", {"点击去设置支付密码"}, {0}, 300, 0, {"action 1"}},
      {"untested, no flag", 3, {}, {}, "亲，您还没有进行风险测评哦!", "risk", {"立即测评"}, {0}, 300, 0, {"action 1"}},
      {"untested, lenient", 3, {}, 2, "亲，您还没有进行风险测评哦!", "risk", {"跳过", "立即测评"}, {10, 11}, 300, 2,
       {"skip", "action 1"}},
      {"untested, strict", 3, {}, 1, "亲，您还没有进行风险测评哦!", "risk", {"立即测评"}, {10}, 300, 1, {"action 1"}},
      {"notice, strict", 3, notice, 1, "风险提示", "risk", {"再次测评"}, {10}, 350, 1, {"action 1"}},
      {"notice, lenient", 3, notice, 2, "风险提示", "risk", {"确定"}, {10}, 350, 1, {"skip"}},
      {"notice, no flag", 3, notice, {}, "风险提示", "risk", {"确定"}, {10}, 350, 1, {"nothing"}},
  };
  for (const auto& c : cases) {
    // A press closes the box, so each button gets a fresh one; the lenient untested case builds
    // two.
    for (size_t tap = 0; tap < c.taps.size(); ++tap) {
      std::vector<std::string> calls;
      auto box = ZQRUserCheckBox::initWithAction([&](int i) { calls.push_back("action " + std::to_string(i)); });
      box->riskInfo = c.info;
      box->riskFlag = c.flag;
      box->skipBlock = [&](ZQRUserCheckBox&) { calls.push_back("skip"); };
      box->setTKind(c.kind);
      box->show();
      advance(1);
      EXPECT_EQ(box->titleLab()->str(), c.title) << c.name;
      ASSERT_TRUE(box->img()->image()) << c.name;
      EXPECT_EQ(box->img()->image()->name(), c.image) << c.name;
      EXPECT_EQ(box->frame().height(), c.height) << c.name;
      EXPECT_EQ(box->frame().width(), 280) << c.name;
      auto shown = shownButtons(*box);
      EXPECT_EQ(shown.titles, c.buttons) << c.name;
      // Tags of {0} mark the cases with one inset button, checked through btn() instead. The
      // others have 45-high buttons on the bottom edge, starting at 305 when the height is 350.
      if (c.tags != std::vector<int64_t>{0}) {
        EXPECT_EQ(shown.tags, c.tags) << c.name;
        auto first = buttonAt(*box, 0);
        // Two buttons leave a gap of 1: 139.5 + 1 + 139.5 = 280.
        double width = c.tags.size() == 2 ? 139.5 : 280;
        EXPECT_EQ(first->frame(), (uikit::Rect{0, c.height - 45, width, 45})) << c.name;
        if (c.tags.size() == 2) {
          EXPECT_EQ(buttonAt(*box, 1)->frame(), (uikit::Rect{140.5, c.height - 45, 139.5, 45}));
        }
      } else {
        EXPECT_EQ(box->btn()->frame(), (uikit::Rect{16, c.height - 74, 248, 44})) << c.name;
      }
      EXPECT_EQ(shown.separators, c.separators) << c.name;
      buttonAt(*box, tap)->sendActions(uikit::TouchUpInside);
      advance(1);
      // A count of 0 builds an empty list, so "nothing" demands that neither closure ran; any
      // other text demands exactly one call.
      EXPECT_EQ(calls, (std::vector<std::string>(c.taps[tap] == "nothing" ? 0 : 1, c.taps[tap])))
          << c.name << " button " << tap;
      EXPECT_FALSE(box->superview()) << c.name << ": every button closes the box";
    }
  }
}

TEST_F(UserCheckBoxTest, TheRealNamePromptHasACloseMarkAndABackgroundTapGivesThree) {
  std::vector<int> calls;
  auto box = ZQRUserCheckBox::initWithAction([&](int i) { calls.push_back(i); });
  box->setTKind(0);
  box->show();
  advance(1);
  auto mark = box->vision()->viewWithTag(ZQRUserCheckBox::kCloseMarkTag);
  ASSERT_TRUE(mark);
  double screenWidth = uikit::Screen::width();
  EXPECT_EQ(mark->frame(), (uikit::Rect{(screenWidth - 26) / 2, box->frame().maxY() + 20, 26, 26}));
  box->tap();
  advance(1);
  EXPECT_EQ(calls, std::vector<int>{3});
  EXPECT_FALSE(box->vision()->superview());

  auto risk = ZQRUserCheckBox::initWithAction([](int) {});
  risk->setTKind(3);
  risk->show();
  advance(1);
  EXPECT_FALSE(risk->vision()->viewWithTag(ZQRUserCheckBox::kCloseMarkTag)) << "only the real-name prompt";
  risk->hiden();
  advance(1);
}

TEST_F(UserCheckBoxTest, OnTheSmallestScreenTheBoxSitsHigher) {
  struct Case {
    platform::Device::ScreenSize screen;
    int kind;
    double top;
  };
  // The two larger screens expect a fifth of their height, 113.6 and 133.4. On 320x480 a fifth
  // would be 96, but the expected tops are 30 and 60, depending on the kind.
  for (const auto& c : {Case{platform::Device::ScreenSize::Tiny320x480, 3, 30},
                        Case{platform::Device::ScreenSize::Tiny320x480, 0, 60},
                        Case{platform::Device::ScreenSize::Small320x568, 3, 568 / 5.0},
                        Case{platform::Device::ScreenSize::Medium375x667, 0, 667 / 5.0}}) {
    platform::Device::current().selectScreen(c.screen);
    auto box = ZQRUserCheckBox::initWithAction([](int) {});
    box->setTKind(c.kind);
    EXPECT_DOUBLE_EQ(box->offHeight(), c.top) << c.kind;
  }
}

}  // namespace
}  // namespace qf::session::test
