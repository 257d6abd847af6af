/*
 * Checks the number keypads that replace the system keyboard for an amount field, along with the
 * delete glyph and the bar above the keys. editAmount puts a field on the page with a keypad as
 * its input view and taps it to start editing; press then taps keys by tag. The keypad changes the
 * field being edited after asking the field's delegate, which FieldOwner records and can refuse.
 * Tests must end editing, because the first responder is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/InputViewHost.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "tests/ui/PathText.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/KeyBoardDeleteView.h"
#include "ui/ZQRInputAccessoryView.h"
#include "ui/ZQRKeyboardNumber.h"
#include "ui/ZQRNumberKeyBoard.h"
#include "ui/ZQRTextFieldForbid.h"

namespace qf::ui::test {
namespace {

using uikit::Color;
using uikit::Point;
using uikit::Rect;

const Color kPressed = Color::rgb(219, 219, 219);

// Records what the field is asked and can refuse one key.
class FieldOwner : public uikit::TextField::Delegate {
 public:
  bool shouldChangeCharacters(uikit::TextField&, uikit::TextRange, const std::string& s) override {
    asked.push_back(s);
    // The default "-" is a text that no key enters, so nothing is refused until a test sets
    // another value.
    return s != refuse;
  }
  bool textFieldShouldReturn(uikit::TextField&) override {
    ++returns;
    return true;
  }
  std::vector<std::string> asked;
  std::string refuse = "-";
  int returns = 0;
};

class AmountKeypadTest : public UiComponentsFixture {
 public:
  void TearDown() override {
    // A test that stopped early may leave its field in editing; resigning here keeps the next test
    // from inheriting that field and its keypad.
    if (auto r = uikit::Responder::currentFirstResponder()) r->forceResign();
    UiComponentsFixture::TearDown();
  }
  // An amount field on the page with the keypad as its input view, being edited.
  template <class K = ZQRKeyboardNumber>
  std::shared_ptr<K> editAmount(bool point, int64_t limit, const std::string& text = "") {
    field = std::make_shared<ZQRTextFieldForbid>(Rect{20, 100, 300, 40});
    owner = std::make_shared<FieldOwner>();
    field->setDelegate(owner);
    field->setText(text);
    // Made with a zero frame, as the pages make it.
    auto keypad = K::template make<K>(Rect{});
    // The height is fixed at 216 even for an empty frame; the width stays 0 until the keypad is
    // shown.
    EXPECT_EQ(keypad->frame(), (Rect{0, 0, 0, 216}));
    // Left alone when false, so those cases also check that the point is off by default.
    if (point) keypad->setKeyboardPoint(true);
    keypad->setLimitNumberCount(limit);
    field->inputView = keypad;
    page->view()->addSubview(field);
    window->layoutIfNeeded();
    EXPECT_TRUE(uikit::TouchInjector::tap(field));
    EXPECT_TRUE(field->isFirstResponder());
    return keypad;
  }
  static std::shared_ptr<KeyView> key(const std::shared_ptr<ZQRKeyboardNumber>& keypad, int64_t tag) {
    // Gives null when no view has the tag or the view is not a key.
    return std::dynamic_pointer_cast<KeyView>(keypad->viewWithTag(tag));
  }
  // Taps the key as a finger would; "dele" and "." by their places.
  static void press(const std::shared_ptr<ZQRKeyboardNumber>& keypad, const std::string& k) {
    // On this keypad tags run row by row: 1 to 9 are the digits, then the point, zero and delete
    // in the last row. ZQRNumberKeyBoard arranges its keys differently, so this mapping does not
    // fit it.
    int64_t tag = k == "dele" ? 12 : k == "." ? 10 : k == "0" ? 11 : std::stoi(k);
    ASSERT_TRUE(uikit::TouchInjector::tap(key(keypad, tag))) << k;
  }

  std::shared_ptr<ZQRTextFieldForbid> field;
  std::shared_ptr<FieldOwner> owner;
};

TEST_F(AmountKeypadTest, GeometryOnA375PointScreen) {
  auto keypad = ZQRKeyboardNumber::init();
  EXPECT_EQ(keypad->frame(), (Rect{0, 0, 375, 216}));
  EXPECT_DOUBLE_EQ(keypad->buttonWide(), 124.5);
  EXPECT_DOUBLE_EQ(keypad->buttonHight(), 53.5);
  EXPECT_EQ(keypad->getKeyViewTag({130, 60}), 5);
  // Key 5 is in the second column and second row: x is one key width plus 0.5, y is one key height
  // plus 1. The point 130, 60 asked for above lies inside this frame.
  EXPECT_EQ(key(keypad, 5)->frame(), (Rect{125, 54.5, 124.5, 53.5}));
  EXPECT_EQ(key(keypad, 12)->KEY, "dele");
  EXPECT_EQ(key(keypad, 10)->KEY, "") << "the point is off";
  EXPECT_EQ(keypad->backgroundColor, Color::rgb(170, 170, 170));
}

struct KeyCase {
  const char* name;
  bool point;
  int64_t limit;
  std::string start;
  // Left empty, the cursor stays where the start of editing put it.
  std::optional<size_t> cursor;
  std::vector<std::string> keys;
  std::string expected;
};

// A key is refused when its result would break a rule. With the point on, at most two decimals may
// follow it: a point in "1234" after the 1 would leave three and is dropped, after the 2 it gives
// 12.34. Once two decimals are there, a digit is refused even in front of the point. A limit of 12
// stops digits and the point but not delete, and 0 means no limit.
TEST_F(AmountKeypadTest, KeysFollowTheAmountRules) {
  const KeyCase cases[] = {
      {"two decimals at most", true, 12, "", {}, {"1", "2", ".", "5", "0", "7"}, "12.50"},
      {"point on empty", true, 12, "", {}, {"."}, "0."},
      {"delete clears 0.", true, 12, "", {}, {".", "dele"}, ""},
      {"second point", true, 12, "", {}, {"1", ".", "."}, "1."},
      {"point anywhere once", true, 12, "1.5", 0, {"."}, "1.5"},
      {"no leading zero", false, 12, "", {}, {"0", "1", "0"}, "10"},
      {"point key off", false, 12, "1", {}, {"."}, "1"},
      {"zero first with point", true, 12, "", {}, {"0", "."}, "0."},
      {"leading zeros with point", true, 12, "", {}, {"0", "0", "7"}, "007"},
      {"full field", true, 12, "123456789012", {}, {"3", ".", "dele"}, "12345678901"},
      {"delete on empty", true, 12, "", {}, {"dele"}, ""},
      {"no limit", true, 0, "123456789012", {}, {"3"}, "1234567890123"},
      {"point leaving three decimals", true, 12, "1234", 1, {"."}, "1234"},
      {"point leaving two decimals", true, 12, "1234", 2, {"."}, "12.34"},
      {"digit after two decimals", true, 12, "1.23", 0, {"5"}, "1.23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto keypad = editAmount(c.point, c.limit, c.start);
    if (c.cursor) field->setSelectedRange({*c.cursor, 0});
    for (const auto& k : c.keys) press(keypad, k);
    EXPECT_EQ(field->text(), c.expected);
    // Ends editing and removes the field, so the next case's tap reaches its own field and brings
    // up its own keypad.
    field->forceResign();
    field->removeFromSuperview();
  }
}

TEST_F(AmountKeypadTest, KeysGoThroughTheFieldsChangeHook) {
  auto keypad = editAmount(true, 12);
  // The field asks about the 5 and drops it. Delete is asked as an empty replacement, is allowed,
  // and removes the 1.
  owner->refuse = "5";
  press(keypad, "1");
  press(keypad, "5");
  press(keypad, "dele");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(owner->asked, (std::vector<std::string>{"1", "5", ""}));
}

// Highlight and entry follow the finger, not the key first touched: sliding from 5 to 6 moves the
// highlight and enters 6.
TEST_F(AmountKeypadTest, TheKeyUnderTheFingerWhenItLiftsIsEntered) {
  auto keypad = editAmount(true, 12);
  auto five = key(keypad, 5), six = key(keypad, 6);
  ASSERT_TRUE(uikit::TouchInjector::began(five));
  EXPECT_EQ(five->backgroundColor, kPressed);
  Point onSix = six->center();
  ASSERT_TRUE(uikit::TouchInjector::moved(keypad, onSix));
  EXPECT_EQ(six->backgroundColor, kPressed);
  EXPECT_EQ(five->backgroundColor, Color::white());
  ASSERT_TRUE(uikit::TouchInjector::ended(keypad, onSix));
  EXPECT_EQ(field->text(), "6");
  EXPECT_EQ(six->backgroundColor, Color::white());

  // Lifted above the keypad: no key has the tag the place gives.
  ASSERT_TRUE(uikit::TouchInjector::began(five));
  ASSERT_TRUE(uikit::TouchInjector::moved(keypad, {130, -30}));
  EXPECT_EQ(five->backgroundColor, Color::white()) << "leaving the keypad puts the keys to rest";
  uikit::TouchInjector::ended(keypad, Point{130, -30});
  EXPECT_EQ(field->text(), "6");
  // Lifted left of it, level with the first row: that place gives "3".
  ASSERT_TRUE(uikit::TouchInjector::began(five));
  // Tags follow row * 3 + column + 1, as 5 is 1 * 3 + 1 + 1. One column left of the keypad in row
  // 1 that gives 1 * 3 - 1 + 1 = 3, a key that exists.
  uikit::TouchInjector::moved(keypad, {-10, 60});
  uikit::TouchInjector::ended(keypad, Point{-10, 60});
  EXPECT_EQ(field->text(), "63");
}

TEST_F(AmountKeypadTest, ThePointKeyOffNeitherShowsNorHighlights) {
  auto keypad = editAmount(false, 12, "1");
  auto point = key(keypad, 10);
  EXPECT_FALSE(point->userInteractionEnabled);
  ASSERT_EQ(point->subviews().size(), 1u);
  EXPECT_TRUE(point->subviews()[0]->hidden);
  Color before = *point->backgroundColor;
  ASSERT_TRUE(uikit::TouchInjector::began(point));
  EXPECT_EQ(point->backgroundColor, before);
  // The whole touch passes without the delegate being asked, so the key is inert and not merely
  // refused by the field.
  ASSERT_TRUE(uikit::TouchInjector::ended(point));
  EXPECT_EQ(field->text(), "1");
  EXPECT_EQ(owner->asked.size(), 0u);
}

// The keypad here is an ordinary subview and the edited field uses another keyboard. It must not
// type into whichever field happens to be first responder, though its keys still take touches and
// return to white.
TEST_F(AmountKeypadTest, AKeypadThatServesNoInputEntersNothing) {
  auto keypad = ZQRKeyboardNumber::init();
  keypad->setFrame({0, 400, 375, 216});
  page->view()->addSubview(keypad);
  auto typed = std::make_shared<uikit::TextField>(Rect{20, 100, 300, 40});
  page->view()->addSubview(typed);
  ASSERT_TRUE(uikit::TouchInjector::tap(typed));
  ASSERT_TRUE(uikit::TouchInjector::tap(key(keypad, 5)));
  EXPECT_EQ(typed->text(), "");
  EXPECT_EQ(key(keypad, 5)->backgroundColor, Color::white());
}

TEST_F(AmountKeypadTest, ConfirmKeyIsTheReturnKeyAndEveryKeyHighlights) {
  auto keypad = editAmount<ZQRNumberKeyBoard>(false, 0);
  EXPECT_EQ(key(keypad, 3)->KEY, "dele");
  EXPECT_EQ(key(keypad, 12)->nomolColor(), Color::rgb(0, 0, 255));
  // Covers delete and confirm too. The touches are cancelled, not ended, so none of the twelve
  // enters anything, which the later text "94" confirms.
  for (int64_t tag = 1; tag <= 12; ++tag) {
    auto k = key(keypad, tag);
    ASSERT_TRUE(uikit::TouchInjector::began(k));
    EXPECT_EQ(k->backgroundColor, kPressed) << tag;
    uikit::TouchInjector::cancelled(k);
  }
  // Tags are places, not digits, on this keypad: 10 is the 9 and 5 is the 4.
  ASSERT_TRUE(uikit::TouchInjector::tap(key(keypad, 10)));
  ASSERT_TRUE(uikit::TouchInjector::tap(key(keypad, 5)));
  ASSERT_TRUE(ScreenDriver::tap("确认"));
  EXPECT_EQ(field->text(), "94");
  EXPECT_EQ(owner->returns, 1);
  ASSERT_TRUE(uikit::TouchInjector::tap(key(keypad, 3)));
  EXPECT_EQ(field->text(), "9");
}

// In a 30-point square the outline is a box from x 10 to 30 with a tip at 0, 15 on the left, and
// the cross runs from 15 to 25 between a quarter and three quarters of the height. Pressed, the
// outline is filled and the cross white; at rest the outline is stroked and the cross black.
TEST_F(AmountKeypadTest, DeleteGlyphPaths) {
  for (bool pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    auto glyph = std::make_shared<KeyBoardDeleteView>(Rect{0, 0, 30, 30});
    glyph->setHielight(pressed);
    // The context records the drawing operations, so shapes and colours can be compared without
    // reading pixels.
    uikit::DrawingContext context(glyph->bounds());
    glyph->drawRect(context, glyph->bounds());
    const auto& ops = context.operations();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, pressed ? uikit::DrawingContext::Operation::Kind::Fill : uikit::DrawingContext::Operation::Kind::Stroke);
    EXPECT_EQ(pathText(ops[0].path), "M10,0 L30,0 L30,30 L10,30 L0,15 Z");
    EXPECT_EQ(ops[0].state.lineJoin, uikit::LineJoin::Round);
    EXPECT_EQ(pathText(ops[1].path), "M15,7.5 L25,22.5");
    EXPECT_EQ(pathText(ops[2].path), "M15,22.5 L25,7.5");
    EXPECT_EQ(ops[2].state.strokeColor, pressed ? Color::white() : Color::black());
  }
}

TEST_F(AmountKeypadTest, AccessoryBarClosesTheKeyboard) {
  // Made with a frame the bar is bare; the plain init builds the 375 by 44 bar with its close
  // button.
  EXPECT_TRUE(ZQRInputAccessoryView::initWithFrame({0, 0, 375, 44})->subviews().empty());
  auto bar = ZQRInputAccessoryView::init();
  EXPECT_EQ(bar->frame(), (Rect{0, 0, 375, 44}));
  auto keypad = ZQRKeyboardNumber::init();
  field = std::make_shared<ZQRTextFieldForbid>(Rect{20, 100, 300, 40});
  field->inputView = keypad;
  field->inputAccessoryView = bar;
  page->view()->addSubview(field);
  ASSERT_TRUE(uikit::TouchInjector::tap(field));
  auto host = uikit::InputViewHost::window();
  ASSERT_TRUE(host);
  // The host window sits at the bottom of the 667-point screen and holds bar and keypad: y is 407
  // and the height 44 + 216 = 260.
  EXPECT_EQ(host->frame(), (Rect{0, 667 - 216 - 44, 375, 260}));
  // Both views live in the host window, yet their responder chain leads to the field being edited.
  EXPECT_EQ(keypad->nextResponder(), field);
  EXPECT_EQ(bar->nextResponder(), field);
  // The button is found by its position in the view tree, so the class name is checked before it
  // is tapped.
  auto close = bar->subviews().front()->subviews().back();
  ASSERT_EQ(close->className(), "Button");
  ASSERT_TRUE(ScreenDriver::tapView(close));
  EXPECT_FALSE(field->isFirstResponder());
  // With nothing being edited the host window itself must be gone, not just emptied.
  EXPECT_FALSE(uikit::InputViewHost::window());
}

}  // namespace
}  // namespace qf::ui::test
