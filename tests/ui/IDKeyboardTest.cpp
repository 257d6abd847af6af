/*
 * Drives the ID-number keyboard through simulated taps and checks both what it types and how it is
 * laid out. The typing cases make the keyboard a text field's input view and tap the field, which
 * starts editing, so that later key presses reach that field. The remaining cases build the
 * keyboard on its own and read its frames, or show that it leaves an unrelated field alone.
 */
#include <gtest/gtest.h>

#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRIDKeyboard.h"

namespace qf::ui::test {
namespace {

using uikit::Color;
using uikit::Rect;

class IDKeyboardTest : public UiComponentsFixture {
 public:
  void TearDown() override {
    // The first responder is looked up through a static call, so a field still editing could carry
    // over into the next test. It resigns before the base class tears down.
    if (auto r = uikit::Responder::currentFirstResponder()) r->forceResign();
    UiComponentsFixture::TearDown();
  }
  // The input view is set before the tap, because the tap is what starts editing. EXPECT is used
  // since ASSERT cannot appear in a function that returns a value.
  std::shared_ptr<ZQRIDKeyboard> editIdNumber() {
    field = std::make_shared<uikit::TextField>(Rect{20, 100, 300, 40});
    auto keyboard = ZQRIDKeyboard::initWithFrame({0, 0, 375, 0});
    field->inputView = keyboard;
    page->view()->addSubview(field);
    EXPECT_TRUE(uikit::TouchInjector::tap(field));
    return keyboard;
  }
  static void press(const std::shared_ptr<ZQRIDKeyboard>& keyboard, int64_t tag) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(uikit::TouchInjector::tap(keyboard->viewWithTag(tag))) << tag;
  }
  std::shared_ptr<uikit::TextField> field;
};

TEST_F(IDKeyboardTest, KeysTypeDigitsAndXWithoutChecks) {
  auto keyboard = editIdNumber();
  ASSERT_TRUE(ScreenDriver::tap("1"));
  ASSERT_TRUE(ScreenDriver::tap("1"));
  press(keyboard, ZQRIDKeyboard::kZeroTag);
  ASSERT_TRUE(ScreenDriver::tap("X"));
  EXPECT_EQ(field->text(), "110X");
  press(keyboard, ZQRIDKeyboard::kXTag);
  EXPECT_EQ(field->text(), "110XX") << "the keyboard limits neither length nor place of X";
  // Seven deletes for five characters, so the last two meet an empty field and must do nothing.
  for (int i = 0; i < 7; ++i) press(keyboard, ZQRIDKeyboard::kDeleteTag);
  EXPECT_EQ(field->text(), "");
}

TEST_F(IDKeyboardTest, WithoutATextFieldNothingHappens) {
  auto keyboard = ZQRIDKeyboard::initWithFrame({0, 400, 375, 0});
  page->view()->addSubview(keyboard);
  auto typed = std::make_shared<uikit::TextField>(Rect{20, 100, 300, 40});
  page->view()->addSubview(typed);
  ASSERT_TRUE(uikit::TouchInjector::tap(typed));
  // The focused field does not have this keyboard as its input view, so the keys must not reach
  // it.
  press(keyboard, 5);
  press(keyboard, ZQRIDKeyboard::kXTag);
  EXPECT_EQ(typed->text(), "");
  auto close = std::dynamic_pointer_cast<uikit::Button>(keyboard->subviews()[2]);
  ASSERT_TRUE(close);
  ASSERT_TRUE(uikit::TouchInjector::tap(close));
  EXPECT_TRUE(typed->isFirstResponder());
}

TEST_F(IDKeyboardTest, CloseButtonEndsEditing) {
  auto keyboard = editIdNumber();
  auto close = std::dynamic_pointer_cast<uikit::Button>(keyboard->subviews()[2]);
  ASSERT_TRUE(close);
  ASSERT_TRUE(uikit::TouchInjector::tap(close));
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(IDKeyboardTest, KeySizesFollowTheWidth) {
  for (double width : {320.0, 414.0}) {
    auto keyboard = ZQRIDKeyboard::initWithFrame({0, 0, width, 100});
    EXPECT_EQ(keyboard->frame().height(), 260);
    EXPECT_NEAR(keyboard->buttonWidth(), width / 3, 1e-9);
    EXPECT_EQ(keyboard->buttonHeight(), 54);
    // Key 11 sits in the middle column of the fourth row: y = 44 + 3 * 54 = 206, and one more row
    // of 54 ends at the full height of 260.
    EXPECT_EQ(keyboard->viewWithTag(11)->frame(), (Rect{width / 3, 44 + 3 * 54, width / 3, 54}));
  }
  EXPECT_NEAR(ZQRIDKeyboard::initWithFrame({0, 0, 320, 0})->buttonWidth(), 106.67, 0.005);
  EXPECT_EQ(ZQRIDKeyboard::initWithFrame({0, 0, 414, 0})->buttonWidth(), 138);
}

TEST_F(IDKeyboardTest, LinesSeparateTheKeys) {
  auto keyboard = ZQRIDKeyboard::initWithFrame({0, 0, 375, 0});
  std::vector<std::pair<Rect, Color>> lines;
  for (auto& v : keyboard->subviews()) {
    if (v->className() == "View") lines.emplace_back(v->frame(), *v->backgroundColor);
  }
  // The comparison includes subview order. Columns fall at 375 / 3 = 125 and 250, rows 54 apart
  // from y 44, and the vertical lines span four rows, 4 * 54 = 216.
  const std::vector<std::pair<Rect, Color>> expected{
      {{0, 0, 375, 1}, Color::rgb(140, 140, 140)},
      {{125, 44, 0.5, 216}, Color::rgb(153, 153, 153)},
      {{250, 44, 0.5, 216}, Color::rgb(153, 153, 153)},
      {{0, 44, 375, 0.5}, Color::rgb(153, 153, 153)},
      {{0, 98, 375, 0.5}, Color::rgb(161, 161, 161)},
      {{0, 152, 375, 0.5}, Color::rgb(161, 161, 161)},
      {{0, 206, 375, 0.5}, Color::rgb(161, 161, 161)},
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qf::ui::test
