/*
 * Tests the purchase confirmation page from its summary texts to the payment outcome, with backend
 * replies, the wallet and web pages under the tests' control. A test pushes a configured page,
 * taps confirm, and then reports a wallet status by hand, so it can check the order request and
 * the open payment before any result exists. The outcome is read from the page's result
 * controller, the recorded notifications, the click and exposure statistics and the navigation
 * stack. Requests and statistics add up within a test, so the tests that loop over cases compare
 * them with a count taken earlier in the same round.
 */
#include <gtest/gtest.h>

#include <utility>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/ZQRInvestmentStepTwoViewController.h"
#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/WebContainer.h"
#include "shell/startup/ZQRMainViewController.h"
#include "tests/features/buy/BuyPagesFixture.h"
#include "ui/ZQRButton.h"

namespace qf::buy {
namespace {

using namespace test;
using uikit::driver::ScreenDriver;

// Records the web pages asked for and hands out plain pages.
class RecordingWebContainer : public session::WebContainer {
 public:
  // Keeps the URL and title in call order and returns a bare controller, so the caller has a page
  // to present and no web content is loaded.
  std::shared_ptr<uikit::ViewController> createWebViewWithUrl(const std::string& url,
                                                              const std::string& title) override {
    opened.push_back({url, title});
    return std::make_shared<uikit::ViewController>();
  }
  void resetWebViewUserAgent() override {}
  bool isUserStatusReadyForWebView() override { return true; }
  void updateUserStatusForWebView() override {}
  std::vector<std::pair<std::string, std::string>> opened;
};

// Starts from the fixture's product and overrides the fields whose display is checked. totalAmount
// is in fen: 1500000 is 15,000 yuan, which the page writes as 1.5万元. The two contracts differ in
// both name and URL, so a link that opens the wrong one is noticed.
json stepTwoData() {
  json vo = product();
  vo["projectName"] = "稳盈90天第1期";
  vo["dateOfValue"] = "2017-03-05 00:00:00";
  vo["dateOfExpiry"] = "2017-06-03 00:00:00";
  vo["totalAmount"] = 1500000;
  return {{"projectVo", vo},
          {"projectContracts",
           {{{"contractName", "风险揭示书"}, {"contractUrl", "https://h5.example/risk"}},
            {{"contractName", "产品风险揭示书"}, {"contractUrl", "https://h5.example/product-risk"}}}}};
}

// The confirmation page over the buy page's stack, for 100050 fen.
class InvestmentStepTwoTest : public BuyPagesFixture {
 protected:
  // The time zone, web container and observers are set up before open(), so they are already in
  // place when the first page appears. The device zone is pinned to UTC to make the date texts
  // independent of the machine running the test.
  void SetUp() override {
    BuyPagesFixture::SetUp();
    platform::Device::current().timeZoneId = "UTC";
    web = std::make_shared<RecordingWebContainer>();
    session::setWebContainer(web);
    auto& center = platform::NotificationCenter::defaultCenter();
    tokens.push_back(center.addObserver(shell::ZQRMainViewController::kSelectIndexNotification, nullptr,
                                        [this](const platform::Notification& n) {
                                          // Each observer writes a short tag and the JSON payload,
                                          // such as "tab 3", so one vector shows both which
                                          // notification came and in what order. The any_cast
                                          // throws if the notification carries anything other than
                                          // json.
                                          notes.push_back("tab " + std::any_cast<json>(n.object).dump());
                                        }));
    tokens.push_back(center.addObserver(shell::ZQRMainViewController::kTransactionRecordsNotification, nullptr,
                                        [this](const platform::Notification& n) {
                                          notes.push_back("records " + std::any_cast<json>(n.object).dump());
                                        }));
    open();
  }
  // The observers capture this, so their tokens are released first. The page and the web container
  // are also let go before the base fixture takes down what they were built on.
  void TearDown() override {
    tokens.clear();
    session::setWebContainer(nullptr);
    two.reset();
    BuyPagesFixture::TearDown();
  }
  // Builds a new controller on every call and configures it before the push, so the model is there
  // when the view loads. A caller that shows a second page first pops the earlier one. A failed
  // ASSERT here returns from this helper only; the test body carries on with whatever two held
  // before.
  void show(const json& data = stepTwoData(), std::optional<ZQRPromotionModel> promotion = std::nullopt) {
    auto model = std::make_shared<ZQRProjectBuyPageModel>();
    ASSERT_TRUE(model->initWithDictionary(data));
    two = std::make_shared<ZQRInvestmentStepTwoViewController>();
    two->showViewWith(model, 100050, promotion);
    nav->push(two, false);
    settle();
    advance(1);
  }
  // Looks the button up by id and insists on a single match, so a second confirmation page on
  // screen would fail here instead of being tapped by chance. It settles again after the clock
  // moves, to run work that became due in that second.
  void confirm() {
    auto buttons = ScreenDriver::findByAccessibilityId("nextBtn");
    ASSERT_EQ(buttons.size(), 1u);
    auto tapped = ScreenDriver::tapView(buttons.front());
    ASSERT_TRUE(tapped.ok) << tapped.error;
    settle();
    advance(1);
    settle();
  }
  // The spinner counts as running only while its layer view exists and is attached to a superview;
  // a button that never made one reads as not spinning.
  bool spinning() const { return two->nextBtn->layerView() && two->nextBtn->layerView()->superview(); }
  // Filters the order calls out of everything the backend has received in this test, oldest first.
  // The result is a fresh copy, so reading a missing key with [] yields an empty string and
  // changes nothing; absence has to be checked with count().
  std::vector<std::map<std::string, std::string>> orders() {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : backend().requests()) {
      if (r.path == "/api/order/orderBuy") out.push_back(r.paramMap());
    }
    return out;
  }
  // Leaving isSelected unset stands for a coupon the user chose, which the page displays. Passing
  // 1 makes it pre-selected: the page hides it but still sends it with the order.
  static ZQRPromotionModel couponC9(std::optional<int64_t> isSelected = std::nullopt) {
    ZQRPromotionModel c;
    c.promotionId = "C9";
    c.prefValue = "5";
    c.unit = "元";
    c.name = "满减券";
    c.isSelected = isSelected;
    return c;
  }

