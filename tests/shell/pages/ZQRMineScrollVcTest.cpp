/*
 * Checks the scrolling form page: how its running offset off becomes a content height and a footer
 * position, how a keyboard lifts the form, and how taps, text changes and drags are passed on. The
 * keyboard, field and text events are posted to the default notification center, as the page
 * listens there; touches are injected on the shown page. Pages are made by shown(), so they have
 * been laid out on a 375 by 667 screen before anything is measured. The expected numbers in the
 * case tables rest on that size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/pages/ZQRMineScrollVc.h"
#include "tests/shell/pages/PagesFixture.h"

namespace qf::shell::testing {
namespace {

// Records each lift with the time of the run loop, so a test can check both its size and how soon
// it came.
class FormPage : public ZQRMineScrollVc {
 public:
  std::string className() const override { return "ZQRCardVc"; }
  void upTxt(double lift) override { lifts.push_back({lift, platform::RunLoop::main().now()}); }
  struct Lift {
    double value;
    double at;
  };
  std::vector<Lift> lifts;
};

class FormPageTest : public PagesFixture {
 protected:
  std::shared_ptr<FormPage> shown() {
    auto page = std::make_shared<FormPage>();
    showStack({page});
    return page;
  }
  // Posts a keyboard docked at the bottom of a screen 667 high: a height of 216 gives a frame from
  // y 451 down to 667.
  static void keyboard(const char* name, double height) {
    platform::NotificationCenter::defaultCenter().post(
        name, {}, {{"frameEnd", {0, 667 - height, 375, height}}, {"duration", 0.25}});
  }
};

TEST_F(FormPageTest, ContentAlwaysScrolls) {
  struct Case {
    double off;
    double extra;
    double height;
  };
  // The height is the larger of off and 667 - extra, plus 1, so the content is taller than its
  // space and can scroll. 300 with extra 100 gives 567 + 1 = 568; 600 with extra 100 gives 600 + 1
  // = 601.
  for (const auto& c :
       {Case{300, 0, 668}, Case{667, 0, 668}, Case{700, 0, 701}, Case{300, 100, 568}, Case{600, 100, 601}}) {
    SCOPED_TRACE(c.off + c.extra / 1000);
    auto page = shown();
    EXPECT_EQ(page->off, 10);
    page->off = c.off;
    page->handleContentSizeWithOff(c.extra);
    EXPECT_EQ(page->scroll->contentSize().height, c.height);
    EXPECT_EQ(page->scroll->contentSize().width, 375);
    EXPECT_EQ(page->off, c.height);
  }
  auto page = shown();
  page->off = 300;
  page->handleContentSize();
  // off takes over the new height, so calling again adds another point: 300 becomes 668, then 669.
  page->handleContentSize();
  EXPECT_EQ(page->off, 669);
  EXPECT_EQ(page->scroll->frame(), (uikit::Rect{0, 0, 375, 667}));
  EXPECT_EQ(page->scroll->backgroundColor, uikit::Color::rgb(243, 244, 248));
}

TEST_F(FormPageTest, TheFooterFollowsTheRowsOrSitsAtTheBottom) {
  struct Case {
    bool navHidden;
    double off;
    double scrolled;
    double y;
  };
  // The resting place is 573 without a navigation bar and 44 higher, 529, with one. Rows that
  // reach further push the footer down to their end, so 600 stays 600. The end is compared as it
  // appears on screen: scrolled by 100, 600 counts as 500 and the footer takes 529.
  const Case cases[] = {
      {true, 300, 0, 573},  {true, 573, 0, 573},  {true, 600, 0, 600},    {false, 300, 0, 529},
      {false, 529, 0, 529}, {false, 600, 0, 600}, {false, 600, 100, 529},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.navHidden) + " " + std::to_string(c.off));
    auto page = shown();
    // Gives the scroll view enough content for the offset of the next line to be a valid position.
    page->scroll->setContentSize({375, 2000});
    page->scroll->setContentOffset({0, c.scrolled});
    page->off = c.off;
    page->configFooterWithNavHiden(c.navHidden);
    ASSERT_TRUE(page->footer());
    EXPECT_EQ(page->footer()->superview(), page->scroll);
    EXPECT_EQ(page->footer()->frame().origin.y, c.y);
    EXPECT_EQ(page->footer()->frame().height(), 74);
    EXPECT_EQ(page->off, c.y + 74);
  }
}

TEST_F(FormPageTest, ATallKeyboardLiftsTheFormAndHidingItDropsTheLift) {
  struct Case {
    double formBottom;
    double keyboard;
    double inset;  // 0: nothing lifted
  };
  // Free space below the form: 667 + 64 - form bottom.
  const Case cases[] = {{400, 216, 0}, {400, 331, 0}, {400, 400, 133}, {600, 216, 149}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formBottom * 1000 + c.keyboard);
    auto page = shown();
    page->configKeyBoardObseverWithOff(c.formBottom);
    // Showing the page may have left animation records; without this the first record would not
    // have to be the one of the keyboard.
    uikit::ViewAnimation::clearRecords();
    const double start = loop().now();
    keyboard(uikit::Keyboard::kDidShow, c.keyboard);
    advance(1);
    EXPECT_EQ(page->scroll->contentInset.bottom, c.inset);
    EXPECT_EQ(page->upAdd(), c.inset);
    if (c.inset == 0) {
      EXPECT_TRUE(page->lifts.empty());
      continue;
    }
    ASSERT_EQ(page->lifts.size(), 1u);
    // The hook is told 64 more than the inset: 133 arrives as 197.
    EXPECT_EQ(page->lifts[0].value, c.inset + 64);
    EXPECT_LE(page->lifts[0].at - start, 0.25);
    ASSERT_FALSE(uikit::ViewAnimation::records().empty());
    EXPECT_EQ(uikit::ViewAnimation::records().front().duration, 0.25);
    keyboard(uikit::Keyboard::kWillHide, c.keyboard);
    advance(1);
    EXPECT_EQ(page->scroll->contentInset.bottom, 0);
    EXPECT_EQ(page->upAdd(), 0);
  }
}

TEST_F(FormPageTest, TheFreeSpaceIsMeasuredAtTheFirstKeyboardOnly) {
  auto page = shown();
  page->configKeyBoardObseverWithOff(400);
  keyboard(uikit::Keyboard::kDidShow, 216);  // free space 331
  page->scroll->setContentSize({375, 2000});
  page->scroll->setContentOffset({0, 300});
  // Scrolling by 300 has moved the form on screen. The result is still 400 - 331 + 64 = 133, so
  // the space kept from the first keyboard was used.
  keyboard(uikit::Keyboard::kDidShow, 400);
  EXPECT_EQ(page->scroll->contentInset.bottom, 133);
}

// Fields announce themselves by notification and the page remembers the latest one, so the tap
// must end editing of second.
TEST_F(FormPageTest, ATapEndsEditingOfTheLastAnnouncedField) {
  auto page = shown();
  page->configKeyBoardObseverWithOff(200);
  auto first = std::make_shared<uikit::TextField>(uikit::Rect{10, 20, 200, 30});
  auto second = std::make_shared<uikit::TextField>(uikit::Rect{10, 60, 200, 30});
  page->scroll->addSubview(first);
  page->scroll->addSubview(second);
  auto& center = platform::NotificationCenter::defaultCenter();
  first->becomeFirstResponder();
  center.post(ZQRMineScrollVc::kSendFiledNotification, std::shared_ptr<uikit::View>(first));
  second->becomeFirstResponder();
  center.post(ZQRMineScrollVc::kSendFiledNotification, std::shared_ptr<uikit::View>(second));
  ASSERT_TRUE(second->isFirstResponder());
  // The point lies right of both fields, which end at x 210, so the tap lands on the scroll view
  // itself.
  ASSERT_TRUE(uikit::TouchInjector::tap(page->scroll, uikit::Point{300, 400}));
  advance(1);
  EXPECT_FALSE(second->isFirstResponder());
  // Forgotten once ended; a field announced and gone is not touched.
  {
    auto gone = std::make_shared<uikit::TextField>(uikit::Rect{10, 100, 200, 30});
    // The field dies at the end of this block. The page may not count on it at the next tap, which
    // still has to go through.
    center.post(ZQRMineScrollVc::kSendFiledNotification, std::shared_ptr<uikit::View>(gone));
  }
  EXPECT_TRUE(uikit::TouchInjector::tap(page->scroll, uikit::Point{300, 400}));
}

TEST_F(FormPageTest, TextChangesAndTapsReachTheirCallbacks) {
  auto page = shown();
  std::vector<std::shared_ptr<uikit::View>> changed;
  int taps = 0;
  page->configTextChangeObseverWithBlock([&](const std::shared_ptr<uikit::View>& field) { changed.push_back(field); });
  page->configTapWithBlock([&] { ++taps; });
  auto field = std::make_shared<uikit::TextField>(uikit::Rect{10, 20, 200, 30});
  page->scroll->addSubview(field);
  platform::NotificationCenter::defaultCenter().post(uikit::TextField::kTextDidChangeNotification,
                                                     std::shared_ptr<uikit::View>(field));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], field);
  ASSERT_TRUE(uikit::TouchInjector::tap(page->scroll, uikit::Point{300, 400}));
  EXPECT_EQ(taps, 1);
  // A page that went away hears nothing more.
  std::weak_ptr<FormPage> weak = page;
  // The test, the stack, the window and the application can each hold the page, so all four let go
  // before the weak pointer is checked.
  page.reset();
  nav.reset();
  window.reset();
  uikit::Application::reset();
  EXPECT_TRUE(weak.expired());
  platform::NotificationCenter::defaultCenter().post(uikit::TextField::kTextDidChangeNotification,
                                                     std::shared_ptr<uikit::View>(field));
  EXPECT_EQ(changed.size(), 1u);
}

// preVc(n) looks n pages below the asking one. From the top of root, a, b, page, 1 gives b and 2
// gives a; 3 would be the root and gives null, as do 4, which lies beyond the stack, and -1.
TEST_F(FormPageTest, EarlierPagesOfTheStackButNeverTheRoot) {
  auto root = std::make_shared<CardPage>();
  auto a = std::make_shared<CardPage>();
  auto b = std::make_shared<CardPage>();
  auto page = std::make_shared<FormPage>();
  showStack({root, a, b, page});
  struct Case {
    long long n;
    std::shared_ptr<uikit::ViewController> page;
  };
  for (const auto& c : {Case{1, b}, Case{2, a}, Case{3, nullptr}, Case{4, nullptr}, Case{-1, nullptr}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(page->preVc(c.n), c.page);
  }
  auto second = std::make_shared<FormPage>();
  showStack({root, second});
  EXPECT_EQ(second->preVc(1), nullptr);
}

// The drag runs along the page's view and is announced once, when it ends. The tap afterwards
// leaves the count at 1, so a touch without movement does not pass for a drag.
TEST_F(FormPageTest, TheEndOfADragIsAnnounced) {
  auto page = shown();
  page->scroll->setContentSize({375, 2000});
  int announced = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      ZQRMineScrollVc::kPanEndedNotification, nullptr, [&](const platform::Notification&) { ++announced; });
  ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {200, 500}, {200, 300}));
  EXPECT_EQ(announced, 1);
  uikit::TouchInjector::tap(page->scroll, uikit::Point{300, 400});
  EXPECT_EQ(announced, 1);
}

}  // namespace
}  // namespace qf::shell::testing
