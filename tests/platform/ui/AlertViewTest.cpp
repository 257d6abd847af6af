/*
 * Drives modal alerts and action sheets the way a user would: a test builds one, shows it, taps a
 * button by its title through ScreenDriver, then reads the index that the delegate recorded. The
 * fixture puts a page with a large button underneath, so key-window state and the button's tap
 * count show whether a modal takes over and then hands control back. Other tests measure how much
 * of an oversized title or message is kept. Modals are dismissed before the next one is shown,
 * because the lookups expect exactly one on screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShownText.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

using driver::ScreenDriver;

// Keeps every answer rather than the last one, so comparing the whole vector also catches a
// missing or doubled callback.
struct RecordingDelegate : AlertView::Delegate {
  std::vector<int> answers;
  void alertViewClickedButtonAtIndex(AlertView&, int index) override { answers.push_back(index); }
};

class AlertViewTest : public UiFixture {
 protected:
  std::shared_ptr<ViewController> page = std::make_shared<ViewController>();
  std::shared_ptr<Button> below = std::make_shared<Button>(Rect{0, 0, 375, 667});
  std::shared_ptr<Window> main;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  int pageTaps = 0;
  void SetUp() override {
    UiFixture::SetUp();
    main = showWindow(page);
    // The lambda holds a raw pointer to the fixture; the button is a member of that fixture and is
    // tapped only while a test runs.
    below->addAction([this](Control&) { ++pageTaps; }, TouchUpInside);
    page->view()->addSubview(below);
  }
};

TEST_F(AlertViewTest, AlertsAndTitlesKeepOnlyWhatAScreenCanShow) {
  // Megabytes from a reply were once measured and laid out whole.
  const std::string huge(4 << 20, 'm');
  // 200000 bytes in 50000 characters, which tells a limit counted in characters from one counted
  // in bytes. The case needs kMaxShownCharacters to stay below 50000.
  std::string wide;
  for (int i = 0; i < 50000; ++i) wide += "\xF0\x9F\x98\x80";  // four bytes each
  const size_t ellipsis = std::string("…").size();
  struct Case {
    const char* name;
    std::string text;
    // Expected size in bytes, although the limit counts characters. The ellipsis comes on top of
    // the limit and takes 3 bytes in UTF-8, so the cut wide text keeps 4 * kMaxShownCharacters +
    // 3. Text exactly at the limit is left whole and gets no ellipsis.
    size_t kept;
  } cases[] = {
      {"short", "提示", std::string("提示").size()},
      {"at the limit", std::string(kMaxShownCharacters, 'm'), kMaxShownCharacters},
      {"four megabytes", huge, kMaxShownCharacters + ellipsis},
      {"wide characters", wide, 4 * kMaxShownCharacters + ellipsis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = AlertController::make(c.text, c.text, AlertController::Style::Alert);
    EXPECT_EQ(controller->title().size(), c.kept);
    EXPECT_EQ(controller->message.size(), c.kept);
    auto alert = AlertView::make(c.text, c.text, delegate, "取消", {});
    EXPECT_EQ(alert->title.size(), c.kept);
    EXPECT_EQ(alert->message.size(), c.kept);
    alert->show();
    EXPECT_EQ(ScreenDriver::findByClassName("AlertView").size(), 1u);
    // Clears the screen, or the next pass would find two alerts.
    alert->dismissWithClickedButtonIndex(0, false);
    auto titled = std::make_shared<ViewController>();
    // One call has to fill both the controller's own title and its navigation item's, each cut the
    // same way.
    titled->setTitle(c.text);
    EXPECT_EQ(titled->title().size(), c.kept);
    EXPECT_EQ(titled->navigationItem().title.size(), c.kept);
  }
}

TEST_F(AlertViewTest, ABarShowsAtMostWhatAScreenCanShowOfATitleSetOnItsItem) {
  auto inner = std::make_shared<ViewController>();
  // Writes the field directly instead of going through setTitle, so the cut has to happen where
  // the bar shows the text.
  inner->navigationItem().title = std::string(4 << 20, 't');
  auto nav = std::make_shared<NavigationController>(inner);
  auto window = showWindow(nav);
  window->layoutIfNeeded();
  // The longest label stands for the title. Equality fails both ways: an uncut title would be
  // longer, and a title that never reached a label would leave only shorter text.
  size_t longest = 0;
  for (const auto& view : ScreenDriver::findByClassName("Label")) {
    if (auto label = std::dynamic_pointer_cast<Label>(view)) longest = std::max(longest, label->text().size());
  }
  EXPECT_EQ(longest, kMaxShownCharacters + std::string("…").size());
}

TEST_F(AlertViewTest, ButtonsAnswerTheirIndexThroughTheDriver) {
  struct Case {
    const char* cancel;
    std::vector<std::string> others;
    const char* tapped;
    int expected;
  };
  // The cancel button takes index 0 and the others follow in list order: with 关闭 as cancel and 一,
  // 二 as others, tapping 二 answers 2.
  const Case cases[] = {
      {"取消", {"确定"}, "取消", 0},
      {"取消", {"确定"}, "确定", 1},
      {"", {"确定", "稍后"}, "确定", 0},
      {"", {"确定", "稍后"}, "稍后", 1},
      {"关闭", {"一", "二"}, "二", 2},
      {"关闭", {"一", "二"}, "关闭", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tapped);
    // The delegate is shared by all passes, so old answers must go before the exact comparison
    // below.
    delegate->answers.clear();
    auto alert = AlertView::make("标题", "内容", delegate, c.cancel, c.others);
    alert->show();
    alert.reset();  // the shown alert keeps itself
    ASSERT_EQ(ScreenDriver::findByClassName("AlertView").size(), 1u);
    // Showing the alert takes key status from the page's window; the tap that closes it must give
    // it back.
    EXPECT_FALSE(main->isKeyWindow());
    ASSERT_TRUE(ScreenDriver::tap(c.tapped));
    EXPECT_EQ(delegate->answers, std::vector<int>{c.expected});
    EXPECT_TRUE(ScreenDriver::findByClassName("AlertView").empty());
    EXPECT_TRUE(main->isKeyWindow());
  }
  ASSERT_TRUE(ScreenDriver::tapView(below));
  // A count of one, from the direct tap just above, proves that none of the six alert taps also
  // reached the button underneath.
  EXPECT_EQ(pageTaps, 1);
}

TEST_F(AlertViewTest, CoversThePageAndDumpsItsButtons) {
  auto alert = AlertView::make("提示", "", delegate, "取消", {"开启相机"});
  EXPECT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "开启相机");
  // Two buttons make 0 and 1 the valid indexes; 2 is the first one past the end and must still
  // return normally.
  EXPECT_EQ(alert->buttonTitleAtIndex(2), "");
  alert->show();
  // Showing an alert that is already up must not add a second one.
  alert->show();
  EXPECT_EQ(ScreenDriver::findByClassName("AlertView").size(), 1u);
  EXPECT_NE(ScreenDriver::dump().find("alert title=\"提示\" message=\"\" buttons=[\"取消\"(cancel),\"开启相机\"]"),
            std::string::npos);
  // A dim layer over the whole screen, in a key window above the page's.
  auto shown = ScreenDriver::findByClassName("AlertView").front();
  EXPECT_EQ(shown->frame(), Screen::bounds());
  ASSERT_TRUE(shown->window());
  EXPECT_EQ(shown->window()->windowLevel, Window::kLevelAlert);
  EXPECT_TRUE(shown->window()->isKeyWindow());

  // A title that matches no button is refused and leaves the alert up, which the next tap relies
  // on.
  EXPECT_FALSE(ScreenDriver::tapAlertButton("确定"));
  ASSERT_TRUE(ScreenDriver::tapAlertButton("开启相机"));
  EXPECT_EQ(delegate->answers, std::vector<int>{1});
  delegate->answers.clear();
  // An alert closed by a tap can be shown again. The answers were cleared first so that the
  // emptiness check below speaks only for the dismissal by code.
  alert->show();

  // Dismissed by code: no answer.
  alert->dismissWithClickedButtonIndex(0, false);
  EXPECT_TRUE(delegate->answers.empty());
  EXPECT_TRUE(main->isKeyWindow());
  EXPECT_TRUE(ScreenDriver::findByClassName("AlertView").empty());
}

TEST_F(AlertViewTest, NoButtonsAndAGoneDelegateDoNotCrash) {
  auto alert = AlertView::make("", "", {}, "");
  alert->show();
  EXPECT_EQ(alert->numberOfButtons(), 0);
  // With no buttons the cancel index is -1 and even index 0 cannot be clicked, yet dismissing with
  // index 0 must still be accepted.
  EXPECT_EQ(alert->cancelButtonIndex(), -1);
  EXPECT_FALSE(alert->clickButton(0));
  alert->dismissWithClickedButtonIndex(0, false);

  auto other = AlertView::make("t", "m", delegate, "好");
  // The test lets go of its delegate before the tap; the button must still close the alert.
  delegate.reset();
  other->show();
  ASSERT_TRUE(ScreenDriver::tap("好"));
  EXPECT_FALSE(other->isVisible());
}

struct SheetAnswers : ActionSheet::Delegate {
  std::vector<int> answers;
  void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override { answers.push_back(index); }
};

TEST_F(AlertViewTest, ActionSheetNumbersDestructiveFirstAndCancelLast) {
  auto answers = std::make_shared<SheetAnswers>();
  // Each button gets a fresh sheet, since a tap closes it. Only the first pair spells out its
  // type, from which the compiler deduces the type of the list.
  for (const auto& [title, index] : {std::pair<std::string, int>{"删除", 0}, {"拍照", 1}, {"相册", 2}, {"取消", 3}}) {
    SCOPED_TRACE(title);
    answers->answers.clear();
    auto sheet = ActionSheet::make("选择", answers, "删除");
    sheet->addButtonWithTitle("拍照");
    sheet->addButtonWithTitle("相册");
    // addButtonWithTitle returns the new button's index. 删除 already holds 0 from make, 拍照 and 相册
    // take 1 and 2, so 取消 is marked as cancel at 3.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    sheet->showInView(page->view());
    // Drops the test's only reference; the sheet must stay alive while shown for the lookup and
    // tap below to work.
    sheet.reset();
    ASSERT_EQ(ScreenDriver::findByClassName("ActionSheet").size(), 1u);
    EXPECT_NE(ScreenDriver::dump().find(
                  "actionsheet title=\"选择\" buttons=[\"删除\"(destructive),\"拍照\",\"相册\",\"取消\"(cancel)]"),
              std::string::npos);
    ASSERT_TRUE(ScreenDriver::tap(title));
    EXPECT_EQ(answers->answers, std::vector<int>{index});
    EXPECT_TRUE(ScreenDriver::findByClassName("ActionSheet").empty());
  }
  // A view in no window shows nothing.
  auto sheet = ActionSheet::make("", answers, "");
  sheet->showInView(std::make_shared<View>());
  EXPECT_FALSE(sheet->isVisible());
}

}  // namespace
}  // namespace qf::uikit::test