  std::shared_ptr<RecordingWebContainer> web;
  std::shared_ptr<ZQRInvestmentStepTwoViewController> two;
  std::vector<std::shared_ptr<platform::ObserverToken>> tokens;
  std::vector<std::string> notes;
};

TEST_F(InvestmentStepTwoTest, FillsTheSummary) {
  show();
  EXPECT_EQ(two->titleLabel()->text(), "确认购买");
  EXPECT_EQ(two->projectNameLabel->text(), "稳盈90天第1期");
  EXPECT_EQ(two->rateLabel->text(), "8.5%");
  EXPECT_EQ(two->periodLabel->text(), "90天");
  // The amount is given in fen: 100050 / 100 is 1000.50, shown with a thousands separator.
  EXPECT_EQ(two->amountLabel->text(), "1,000.50");
  EXPECT_EQ(two->valueDateLabel->text(), "2017年03月05日") << "the day the server meant, in any device zone";
  EXPECT_EQ(two->expiryDateLabel->text(), "2017年06月03日");
  EXPECT_EQ(two->totalAmountLabel->text(), "1.5万元");
  EXPECT_TRUE(two->nextBtn->enabled());
  EXPECT_TRUE(two->couponView->hidden);
  // Each figure stands on the row of the caption that says what it is.
  const std::pair<const char*, std::shared_ptr<uikit::Label>> rows[] = {
      {"项目名称", two->projectNameLabel}, {"预期年化", two->rateLabel},     {"理财期限", two->periodLabel},
      {"购买金额(元)", two->amountLabel},  {"起息日", two->valueDateLabel}, {"到期日", two->expiryDateLabel},
      {"项目总额", two->totalAmountLabel}};
  // Correct texts alone could still sit beside the wrong captions. Each pair must therefore share
  // a parent and a top edge, and the caption must end before its value begins.
  for (const auto& [caption, value] : rows) {
    SCOPED_TRACE(caption);
    auto found = ScreenDriver::findByText(caption);
    ASSERT_EQ(found.size(), 1u) << ScreenDriver::dump();
    ASSERT_FALSE(ScreenDriver::findByText(value->text()).empty());
    EXPECT_EQ(found[0]->superview(), value->superview());
    EXPECT_EQ(found[0]->frame().y(), value->frame().y());
    EXPECT_LE(found[0]->frame().maxX(), value->frame().x());
  }

  nav->pop(false);
  show(stepTwoData(), couponC9());
  EXPECT_FALSE(two->couponView->hidden);
  EXPECT_EQ(two->couponLabel->text(), "5元 满减券");
  nav->pop(false);
  show(stepTwoData(), couponC9(1));
  EXPECT_TRUE(two->couponView->hidden) << "a pre-selected promotion is no chosen coupon";
}

TEST_F(InvestmentStepTwoTest, AgreementsLinkToTheirOwnContracts) {
  show();
  EXPECT_EQ(two->agreementLabel->platText, "本人已阅读《风险揭示书》《产品风险揭示书》且已理解上述内容，并承担相关风险。");
  ASSERT_EQ(two->agreementLabel->links().size(), 2u);
  EXPECT_EQ(two->agreementLabel->frame().width(), uikit::Screen::width() - 61);
  // The second link is used because a handler that always opened the first contract would pass if
  // the first were tapped.
  const auto second = two->agreementLabel->links()[1];
  auto tapped = ScreenDriver::tap(second.string);
  ASSERT_TRUE(tapped.ok) << tapped.error;
  settle();
  ASSERT_EQ(web->opened.size(), 1u);
  EXPECT_EQ(web->opened[0], (std::pair<std::string, std::string>{"https://h5.example/product-risk", "产品风险揭示书"}));

  // Without contracts the label keeps its own text and has no links.
  nav->popToRoot(false);
  settle();
  json data = stepTwoData();
  // Removes the key altogether, which is a different input from an empty contract list.
  data.erase("projectContracts");
  show(data);
  EXPECT_TRUE(two->agreementLabel->links().empty());
}

TEST_F(InvestmentStepTwoTest, TheTickBoxShowsItsStateAndTogglesConfirm) {
  show();
  // The dump's line of the view with this id.
  auto line = [](const std::string& id) {
    const std::string screen = ScreenDriver::dump();
    const size_t at = screen.find("id=\"" + id + "\"");
    // The text is compared from the id to the end of the line, so indentation is ignored but a
    // trailing "selected" or "disabled" makes a difference.
    if (at == std::string::npos) return std::string("<not on screen>");
    const size_t end = screen.find('\n', at);
    return screen.substr(at, end == std::string::npos ? std::string::npos : end - at);
  };
  // The box starts ticked. Its selected flag runs opposite to what one might expect: unselected
  // with agreement_focus means agreed, selected with agreement_normal means not agreed.
  EXPECT_EQ(line("agreementIcon"), "id=\"agreementIcon\" title=\"\" image=\"agreement_focus\"");
  EXPECT_EQ(line("nextBtn"), "id=\"nextBtn\" title=\"确认购买\"");
  ASSERT_TRUE(ScreenDriver::tapView(two->agreementIcon).ok);
  EXPECT_EQ(line("agreementIcon"), "id=\"agreementIcon\" title=\"\" image=\"agreement_normal\" selected");
  EXPECT_EQ(line("nextBtn"), "id=\"nextBtn\" title=\"确认购买\" disabled");
  EXPECT_FALSE(ScreenDriver::tapView(two->nextBtn).ok) << "an unticked agreement keeps confirm shut";
  ASSERT_TRUE(ScreenDriver::tapView(two->agreementIcon).ok);
  EXPECT_EQ(line("agreementIcon"), "id=\"agreementIcon\" title=\"\" image=\"agreement_focus\"");
  EXPECT_EQ(line("nextBtn"), "id=\"nextBtn\" title=\"确认购买\"");
}

TEST_F(InvestmentStepTwoTest, ConfirmOrdersWithTheCouponAndShowsTheResult) {
  show(stepTwoData(), couponC9(1));
  confirm();
  EXPECT_EQ(statistics("FixedFinancialOrderAndBuyClick"), 1u);
  ASSERT_EQ(orders().size(), 1u);
  EXPECT_EQ(orders()[0]["feature"], "promotion:C9") << "a pre-selected promotion still travels";
  EXPECT_EQ(orders()[0]["orderType"], "1");
  EXPECT_EQ(orders()[0]["projectFeeAmount"], "100050");
  EXPECT_EQ(orders()[0]["projectCode"], "P1");
  EXPECT_EQ(orders()[0]["venderCode"], "V9");
  // The order has gone out but the wallet has not answered, so the button is still busy.
  EXPECT_TRUE(spinning());
  ASSERT_TRUE(wallet->hasOpenOrder());

  // Status 0 is what leads to the success page. The processTime given here reappears below as the
  // subtitle of the paid step.
  wallet->reportResult({{"processTime", "2017-03-04 10:11:12"}, {"bank_code", "ICBC"}}, 0);
  settle();
  advance(1);
  EXPECT_EQ(statistics("ZQRWalletPayResultExpose"), 1u);
  EXPECT_TRUE(two->navigationItem().hidesBackButton);
  EXPECT_EQ(two->navigationItem().leftBarButtonItems.size(), 1u);
  auto success = std::dynamic_pointer_cast<ZQRSuccessPayResultViewController>(two->resultPage());
  ASSERT_TRUE(success);
  ASSERT_TRUE(success->table);
  auto& steps = *success->table;
  // Forces the table's layout before its rows and cells are read.
  steps.layoutIfNeeded();
  ASSERT_EQ(steps.numberOfRows(0), 2);
  // The result's window hides the page it paid for, its bar too: only the
  // result's own bar shows at the top.
  const std::string shown = ScreenDriver::dump();
  EXPECT_NE(shown.find("text=\"支付结果\""), std::string::npos) << shown;
  EXPECT_EQ(shown.find("确认购买"), std::string::npos) << shown;
  size_t bars = 0;
  // Each search resumes one character past the last match, so no bar is counted twice.
  for (size_t at = shown.find("<NavigationBar>"); at != std::string::npos; at = shown.find("<NavigationBar>", at + 1)) {
    ++bars;
  }
  EXPECT_EQ(bars, 1u) << shown;
  ASSERT_TRUE(ScreenDriver::tap("查看我的")) << ScreenDriver::dump();
  EXPECT_EQ(notes, (std::vector<std::string>{"tab 3"}));
  // The steps: paid at the wallet's time, interest from the value day.
  auto paid = std::dynamic_pointer_cast<ZQRSuccessPayResultTbleViewCell>(steps.cellForRow({0, 0}));
  auto interest = std::dynamic_pointer_cast<ZQRSuccessPayResultTbleViewCell>(steps.cellForRow({0, 1}));
  ASSERT_TRUE(paid && interest);
  EXPECT_EQ(paid->titleLabel->text(), "支付完成");
  EXPECT_EQ(paid->subtitleLabel->text(), "2017-03-04 10:11:12");
  EXPECT_EQ(interest->titleLabel->text(), "开始计息");
  // Taken from dateOfValue, 2017-03-05 00:00:00, with the time of day cut off.
  EXPECT_EQ(interest->subtitleLabel->text(), "2017-03-05");
  EXPECT_EQ(success->titleLabel()->text(), "支付结果");

  // Another button returns to the registered continue page.
  auto root = nav->viewControllers().front();
  // The return page must be registered before the handler runs, since that is where the handler
  // goes back to. btnClick() hands out the handler, which is called directly with 2 in place of a
  // tap.
  ZQRPayTrantsManager::sharePayTrantsManager().registPopVC(root, ZQRPayTrantsManager::kContinue);
  success->btnClick()(2);
  settle();
  advance(1);
  EXPECT_EQ(statistics("ZQRWalletPayResultClick"), 1u);
  EXPECT_EQ(nav->topViewController(), root);
  // The result lives in its own window, so popping the navigation stack is not relied on to remove
  // it; the test dismisses it explicitly.
  success->dissMissShowView();
  settle();
}

TEST_F(InvestmentStepTwoTest, WithoutACouponNoFeatureIsSent) {
  show();
  confirm();
  ASSERT_EQ(orders().size(), 1u);
  // count() tells a missing key from one sent with an empty value.
  EXPECT_EQ(orders()[0].count("feature"), 0u);
  // Ends the wallet payment that confirm() opened, so it is not left pending when the test
  // finishes.
  wallet->reportCancel();
  settle();
}

TEST_F(InvestmentStepTwoTest, ACouponThatCoversThePurchaseSucceedsWithoutTheWallet) {
  // The coupon leaves 0.00 to pay, so the page goes straight to the success result and the wallet
  // records no call.
  payParamsReply = ok({{"totalAmout", "0.00"}, {"requestNo", "R1"}});
  show(stepTwoData(), couponC9());
  confirm();
  EXPECT_TRUE(wallet->calls().empty());
  auto success = std::dynamic_pointer_cast<ZQRSuccessPayResultViewController>(two->resultPage());
  ASSERT_TRUE(success);
  EXPECT_TRUE(two->bankDic.empty()) << "no bank, card or amount to show";
  success->dissMissShowView();
  settle();
}

TEST_F(InvestmentStepTwoTest, OtherStatusesShowTheOtherResults) {
  // Each case pairs a wallet status with what the main button must do. Statuses 1 and 3 post the
  // transaction records notification with 0 and count no click; status 2 posts nothing and counts
  // one click.
  struct Case {
    int64_t status;
    std::vector<std::string> notes;
    size_t clicks;
  } cases[] = {{1, {"records 0"}, 0}, {3, {"records 0"}, 0}, {2, {}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    notes.clear();
    const size_t clicksBefore = statistics("ZQRWalletPayResultClick");
    // Rebuilds the stack for every case, because the previous payment may have taken pages off it.
    nav->popToRoot(false);
    nav->push(page, false);
    settle();
    show();
    confirm();
    ASSERT_TRUE(wallet->hasOpenOrder());
    wallet->reportResult({{"error_message", "余额不足"}}, c.status);
    settle();
    advance(1);
    auto other = std::dynamic_pointer_cast<ZQRNomoalPayResultsViewController>(two->resultPage());
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->mainButton);
    ASSERT_TRUE(ScreenDriver::tapView(other->mainButton)) << ScreenDriver::dump();
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(statistics("ZQRWalletPayResultClick") - clicksBefore, c.clicks);
    other->dissMissShowView();
    settle();
  }
}

TEST_F(InvestmentStepTwoTest, AFailedOrderOrPayParameterStopsTheSpinnerAndConfirmOrdersAnew) {
  // The first round fails at the order request, the second at the pay parameters that follow a
  // successful order.
  for (bool orderFails : {true, false}) {
    SCOPED_TRACE(orderFails ? "order" : "pay parameters");
    const size_t before = orders().size();
    (orderFails ? orderReply : payParamsReply) = failure("下单失败");
    show();
    confirm();
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(two->resultPage());
    // Makes the second confirm stop at the order in both rounds, so no wallet payment is opened.
    orderReply = failure("again");
    confirm();
    // Both confirms send an order, hence two more. In the second round the first order had
    // succeeded, so this also shows that it is not reused after the pay parameters fail.
    EXPECT_EQ(orders().size(), before + 2) << "the next confirm orders anew";
    // Restores both good replies; otherwise the next round would fail at the order and never reach
    // the pay parameters.
    orderReply = ok({{"result", "O1"}});
    payParamsReply = ok({{"totalAmout", "1000.00"}, {"requestNo", "R1"}});
    nav->popToRoot(false);
    nav->push(page, false);
    settle();
  }
}

TEST_F(InvestmentStepTwoTest, AFailedBasicParameterFetchShowsTheFailureWithItsMessage) {
  // Replaces the shared parameters with an empty model, so that confirming has to fetch them and
  // meets the failing reply set below.
  ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<ZQRBasicParamsModel>());
  basicReply = Reply::json({{"result", 0}, {"code", 4002}, {"message", "支付参数错误"}});
  show();
  confirm();
  EXPECT_TRUE(wallet->calls().empty());
  auto other = std::dynamic_pointer_cast<ZQRNomoalPayResultsViewController>(two->resultPage());
  ASSERT_TRUE(other);
  EXPECT_EQ(other->messageLabel->text(), "支付参数错误");
  other->dissMissShowView();
  settle();
}

