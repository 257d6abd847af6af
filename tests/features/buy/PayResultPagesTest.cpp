#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/Color.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include "network/UiComponents.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "ui/InfoBox.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::buy {
namespace {

using uikit::driver::ScreenDriver;

// The app's main window with a page, and what the tab shell heard.
class PayResultPagesTest : public qf::testing::RuntimeFixture {
 protected:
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
    token.reset();
    network::setUiComponents(nullptr);
    ui::UIApplicationMCAlertView::resetAlertWindow();
    mainWindow.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  std::shared_ptr<ZQRNomoalPayResultsViewController> show(int64_t status, const std::string& message, int64_t type) {
    auto page = std::make_shared<ZQRNomoalPayResultsViewController>();
    page->showPayResultWith(status, message, type);
    page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
    advance(1);
    return page;
  }

  std::shared_ptr<uikit::Window> mainWindow;
  std::shared_ptr<platform::ObserverToken> token;
  int popRoots = 0;
  std::vector<int64_t> tags;
};

TEST_F(PayResultPagesTest, OtherResultsShowTheirStatusByOrderType) {
  struct Case {
    int64_t status;
    int64_t type;
    std::string icon, label, message, button, title;
  } cases[] = {
      {3, 1, "wealth_paying", "处理中", "您的订单正在处理中，请耐心等待", "查看订单", "支付结果"},
      {3, 6, "wealth_paying", "处理中", "您的订单正在处理中，请耐心等待", "查看订单", "转让结果"},
      {1, 1, "wealth_failure", "支付失败", "余额不足", "重新支付", "支付结果"},
      {1, 7, "wealth_failure", "支付失败", "余额不足", "完成", "支付结果"},
      {2, 6, "wealth_failure", "支付失败", "余额不足", "重新支付", "转让结果"},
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
    ASSERT_TRUE(page->titleLabel());
    EXPECT_EQ(page->titleLabel()->text(), c.title);
    page->dissMissShowView();
  }
}

TEST_F(PayResultPagesTest, TheResultWindowCoversTheAppUntilItCloses) {
  auto page = show(1, "m", 1);
  auto window = page->showWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->accessibilityValue, "ZQRPayResultBaseViewController");
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowLevel, uikit::Window::kLevelNormal);
  auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(window->rootViewController());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->className(), "ZQRNav");
  EXPECT_EQ(nav->topViewController(), page);

  page->showStatuNexBtnClick();
  advance(1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(mainWindow->isKeyWindow()) << "the main window is key again";
  EXPECT_EQ(tags, std::vector<int64_t>{0});
  EXPECT_EQ(popRoots, 0);

  std::weak_ptr<uikit::Window> weakWindow = window;
  std::weak_ptr<ZQRNomoalPayResultsViewController> weakPage = page;
  window.reset();
  nav.reset();
  page.reset();
  advance(1);
  EXPECT_FALSE(weakPage.lock()) << "a closed page goes with its caller";
  EXPECT_FALSE(weakWindow.lock());
}

TEST_F(PayResultPagesTest, CancellingAskesOnlyForAFailedPayment) {
  auto processing = show(3, "", 1);
  processing->canCleBtnClcik();
  advance(1);
  EXPECT_EQ(popRoots, 1) << "a processing result closes at once";
  EXPECT_FALSE(processing->showWindow()->isVisible());
  EXPECT_FALSE(ScreenDriver::frontAlert());

  auto failed = show(1, "m", 1);
  for (const char* answer : {"取消", "确定"}) {
    SCOPED_TRACE(answer);
    failed->canCleBtnClcik();
    advance(1);
    ASSERT_TRUE(ScreenDriver::tapAlertButton(answer));
    advance(1);
  }
  EXPECT_EQ(popRoots, 2) << "only the confirmation closes and returns to the root";
  EXPECT_FALSE(failed->showWindow()->isVisible());
  EXPECT_TRUE(tags.empty());
}

std::shared_ptr<ZQRSuccessPayResultViewController> paidPage(const nlohmann::json& dic) {
  auto page = std::make_shared<ZQRSuccessPayResultViewController>();
  page->showBankDic(dic);
  page->showResultwithShwoTitlesArray(
      {{{"title", "支付成功"}, {"subtitle", "2017-03-05"}},
       {{"title", "计息"}, {"subtitle", "明日开始计息"}},
       {{"title", "到期"}, {"subtitle", std::string(400, 'x')}}},
      1, "购买成功");
  return page;
}

