/*
 * Exercises the two pages that end a transfer application: the success page, which shows itself in
 * a window of its own, and the failure page, which is pushed on a navigation controller. The
 * fixture sets up a fresh main window for each test, and showSuccess feeds the success page its
 * header, steps and tap callback, then pumps time so that it is on screen. Tags reported by its
 * button collect in a vector shared through the fixture. The tests then read labels, rows and
 * window state directly, or tap through ScreenDriver.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/holdings/ZQRTransferApplyFailVC.h"
#include "features/holdings/ZQRTransferApplySuccessCell.h"
#include "features/holdings/ZQRTransferApplySuccessVC.h"
#include "network/UiComponents.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/pages/ZQRNav.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "ui/ZQRUiComponents.h"

namespace qf::holdings {
namespace {

using nlohmann::json;
using uikit::Color;
using uikit::driver::ScreenDriver;

const Color kTransferBlue = Color::rgb(37, 145, 255);
const Color kTransferGrey = Color::rgb(153, 153, 153);
const Color kDarkGrey = Color::rgb(102, 102, 102);

// Serves both as input and as expected text, since row r of the table is compared with kSteps[r].
// The first subtitle has two lines, and its row is expected to be 91 high where the others are 71.
const json kSteps = json::array({
    {{"title", "转让申请成功"}, {"subtitle", "2017-03-05\n等待他人承接"}},
    {{"title", "承接中"}, {"subtitle", "转让期内"}},
    {{"title", "转让完成"}, {"subtitle", "资金到账"}},
});

class TransferResultPagesTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    root = std::make_shared<uikit::ViewController>();
    nav = shell::ZQRNav::initWithRootViewController(root);
    mainWindow = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    mainWindow->setRootViewController(nav);
    mainWindow->makeKeyAndVisible();
  }
  void TearDown() override {
    // The components were installed outside the fixture's members, so they are cleared by hand or
    // they would outlive the test. The base fixture goes last because SetUp ran it first.
    network::setUiComponents(nullptr);
    mainWindow.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  // The second header call passes an empty object, so finding the project name afterwards shows
  // that the earlier header stayed. The callback captures the fixture, so the page must not report
  // a tap once the fixture is gone.
  std::shared_ptr<ZQRTransferApplySuccessVC> showSuccess() {
    auto page = std::make_shared<ZQRTransferApplySuccessVC>();
    page->showHeaderDic({{"projectName", "稳盈90天"}, {"amount", "600"}});
    page->showHeaderDic(json::object());
    page->showResultwithShwoTitlesArray(kSteps, 1);
    page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
    advance(1);
    return page;
  }

  std::shared_ptr<uikit::ViewController> root;
  std::shared_ptr<uikit::NavigationController> nav;
  std::shared_ptr<uikit::Window> mainWindow;
  std::vector<int64_t> tags;
};

TEST_F(TransferResultPagesTest, SuccessShowsTheOfferAndTheFirstStepDone) {
  auto page = showSuccess();
  ASSERT_TRUE(page->showWindow());
  EXPECT_TRUE(page->showWindow()->isKeyWindow());
  EXPECT_EQ(page->showWindow()->accessibilityValue, "ZQRPayResultBaseViewController");
  ASSERT_TRUE(page->titleLabel());
  EXPECT_EQ(page->titleLabel()->text(), "转让结果");
  EXPECT_EQ(page->projectNameLabel->text(), "稳盈90天") << "an empty header keeps the one before";
  EXPECT_EQ(page->transferAmountLabel->text(), "转让金额：600元");
  EXPECT_EQ(page->popToMyAsset->layer()->cornerRadius, 6);

  ASSERT_EQ(page->tableView->numberOfRows(0), 3);
  // Connector lines are blue up to the waiting step and grey after it: row 0's lower and row 1's
  // upper line meet and are both blue, row 1's lower and row 2's upper are both grey. The two
  // outer ends are hidden, yet their colours are compared as well.
  struct Row {
    const char* mark;
    bool upperHidden, bottomHidden;
    Color upper, bottom, title;
    double height;
  } rows[] = {
      {"pay_result_success", true, false, kTransferBlue, kTransferBlue, kTransferBlue, 91},
      {"pay_result_waitfor", false, false, kTransferBlue, kTransferGrey, kDarkGrey, 71},
      {"pay_result_waitfor", false, true, kTransferGrey, kTransferGrey, kDarkGrey, 71},
  };
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    auto cell = std::dynamic_pointer_cast<ZQRTransferApplySuccessCell>(page->tableView->cellForRow({0, r}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "ZQRTransferApplySuccessCelll");
    EXPECT_EQ(cell->titleLabel->text(), kSteps[r]["title"]);
    EXPECT_EQ(cell->subtitleLabel->text(), kSteps[r]["subtitle"]);
    EXPECT_EQ(cell->markName, rows[r].mark);
    EXPECT_EQ(cell->upperLineView->hidden, rows[r].upperHidden);
    EXPECT_EQ(cell->bottomLineView->hidden, rows[r].bottomHidden);
    EXPECT_EQ(cell->upperLineView->backgroundColor, rows[r].upper);
    EXPECT_EQ(cell->bottomLineView->backgroundColor, rows[r].bottom);
    EXPECT_EQ(cell->titleLabel->textColor, rows[r].title);
    EXPECT_EQ(page->heightForRow(*page->tableView, {0, r}), rows[r].height);
  }
  // Nothing was tapped in this test, so the page's own window is still up and has to be closed
  // here.
  page->dissMissShowView();
}

// One line of 400 characters still gives 71, so length alone does not raise the row further. A
// line break with a second long line gives 91.
TEST_F(TransferResultPagesTest, StepHeightsStayWithinTheirCaps) {
  const std::string longText(400, 'x');
  EXPECT_EQ(ZQRTransferApplySuccessCell::heightForCellWithData(longText, 0), 71);
  EXPECT_EQ(ZQRTransferApplySuccessCell::heightForCellWithData(longText + "\n" + longText, 0), 91);
  EXPECT_LE(ZQRTransferApplySuccessCell::heightForCellWithData("", 0), 71);
}

TEST_F(TransferResultPagesTest, SuccessButtonClosesTheWindowThenTellsZero) {
  auto page = showSuccess();
  auto window = page->showWindow();
  std::vector<bool> visibleWhenTold;
  // Replaces the callback set by showSuccess, so tags ends with one 0, not two. Visibility is
  // sampled inside the call: the single false shows that the window is hidden before the callback
  // runs.
  page->showViewControllerBtnClickBlock([&](int64_t tag) {
    tags.push_back(tag);
    visibleWhenTold.push_back(window->isVisible());
  });
  ASSERT_TRUE(ScreenDriver::tapView(page->popToMyAsset));
  advance(1);
  EXPECT_EQ(tags, std::vector<int64_t>{0});
  EXPECT_EQ(visibleWhenTold, std::vector<bool>{false});
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(mainWindow->isKeyWindow());
}

TEST_F(TransferResultPagesTest, FailureShowsTheMessageOrTheLaidOutText) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {{"可转让金额不足", "可转让金额不足"}, {"", ZQRTransferApplyFailVC::kDefaultSubtitle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto page = std::make_shared<ZQRTransferApplyFailVC>();
    // Loaded before the push, so the text has to be kept until the label is there to show it.
    page->loadMessageInfo(c.message);
    nav->push(page, false);
    advance(1);
    EXPECT_EQ(page->subTitleLab->text(), c.shown);
    EXPECT_EQ(page->titleLabel()->text(), "转让结果");
    ASSERT_TRUE(ScreenDriver::tapView(page->button));
    advance(1);
    EXPECT_EQ(nav->topViewController(), page) << "its button does nothing";
    ASSERT_TRUE(ScreenDriver::back());
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
  }
  // Here the message comes when the page is already on screen, and the label is read without
  // another advance, so the call itself must change the text.
  auto late = std::make_shared<ZQRTransferApplyFailVC>();
  nav->push(late, false);
  advance(1);
  late->loadMessageInfo("稍后再试");
  EXPECT_EQ(late->subTitleLab->text(), "稍后再试");
}

}  // namespace
}  // namespace qf::holdings
