/*
 * Drives text inputs, scroll views, table cells and page changes through simulated touches and
 * typing, then checks what their delegates and observers hear. The fixture puts an empty page in a
 * window for each test, and inputs are added to it so that taps can reach them. Small recording
 * classes write callbacks down as strings or counts, which lets a test compare the order of events
 * as well as their number. The edit menu and the keypad window are global, so tests must not leave
 * them behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/EditMenu.h"
#include "platform/ui/InputViewHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

// The menu is hidden at both ends because it is shared by all tests. The window and page are
// released before the base class tears down, so neither outlives the environment it was made in.
class InputViewsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    EditMenu::hide();
    page = std::make_shared<ViewController>();
    window = showWindow(page);
  }
  void TearDown() override {
    EditMenu::hide();
    window.reset();
    page.reset();
    UiFixture::TearDown();
  }
  std::shared_ptr<ViewController> page;
  std::shared_ptr<Window> window;
};

// A field that allows only copying, and no long press at all when asked.
class CopyOnlyField : public TextField {
 public:
  using TextField::TextField;
  bool canPerformAction(const std::string& action, const Responder*) const override { return action == "copy:"; }
  // Refuses any recogniser that asks while pressAllowed is false, not just the long press. A tap
  // still starts editing, as the long press test shows.
  bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return pressAllowed; }
  bool pressAllowed = true;
};

class ReturnWatcher : public TextField::Delegate {
 public:
  // Answering true lets the return key take effect, so the test can also expect one end-on-exit
  // event.
  bool textFieldShouldReturn(TextField&) override {
    ++returns;
    return true;
  }
  int returns = 0;
};

TEST_F(InputViewsTest, AnInputsOwnKeyboardIsOnScreenWhileItIsEdited) {
  auto field = std::make_shared<TextField>(Rect{20, 100, 300, 40});
  auto other = std::make_shared<TextField>(Rect{20, 200, 300, 40});
  auto pad = std::make_shared<View>(Rect{0, 0, 375, 200});
  auto bar = std::make_shared<View>(Rect{0, 0, 375, 44});
  field->inputView = pad;
  field->inputAccessoryView = bar;
  page->view()->addSubview(field);
  page->view()->addSubview(other);
  EXPECT_FALSE(InputViewHost::window());

  ASSERT_TRUE(TouchInjector::tap(field));
  auto host = InputViewHost::window();
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->isVisible());
  // The window sits at the bottom of a screen 667 high. Its height is the pad plus the bar, 200 +
  // 44 = 244, so it starts at 423, with the bar on top and the pad 44 below.
  EXPECT_EQ(host->frame(), (Rect{0, 667 - 244, 375, 244}));
  EXPECT_EQ(bar->frame().y(), 0);
  EXPECT_EQ(pad->frame().y(), 44);
  // Both views pass unhandled events on to the field they serve, not to the window that shows
  // them.
  EXPECT_EQ(pad->nextResponder(), field);
  EXPECT_EQ(bar->nextResponder(), field);
  EXPECT_TRUE(TouchInjector::tap(pad)) << "a person can touch it";

  // This field has no input view of its own, so moving the focus must remove the window and detach
  // the pad from it.
  ASSERT_TRUE(TouchInjector::tap(other));
  EXPECT_FALSE(InputViewHost::window()) << "the next input has the system keyboard";
  EXPECT_FALSE(pad->superview());
}

// A new process start leaves no keypad behind: neither its window nor its
// views, which still answer to the old field.
TEST_F(InputViewsTest, ANewProcessStartDropsTheKeypadWindowAndItsViews) {
  auto field = std::make_shared<TextField>(Rect{20, 100, 300, 40});
  auto pad = std::make_shared<View>(Rect{0, 0, 375, 200});
  field->inputView = pad;
  page->view()->addSubview(field);
  ASSERT_TRUE(TouchInjector::tap(field));
  // Held weakly, since a strong pointer here would itself keep the window alive and the expiry
  // check below could not pass. The pad is held strongly, so that its detachment can be checked
  // afterwards.
  std::weak_ptr<Window> oldHost = InputViewHost::window();
  ASSERT_FALSE(oldHost.expired());

  restart();
  EXPECT_FALSE(InputViewHost::window());
  EXPECT_TRUE(oldHost.expired());
  EXPECT_FALSE(pad->superview());
  EXPECT_FALSE(pad->window());
}

TEST_F(InputViewsTest, TypingALineEndInAFieldIsTheReturnKey) {
  auto field = std::make_shared<TextField>(Rect{20, 100, 300, 40});
  auto watcher = std::make_shared<ReturnWatcher>();
  field->setDelegate(watcher);
  field->setText("12");
  int exits = 0;
  // Counts end-on-exit events, to show that one line end brings exactly one of them along with one
  // question to the delegate.
  field->addAction([&](Control&) { ++exits; }, EditingDidEndOnExit);
  EXPECT_TRUE(field->insertText("\n"));
  // The line end is consumed as a key press and never becomes part of the text.
  EXPECT_EQ(field->text(), "12");
  EXPECT_EQ(watcher->returns, 1);
  EXPECT_EQ(exits, 1);

  auto view = std::make_shared<TextView>(Rect{20, 100, 300, 80});
  EXPECT_TRUE(view->insertText("\n"));
  EXPECT_EQ(view->text(), "\n") << "a text view takes the line";
}

// What a text view's delegate hears, in order.
class SelectionLog : public TextView::Delegate {
 public:
  void textViewDidChange(TextView& view) override { events.push_back("change " + view.text()); }
  void textViewDidChangeSelection(TextView& view) override {
    // Logs the caret's location only; the length of the selection is not recorded.
    events.push_back("selection " + std::to_string(view.selectedRange().location));
  }
  std::vector<std::string> events;
};

TEST_F(InputViewsTest, ATextViewReportsEverySelectionMoveAfterTheChange) {
  auto view = std::make_shared<TextView>(Rect{20, 100, 300, 80});
  auto log = std::make_shared<SelectionLog>();
  view->setDelegate(log);
  page->view()->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  ASSERT_TRUE(driver::ScreenDriver::type("ab"));
  view->setSelectedRange({1, 0});
  // Repeats the same range on purpose: it must add no event.
  view->setSelectedRange({1, 0});
  ASSERT_TRUE(driver::ScreenDriver::backspace());
  // The text is already "b" after the backspace. The only event is the caret going from 0 to 1,
  // with no "change" for text set by code.
  view->setText("b");
  EXPECT_EQ(log->events, (std::vector<std::string>{"change a", "selection 1", "change ab", "selection 2", "selection 1",
                                                   "change b", "selection 0", "selection 1"}))
      << "the same place twice is no move; setText moves the caret to the end";
}

TEST_F(InputViewsTest, ATextViewsContentHeightFollowsItsWrappedLines) {
  // Font 10: lines of 12; 300 wide less the insets leaves 290, 58 Latin characters at most a line.
  auto view = std::make_shared<TextView>(Rect{0, 0, 300, 40});
  view->font = Font::system(10);
  struct Case {
    std::string text;
    double height;
  };
  // The height is the lines plus 16 of insets. Empty text still counts as one line, 12 + 16 = 28;
  // 60 characters pass the 58 that fit and make two lines, 24 + 16 = 40; three short lines make
  // 52.
  for (const auto& c : {Case{"", 28}, Case{"a", 28}, Case{std::string(50, 'a'), 28}, Case{std::string(60, 'a'), 40},
                        Case{"a\nb\nc", 52}}) {
    view->setText(c.text);
    EXPECT_DOUBLE_EQ(view->contentHeight(), c.height) << c.text;
    EXPECT_DOUBLE_EQ(view->contentSize().height, c.height) << c.text;
  }
  // Follows the last case, so the text becomes four lines: 4 * 12 + 16 = 64.
  view->insertText("\nd");
  EXPECT_DOUBLE_EQ(view->contentSize().height, 64) << "typing resizes the content too";
}

TEST_F(InputViewsTest, ALongPressOffersTheActionsTheInputAllows) {
  auto field = std::make_shared<CopyOnlyField>(Rect{20, 100, 300, 40});
  page->view()->addSubview(field);
  auto press = [&] {
    // A failed ASSERT inside a lambda leaves only the lambda, so the test itself would carry on.
    ASSERT_TRUE(TouchInjector::began(field));
    // The finger rests for 0.6 seconds between going down and up, long enough to count as a long
    // press.
    advance(0.6);
    TouchInjector::ended(field);
  };
  press();
  EXPECT_TRUE(EditMenu::isVisible());
  EXPECT_EQ(EditMenu::items(), std::vector<std::string>{"copy:"});
  EditMenu::hide();

  field->pressAllowed = false;
  press();
  EXPECT_FALSE(EditMenu::isVisible());
  ASSERT_TRUE(TouchInjector::tap(field));
  EXPECT_TRUE(field->isFirstResponder()) << "a tap still edits";
  // Ends the editing begun by the tap, so that no field keeps the focus when the test finishes.
  field->forceResign();
}

TEST_F(InputViewsTest, CellMarginsCanBeZeroForEveryCell) {
  auto cell = std::make_shared<TableViewCell>();
  EXPECT_EQ(cell->layoutMargins(), (EdgeInsets{8, 16, 8, 16}));
  cell->setLayoutMargins({1, 2, 3, 4});
  // The switch applies to all cells and hides each cell's own margins without erasing them. It
  // must be turned off again, or later tests would see zero margins; the checks in between are
  // EXPECTs, so a failure does not skip that.
  TableViewCell::setAllLayoutMarginsZero(true);
  EXPECT_EQ(cell->layoutMargins(), EdgeInsets{});
  TableViewCell::setAllLayoutMarginsZero(false);
  EXPECT_EQ(cell->layoutMargins(), (EdgeInsets{1, 2, 3, 4}));
}

// Records what a scroll view tells its observers.
class InputScrollLog : public ScrollView::Observer {
 public:
  // Offsets are logged as whole points: the cast drops any fraction.
  void scrollViewContentOffsetDidChange(ScrollView& s) override { events.push_back("offset " + std::to_string(int(s.contentOffset().y))); }
  void scrollViewContentSizeDidChange(ScrollView& s) override {
    events.push_back("size " + std::to_string(int(s.contentSize().height)));
  }
  void scrollViewDragDidEnd(ScrollView& s) override { events.push_back("drag end " + std::to_string(int(s.contentOffset().y))); }
  std::vector<std::string> events;
};

TEST_F(InputViewsTest, ScrollObserversHearOfOffsetSizeAndTheEndOfADragBeforeTheContentSettles) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 600});
  page->view()->addSubview(scroll);
  auto log = std::make_shared<InputScrollLog>();
  scroll->addObserver(log);
  scroll->setContentSize({375, 1000});
  // Setting the same size again must stay silent, so "size 1000" is expected once.
  scroll->setContentSize({375, 1000});
  // The finger moves down 50 points in two steps of 25. Starting from the top, that pulls the
  // offset to -25 and then -50. The drag's end is reported at -50, before the content returns to
  // 0.
  ASSERT_TRUE(TouchInjector::drag(page->view(), {100, 100}, {100, 150}, 2));
  EXPECT_EQ(log->events, (std::vector<std::string>{"size 1000", "offset -25", "offset -50", "drag end -50", "offset 0"}));
  scroll->removeObserver(log.get());
  scroll->setContentOffset({0, 10});
  // Still the five events from before: the new offset goes unheard once the observer is removed.
  EXPECT_EQ(log->events.size(), 5u);
}

// Counts the notices a view gets that its page goes away.
class GoingAwayView : public View {
 public:
  using View::View;
  void pageWillGoAway() override { ++notices; }
  int notices = 0;
};

TEST_F(InputViewsTest, ViewsHearWhenTheirPageIsPoppedOrDismissedNotWhenCovered) {
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  window->setRootViewController(nav);
  auto form = std::make_shared<ViewController>();
  nav->push(form, false);
  // Placed two levels below the page's view, so the notice must travel down the whole view tree
  // and not just to direct subviews.
  auto inner = std::make_shared<GoingAwayView>(Rect{0, 0, 10, 10});
  auto holder = std::make_shared<View>(Rect{0, 0, 100, 100});
  holder->addSubview(inner);
  form->view()->addSubview(holder);

  // Covers the form twice, first with a pushed page and then with a presented one, and uncovers it
  // each time. The form itself stays on the stack throughout, so no notice is due.
  nav->push(std::make_shared<ViewController>(), false);
  nav->pop(false);
  nav->present(std::make_shared<ViewController>(), false);
  runUntilIdle();
  nav->dismiss(false);
  runUntilIdle();
  EXPECT_EQ(inner->notices, 0);
  // Now the form is on top, so this pop removes it. The notice is expected at once, without
  // running the loop first.
  nav->pop(false);
  EXPECT_EQ(inner->notices, 1);

  auto sheet = std::make_shared<ViewController>();
  auto onSheet = std::make_shared<GoingAwayView>(Rect{0, 0, 10, 10});
  sheet->view()->addSubview(onSheet);
  nav->present(sheet, false);
  runUntilIdle();
  // A dismissed page gives the same notice as a popped one, here checked after the loop has run.
  sheet->dismiss(false);
  runUntilIdle();
  EXPECT_EQ(onSheet->notices, 1);
}

}  // namespace
}  // namespace qf::uikit::test
