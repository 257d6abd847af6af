/*
 * Checks buttons, text fields and views, switches, segmented controls and scroll views from the
 * user's side and from the program's side. Each test puts its controls on a page shown in a
 * window, then sends touches through TouchInjector or calls a setter, and compares the events,
 * delegate calls and notifications that were recorded. A theme common to several tests is that a
 * change made by code is silent where the same change made by the user sends events. The delegates
 * and recorders are small structs that log what they are asked, and some refuse an edit on demand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

class ControlsTest : public UiFixture {
 protected:
  std::shared_ptr<ViewController> page = std::make_shared<ViewController>();
  std::shared_ptr<Window> window;
  // The base fixture is set up first, then the page is shown, so each test starts with a page in a
  // window. Focus depends on this: a field that is in no window cannot become first responder.
  void SetUp() override {
    UiFixture::SetUp();
    window = showWindow(page);
  }
  // Returns the pointer it was given with its concrete type, so a test can create a control, put
  // it on screen and keep it in one expression.
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> v) {
    page->view()->addSubview(v);
    return v;
  }
};

TEST_F(ControlsTest, ButtonLooksFollowStateWithNormalAsFallback) {
  auto b = std::make_shared<Button>(Rect{0, 0, 100, 40});
  auto normalBg = Image::solid(Color::rgb(37, 145, 255), {100, 40});
  auto disabledBg = Image::solid(Color::rgb(182, 196, 206), {100, 40});
  b->setTitle("Buy");
  b->setTitle("Selected", Selected);
  b->setTitleColor(Color::rgb(51, 51, 51));
  b->setTitleColor(Color::rgb(153, 153, 153), Disabled);
  b->setBackgroundImage(normalBg);
  b->setBackgroundImage(disabledBg, Disabled);

  // One combination of states and the looks it must give. Looks fall back one by one: a disabled
  // button has its own colour and background but no title of its own, so it shows "Buy" in the
  // disabled colour.
  struct Case {
    bool enabled, selected, highlighted;
    const char* title;
    Color color;
    std::shared_ptr<Image> background;
  };
  const Case cases[] = {
      {true, false, false, "Buy", Color::rgb(51, 51, 51), normalBg},
      {false, false, false, "Buy", Color::rgb(153, 153, 153), disabledBg},
      {true, true, false, "Selected", Color::rgb(51, 51, 51), normalBg},
      // Selected and highlighted falls back to selected before normal.
      {true, true, true, "Selected", Color::rgb(51, 51, 51), normalBg},
      {true, false, true, "Buy", Color::rgb(51, 51, 51), normalBg},
  };
  for (const auto& c : cases) {
    // Each case sets all three flags, so nothing carries over from the case before.
    b->setEnabled(c.enabled);
    b->setSelected(c.selected);
    b->setHighlighted(c.highlighted);
    EXPECT_EQ(b->currentTitle(), c.title);
    EXPECT_EQ(b->currentTitleColor(), c.color);
    // Compares pointers: the button must hand back the very image it was given for that state.
    EXPECT_EQ(b->currentBackgroundImage(), c.background);
  }
  b->setHighlighted(false);
  b->setSelected(false);
  b->setEnabled(false);
  EXPECT_EQ(b->describeContent(), "title=\"Buy\" disabled");
  b->setEnabled(true);
  b->setSelected(true);
  EXPECT_EQ(b->describeContent(), "title=\"Selected\" selected");
}

struct Recorder {
  std::vector<std::string> events;
  void on(const char* what) { events.push_back(what); }
};

TEST_F(ControlsTest, TouchesBecomeEventsAndDisabledOrGoneTargetsGetNothing) {
  auto b = add(std::make_shared<Button>(Rect{10, 100, 100, 40}));
  auto rec = std::make_shared<Recorder>();
  // The handler gets the recorder as an argument instead of capturing it. A captured shared
  // pointer would keep the recorder alive, and the check further down that it is gone would fail.
  b->addTarget<Recorder>(rec, [](Recorder& r, Control&) { r.on("down"); }, TouchDown);
  b->addTarget<Recorder>(rec, [](Recorder& r, Control&) { r.on("up"); }, TouchUpInside);
  b->addTarget<Recorder>(rec, [](Recorder& r, Control&) { r.on("outside"); }, TouchUpOutside);
  b->addTarget<Recorder>(rec, [](Recorder& r, Control&) { r.on("cancel"); }, TouchCancel);

  ASSERT_TRUE(TouchInjector::tap(b));
  EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(b->highlighted());

  rec->events.clear();
  ASSERT_TRUE(TouchInjector::began(b));
  EXPECT_TRUE(b->highlighted());
  // The point lies outside the 100 by 40 button whether it is read in the button's coordinates or
  // the window's, so the touch ends as "outside" and not "up".
  TouchInjector::ended(b, Point{300, 300});  // far outside
  EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "outside"}));

  rec->events.clear();
  TouchInjector::began(b);
  TouchInjector::cancelled(b);
  EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "cancel"}));

  // A disabled button takes no touch; the page's view underneath gets it.
  rec->events.clear();
  b->setEnabled(false);
  // The tap still returns true because another view took it; the empty log is what shows that the
  // button did not.
  EXPECT_TRUE(TouchInjector::tap(b));
  EXPECT_TRUE(rec->events.empty());

  // A target that is gone is skipped without harm.
  b->setEnabled(true);
  std::weak_ptr<Recorder> weak = rec;
  // Drops the last strong reference. That the weak pointer has then expired shows that the button
  // does not own its targets.
  rec.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(TouchInjector::tap(b));
}

TEST_F(ControlsTest, ButtonTakesItsTapBeforeTheTapRecogniserOfItsContainer) {
  // The views are nested: the button lies in the box and the box in the dimmed view that carries
  // the recogniser, so a touch on the button is also a touch inside the recogniser's view.
  auto dim = add(std::make_shared<View>(Rect{0, 0, 375, 667}));
  auto box = std::make_shared<View>(Rect{50, 200, 260, 150});
  auto button = std::make_shared<Button>(Rect{0, 100, 130, 50});
  dim->addSubview(box);
  box->addSubview(button);
  int dimTaps = 0, buttonTaps = 0;
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addAction([&](GestureRecognizer&) { ++dimTaps; });
  dim->addGestureRecognizer(tap);
  button->addAction([&](Control&) { ++buttonTaps; }, TouchUpInside);

  TouchInjector::tap(button);
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(dimTaps, 0);
  // The point is in the box's coordinates. The button starts at y 100 there, so y 10 misses it and
  // the tap goes to the recogniser.
  TouchInjector::tap(box, Point{10, 10});  // the box's own surface
  EXPECT_EQ(dimTaps, 1);
  // A touch that wanders off is no tap.
  TouchInjector::drag(box, {10, 10}, {10, 60});
  EXPECT_EQ(dimTaps, 1);
}

// Records and optionally refuses edits, as a page's field delegate would.
struct FieldDelegate : TextField::Delegate {
  std::vector<std::pair<TextRange, std::string>> asked;
  std::string refuse;
  size_t maxUnits = 100;
  bool shouldChangeCharacters(TextField& f, TextRange r, const std::string& s) override {
    // Recorded before the decision, so refused edits are in the list as well.
    asked.emplace_back(r, s);
    // An empty refuse means that no text is refused. Without that test, an edit that puts in no
    // text would match it.
    if (!refuse.empty() && s == refuse) return false;
    return f.selectedRange().location + s.size() <= maxUnits;
  }
};

TEST_F(ControlsTest, TextFieldEditsGoThroughShouldChangeWithUtf16Ranges) {
  auto field = add(std::make_shared<TextField>(Rect{0, 100, 200, 30}));
  auto delegate = std::make_shared<FieldDelegate>();
  field->setDelegate(delegate);
  int notes = 0;
  auto token = qf::platform::NotificationCenter::defaultCenter().addObserver(
      TextField::kTextDidChangeNotification, field.get(), [&](const qf::platform::Notification&) { ++notes; });

  field->setText("a😀b");  // the emoji counts as two units
  // "a" is one unit, the emoji two and "b" one, so the caret stands at 4, the end of the text.
  EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
  EXPECT_EQ(notes, 0);

  // Units 1 and 2 are exactly the emoji. Inserting "x" replaces them, which leaves "axb" with the
  // caret after the "x", at 2.
  field->setSelectedRange({1, 2});
  EXPECT_TRUE(field->insertText("x"));
  EXPECT_EQ(field->text(), "axb");
  EXPECT_EQ(field->selectedRange(), (TextRange{2, 0}));
  ASSERT_EQ(delegate->asked.size(), 1u);
  // The delegate is told the range as it was before the edit. It was asked once, so setText() did
  // not ask it.
  EXPECT_EQ(delegate->asked[0].first, (TextRange{1, 2}));

  // A caret inside the pair moves before it; a range grows to whole characters.
  field->setText("😀z");
  field->setSelectedRange({1, 0});
  EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
  // In "😀z" the emoji is units 0 and 1 and "z" is unit 2. The range starts in the middle of the
  // emoji and ends at 3, so its start moves back to 0 and its length becomes 3.
  field->setSelectedRange({1, 2});
  EXPECT_EQ(field->selectedRange(), (TextRange{0, 3}));

  // Backspace removes the whole pair before the caret.
  field->setSelectedRange({2, 0});
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_EQ(delegate->asked.back().first, (TextRange{0, 2}));
  EXPECT_EQ(field->text(), "z");

  delegate->refuse = "9";
  EXPECT_FALSE(field->insertText("9"));
  EXPECT_EQ(field->text(), "z");
  // The insertion of "x" and the backspace posted one each; both setText() calls and the refused
  // "9" posted none.
  EXPECT_EQ(notes, 2);

  field->setSelectedRange({0, 0});
  EXPECT_FALSE(field->deleteBackward());  // nothing before the caret, nobody asked
  // The three questions were the "x", the backspace and the refused "9".
  EXPECT_EQ(delegate->asked.size(), 3u);
}

// The return and clear keys ask the delegate first; a refusal leaves the
// field as it was and sends nothing.
// Text observers hear every change of the text, setText() included (which
// posts no notification), and never a refused edit.
TEST_F(ControlsTest, TextObserversHearEveryChangeSetTextIncluded) {
  auto field = add(std::make_shared<TextField>(Rect{0, 100, 200, 30}));
  auto delegate = std::make_shared<FieldDelegate>();
  field->setDelegate(delegate);
  std::vector<std::string> heard;
  // The observer reads the field's text inside the call, so what it records is the text after the
  // change. The id is kept because removal needs it.
  const auto id = field->addTextObserver([&](TextField& f) { heard.push_back(f.text()); });

  field->setText("12");
  EXPECT_TRUE(field->insertText("3"));
  delegate->refuse = "9";
  EXPECT_FALSE(field->insertText("9"));
  EXPECT_TRUE(field->deleteBackward());
  // The delegate in use does not override the clear question, and the default answer lets the
  // clear through.
  EXPECT_TRUE(field->clear());
  EXPECT_EQ(heard, (std::vector<std::string>{"12", "123", "12", ""}));

  field->removeTextObserver(id);
  field->setText("4");
  EXPECT_EQ(heard.size(), 4u);
}

TEST_F(ControlsTest, ReturnAndClearKeysHonourTheDelegatesRefusal) {
  struct Gate : TextField::Delegate {
    bool allowReturn = false, allowClear = false;
    int returnsAsked = 0, clearsAsked = 0;
    // The comma operator counts the question first and then returns the answer, so refused
    // requests are counted too.
    bool textFieldShouldReturn(TextField&) override { return ++returnsAsked, allowReturn; }
    bool textFieldShouldClear(TextField&) override { return ++clearsAsked, allowClear; }
  };
  struct Events {
    int exits = 0, changes = 0;
  };
  auto field = add(std::make_shared<TextField>(Rect{0, 100, 200, 30}));
  auto gate = std::make_shared<Gate>();
  auto events = std::make_shared<Events>();
  field->setDelegate(gate);
  field->addTarget<Events>(events, [](Events& e, Control&) { ++e.exits; }, EditingDidEndOnExit);
  field->addTarget<Events>(events, [](Events& e, Control&) { ++e.changes; }, EditingChanged);
  int notes = 0;
  auto token = qf::platform::NotificationCenter::defaultCenter().addObserver(
      TextField::kTextDidChangeNotification, field.get(), [&](const qf::platform::Notification&) { ++notes; });
  // Sets the text from code before anything is counted. The checks below still find no change
  // event and no notification, so this call sends neither.
  field->setText("13800138000");

  EXPECT_FALSE(field->pressReturn());
  EXPECT_FALSE(field->clear());
  EXPECT_EQ(field->text(), "13800138000");
  EXPECT_EQ(events->exits, 0);
  EXPECT_EQ(events->changes, 0);
  EXPECT_EQ(notes, 0);

  gate->allowReturn = gate->allowClear = true;
  // Return sends the exit event and does not touch the text; clearing changes the text and so
  // sends one change event and one notification.
  EXPECT_TRUE(field->pressReturn());
  EXPECT_EQ(events->exits, 1);
  EXPECT_TRUE(field->clear());
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(events->changes, 1);
  EXPECT_EQ(notes, 1);
  // Each key was asked about twice, once refused and once allowed.
  EXPECT_EQ(gate->returnsAsked, 2);
  EXPECT_EQ(gate->clearsAsked, 2);
}

TEST_F(ControlsTest, FocusMovesTheKeyboardAndNotifiesOncePerChange) {
  auto a = add(std::make_shared<TextField>(Rect{0, 100, 200, 30}));
  auto b = add(std::make_shared<TextField>(Rect{0, 200, 200, 30}));
  auto accessory = std::make_shared<View>(Rect{0, 0, 375, 44});
  b->inputAccessoryView = accessory;
  std::vector<std::string> seen;
  std::vector<double> heights;
  auto token = qf::platform::NotificationCenter::defaultCenter().addObserver(
      "", nullptr, [&](const qf::platform::Notification& n) {
        // The observer is bound to no sender, so its handler keeps just the notifications whose
        // names begin with "Keyboard".
        if (n.name.rfind("Keyboard", 0) == 0) {
          seen.push_back(n.name);
          // The end frame is a list of four numbers; the one at index 3 is the height.
          heights.push_back(n.userInfo["frameEnd"][3].get<double>());
        }
      });

  TouchInjector::tap(a);
  EXPECT_TRUE(a->isFirstResponder());
  EXPECT_TRUE(a->isEditing());
  // Moving the focus straight from one field to the other ends the first edit but does not hide
  // the keyboard in between: the list below has a second pair of show notifications and no hide
  // until endEditing().
  ASSERT_TRUE(b->becomeFirstResponder());
  EXPECT_FALSE(a->isEditing());
  page->view()->endEditing(true);
  EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{Keyboard::kWillShow, Keyboard::kDidShow, Keyboard::kWillShow,
                                            Keyboard::kDidShow, Keyboard::kWillHide, Keyboard::kDidHide}));
  EXPECT_EQ(heights[0], Keyboard::kHeight);
  // Entries 0 and 1 belong to the first show and entry 2 to the second, where the 44 points of the
  // accessory view are added to the keyboard's height.
  EXPECT_EQ(heights[2], Keyboard::kHeight + 44);
  EXPECT_FALSE(Keyboard::shared().isVisible());

  // A field that is not on screen cannot take the focus.
  auto offscreen = std::make_shared<TextField>();
  EXPECT_FALSE(offscreen->becomeFirstResponder());
}

TEST_F(ControlsTest, ATappedFieldBeginsEditingAfterItsTouchEventsWereSent) {
  auto field = add(std::make_shared<TextField>(Rect{0, 100, 200, 30}));
  std::vector<std::string> seen;
  // Builds a handler that logs its label and whether the field was being edited at that moment.
  // The label is captured by value because the handler is called long after note() has returned.
  auto note = [&](const char* what) {
    return [&seen, what, &field](Control&) { seen.push_back(std::string(what) + (field->isEditing() ? " editing" : "")); };
  };
  // The logging handlers are added before the one that ends the edit. In the second tap, that
  // order makes "down editing" come before "end".
  field->addAction(note("down"), TouchDown);
  field->addAction(note("up"), TouchUpInside);
  field->addAction(note("begin"), EditingDidBegin);
  field->addAction(note("end"), EditingDidEnd);
  // A page that ends the edit on every touch of a field being edited.
  field->addAction(
      [&field](Control&) {
        if (field->isEditing()) field->resignFirstResponder();
      },
      TouchDown | TouchUpInside);

  ASSERT_TRUE(TouchInjector::tap(field));
  // Neither touch event finds the field editing, so the handler that ends edits has nothing to do.
  // The edit begins after "up" has been sent.
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "begin editing"}));
  EXPECT_TRUE(field->isEditing()) << "the tap that began the edit does not end it";

  seen.clear();
  ASSERT_TRUE(TouchInjector::tap(field));
  // The touch down ends the old edit, so "up" finds the field idle and the same tap can begin a
  // new edit. "end" has no suffix because the field no longer counts as editing when that event is
  // sent.
  EXPECT_EQ(seen, (std::vector<std::string>{"down editing", "end", "up", "begin editing"}))
      << "a tap on a field being edited ends that edit and begins a new one";

  seen.clear();
  field->resignFirstResponder();
  // Resigning has just logged "end", which must not appear in the next comparison.
  seen.clear();
  ASSERT_TRUE(TouchInjector::began(field));
  TouchInjector::ended(field, Point{300, 300});
  EXPECT_EQ(seen, (std::vector<std::string>{"down"})) << "a touch that ends outside begins nothing";
  EXPECT_FALSE(field->isEditing());
}

TEST_F(ControlsTest, SwitchAndSegmentedControlReportChanges) {
  // Created with no width or height, yet the tap below reaches it: the switch brings its own size.
  auto sw = add(std::make_shared<Switch>(Rect{10, 100, 0, 0}));
  int switchEvents = 0;
  sw->addAction([&](Control&) { ++switchEvents; }, ValueChanged);
  TouchInjector::tap(sw);
  EXPECT_TRUE(sw->isOn());
  sw->setOn(false);
  // The tap sent the one event; setOn() from code sent none.
  EXPECT_EQ(switchEvents, 1);

  auto seg = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month"},
                                                    Rect{0, 300, 300, 30}));
  auto observer = std::make_shared<std::vector<int>>();
  // This observer hears changes of the index from code and from taps, unlike the ValueChanged
  // action below, which hears the tap alone.
  seg->observeSelectedIndex<std::vector<int>>(observer, [](std::vector<int>& o, SegmentedControl& s) {
    o.push_back(s.selectedSegmentIndex());
  });
  int valueChanged = 0;
  seg->addAction([&](Control&) { ++valueChanged; }, ValueChanged);
  seg->setSelectedSegmentIndex(0);
  // pointOfSegment() returns an optional, so the title must be one of the segments for the
  // dereference to be valid. "Month" is index 2.
  TouchInjector::tap(seg, *seg->pointOfSegment("Month"));
  TouchInjector::tap(seg, *seg->pointOfSegment("Month"));  // already selected
  seg->setSelectedSegmentIndex(7);
  // Index 0 came from code and 2 from the first tap. The second tap changed nothing and is not
  // reported, and 7 is past the last segment, so it becomes no selection.
  EXPECT_EQ(*observer, (std::vector<int>{0, 2, SegmentedControl::kNoSegment}));
  EXPECT_EQ(valueChanged, 1);
}

struct NoteDelegate : TextView::Delegate {
  std::vector<std::string> changes;
  // Allows up to 140 bytes for one insertion, so the run of 141 letters in the test is refused and
  // leaves no entry in changes.
  bool shouldChangeText(TextView&, TextRange, const std::string& s) override { return s.size() <= 140; }
  void textViewDidChange(TextView& v) override { changes.push_back(v.text()); }
};

TEST_F(ControlsTest, TextViewTakesLineFeedsThroughTheHookAndLabelsClearOnEmptyAttributedText) {
  auto note = add(std::make_shared<TextView>(Rect{0, 100, 300, 100}));
  auto delegate = std::make_shared<NoteDelegate>();
  note->setDelegate(delegate);
  TouchInjector::tap(note);
  ASSERT_TRUE(note->isFirstResponder());
  EXPECT_TRUE(note->insertText("hi"));
  EXPECT_TRUE(note->insertText("\n"));
  EXPECT_FALSE(note->insertText(std::string(141, 'x')));
  EXPECT_TRUE(note->deleteBackward());
  // The line feed is ordinary text here: it is added as one change and the backspace removes it as
  // another.
  EXPECT_EQ(delegate->changes, (std::vector<std::string>{"hi", "hi\n", "hi"}));
  // The delegate would allow "!", but a text view that is not editable turns it down anyway.
  note->editable = false;
  EXPECT_FALSE(note->insertText("!"));

  auto label = add(std::make_shared<Label>(Rect{0, 300, 200, 30}));
  AttributedString rate("8.5%");
  // Location 3 and length 1 pick out the percent sign.
  rate.addFont({3, 1}, Font::system(12));
  label->setAttributedText(rate);
  EXPECT_EQ(label->text(), "8.5%");
  ASSERT_TRUE(label->attributedText().has_value());
  label->setAttributedText(AttributedString(""));
  EXPECT_EQ(label->text(), "");
  // An empty attributed text leaves none set, instead of an attributed text of length zero.
  EXPECT_FALSE(label->attributedText().has_value());
}

struct ControlScrollLog : ScrollView::Delegate {
  std::vector<std::string> calls;
  void scrollViewDidScroll(ScrollView& s) override {
    calls.push_back("scroll " + std::to_string(static_cast<int>(s.contentOffset().y)));
  }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("end-animation"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "end-drag settling" : "end-drag");
  }
};

TEST_F(ControlsTest, ScrollViewOffsetsDelegatesAndSettling) {
  auto scroll = add(std::make_shared<ScrollView>(Rect{0, 64, 375, 300}));
  scroll->setContentSize({375, 1000});
  auto log = std::make_shared<ControlScrollLog>();
  scroll->setScrollDelegate(log);
  scroll->setContentOffset({0, 200}, true);
  // The offset has its final value at once and the delegate hears one scroll call; what waits for
  // the duration is the call that ends the animation.
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
  advance(ScrollView::kScrollAnimationDuration);
  // Pulled past the top, the content settles back when the finger lifts.
  TouchInjector::drag(page->view(), {100, 100}, {100, 400}, 1);
  // The finger moves down 300 from an offset of 200, which gives 200 - 300 = -100, above the top.
  // Lifting it brings the offset back to 0 and reports that as a scroll of its own.
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"scroll 200", "end-animation", "scroll -100", "end-drag settling",
                                                  "scroll 0"}));
  // The furthest offset is content size minus visible size: 1000 - 300 = 700 down and 375 - 375 =
  // 0 across.
  EXPECT_EQ(scroll->maximumOffset(), (Point{0, 700}));
}


// On the phone a drag that starts on a button in a list scrolls the list;
// the button loses the touch and does not fire.
TEST_F(ControlsTest, DragFromAButtonScrollsItsScrollView) {
  auto scroll = add(std::make_shared<ScrollView>(Rect{0, 64, 375, 300}));
  scroll->setContentSize({375, 1000});
  auto button = std::make_shared<Button>(Rect{16, 100, 343, 50});
  scroll->addSubview(button);
  int taps = 0;
  button->addAction([&](Control&) { ++taps; }, TouchUpInside);
  // The points are in the page's coordinates. The button's top is at 64 + 100 = 164 there, so y
  // 189 is its middle. The finger moves up by 80, which scrolls the content by 80.
  TouchInjector::drag(page->view(), {187, 189}, {187, 109}, 4);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 80}));
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(button->highlighted());
  // A still tap on it is still a tap.
  TouchInjector::tap(button);
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace qf::uikit::test
