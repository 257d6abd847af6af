/*
 * Checks the popup boxes through what a user can do and see: taps, texts on screen, frames, and
 * callbacks logged with their times. A box is made by initWithAction(), configured, shown, and
 * closed by a button, a tap elsewhere, a timer, a logout sweep or a newer box. The action callback
 * tells which way it was closed, and the hide block runs after the slide-out. Boxes on screen keep
 * themselves alive, so tests drop their own pointer and watch through a weak one. The last test
 * reaches the same boxes through the network layer's functions.
 */
#include <gtest/gtest.h>

#include <functional>

#include "network/Functions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/TCShortAlertView.h"
#include "ui/TelInfoBox.h"
#include "ui/ZQRBtnBox.h"
#include "ui/ZQRMessageShow.h"
#include "ui/ZQRSimpleBox.h"

namespace qf::ui::test {
namespace {

using uikit::Rect;

class BoxesTest : public UiComponentsFixture {
 public:
  // A box whose callbacks log themselves with their time.
  template <class Box>
  std::shared_ptr<Box> logged(std::vector<std::string>& log) {
    // Both callbacks hold the log by reference and the fixture by pointer, so the log must outlive
    // the box, also after the test has dropped its own pointer.
    auto box = Box::initWithAction([this, &log](int index) { log.push_back("action " + std::to_string(index) + " @" + at()); });
    box->hidenBlock = [this, &log] { log.push_back("hidden @" + at()); };
    return box;
  }
  // Lets the slide-in and the bounce end.
  void settle() { advance(0.45); }
  Rect frameOfTag(const std::shared_ptr<uikit::View>& box, int64_t tag) { return box->viewWithTag(tag)->frame(); }
};

TEST_F(BoxesTest, ClosePathsTellTheirCallbacksInOrder) {
  struct Case {
    const char* path;
    std::function<void(BoxesTest&, ZQRBtnBox&)> close;
    std::vector<std::string> log;
    bool stillUp;
  };
  // The action gets 1 for the right button, 0 for the left and 3 for a tap on the dim layer or the
  // box itself. It runs at the touch, and the hide block follows 0.25 s later. A logout sweep
  // hides the box without any action.
  const Case cases[] = {
      {"right button", [](BoxesTest&, ZQRBtnBox&) { ASSERT_TRUE(ScreenDriver::tap("确定")); }, {"action 1 @0.00", "hidden @0.25"}, false},
      {"left button", [](BoxesTest&, ZQRBtnBox&) { ASSERT_TRUE(ScreenDriver::tap("取消")); }, {"action 0 @0.00", "hidden @0.25"}, false},
      {"dim layer", [](BoxesTest& t, ZQRBtnBox&) { ASSERT_TRUE(uikit::TouchInjector::tap(t.window, uikit::Point{10, 10})); },
       {"action 3 @0.00", "hidden @0.25"}, false},
      {"box surface", [](BoxesTest&, ZQRBtnBox& box) { ASSERT_TRUE(uikit::TouchInjector::tap(box.label)); },
       {"action 3 @0.00", "hidden @0.25"}, false},
      {"dim layer, tap disabled",
       [](BoxesTest& t, ZQRBtnBox& box) {
         box.tapDisable = true;
         ASSERT_TRUE(uikit::TouchInjector::tap(t.window, uikit::Point{10, 10}));
       },
       {}, true},
      {"logout sweep", [](BoxesTest& t, ZQRBtnBox&) { t.gate->sweep(); }, {"hidden @0.25"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> log;
    auto box = logged<ZQRBtnBox>(log);
    box->configTitle("确定放弃购买?");
    box->show();
    // 0.45 s is the slide-in of 0.25 plus two bounce moves of 0.1 each.
    settle();
    std::weak_ptr<ZQRBtnBox> watch = box;
    // The reference stays valid after the reset below only because the shown box owns itself. It
    // must not be used once the box has closed.
    auto& shown = *box;
    box.reset();  // a box on screen keeps itself
    mark();
    c.close(*this, shown);
    advance(0.3);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(shows("确定放弃购买?"), c.stillUp);
    EXPECT_EQ(watch.expired(), !c.stillUp);
    // With taps disabled the box is still up. It is closed here and given time to finish, because
    // its hide block writes to this round's log and the next round needs a clear screen.
    if (auto left = watch.lock()) left->hiden();
    advance(0.3);
  }
}

TEST_F(BoxesTest, HidingABoxNeverShownStillRunsItsHideBlock) {
  std::vector<std::string> log;
  auto box = logged<TelInfoBox>(log);
  box->hiden();
  // Dropping the test's pointer right after hiden() must not cancel the hide: the block still has
  // to run 0.25 s later.
  box.reset();
  advance(0.25);
  EXPECT_EQ(log, std::vector<std::string>{"hidden @0.25"});
}

TEST_F(BoxesTest, MessageBoxStaysByTheLengthOfItsText) {
  struct Case {
    std::string text;
    double stay;
  };
  // Up to ten UTF-16 units stay 1.5 s, more stay 3 s. Ten Chinese characters are ten units though
  // 30 bytes in UTF-8, and six emoji are twelve units though only six characters, so neither bytes
  // nor characters would give these results.
  const Case cases[] = {{"一二三四五六七八九十", 1.5}, {"一二三四五六七八九十!", 3}, {"0123456789", 1.5}, {"😀😀😀😀😀😀", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> log;
    auto box = logged<ZQRMessageShow>(log);
    box->configMessage(c.text);
    box->show();
    box.reset();
    mark();
    // Ends 10 ms before the timer fires: 0.25 s of slide-in plus the stay. The next two steps
    // reach the timer and then let the slide-out run.
    advance(0.25 + c.stay - 0.01);
    EXPECT_TRUE(shows(c.text));
    advance(0.01);
    advance(0.25);
    EXPECT_FALSE(shows(c.text));
    // Only the hide block has run: closing by the timer calls no action.
    EXPECT_EQ(log.size(), 1u);
  }
}

TEST_F(BoxesTest, AMessageBoxTakesEveryTouchAndATapClosesItEarly) {
  int pageTaps = 0;
  auto below = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 375, 100});
  below->setTitle("下面");
  below->addAction([&](uikit::Control&) { ++pageTaps; }, uikit::TouchUpInside);
  page->view()->addSubview(below);
  std::vector<std::string> log;
  auto box = logged<ZQRMessageShow>(log);
  box->configMessage("已复制");
  box->show();
  // The layer behind a message box is clear instead of dim, yet it still catches the touches meant
  // for the page.
  EXPECT_EQ(*box->vision()->backgroundColor, uikit::Color::clear());
  EXPECT_EQ(*box->backgroundColor, uikit::Color::rgb(51, 51, 51));
  advance(0.5);
  mark();
  // The point lies on the page's button, which spans 375 by 100, so a touch that got through would
  // be counted.
  ASSERT_TRUE(uikit::TouchInjector::tap(window, uikit::Point{100, 50}));
  EXPECT_EQ(pageTaps, 0);
  advance(0.25);
  EXPECT_EQ(log, (std::vector<std::string>{"action 3 @0.00", "hidden @0.25"}));
  EXPECT_FALSE(shows("已复制"));
  // Closed once: neither its timer nor a logout sweep closes it again.
  gate->sweep();
  // Goes well past the 1.5 s stay of this three-character text, so a timer that was still armed
  // would add to the log.
  advance(2);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(BoxesTest, ANewerBoxDropsTheOlderSilentlyAndEveryBoxRegistersOnce) {
  std::vector<std::string> older, newer;
  auto first = logged<ZQRSimpleBox>(older);
  first->configTitle("第一个");
  first->show();
  settle();
  std::weak_ptr<ZQRSimpleBox> watchFirst = first;
  first.reset();
  auto second = logged<TelInfoBox>(newer);
  second->configTitle("第二个");
  // The count is already two before the second box is shown, so registering does not wait for
  // show().
  EXPECT_EQ(gate->boxCalls, 2);
  second->show();
  EXPECT_FALSE(shows("第一个"));
  EXPECT_TRUE(shows("第二个"));
  // The newer box made the older one let go of itself at once, without a slide-out, and neither of
  // its callbacks ran.
  EXPECT_TRUE(watchFirst.expired());
  EXPECT_EQ(ScreenDriver::findByTag(InfoBox::kVisionTag).size(), 1u);
  // A second show changes nothing.
  second->show();
  EXPECT_EQ(ScreenDriver::findByTag(InfoBox::kVisionTag).size(), 1u);
  gate->sweep();
  advance(1);
  EXPECT_TRUE(older.empty());
  // 0.45 s of settling plus 0.25 s of slide-out after the sweep.
  EXPECT_EQ(newer, std::vector<std::string>{"hidden @0.70"});
}

TEST_F(BoxesTest, SlidesInThenBouncesTwentyPointsDownAndBack) {
  auto box = ZQRBtnBox::initWithAction(nullptr);
  const double rest = uikit::Screen::height() / 3;
  // The box waits just below the 667 point high screen, centred sideways: (375 - 260) / 2 = 57.5.
  EXPECT_EQ(box->frame(), (Rect{57.5, 667, 260, 150}));
  EXPECT_EQ(box->vision()->alpha, 0);
  box->show();
  // The frame gives the end value as soon as an animation starts, so the resting place is read
  // here while the slide-in has yet to run.
  EXPECT_EQ(box->frame().y(), rest);
  EXPECT_EQ(box->vision()->alpha, 1);
  advance(0.25);
  EXPECT_EQ(box->frame().y(), rest + 20);
  advance(0.1);
  EXPECT_EQ(box->frame().y(), rest);
  auto records = uikit::ViewAnimation::records();
  // Slide-in, down and back. Each one starts when the one before ends, at 0, 0.25 and 0.35 s.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_DOUBLE_EQ(records[0].duration, 0.25);
  EXPECT_DOUBLE_EQ(records[1].duration, 0.1);
  EXPECT_DOUBLE_EQ(records[1].startedAt - records[0].startedAt, 0.25);
  EXPECT_DOUBLE_EQ(records[2].duration, 0.1);
  EXPECT_DOUBLE_EQ(records[2].startedAt - records[1].startedAt, 0.1);
  box->hiden();
  advance(0.25);
}

TEST_F(BoxesTest, StandardBoxFrames) {
  auto pair = ZQRBtnBox::initWithAction(nullptr);
  EXPECT_EQ(frameOfTag(pair, 1), (Rect{0, 100, 130, 50}));
  EXPECT_EQ(frameOfTag(pair, 2), (Rect{130.5, 100, 130, 50}));
  std::vector<Rect> lines;
  for (const auto& v : pair->subviews()) {
    // The exact class name leaves out labels and buttons, so just the two hairlines are gathered.
    // The upright one is centred on the middle of the box: 130 - 0.25 = 129.75.
    if (v->className() == "View") lines.push_back(v->frame());
  }
  EXPECT_EQ(lines, (std::vector<Rect>{{129.75, 100, 0.5, 50}, {0, 100, 260, 0.5}}));
  EXPECT_EQ(pair->label->frame(), (Rect{16, 15, 228, 30}));
  pair->configTitle("确定放弃设置交易密码?");
  // A title makes the label taller, 80 points instead of 30, and gives it two lines.
  EXPECT_EQ(pair->label->frame(), (Rect{16, 18, 228, 80}));
  EXPECT_EQ(pair->label->numberOfLines, 2);
  EXPECT_EQ(pair->label->font.size, 17);

  auto simple = ZQRSimpleBox::initWithAction(nullptr);
  // The single button carries neither tag 1 nor 2, so it has to be found by its type.
  EXPECT_FALSE(simple->viewWithTag(1));
  EXPECT_FALSE(simple->viewWithTag(2));
  auto buttons = 0;
  for (const auto& v : simple->subviews()) {
    if (auto b = std::dynamic_pointer_cast<uikit::Button>(v)) {
      ++buttons;
      EXPECT_EQ(b->frame(), (Rect{0, 100, 260, 50}));
      EXPECT_EQ(b->currentTitle(), "知道了");
    }
  }
  EXPECT_EQ(buttons, 1);

  auto tel = TelInfoBox::initWithAction(nullptr);
  EXPECT_EQ(tel->label->text(), "客服电话");
  EXPECT_EQ(tel->telLabel->text(), "400-000-0000");
  EXPECT_EQ(tel->telLabel->frame(), (Rect{0, 50, 260, 40}));
  EXPECT_EQ(std::static_pointer_cast<uikit::Button>(tel->viewWithTag(2))->currentTitle(), "呼叫");
  tel->configShure("重新登录");
  EXPECT_EQ(std::static_pointer_cast<uikit::Button>(tel->viewWithTag(2))->currentTitle(), "重新登录");
  tel->configTitle("是否清除缓存?");
  // A title turns the phone box into a plain question, so the number label is taken out of the
  // box.
  EXPECT_FALSE(tel->telLabel->superview());
}

TEST_F(BoxesTest, MessageBoxSizeFollowsItsText) {
  struct Case {
    std::string text;
    Rect box;
    Rect label;
  };
  // Width 375: the text is measured within 275; a box is at least 195 wide.
  const std::string longText(400, 'a');
  // A character is 16 points wide. Three make 48, so the box keeps its least width of 195 and the
  // label starts at (195 - 48) / 2 = 73.5. Twenty would need 320, so they wrap at 17 per line: 17
  // × 16 = 272, plus 20 of margin gives 292. The box is 18 points taller than its label.
  const Case cases[] = {
      {"短消息", {90, 0, 195, 38}, {73.5, 8, 48, 20}},
      {"一二三四五六七八九十一二三四五六七八九十", {41.5, 0, 292, 57}, {10, 8, 272, 39}},
      // Twelve lines: the text is cut at 200.
      {longText, {41.5, 0, 292, 218}, {10, 8, 272, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    auto box = ZQRMessageShow::initWithAction(nullptr);
    box->configMessage(c.text);
    Rect expected = c.box;
    expected.origin.y = 667;
    EXPECT_EQ(box->frame(), expected);
    EXPECT_EQ(box->label->frame(), c.label);
    box->show();
    // A shown box sits above the middle, by a third of its height measured at its centre. For a
    // height of 38 the top is at 333.5 - 31.67 = 301.83.
    EXPECT_DOUBLE_EQ(box->frame().y(), 667.0 / 2 - 5.0 / 6.0 * c.box.height());
    box->hiden();
    advance(0.25);
  }
}

TEST_F(BoxesTest, NetworkLayerShowsTheCallBoxTheMessageBoxAndTheToast) {
  network::Functions::showMobilePad("400-000-0000");
  EXPECT_TRUE(shows("客服电话"));
  EXPECT_TRUE(shows("400-000-0000"));
  advance(0.45);
  ASSERT_TRUE(ScreenDriver::tap("呼叫"));
  // The dashes are dropped from the number before it goes into the address.
  EXPECT_EQ(uikit::Application::shared().openedURLs(), std::vector<std::string>{"tel:4000000000"});
  advance(0.25);

  network::Functions::skipInfo("已复制");
  ASSERT_EQ(ScreenDriver::findByClassName("ZQRMessageShow").size(), 1u);
  EXPECT_TRUE(shows("已复制"));
  // 0.25 s in, 1.5 s of stay for three characters and 0.25 s out make exactly 2 s.
  advance(2);
  EXPECT_FALSE(shows("已复制"));

  network::Functions::infoHandle("网络异常");
  EXPECT_FALSE(shows("网络异常"));
  // infoHandle() only queues the toast, so nothing is on screen until the pending work runs. No
  // time needs to pass for it.
  advance(0);
  ASSERT_EQ(ScreenDriver::findByClassName("TCShortAlertView").size(), 1u);
  EXPECT_TRUE(shows("网络异常"));
  advance(1.6);
  EXPECT_FALSE(shows("网络异常"));
}

}  // namespace
}  // namespace qf::ui::test
