/*
 * Checks the pages shown after a payment: one for processing and failed results, one for paid
 * results, and the bank list the paid page reads. A test gives a page its data first, then calls
 * showViewControllerBtnClickBlock, which both stores the button callback and puts the page up in a
 * window of its own over the main window. Taps or direct calls follow, with advance() run before
 * the outcome is read. Outcomes are seen in the page's views, in which window is key, in the tags
 * the callback received, and in the notifications or logger lines a button causes. The first
 * fixture counts requests to return to the root, while the second runs the pages over the tab
 * shell and reads the click statistics.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/Color.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "network/UiComponents.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/support/ui/TitleFrameOnBar.h"
#include "ui/InfoBox.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::buy {
namespace {

using uikit::driver::ScreenDriver;

// The app's main window with a page, and what the tab shell heard.
class PayResultPagesTest : public qf::testing::RuntimeFixture {
 protected:
  // The base fixture is set up first and torn down last, and the Application is reset before any
  // window is made, so windows from an earlier test cannot be the key window here. The main window
  // is made key because several tests check that it gets that state back when a result page
  // closes.
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    mainWindow = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    mainWindow->setRootViewController(std::make_shared<uikit::ViewController>());
    mainWindow->makeKeyAndVisible();
    token = platform::NotificationCenter::defaultCenter().addObserver(
        "ZQRPopRootVCNoticeFication", nullptr, [this](const platform::Notification&) { ++popRoots; });
  }
  void TearDown() override {
    // The observer's callback captures this and writes popRoots, so its token is let go while the
    // fixture is still whole. The rest undoes SetUp, and also resets the alert window, since a
    // test may open alerts.
    token.reset();
    network::setUiComponents(nullptr);
    ui::UIApplicationMCAlertView::resetAlertWindow();
    mainWindow.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  // Returns a page that is already on screen: the result is set before the call that shows it, and
  // advance(1) lets the showing finish. The callback captures this fixture and appends to tags, so
  // a page from here must not be used after the test ends. Callers close the page themselves, by a
  // button or with dissMissShowView().
  std::shared_ptr<ZQRNomoalPayResultsViewController> show(int64_t status, const std::string& message, int64_t type) {
    auto page = std::make_shared<ZQRNomoalPayResultsViewController>();
    page->showPayResultWith(status, message, type);
    page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
    advance(1);
    return page;
  }

  std::shared_ptr<uikit::Window> mainWindow;
  std::shared_ptr<platform::ObserverToken> token;
  // Goes up when a result page is left through its cancel button; closing by the main button
  // leaves it alone.
  int popRoots = 0;
  // Tags handed to the page's callback, in order. The buttons tested here that call it pass 0.
  std::vector<int64_t> tags;
};

// Status picks the icon, label and message; type picks the title and, for failures, the button.
// Status 3 ignores the message passed in and shows a fixed text, so 余额不足 appears only in the
// failure rows. Status 9 stands for a value with no case of its own and is shown as a failure.
// Type 6 changes the title to 转让结果, and type 7 changes a failure's button from 重新支付 to 完成 but
// leaves a processing result's button as it is.
TEST_F(PayResultPagesTest, OtherResultsShowTheirStatusByOrderType) {
  struct Case {
    int64_t status;
    int64_t type;
    std::string icon, label, message, button, title;
  } cases[] = {
      {3, 1, "wealth_paying", "处理中", "您的订单正在处理中，请耐心等待", "查看订单", "支付结果"},
      {3, 6, "wealth_paying", "处理中", "您的订单正在处理中，请耐心等待", "查看订单", "转让结果"},
      {3, 7, "wealth_paying", "处理中", "您的订单正在处理中，请耐心等待", "查看订单", "支付结果"},
      {1, 1, "wealth_failure", "支付失败", "余额不足", "重新支付", "支付结果"},
      {1, 7, "wealth_failure", "支付失败", "余额不足", "完成", "支付结果"},
      {2, 6, "wealth_failure", "支付失败", "余额不足", "重新支付", "转让结果"},
      {2, 7, "wealth_failure", "支付失败", "余额不足", "完成", "支付结果"},
      {9, 1, "wealth_failure", "支付失败", "余额不足", "重新支付", "支付结果"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.type));
    auto page = show(c.status, "余额不足", c.type);
    EXPECT_EQ(page->statusIconName, c.icon);
    EXPECT_EQ(page->statusLabel->text(), c.label);
    EXPECT_EQ(page->messageLabel->text(), c.message);
    EXPECT_FALSE(page->messageLabel->hidden);
    EXPECT_EQ(page->mainButton->currentTitle(), c.button);
    EXPECT_EQ(page->mainButton->fillColor(), uikit::Color::rgb(37, 145, 255)) << "the filled blue style";
    ASSERT_TRUE(page->titleLabel());
    EXPECT_EQ(page->titleLabel()->text(), c.title);
    // Closes this case's page before the next one is shown, so the result windows do not pile up.
    page->dissMissShowView();
  }
}

TEST_F(PayResultPagesTest, TheResultWindowCoversTheAppUntilItCloses) {
  // The buy page's button under the result is not seen, nor can it be tapped.
  int nexts = 0;
  auto next = std::make_shared<uikit::Button>(uikit::Rect{15, 500, 345, 44});
  next->setTitle("下一步");
  next->addAction([&](uikit::Control&) { ++nexts; }, uikit::TouchUpInside);
  mainWindow->rootViewController()->view()->addSubview(next);
  // Proves the button can be found before the result appears; without this, its absence below
  // could simply mean it was never on screen.
  ASSERT_TRUE(ScreenDriver::findByText("下一步").size() == 1u);
  auto page = show(1, "m", 1);
  EXPECT_EQ(ScreenDriver::dump().find("下一步"), std::string::npos) << ScreenDriver::dump();
  EXPECT_FALSE(ScreenDriver::tap("下一步"));
  // Tapping by text fails because the text is not visible, which says nothing about why. Tapping
  // the view itself gets further and reports what lies over it, so the error text can be checked.
  const auto covered = ScreenDriver::tapView(next);
  EXPECT_NE(covered.error.find("\"下一步\" is covered by "), std::string::npos) << covered.error;
  EXPECT_EQ(nexts, 0);

  auto window = page->showWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->accessibilityValue, "ZQRPayResultBaseViewController");
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(window->isVisible());
  // The window covers the app without a raised level, so being shown later and made key is what
  // puts it in front.
  EXPECT_EQ(window->windowLevel, uikit::Window::kLevelNormal);
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(window->rootViewController());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->className(), "ZQRNav");
  EXPECT_EQ(nav->topViewController(), page);

  // The main button closes the page and reports tag 0, but does not ask for a return to the root;
  // that is left to the cancel path.
  ASSERT_TRUE(ScreenDriver::tapView(page->mainButton).ok);
  advance(1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(mainWindow->isKeyWindow()) << "the main window is key again";
  EXPECT_EQ(tags, std::vector<int64_t>{0});
  EXPECT_EQ(popRoots, 0);
  EXPECT_EQ(ScreenDriver::findByText("下一步").size(), 1u) << "seen again";

  // The locals window, nav and page each hold part of the chain from window to navigation
  // controller to page, so all three must be dropped before the weak pointers mean anything. If
  // either still locks afterwards, something else, such as a reference cycle, keeps the closed
  // page alive.
  std::weak_ptr<uikit::Window> weakWindow = window;
  std::weak_ptr<ZQRNomoalPayResultsViewController> weakPage = page;
  window.reset();
  nav.reset();
  page.reset();
  advance(1);
  EXPECT_FALSE(weakPage.lock()) << "a closed page goes with its caller";
  EXPECT_FALSE(weakWindow.lock());
}

TEST_F(PayResultPagesTest, AResultAnsweredAgainKeepsItsNewTitleCentredOnTheBar) {
  auto page = show(3, "m", 1);
  const auto first = uikit::titleFrameOnBar("支付结果");
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->midX(), uikit::Screen::width() / 2, 0.5);
  // The opener answers the same page again, now for a transfer.
  page->showPayResultWith(3, "m", 6);
  // A short step is enough here: the page is already up, and only its title has to be laid out
  // again. The old title must be gone from the bar, and the new one centred at the same height,
  // although its text differs.
  advance(0.1);
  EXPECT_FALSE(uikit::titleFrameOnBar("支付结果"));
  const auto second = uikit::titleFrameOnBar("转让结果");
  ASSERT_TRUE(second);
  EXPECT_NEAR(second->midX(), uikit::Screen::width() / 2, 0.5);
  EXPECT_EQ(second->origin.y, first->origin.y);
  page->dissMissShowView();
}

TEST_F(PayResultPagesTest, CancellingAskesOnlyForAFailedPayment) {
  auto processing = show(3, "", 1);
  ASSERT_TRUE(ScreenDriver::tap("取消").ok);
  advance(1);
  EXPECT_EQ(popRoots, 1) << "a processing result closes at once";
  // The page still hands out its window after closing, so being closed is read from the window's
  // visibility and not from a null pointer.
  EXPECT_FALSE(processing->showWindow()->isVisible());
  EXPECT_FALSE(ScreenDriver::frontAlert());

  auto failed = show(1, "m", 1);
  // The order of the answers matters. Answering 取消 dismisses just the alert and leaves the page
  // open, so the second pass can tap the page's 取消 again; answering 确定 closes the page. With the
  // order reversed, the second pass would find no page to cancel. The count goes from 1, left by
  // the processing page, to 2.
  for (const char* answer : {"取消", "确定"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(ScreenDriver::tap("取消").ok);
    advance(1);
    ASSERT_TRUE(ScreenDriver::tapAlertButton(answer));
    advance(1);
  }
  EXPECT_EQ(popRoots, 2) << "only the confirmation closes and returns to the root";
  EXPECT_FALSE(failed->showWindow()->isVisible());
  // Cancelling does not go through the callback, whichever way the alert is answered.
  EXPECT_TRUE(tags.empty());

  // The confirmation answered after its page is gone does nothing.
  auto gone = show(1, "m", 1);
  ASSERT_TRUE(ScreenDriver::tap("取消").ok);
  advance(1);
  // The page is closed and the last local reference dropped while its alert is still open. The
  // alert can still be tapped, so its handler has to cope with a page that no longer exists, and
  // popRoots must stay at 2.
  gone->dissMissShowView();
  gone.reset();
  advance(1);
  ASSERT_TRUE(ScreenDriver::tapAlertButton("确定"));
  advance(1);
  EXPECT_EQ(popRoots, 2);
}

// Builds a paid page with its data set but does not show it; the caller does that with
// showViewControllerBtnClickBlock. The three steps cover a short subtitle, no subtitle and a
// 400-character one. With the 1 passed after them, the first step is drawn as done and the other
// two as waiting.
std::shared_ptr<ZQRSuccessPayResultViewController> paidPage(const nlohmann::json& dic) {
  auto page = std::make_shared<ZQRSuccessPayResultViewController>();
  page->showBankDic(dic);
  page->showResultwithShwoTitlesArray(
      {{{"title", "支付成功"}, {"subtitle", "2017-03-05"}},
       {{"title", "计息"}},
       {{"title", "到期"}, {"subtitle", std::string(400, 'x')}}},
      1, "购买成功");
  return page;
}

TEST_F(PayResultPagesTest, PaidPageShowsBankCardAndAmount) {
  // What the page's layout shows before the result is known.
  ZQRSuccessPayResultViewController::registerLayout();
  auto fresh = uikit::LayoutResources::load(ZQRSuccessPayResultViewController::kLayoutName).outlet<uikit::Label>(
      "amountLabel");
  ASSERT_TRUE(fresh);
  // The expected amount for the cases whose pay_amount is missing or is not a number: the page
  // then leaves the layout's own text in place. Reading it from the layout keeps the test valid if
  // that text is reworded.
  const std::string layoutAmount = fresh->text();
  // The card text is 尾号 followed by card_no without its asterisks and spaces, so "6222 **** 1234"
  // gives 62221234 and "****" gives nothing. The amount has two decimals: 100.5 becomes 100.50,
  // and 100.005 shows as 100.00. An unknown bank code gives an empty name, yet still forms an icon
  // name, which then finds no image. Values of the wrong type count as empty: the number 5 as
  // bank_code yields "Wallet.bundle/", and the number 1234 as card_no yields no digits.
  struct Case {
    nlohmann::json dic;
    std::string bank, icon;
    bool iconFound;
    std::string card, amount;
  } cases[] = {
      {{{"bank_code", "ICBC"}, {"card_no", "**** 1234"}, {"pay_amount", "100.5"}}, "工商银行", "Wallet.bundle/ICBC",
       true, "尾号 1234", "已支付：100.50元"},
      {{{"bank_code", "XYZ"}, {"card_no", "6222 **** 1234"}, {"pay_amount", "100.005"}}, "", "Wallet.bundle/XYZ",
       false, "尾号 62221234", "已支付：100.00元"},
      {{{"bank_code", "CCB"}, {"card_no", "****"}}, "建设银行", "Wallet.bundle/CCB", true, "尾号 ", layoutAmount},
      {{{"bank_code", 5}, {"card_no", 1234}, {"pay_amount", "abc"}}, "", "Wallet.bundle/", false, "尾号 ",
       layoutAmount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dic.dump());
    auto page = paidPage(c.dic);
    page->showBankDic(nullptr);  // not a dictionary: the stored one stays
    page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
    advance(1);
    EXPECT_EQ(page->bankNameLabel->text(), c.bank);
    EXPECT_EQ(page->bankIconName, c.icon);
    EXPECT_EQ(page->bankIcon->image() != nullptr, c.iconFound) << "an icon the bundle lacks leaves no image";
    EXPECT_EQ(page->cardLabel->text(), c.card);
    EXPECT_EQ(page->amountLabel->text(), c.amount);
    EXPECT_EQ(page->titleLabel()->text(), "购买成功");
    page->dissMissShowView();
  }
  // Makes sure the layout text used as an expected value above is a real amount line and not an
  // empty string.
  EXPECT_NE(layoutAmount.find("已支付"), std::string::npos);
}

TEST_F(PayResultPagesTest, PaidPageHeaderAndButtonsFollowTheirStyles) {
  auto page = paidPage({{"bank_code", "ICBC"}});
  // A null callback is accepted: the page is still shown, which is what creates the table and
  // buttons read below.
  page->showViewControllerBtnClickBlock(nullptr);
  advance(1);
  ASSERT_TRUE(page->table);
  EXPECT_EQ(page->table->tableHeaderView(), page->headerView);
  // The bank details belong to the table's header view and not directly to the page's view, so
  // moving one out of the header breaks this check.
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{page->bankIcon, page->bankNameLabel,
                                                                          page->cardLabel, page->amountLabel}) {
    EXPECT_EQ(v->superview(), page->headerView) << v->className();
  }
  const auto blue = uikit::Color::rgb(37, 145, 255);
  EXPECT_EQ(page->leftButton->layer()->cornerRadius, 6);
  EXPECT_EQ(page->leftButton->layer()->borderWidth, 1);
  EXPECT_EQ(page->leftButton->layer()->borderColor, blue);
  EXPECT_EQ(page->rightButton->fillColor(), blue);
  EXPECT_EQ(page->rightButton->titleColorForState(uikit::Normal), uikit::Color::white());
  // The fill follows the button's state, turning a darker blue while highlighted. The state is set
  // directly, without a tap, so the button's action does not run and the page stays open.
  page->rightButton->setHighlighted(true);
  EXPECT_EQ(page->rightButton->fillColor(), uikit::Color::rgb(20, 129, 239));
  page->rightButton->setHighlighted(false);
  page->dissMissShowView();
}

TEST_F(PayResultPagesTest, StepRowsShowDonePendingAndLater) {
  auto page = paidPage({{"bank_code", "ICBC"}});
  page->showViewControllerBtnClickBlock(nullptr);
  advance(1);
  auto& table = *page->table;
  ASSERT_EQ(table.numberOfRows(0), 3);
  const auto blue = uikit::Color::rgb(37, 145, 255);
  const auto grey = uikit::Color::rgb(153, 153, 153);
  const auto darkGrey = uikit::Color::rgb(102, 102, 102);
  // Neighbouring rows draw one connecting line in two halves, so the lower half of a row and the
  // upper half of the next share a colour: blue from row 0 to row 1, grey from row 1 to row 2. The
  // outer halves, above the first row and below the last, are hidden but still have a colour.
  // Heights are 61 points plus at most 10 for a subtitle, which is why the date and the
  // 400-character text both give 71.
  struct Row {
    std::string title, icon;
    bool aboveHidden, belowHidden;
    uikit::Color above, below, titleColor;
    double height;
  } rows[] = {
      {"支付成功", "pay_result_success", true, false, blue, blue, blue, 71},
      {"计息", "pay_result_waitfor", false, false, blue, grey, darkGrey, 61},
      {"到期", "pay_result_waitfor", false, true, grey, grey, darkGrey, 71},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto cell = std::dynamic_pointer_cast<ZQRSuccessPayResultTbleViewCell>(table.cellForRow({0, i}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel->text(), rows[i].title);
    EXPECT_EQ(cell->statusIconName, rows[i].icon);
    EXPECT_EQ(cell->lineAbove->hidden, rows[i].aboveHidden);
    EXPECT_EQ(cell->lineBelow->hidden, rows[i].belowHidden);
    EXPECT_EQ(cell->lineAbove->backgroundColor, rows[i].above);
    EXPECT_EQ(cell->lineBelow->backgroundColor, rows[i].below);
    EXPECT_EQ(cell->titleLabel->textColor, rows[i].titleColor);
    auto rect = table.rectForRow({0, i});
    ASSERT_TRUE(rect);
    // No subtitle adds nothing to the 61 points; any line of it reaches the cap.
    EXPECT_EQ(rect->height(), rows[i].height);
  }

  auto empty = std::make_shared<ZQRSuccessPayResultViewController>();
  empty->showViewControllerBtnClickBlock(nullptr);
  advance(1);
  EXPECT_EQ(empty->table->numberOfRows(0), 0) << "a caller that sets no steps gets an empty table";
  // Having no title label and having one with empty text are both accepted, since no title was
  // set.
  EXPECT_EQ(empty->titleLabel() ? empty->titleLabel()->text() : "", "");
  empty->dissMissShowView();
  page->dissMissShowView();
}

TEST_F(PayResultPagesTest, PaidPageButtonsSwitchToWealthOrHandTheTagOver) {
  std::vector<nlohmann::json> selected;
  // The callback writes to the local vector by reference. The token is declared after the vector
  // and so is destroyed before it.
  auto selectToken = platform::NotificationCenter::defaultCenter().addObserver(
      "NoticeFication_selectIndex", nullptr, [&selected](const platform::Notification& n) {
        // The pointer form of any_cast yields null on another type instead of throwing, so a
        // notice carrying something else is recorded as a null value and fails the comparison
        // below.
        auto* object = std::any_cast<nlohmann::json>(&n.object);
        selected.push_back(object ? *object : nlohmann::json());
      });
  auto page = paidPage({{"bank_code", "ICBC"}});
  page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
  advance(1);
  ASSERT_TRUE(ScreenDriver::tapView(page->rightButton).ok);
  advance(1);
  EXPECT_FALSE(page->showWindow()->isVisible());
  // One notice, carrying index 1, is sent in place of the callback.
  EXPECT_EQ(selected, std::vector<nlohmann::json>{1});
  EXPECT_TRUE(tags.empty()) << "the Wealth button calls no block";

  // The same page object is shown a second time after its window closed. Since tags was empty
  // until now, the 0 below can only come from the left button, and selected keeping its size shows
  // that this button sends no notice.
  page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
  advance(1);
  ASSERT_TRUE(ScreenDriver::tapView(page->leftButton).ok);
  advance(1);
  EXPECT_EQ(tags, std::vector<int64_t>{0});
  EXPECT_EQ(selected.size(), 1u);
  EXPECT_TRUE(mainWindow->isKeyWindow());
}

TEST_F(PayResultPagesTest, AMissingOrMalformedBankListGivesNoNames) {
  const auto dir = sandboxRoot() / "banks";
  std::filesystem::create_directories(dir);
  const auto good = dir / "good.plist";
  std::ofstream(good) << "<plist><array><dict><key>bankCode</key><string>B1</string><key>BankName</key>"
                         "<string>一行</string></dict><dict><key>bankCode</key><integer>2</integer></dict></array></plist>";
  const auto bad = dir / "bad.plist";
  std::ofstream(bad) << "<plist><array><dict>";
  auto banks = ZQRSuccessPayResultViewController::readBankList(good);
  // An entry without usable values still keeps its place in the list. The second has an integer as
  // bankCode and no BankName, and comes back as a pair of empty strings.
  ASSERT_EQ(banks.size(), 2u);
  EXPECT_EQ(banks[0], (std::pair<std::string, std::string>{"B1", "一行"}));
  EXPECT_EQ(banks[1], (std::pair<std::string, std::string>{"", ""}));
  EXPECT_TRUE(ZQRSuccessPayResultViewController::readBankList(bad).empty());
  EXPECT_TRUE(ZQRSuccessPayResultViewController::readBankList(dir / "none.plist").empty());
  EXPECT_TRUE(ZQRSuccessPayResultViewController::readBankList(dir).empty()) << "a folder is no file";

  // Nested entities expand a kilobyte into a gigabyte: the list is refused
  // whole, with one warning.
  const auto entities = dir / "entities.plist";
  // This sample would expand to very little: b is four copies of a, and the name uses b twice,
  // giving eight copies of 一行. It is refused for declaring entities at all, not for its size, and
  // the well-formed B1 entry is lost with the rest.
  std::ofstream(entities) << "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"一行\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                             "<plist><array><dict><key>bankCode</key><string>B1</string><key>BankName</key>"
                             "<string>&b;&b;</string></dict></array></plist>";
  // Drops reports made by the earlier reads, so the count below covers this one alone.
  platform::Runtime::clearReports();
  EXPECT_TRUE(ZQRSuccessPayResultViewController::readBankList(entities).empty());
  size_t refusals = 0;
  // Each comparison adds 0 or 1, so refusals ends up as the number of matching reports; a second
  // warning for the same file would fail the test.
  for (const auto& report : platform::Runtime::reports())
    refusals += report.message.find("entities.plist refused: it declares entities") != std::string::npos;
  EXPECT_EQ(refusals, 1u);
}

TEST_F(PayResultPagesTest, TheHotlineButtonOffersToCallItsNumber) {
  auto page = show(1, "m", 1);
  const auto hotline = page->hotlineButton->currentTitle();
  EXPECT_EQ(hotline, "400-000-0000") << "the string table's number";
  ASSERT_TRUE(ScreenDriver::tapView(page->hotlineButton).ok);
  advance(1);
  EXPECT_FALSE(ScreenDriver::findByText(hotline).empty()) << "the call box shows the number";
  auto boxes = ScreenDriver::findByClassName("TelInfoBox");
  ASSERT_EQ(boxes.size(), 1u);
  // The cast relies on the class name searched for above, and the count of exactly one is asserted
  // before the first element is used. The box is closed before the page, so this test does not
  // depend on the page removing it.
  std::static_pointer_cast<ui::InfoBox>(boxes[0])->hiden();
  advance(1);
  page->dissMissShowView();
}

TEST_F(PayResultPagesTest, AnOpenCallBoxClosesWithThePage) {
  auto page = show(1, "m", 1);
  ASSERT_TRUE(ScreenDriver::tapView(page->hotlineButton).ok);
  advance(1);
  // Held in a local so that the window's views can still be searched once the page has closed.
  auto window = page->showWindow();
  ASSERT_TRUE(window->viewWithTag(ui::InfoBox::kVisionTag)) << "the call box is on the result window";
  // The box covers the page's buttons, so no finger closes the page here.
  page->showStatuNexBtnClick();
  advance(1);
  EXPECT_FALSE(window->viewWithTag(ui::InfoBox::kVisionTag)) << "nothing stays behind in the hidden window";
  EXPECT_TRUE(mainWindow->isKeyWindow());

  // Shown again, the page has no box left over.
  page->showViewControllerBtnClickBlock(nullptr);
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByClassName("TelInfoBox").empty());
  page->dissMissShowView();
}

// The result pages over the app's tab shell, with the statistics facade
// recording into the logger.
class PayResultClicksTest : public session::test::SessionFixture {
 protected:
  // The tabs and the recording are set up on top of the session fixture, before any page exists,
  // so that the clicks in a test reach loggerLines.
  void SetUp() override {
    SessionFixture::SetUp();
    makeTabs();
    recordStatistics();
  }
  // The logger's line for the click, or "" when it was not recorded.
  std::string click(const std::string& name) const {
    for (const auto& line : loggerLines) {
      // rfind with position 0 can only match at the start of the line, so this is a prefix test.
      // The first match wins: if the same click were recorded twice, the earlier line would be
      // returned.
      if (line.rfind("统计---[" + name + "]", 0) == 0) return line;
    }
    return "";
  }
  // Gives three kinds of answer: "<no parameters>" when the line has no parameter part, "" when
  // that part has no tar_page or does not parse, and otherwise the target. Parsing is told not to
  // throw; a failed parse yields a value that is not an object. A tar_page that is present must be
  // a string.
  static std::string targetOf(const std::string& line) {
    auto at = line.find("Event参数: ");
    if (at == std::string::npos) return "<no parameters>";
    auto props = nlohmann::json::parse(line.substr(at + std::string("Event参数: ").size()), nullptr, false);
    return props.is_object() && props.contains("tar_page") ? props["tar_page"].get<std::string>() : "";
  }
};

TEST_F(PayResultClicksTest, EveryButtonRecordsItsClickWithItsTarget) {
  // An unknown name becomes "?", so a missing widget entry shows up as a failed comparison instead
  // of an exception.
  const auto widget = [](const char* name) { return shell::ZQRStatistic::getWidgetIDByWidgetName(name).value_or("?"); };
  std::vector<int64_t> tags;
  auto paid = std::make_shared<ZQRSuccessPayResultViewController>();
  paid->showViewControllerBtnClickBlock([&tags](int64_t tag) { tags.push_back(tag); });
  advance(1);
  ASSERT_TRUE(paid->rightButton);
  // Runs the button's handlers directly, without looking for the button on screen, so covering
  // views and layout play no part in this test.
  paid->rightButton->sendActions(uikit::TouchUpInside);
  advance(1);
  auto line = click("ZQRWalletPayResultContinueToFinanceClick");
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(targetOf(line), widget("ZQRProductViewController"));
  // Besides showing that the right button records only its own click, this makes sure that the
  // line found after the left button is pressed is a new one.
  EXPECT_TRUE(click("ZQRWalletPayResultCheackMineClick").empty());
  EXPECT_TRUE(tags.empty());

  paid->showViewControllerBtnClickBlock([&tags](int64_t tag) { tags.push_back(tag); });
  advance(1);
  paid->leftButton->sendActions(uikit::TouchUpInside);
  advance(1);
  line = click("ZQRWalletPayResultCheackMineClick");
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(targetOf(line), widget("ZQRMineViewController"));
  EXPECT_EQ(tags, std::vector<int64_t>{0});

  auto failed = std::make_shared<ZQRNomoalPayResultsViewController>();
  failed->showPayResultWith(1, "m", 1);
  failed->showViewControllerBtnClickBlock([&tags](int64_t tag) { tags.push_back(tag); });
  advance(1);
  failed->mainButton->sendActions(uikit::TouchUpInside);
  advance(1);
  line = click("ZQRWalletPayResultAgainPayClick");
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(targetOf(line), "") << "no target page";
  // The second 0 comes from the failed page; the first is still there from the paid page's left
  // button.
  EXPECT_EQ(tags, (std::vector<int64_t>{0, 0}));
  EXPECT_FALSE(failed->showWindow()->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
}

}  // namespace
}  // namespace qf::buy
