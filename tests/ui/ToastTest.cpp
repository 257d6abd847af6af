/*
 * Follows a toast from the request to its callback. A request only queues it; the toast appears on
 * the next turn of the main queue, which advance(0) runs, and fades away by itself 1.6 seconds
 * after the request. The callback waits in one slot shared by all requests, so a newer one
 * replaces it. The tests cover the position over different hosts, the size and cutting of the
 * text, the timing, and hosts that go away early.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ShownText.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/DialogView.h"
#include "ui/TCShortAlertView.h"

namespace qf::ui::test {
namespace {

class ToastTest : public UiComponentsFixture {
 public:
  std::shared_ptr<TCShortAlertView> toast() {
    auto found = ScreenDriver::findByClassName("TCShortAlertView");
    // Takes the last match, and null when no toast is on screen, which the tests also use to check
    // that it has gone.
    return found.empty() ? nullptr : std::static_pointer_cast<TCShortAlertView>(found.back());
  }
  // The page of a navigation stack shown in the window.
  std::shared_ptr<uikit::ViewController> pageInNavigation(bool translucent) {
    auto inner = std::make_shared<uikit::ViewController>();
    auto nav = std::make_shared<uikit::NavigationController>(inner);
    nav->navigationBar()->setTranslucent(translucent);
    // This replaces the fixture's page as the root. The layout that follows brings the inner
    // page's view into the window, so it can serve as a host.
    window->setRootViewController(nav);
    window->layoutIfNeeded();
    return inner;
  }
};

TEST_F(ToastTest, OffsetFollowsTheHost) {
  struct Case {
    const char* host;
    std::function<std::shared_ptr<uikit::View>(ToastTest&)> make;
    double constant;
  };
  const Case cases[] = {
      {"window", [](ToastTest& t) -> std::shared_ptr<uikit::View> { return t.window; }, 0},
      {"translucent bar", [](ToastTest& t) { return t.pageInNavigation(true)->view(); }, 0},
      {"opaque bar", [](ToastTest& t) { return t.pageInNavigation(false)->view(); }, -128},
      {"no bar",
       [](ToastTest& t) {
         // The cases before this one left a navigation controller as the root, so the fixture's
         // page has to be put back first.
         t.window->setRootViewController(t.page);
         return t.page->view();
       },
       -128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto host = c.make(*this);
    DialogView::showAlertMessage(host, "提示", nullptr);
    advance(0);
    auto shown = toast();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->superview(), host);
    EXPECT_EQ(shown->frame(), uikit::Screen::bounds());
    EXPECT_EQ(shown->constrantCenterY.lock()->constant(), c.constant);
    // Longer than the 1.6 seconds a toast lasts, so that no case finds the toast of the one
    // before.
    advance(2);
    EXPECT_FALSE(toast());
  }
}

TEST_F(ToastTest, MessageHeightFollowsTheText) {
  const std::string longText(200, 'x');
  // An empty message gets the same 40 as a single character. The 200 characters wrap and need 20 +
  // 84 + 1 = 105.
  for (const auto& [text, height] : {std::pair<std::string, double>{"", 40}, {"好", 40}, {longText, 20 + 84 + 1}}) {
    SCOPED_TRACE(text.size());
    DialogView::showAlertMessage(window, text, nullptr);
    advance(0);
    auto shown = toast();
    ASSERT_TRUE(shown);
    shown->layoutIfNeeded();
    EXPECT_NEAR(shown->messageView->frame().height(), height, 1e-9);
    advance(2);
  }
}

TEST_F(ToastTest, AVeryLongMessageIsCutBeforeItIsLaidOut) {
  // A reply's message of megabytes was once measured whole.
  struct Case {
    const char* name;
    std::string text;
    // The limit counts characters while this counts bytes. The wide character takes 3 bytes in
    // UTF-8, hence 3 times the limit. The ellipsis is added only when something was cut, so a text
    // exactly at the limit has none.
    size_t keptBytes;
  } cases[] = {
      {"at the limit", std::string(uikit::kMaxShownCharacters, 'x'), uikit::kMaxShownCharacters},
      {"four megabytes", std::string(4 << 20, 'x'), uikit::kMaxShownCharacters + std::string("…").size()},
      {"wide characters", [] {
         std::string wide;
         for (int i = 0; i < 100000; ++i) wide += "好";
         return wide;
       }(), 3 * uikit::kMaxShownCharacters + std::string("…").size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogView::showAlertMessage(window, c.text, nullptr);
    advance(0);
    auto shown = toast();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->messageLabel->text().size(), c.keptBytes);
    // Thirty bytes are ten whole wide characters, so the comparison does not split one.
    EXPECT_EQ(shown->messageLabel->text().substr(0, 30), c.text.substr(0, 30));
    advance(2);
  }
}

TEST_F(ToastTest, FadesInStaysFadesOutThenCallsBack) {
  std::vector<std::string> log;
  DialogView::showAlertMessage(window, "已保存", [&] { log.push_back("callback @" + at()); });
  EXPECT_FALSE(toast());  // the next turn of the main queue
  advance(0);
  auto shown = toast();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->alpha, 1);
  auto records = uikit::ViewAnimation::records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_DOUBLE_EQ(records[0].duration, 0.3);
  // The fade-out begins 1.3 seconds after the toast appears. Just before that the message is still
  // fully visible.
  advance(1.3 - 0.01);
  EXPECT_EQ(shown->messageView->alpha, 1);
  advance(0.01);
  // The end values of the fade-out can be read as soon as it starts, but the toast itself stays
  // for another 0.3 seconds.
  EXPECT_DOUBLE_EQ(shown->messageView->alpha, 0.1);
  EXPECT_DOUBLE_EQ(shown->messageView->layer()->transform.scaleX, 0.6);
  EXPECT_DOUBLE_EQ(shown->messageView->layer()->transform.scaleY, 0.6);
  EXPECT_TRUE(toast());
  advance(0.3);
  EXPECT_FALSE(toast());
  // The callback comes after the removal: 1.3 + 0.3 = 1.60.
  EXPECT_EQ(log, std::vector<std::string>{"callback @1.60"});
}

TEST_F(ToastTest, ANewerToastTakesTheOlderAwayAndOnlyItsCallbackRuns) {
  std::vector<std::string> log;
  DialogView::showAlertMessage(window, "第一条", [&] { log.push_back("first"); });
  advance(0.5);
  // Restarts the clock that at() reads. Without it the second callback would be logged at 2.10.
  mark();
  DialogView::showAlertMessage(window, "第二条", [&] { log.push_back("second @" + at()); });
  advance(0);
  EXPECT_FALSE(shows("第一条"));
  EXPECT_TRUE(shows("第二条"));
  EXPECT_EQ(ScreenDriver::findByClassName("TCShortAlertView").size(), 1u);
  // Long enough for the first toast's time to run out as well, so a callback of it that was still
  // alive would be logged.
  advance(3);
  EXPECT_EQ(log, std::vector<std::string>{"second @1.60"});
}

TEST_F(ToastTest, AReleasedHostAndAMissingCallback) {
  int calls = 0;
  auto host = std::make_shared<uikit::View>(uikit::Screen::bounds());
  window->addSubview(host);
  DialogView::showAlertMessage(host, "稍后", [&] { ++calls; });
  // Stops inside the fade-out, which runs from 1.3 to 1.6. The host then goes away before the
  // callback is due, and the callback is dropped.
  advance(1.4);
  host->removeFromSuperview();
  host.reset();
  advance(1);
  EXPECT_EQ(calls, 0);

  // A request without a callback empties the slot left by an earlier one.
  DialogView::showAlertMessage(window, "有回调", [&] { ++calls; });
  // Both requests are made before the queue gets its turn, so the second clears the callback of
  // the first before that one could run.
  DialogView::showAlertMessage(window, "无回调", nullptr);
  advance(0);
  EXPECT_FALSE(DialogView::hasPendingCallback());
  advance(2);
  EXPECT_EQ(calls, 0);

  // A host gone before the toast's turn shows nothing.
  auto gone = std::make_shared<uikit::View>();
  DialogView::showAlertMessage(gone, "无处", nullptr);
  // The request does not keep its host alive, so by the time its turn comes there is nothing to
  // show the toast on.
  gone.reset();
  advance(0);
  EXPECT_FALSE(toast());
}

}  // namespace
}  // namespace qf::ui::test
