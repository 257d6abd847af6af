/*
 * Checks the kit's two pop-up widgets through taps on a host page. The alert wrapper has to pick
 * the right kind of system alert and run one block per answer, which the tests read from `runs`.
 * The action sheet reports row indexes to a delegate, and its type decides whether a tap also
 * closes it. Animations must be finished before asking whether something has left the screen.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/widgets/RQASActionSheet.h"
#include "accountkit/ui/widgets/RQASMixAlertObject.h"
#include "platform/runtime/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/accountkit/ui/KitScreenFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class AlertAndSheetTest : public KitScreenFixture {
 protected:
  void showAlert(uikit::ViewController* from) {
    auto alert = std::make_shared<RQASMixAlertObject>();
    // The local pointer is gone once this helper returns, while the alert is still up. The blocks
    // must therefore run without the caller keeping the wrapper alive.
    alert->showAlertViewFrom(
        from, "提示", "message", "取消", [this] { runs.push_back("cancel"); }, "确定", [this] { runs.push_back("other"); });
    finishAnimations();
  }
  std::vector<std::string> runs;
};

TEST_F(AlertAndSheetTest, ExactlyOneBlockRunsOnEveryPath) {
  // 7.1 gets the old alert view, 8.0 and later the alert controller. As text "10.0" sorts before
  // "8.0", so the last row fails if versions are compared as strings.
  struct Case {
    const char* version;
    bool controller;
  } cases[] = {{"7.1", false}, {"8.0", true}, {"10.0", true}};
  for (const auto& c : cases) {
    for (const char* button : {"取消", "确定"}) {
      platform::Device::current().systemVersion = c.version;
      runs.clear();
      showAlert(host.get());
      EXPECT_EQ(ScreenDriver::frontAlert() != nullptr, c.controller) << c.version;
      EXPECT_EQ(ScreenDriver::findByClassName("AlertView").empty(), c.controller) << c.version;
      ASSERT_TRUE(ScreenDriver::tap(button)) << c.version << ScreenDriver::dump();
      finishAnimations();
      // Comparing the whole list catches a block that runs twice, as well as both blocks running
      // for one tap.
      EXPECT_EQ(runs, (std::vector<std::string>{std::string(button) == "取消" ? "cancel" : "other"})) << c.version;
      EXPECT_TRUE(ScreenDriver::findByText("message").empty());
    }
  }
}

TEST_F(AlertAndSheetTest, WithoutAPresenterTheAlertComesFromTheTopOfTheFirstWindow) {
  auto nav = std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>());
  nav->adoptChildren();
  host->present(nav, false);
  showAlert(nullptr);
  auto alert = ScreenDriver::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(nav->presentedViewController(), alert);
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  finishAnimations();

  // With a system alert already up the new one goes to the screen under it,
  // which is still presenting: nothing new shows and no block runs.
  auto system = uikit::AlertController::make("system", "", uikit::AlertController::Style::Alert);
  system->addAction(uikit::AlertAction::make("OK", uikit::AlertAction::Style::Default, nullptr));
  nav->present(system, false);
  // The first alert's button has left an entry, which would hide whether the second call runs a
  // block.
  runs.clear();
  showAlert(nullptr);
  EXPECT_EQ(ScreenDriver::frontAlert(), system);
  EXPECT_TRUE(runs.empty());
}

struct SheetDelegate : RQActionSheetDelegate {
  void quorActionSheetActionAtIndex(RQASActionSheet&, long index) override { indexes.push_back(index); }
  std::vector<long> indexes;
};

class ActionSheetTest : public KitScreenFixture {
 protected:
  std::shared_ptr<RQASActionSheet> show(long type, const std::shared_ptr<SheetDelegate>& d) {
    auto sheet = RQASActionSheet::make("", d);
    sheet->addActionWithTitle("拍照");
    // Adding returns the running count, starting from 1, while taps report rows from 0: this
    // second action returns 2 and is reported as 1.
    EXPECT_EQ(sheet->addActionWithTitle("从相册选择"), 2);
    sheet->type = type;
    sheet->showInView(host->view());
    window->layoutIfNeeded();
    return sheet;
  }
  // A closed sheet is one taken out of its superview, which happens after the closing animation,
  // not at the tap.
  bool onScreen(const std::shared_ptr<RQASActionSheet>& sheet) { return sheet->superview() != nullptr; }
};

TEST_F(ActionSheetTest, AListReportsRowsAndTheCancelRowAndCloses) {
  auto d = std::make_shared<SheetDelegate>();
  auto sheet = show(0, d);
  // Two rows of 44 plus a fixed 54 make 142.
  EXPECT_EQ(sheet->panelHeight(), 2 * 44 + 54);
  auto records = uikit::ViewAnimation::records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().duration, 0.3);
  ASSERT_TRUE(ScreenDriver::tap("从相册选择"));
  EXPECT_EQ(uikit::ViewAnimation::records().back().duration, 0.2);
  finishAnimations();
  EXPECT_FALSE(onScreen(sheet));

  sheet = show(0, d);
  ASSERT_TRUE(ScreenDriver::tap("取消"));
  finishAnimations();
  EXPECT_FALSE(onScreen(sheet));
  // The cancel row reports the number of actions plus one, here 3, so 2 belongs to no row and a
  // delegate must not treat cancel as the next index.
  EXPECT_EQ(d->indexes, (std::vector<long>{1, 3}));
}

TEST_F(ActionSheetTest, AChoiceStaysOpenUntilItsDelegateClosesIt) {
  auto d = std::make_shared<SheetDelegate>();
  auto sheet = show(1, d);
  ASSERT_TRUE(ScreenDriver::tap("拍照"));
  ASSERT_TRUE(ScreenDriver::tap("从相册选择"));
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  finishAnimations();
  EXPECT_TRUE(onScreen(sheet));
  // With type 1, rows and the confirm button report without closing. Confirm uses the same index,
  // 3, that cancel has in a list.
  EXPECT_EQ(d->indexes, (std::vector<long>{0, 1, 3}));
  sheet->clickBodyView();
  finishAnimations();
  EXPECT_FALSE(onScreen(sheet));
}

TEST_F(ActionSheetTest, WithoutADelegateRowsDoNothingAndTheDimmedAreaCloses) {
  auto d = std::make_shared<SheetDelegate>();
  auto sheet = show(0, d);
  // This drops the test's own reference, and the sheet must not keep the delegate alive. A list
  // row normally closes the sheet; with the delegate gone the tap leaves it open, and the dimmed
  // area is the way out.
  d.reset();
  ASSERT_TRUE(ScreenDriver::tap("拍照"));
  finishAnimations();
  EXPECT_TRUE(onScreen(sheet));
  ASSERT_TRUE(ScreenDriver::tapView(sheet->bodyView()));
  finishAnimations();
  EXPECT_FALSE(onScreen(sheet));
}

}  // namespace
}  // namespace qf::accountkit::ui::test