TEST_F(PayResultPagesTest, PaidPageShowsBankCardAndAmount) {
  struct Case {
    nlohmann::json dic;
    std::string bank, icon, card, amount;
  } cases[] = {
      {{{"bank_code", "ICBC"}, {"card_no", "**** 1234"}, {"pay_amount", "100.5"}}, "工商银行", "Wallet.bundle/ICBC",
       "尾号 1234", "已支付：100.50元"},
      {{{"bank_code", "XYZ"}, {"card_no", "6222 **** 1234"}, {"pay_amount", "100.005"}}, "", "Wallet.bundle/XYZ",
       "尾号 62221234", "已支付：100.00元"},
      {{{"bank_code", "CCB"}, {"card_no", "****"}}, "建设银行", "Wallet.bundle/CCB", "尾号 ", "已支付：--元"},
      {{{"bank_code", 5}, {"card_no", 1234}, {"pay_amount", "abc"}}, "", "Wallet.bundle/", "尾号 ", "已支付：--元"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dic.dump());
    auto page = paidPage(c.dic);
    page->showBankDic(nullptr);  // not a dictionary: the stored one stays
    page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
    advance(1);
    EXPECT_EQ(page->bankNameLabel->text(), c.bank);
    EXPECT_EQ(page->bankIconName, c.icon);
    EXPECT_EQ(page->cardLabel->text(), c.card);
    EXPECT_EQ(page->amountLabel->text(), c.amount);
    EXPECT_EQ(page->titleLabel()->text(), "购买成功");
    page->dissMissShowView();
  }
}

TEST_F(PayResultPagesTest, StepRowsShowDonePendingAndLater) {
  auto page = paidPage({{"bank_code", "ICBC"}});
  ASSERT_EQ(page->numberOfRows(), 3u);
  const uikit::Color blue{37 / 255.0, 145 / 255.0, 1, 1};
  const uikit::Color grey{153 / 255.0, 153 / 255.0, 153 / 255.0, 1};
  const uikit::Color darkGrey{102 / 255.0, 102 / 255.0, 102 / 255.0, 1};
  struct Row {
    std::string icon;
    bool aboveHidden, belowHidden;
    uikit::Color above, below, title;
  } rows[] = {
      {"pay_result_success", true, false, blue, blue, blue},
      {"pay_result_waitfor", false, false, blue, grey, darkGrey},
      {"pay_result_waitfor", false, true, grey, grey, darkGrey},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto cell = page->cellForRow(i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->statusIconName, rows[i].icon);
    EXPECT_EQ(cell->lineAbove->hidden, rows[i].aboveHidden);
    EXPECT_EQ(cell->lineBelow->hidden, rows[i].belowHidden);
    EXPECT_EQ(cell->lineAbove->backgroundColor, rows[i].above);
    EXPECT_EQ(cell->lineBelow->backgroundColor, rows[i].below);
    EXPECT_EQ(cell->titleLabel->textColor, rows[i].title);
  }
  EXPECT_GT(page->heightForRow(0), 61);
  EXPECT_LE(page->heightForRow(0), 71);
  EXPECT_EQ(page->heightForRow(2), 71) << "a long subtitle is capped";
  EXPECT_FALSE(page->cellForRow(3));
}

TEST_F(PayResultPagesTest, PaidPageButtonsSwitchToWealthOrHandTheTagOver) {
  std::vector<nlohmann::json> selected;
  auto selectToken = platform::NotificationCenter::defaultCenter().addObserver(
      "NoticeFication_selectIndex", nullptr, [&selected](const platform::Notification& n) {
        auto* object = std::any_cast<nlohmann::json>(&n.object);
        selected.push_back(object ? *object : nlohmann::json());
      });
  auto page = paidPage({{"bank_code", "ICBC"}});
  page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
  advance(1);
  page->btnClcik(*page->rightButton);
  advance(1);
  EXPECT_FALSE(page->showWindow()->isVisible());
  EXPECT_EQ(selected, std::vector<nlohmann::json>{1});
  EXPECT_TRUE(tags.empty()) << "the Wealth button calls no block";

  page->showViewControllerBtnClickBlock([this](int64_t tag) { tags.push_back(tag); });
  advance(1);
  page->btnClcik(*page->leftButton);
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
  ASSERT_EQ(banks.size(), 2u);
  EXPECT_EQ(banks[0], (std::pair<std::string, std::string>{"B1", "一行"}));
  EXPECT_EQ(banks[1], (std::pair<std::string, std::string>{"", ""}));
  EXPECT_TRUE(ZQRSuccessPayResultViewController::readBankList(bad).empty());
  EXPECT_TRUE(ZQRSuccessPayResultViewController::readBankList(dir / "none.plist").empty());
  EXPECT_TRUE(ZQRSuccessPayResultViewController::readBankList(dir).empty()) << "a folder is no file";
}

TEST_F(PayResultPagesTest, TheHotlineButtonOffersToCallItsNumber) {
  auto page = show(1, "m", 1);
  const auto hotline = page->hotlineButton->currentTitle();
  EXPECT_EQ(hotline, "400-000-0000") << "the string table's number";
  page->telePhoneBtnClick();
  advance(1);
  EXPECT_FALSE(ScreenDriver::findByText(hotline).empty()) << "the call box shows the number";
  auto boxes = ScreenDriver::findByClassName("TelInfoBox");
  ASSERT_EQ(boxes.size(), 1u);
  std::static_pointer_cast<ui::InfoBox>(boxes[0])->hiden();
  advance(1);
  page->dissMissShowView();
}

}  // namespace
}  // namespace qf::buy
