/*
 * Drives a SafeKeyBoard through simulated taps and checks its text, its key layout and its slide
 * in and out of the window. The keyboard's info, insert and clear callbacks write to one shared
 * log, so a test can compare both what was reported and in which order. Digits are found by the
 * title on the key rather than by tag, which keeps taps right when the layout is shuffled. A
 * keyboard is shown and the clock advanced before its keys are tapped, and it is hidden again
 * before another one is shown.
 */
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Device.h"
#include "platform/ui/Button.h"
#include "session/SafeKeyBoard.h"
#include "tests/session/security/SecurityFixture.h"

namespace qf::session::test {
namespace {

class SafeKeyBoardTest : public SecurityFixture {
 protected:
  std::shared_ptr<SafeKeyBoard> make(size_t length = 6) {
    auto keyboard = SafeKeyBoard::initWithInfoBack([this](SafeKeyBoard& k) {
      log.push_back("info " + k.string() + (k.txtOk() ? " ok" : ""));
    });
    keyboard->configLength(length);
    keyboard->insertBlock = [this](SafeKeyBoard&) { log.push_back("insert"); };
    keyboard->clearBlock = [this](SafeKeyBoard&) { log.push_back("clear"); };
    return keyboard;
  }
  static std::shared_ptr<uikit::Button> key(SafeKeyBoard& keyboard, int64_t tag) {
    // The cast gives null when the tag is absent or belongs to a view that is not a button;
    // callers dereference the result directly.
    return std::dynamic_pointer_cast<uikit::Button>(keyboard.viewWithTag(tag));
  }
  // The digits on keys 1-9 and 11, in tag order.
  static std::string layout(SafeKeyBoard& keyboard) {
    std::string digits;
    // Tags 10 and 12 are left out because they hold no digit, so a full layout is ten characters
    // long.
    for (int64_t tag : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) digits += key(keyboard, tag)->currentTitle();
    return digits;
  }
  // Taps the key showing the digit, as a finger would.
  void press(SafeKeyBoard& keyboard, char digit) {
    for (int64_t tag : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
      if (key(keyboard, tag)->currentTitle() == std::string(1, digit)) {
        // An ASSERT in a helper leaves the helper and not the calling test, so a failed tap is
        // recorded and the test runs on.
        ASSERT_TRUE(ScreenDriver::tapView(key(keyboard, tag))) << digit;
        return;
      }
    }
    FAIL() << "no key shows " << digit;
  }
  std::vector<std::string> log;
};

TEST_F(SafeKeyBoardTest, PressesDeletesAndResetFollowTheLimits) {
  struct Case {
    const char* name;
    std::string before;  // typed first, not logged
    std::string keys;    // digits, 'd' delete, 'b' blank, 'r' reset
    std::string text;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"digit", "", "7", "7", {"info 7", "insert"}},
      {"sixth_is_ok", "12345", "6", "123456", {"info 123456 ok", "insert"}},
      {"seventh_ignored", "123456", "7", "123456", {}},
      {"delete_empty", "", "d", "", {}},
      {"delete_at_six", "123456", "d", "12345", {"info 12345", "clear"}},
      {"blank", "", "b", "", {}},
      {"reset", "12", "r", "", {"info "}},
  };
  for (const auto& c : cases) {
    auto keyboard = make();
    keyboard->show();
    advance(1);
    for (char k : c.before) press(*keyboard, k);
    // Typing the `before` digits has already filled the log; clearing it here leaves just the
    // callbacks caused by `keys`.
    log.clear();
    for (char k : c.keys) {
      if (k == 'r') {
        keyboard->reset();
      } else if (k == 'd') {
        ASSERT_TRUE(ScreenDriver::tapView(key(*keyboard, SafeKeyBoard::kDeleteTag))) << c.name;
      } else if (k == 'b') {
        ASSERT_TRUE(ScreenDriver::tapView(key(*keyboard, SafeKeyBoard::kBlankTag))) << c.name;
      } else {
        press(*keyboard, k);
      }
    }
    EXPECT_EQ(keyboard->string(), c.text) << c.name;
    EXPECT_EQ(keyboard->txtOk(), c.text.size() == 6) << c.name;
    // For "delete_at_six" the log is "info 12345" then "clear": the text is already shortened, and
    // no longer ok, when the info callback runs.
    EXPECT_EQ(log, c.log) << c.name;
    keyboard->hiden();
    advance(1);
    log.clear();
  }
}

TEST_F(SafeKeyBoardTest, KeyFramesFollowTheScreenWidth) {
  for (double width : {320.0, 375.0, 414.0}) {
    // The screen is set before make() so that the keyboard is built for this width.
    platform::Device::current().screen = {width, width == 320 ? 568.0 : (width == 375 ? 667.0 : 736.0), 2};
    auto keyboard = make();
    // Three columns share the width less two gaps of 0.5, so 320 gives (320 - 1) / 3 = 106.33.
    // Four rows of 53.25 and three gaps of 0.5 make 214.5, which with the 44.5 above them fills
    // the height of 259.
    const double w = (width - 1) / 3, h = 53.25;
    // Before it is shown the keyboard lies just below the bottom edge of the screen.
    EXPECT_EQ(keyboard->frame(), (uikit::Rect{0, uikit::Screen::height(), width, 259})) << width;
    struct Expect {
      int64_t tag;
      uikit::Rect frame;
    };
    const Expect expects[] = {
        {1, {0, 44.5, w, h}},
        {3, {2 * (w + 0.5), 44.5, w, h}},
        {5, {w + 0.5, 44.5 + h + 0.5, w, h}},
        {10, {0, 44.5 + 3 * (h + 0.5), w, h}},
        {12, {2 * (w + 0.5), 44.5 + 3 * (h + 0.5), w, h}},
    };
    for (const auto& e : expects) EXPECT_EQ(key(*keyboard, e.tag)->frame(), e.frame) << width << " tag " << e.tag;
    EXPECT_EQ(key(*keyboard, 10)->backgroundColor, uikit::Color::rgb(211, 214, 220));
    EXPECT_EQ(key(*keyboard, 12)->currentTitle(), "");
    EXPECT_EQ(key(*keyboard, 12)->currentImage()->name(), "weath_delete");
  }
  // The device is shared state, so the changed screen must not reach the next test.
  platform::Device::resetCurrent();
}

TEST_F(SafeKeyBoardTest, OrderedLayoutAtEveryShowAndShuffleIsAPermutation) {
  auto ordered = make();
  for (int round = 0; round < 3; ++round) {
    ordered->show();
    advance(1);
    EXPECT_EQ(layout(*ordered), "1234567890") << round;
    ordered->hiden();
    advance(1);
  }

  auto shuffled = make();
  shuffled->setRandom(true);
  // A fixed seed gives the same run of shuffles each time, so the count of distinct layouts below
  // cannot vary between runs.
  std::mt19937 seeded(20261213);
  shuffled->setRandomSource([&seeded] { return static_cast<uint32_t>(seeded()); });
  std::set<std::string> layouts;
  for (int round = 0; round < 20; ++round) {
    shuffled->show();
    advance(1);
    std::string digits = layout(*shuffled);
    layouts.insert(digits);
    std::string sorted = digits;
    std::sort(sorted.begin(), sorted.end());
    // The sorted digits match only if each digit appears exactly once.
    EXPECT_EQ(sorted, "0123456789") << digits;
    EXPECT_EQ(key(*shuffled, SafeKeyBoard::kBlankTag)->currentTitle(), "");
    shuffled->hiden();
    advance(1);
  }
  EXPECT_GT(layouts.size(), 15u) << "each show shuffles afresh";
}

TEST_F(SafeKeyBoardTest, ShowWhileRaisedAndHideWhileLoweredDoNothing) {
  auto keyboard = make();
  const double height = uikit::Screen::height();
  keyboard->hiden();
  EXPECT_TRUE(uikit::ViewAnimation::records().empty());
  EXPECT_EQ(keyboard->superview(), nullptr);

  keyboard->show();
  EXPECT_EQ(keyboard->superview(), window);
  keyboard->show();
  // Still one record: the second show came while the first slide was running and started no other.
  EXPECT_EQ(uikit::ViewAnimation::records().size(), 1u);
  advance(SafeKeyBoard::kSlideSeconds);
  EXPECT_TRUE(keyboard->isShowing());
  EXPECT_DOUBLE_EQ(keyboard->frame().origin.y, height - 259);

  keyboard->hiden();
  keyboard->hiden();
  // One record for the slide up and one for the slide down; the repeated hide adds none.
  EXPECT_EQ(uikit::ViewAnimation::records().size(), 2u);
  advance(SafeKeyBoard::kSlideSeconds);
  EXPECT_FALSE(keyboard->isShowing());
  // The keyboard leaves its superview once the slide down has run its time.
  EXPECT_EQ(keyboard->superview(), nullptr);
  EXPECT_DOUBLE_EQ(keyboard->frame().origin.y, height);
}

}  // namespace
}  // namespace qf::session::test