// Covers the overloads that take no promotion: model and amount alone, and the same with a reserve
// code. Payment still runs through the wallet and the exposure is still counted, but the page
// creates no result controller.
TEST_F(InvestmentStepTwoTest, ConfiguredByAnotherOpenerItBuysWithoutACouponAndShowsNoResultPage) {
  struct Case {
    std::string name;
    std::optional<std::string> reserveCode;
  } cases[] = {{"amount only", std::nullopt}, {"reserved", "RSV-7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nav->popToRoot(false);
    nav->push(page, false);
    settle();
    auto model = std::make_shared<ZQRProjectBuyPageModel>();
    ASSERT_TRUE(model->initWithDictionary(stepTwoData()));
    two = std::make_shared<ZQRInvestmentStepTwoViewController>();
    // A page configured before with a coupon forgets it.
    two->showViewWith(model, 500, couponC9());
    if (c.reserveCode) {
      two->showViewWith(model, 200000, *c.reserveCode);
    } else {
      two->showViewWith(model, 200000);
    }
    EXPECT_EQ(two->reserveCode(), c.reserveCode.value_or(""));
    nav->push(two, false);
    settle();
    advance(1);
    // Whole yuan amounts drop the decimals: 200000 fen reads 2,000, whereas 100050 reads 1,000.50.
    // The 500 from the earlier configuration must be gone too.
    EXPECT_EQ(two->amountLabel->text(), "2,000");
    EXPECT_TRUE(two->couponView->hidden);
    const size_t before = orders().size();
    const auto tapped = ScreenDriver::tapView(two->nextBtn);
    ASSERT_TRUE(tapped) << tapped.error;
    settle();
    advance(1);
    settle();
    ASSERT_EQ(orders().size(), before + 1);
    EXPECT_EQ(orders().back()["projectFeeAmount"], "200000");
    EXPECT_EQ(orders().back().count("feature"), 0u);
    ASSERT_TRUE(wallet->hasOpenOrder());
    // Sampled just before the wallet reports, so the difference belongs to this case alone.
    const size_t exposures = statistics("ZQRWalletPayResultExpose");
    wallet->reportResult({{"processTime", "2017-03-04 10:11:12"}}, 0);
    settle();
    advance(1);
    EXPECT_EQ(statistics("ZQRWalletPayResultExpose"), exposures + 1);
    EXPECT_FALSE(two->resultPage()) << "the opener answers the outcome";
    EXPECT_TRUE(ScreenDriver::findByText("支付结果").empty());
    EXPECT_NE(nav->topViewController(), two) << "the pay order manager still takes the page off";
  }
}

TEST_F(InvestmentStepTwoTest, AReplyWithoutTheProductShowsEmptyTextsAndFailsToOrder) {
  // The model accepts a reply without projectVo, since show() asserts that it initialises. The
  // page therefore opens with empty texts, not an error.
  show(json{{"projectContracts", json::array()}});
  EXPECT_EQ(two->projectNameLabel->text(), "");
  EXPECT_EQ(two->rateLabel->text(), "");
  confirm();
  EXPECT_FALSE(spinning());
  // Confirm can still be tapped, as confirm() asserts, but the purchase stops before any order
  // request is sent.
  EXPECT_TRUE(orders().empty());
}

}  // namespace
}  // namespace qf::buy
