/*
 * Checks the first step of buying a fixed-term product: filling the page from two requests,
 * judging the typed amount, working out the income, choosing a coupon or card, and moving on to
 * step two. Tests set the inherited replies stepOne, card and stepTwo and then call open(); a
 * reply changed later counts for the next request only. Amounts are typed in yuan, while the
 * product, the paths and the coupon rules use hundredths of a yuan. An edit of the amount is the
 * centre of it all, as it updates the warning, the income, the coupon row and the next button
 * together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRCouponSelectViewController.h"
#include "features/buy/ZQRInvestmentStepTwoViewController.h"
#include "features/buy/ZQRInvestmentViewController.h"
#include "features/cards/ZQRSelectBankViewController.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/features/buy/BuyPagesFixture.h"
#include "ui/UIPlaceHolderTextView.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRUiComponents.h"
#include "network/UiComponents.h"

namespace qf::buy {
namespace {

using namespace test;
using uikit::driver::ScreenDriver;

// A chooser that answers at once with a card of its own, and remembers what
// it was given.
class AnsweringChooser : public cards::ZQRSelectBankViewController {
 public:
  // Static because the page creates the chooser itself through the class registry, and a test has
  // no instance to ask. The values outlive the chooser and the test that set them.
  static inline std::optional<cards::ZQRBankCardModel> given;
  static inline std::string givenType;
  // The block runs before this call returns, so the page must cope with an answer that comes while
  // it is still handing over the card. The answering card has no single limit, which the test
  // below uses to see the old limit disappear.
  void setSelectBank(const std::optional<cards::ZQRBankCardModel>& card, const std::string& busiType,
                     SelectBankBlock block) override {
    given = card;
    givenType = busiType;
    cards::ZQRBankCardModel answer;
    answer.bankCardNoMask = "6222********9999";
    answer.bankName = "招商银行";
    if (block) block(answer);
  }
};

class InvestmentPageTest : public test::BuyPagesFixture {
 protected:
  // A failed ASSERT here ends only this helper; the calling test goes on to its own checks.
  void tapNext() {
    auto tapped = ScreenDriver::tapView(page->nextBtn);
    ASSERT_TRUE(tapped.ok) << tapped.error;
  }
};

// With the product's values in hundredths of a yuan, a minimum of 1,000 yuan is 100000. The page
// asks for product and card once each. It starts with an income of 0.00 and a disabled next
// button, which differs from the state after an amount has been typed and deleted again.
TEST_F(InvestmentPageTest, LoadsStepOneAndTheCertifiedCardAndFillsThePage) {
  open();
  EXPECT_EQ(requestsTo(kStepOne), 1u) << "no vendor code in the path";
  EXPECT_EQ(requestsTo(kCard), 1u);
  ASSERT_TRUE(page->projectVo());
  EXPECT_EQ(page->titleLabel() ? page->titleLabel()->text() : page->ownTitleLabel()->text(), "购买");
  EXPECT_EQ(page->mainTitle->text(), "稳盈90天");
  EXPECT_EQ(page->yearRatelable->text(), "预期年化：8.5%");
  EXPECT_EQ(page->InvestmentHorizonlable->text(), "限期：90天");
  EXPECT_EQ(page->leastAmountlable->text(), "起投金额：1,000元");
  EXPECT_EQ(page->stpAmountLable->text(), "递增金额：1,000元");
  EXPECT_EQ(page->plceHolderTextView->placeholder(), "起投金额1,000元递增金额1,000元");
  EXPECT_EQ(page->biggestAmountCanable->text(), "最大可投金额：100,000元");
  EXPECT_EQ(page->incomeText(), "0.00");
  ASSERT_EQ(page->myNavigationItem->rightBarButtonItems.size(), 1u) << "one empty item, no help button";
  EXPECT_FALSE(page->nextBtn->enabled()) << "next starts disabled";
  EXPECT_TRUE(page->promotionInfoView->hidden) << "no promotions, no coupon row";
  EXPECT_FALSE(page->selectedPromotion()) << "no promotion is carried without an id";

  // The certified card became the default and chosen card.
  auto chosen = session::ZQRUserInfoCenter::share()->userModel->selectBankCard();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->lastNo(), "1234");
  EXPECT_EQ(page->bankIDLable->text(), "尾号1234");
  EXPECT_EQ(page->bankLImitAmoutLable->text(), "单笔限额:5万元");
  EXPECT_TRUE(page->selectPayWayLable->hidden);
}

// 500000 is 5,000 yuan and shows as 0.5万元. An empty, non-digit or absent limit gives an empty
// text, yet the label stays visible: only a missing card switches the row to the prompt.
TEST_F(InvestmentPageTest, TheCardRowShowsTheLimitOrThePrompt) {
  struct Case {
    json card;
    std::string limit;
  } cases[] = {
      {{{"bankCardNoMask", "6222********1234"}, {"singleLimit", "500000"}}, "单笔限额:0.5万元"},
      {{{"bankCardNoMask", "6222********1234"}, {"singleLimit", ""}}, ""},
      {{{"bankCardNoMask", "6222********1234"}, {"singleLimit", "5万"}}, ""},
      {{{"bankCardNoMask", "6222********1234"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card.dump());
    card = ok(c.card);
    open();
    EXPECT_EQ(page->bankLImitAmoutLable->text(), c.limit);
    EXPECT_FALSE(page->bankLImitAmoutLable->hidden);
    nav->pop(false);
    settle();
  }
  // Without any card the prompt shows; a failed card request changes nothing.
  session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(std::nullopt);
  // Both the default and the chosen card are cleared. The failing request then has nothing to fall
  // back on, so the prompt must appear.
  session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(std::nullopt);
  card = failure("busy");
  open();
  EXPECT_FALSE(page->selectPayWayLable->hidden);
  EXPECT_TRUE(page->bankIDLable->hidden);
}

// A failed first load leaves the page without a product and puts an error view on it. Tapping that
// view must send the request again and then fill the page as a first success would.
TEST_F(InvestmentPageTest, AFailedLoadRetriesFromTheErrorViewWithTheBarUsable) {
  stepOne = failure("busy");
  open();
  EXPECT_FALSE(page->projectVo());
  // The page's own bar stays in front of the presenter's views.
  EXPECT_EQ(page->view()->subviews().back(), page->navigationBar);
  auto errors = ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_FALSE(errors.empty());
  // The server's answer is changed before the tap, because the tap sends the second request.
  stepOne = ok(productJson);
  ScreenDriver::tapView(errors.front());
  settle();
  advance(1);
  settle();
  EXPECT_EQ(requestsTo(kStepOne), 2u);
  ASSERT_TRUE(page->projectVo());
  EXPECT_EQ(page->mainTitle->text(), "稳盈90天");
}

// Limits come before the step: 999 and 100001 are no multiples of 1,000 either, but get the
// messages of the minimum and the maximum. Between the two upper bounds the display cap goes
// first, so 6000 against a cap of 5,000 and a maximum of 8,000 names the cap. A null maximum
// counts as zero, and a null step switches the step check off. An unreadable rate makes the income
// "--" without a warning.
TEST_F(InvestmentPageTest, AmountChecksInOrder) {
  // The card has no limit here, since the card check comes before the others and would hide their
  // messages.
  card = ok({{"bankCardNoMask", "6222********1234"}});
  struct Case {
    json changes;  // product fields replaced
    std::string amount;
    std::string warning;
    std::string income;
  } cases[] = {
      {json::object(), "1000", "", "20.95"},
      {json::object(), "2000", "", "41.91"},
      {json::object(), "1500", "投资金额需符合递增金额，请重新输入！", "--"},
      {json::object(), "999", "投资金额需大于等于起投金额，请重新输入！", "--"},
      {json::object(), "100001", "投资金额需小于等于最大可投金额，请重新输入！", "--"},
      {json::object(), "1000.99", "投资金额需符合递增金额，请重新输入！", "--"},
      {{{"stepAmount", 50}}, "1000.5", "", "20.96"},
      {{{"stepAmount", 50}}, "1000.25", "投资金额需符合递增金额，请重新输入！", "--"},
      {{{"displayMaxPurchaseAmount", 500000}, {"maxCanInvestAmount", 800000}}, "6000",
       "投资金额需小于等于投资限额，请重新输入！", "--"},
      {{{"maxCanInvestAmount", 800000}}, "9000", "投资金额需小于等于最大可投金额，请重新输入！", "--"},
      {{{"maxCanInvestAmount", nullptr}}, "1000", "投资金额需小于等于最大可投金额，请重新输入！", "--"},
      {{{"stepAmount", nullptr}}, "1234", "", "25.86"},
      {{{"userAnnualRate", "abc"}}, "1000", "", "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount + " " + c.changes.dump());
    json p = product();
    for (const auto& [k, v] : c.changes.items()) p[k] = v;
    stepOne = ok(p);
    open();
    ASSERT_TRUE(setAmount(c.amount));
    EXPECT_EQ(warning(), c.warning);
    // The income is cut after two decimals: 1000 × 8.5% × 90 / 365 is 20.958, shown as 20.95. A
    // refused amount shows "--".
    EXPECT_EQ(income(), c.income);
    EXPECT_EQ(page->nextBtn->enabled(), c.warning.empty()) << "next is usable exactly while no warning shows";
    nav->pop(false);
    settle();
  }
}

// The cap of 500000 is below the maximum of 800000, so both lines show 5,000 yuan, including the
// one named after the maximum.
TEST_F(InvestmentPageTest, TheDisplayCapIsTheLargestInvestableAmountWhenSmaller) {
  json p = product();
  p["displayMaxPurchaseAmount"] = 500000;
  p["maxCanInvestAmount"] = 800000;
  stepOne = ok(p);
  open();
  EXPECT_EQ(page->biggestAmountCanable->text(), "最大可投金额：5,000元");
  EXPECT_EQ(page->displayMaxPurchaseAmountlable->text(), "投资限额：5,000元");
  EXPECT_FALSE(ScreenDriver::findByText("投资限额：5,000元").empty()) << ScreenDriver::dump();
}

// Looks at the texts on screen and not just at the label, so a line with a zero cap or with the
// bare caption would be found too.
TEST_F(InvestmentPageTest, AProductWithoutADisplayCapShowsNoCapLine) {
  // The product of the fixture has no displayMaxPurchaseAmount.
  open();
  for (const auto& text : ScreenDriver::visibleTexts()) {
    EXPECT_EQ(text.find("投资限额"), std::string::npos) << text;
  }
  EXPECT_TRUE(ScreenDriver::findByText("投资限额：0元").empty());
  EXPECT_TRUE(page->displayMaxPurchaseAmountlable->hidden) << "no empty line in its place";
  EXPECT_EQ(page->biggestAmountCanable->text(), "最大可投金额：100,000元");
  nav->pop(false);
  settle();

  // The next product with a cap shows its line again.
  json p = product();
  p["displayMaxPurchaseAmount"] = 500000;
  stepOne = ok(p);
  open();
  EXPECT_FALSE(ScreenDriver::findByText("投资限额：5,000元").empty()) << ScreenDriver::dump();
}

// 5001 exceeds the card's 5,000 yuan and also misses the step of 1,000; the card's message must
// win.
TEST_F(InvestmentPageTest, TheCardLimitComesFirst) {
  card = ok({{"bankCardNoMask", "6222********1234"}, {"singleLimit", "500000"}});
  open();
  ASSERT_TRUE(setAmount("5001"));
  EXPECT_EQ(warning(), "您输入的金额超过支付限额要求！");
}

// Income is amount × rate × days / base plus the extra money, cut and not rounded: 1000 × 8% × 30
// / 360 is 6.666 and gives 6.66. The extra money is in hundredths of a yuan, so 150 turns 800 into
// 801.5. An exact result with one decimal isn't padded, while a whole one gets ".00". A rate that
// is no number gives "--".
TEST_F(InvestmentPageTest, IncomeIsExactDecimal) {
  struct Case {
    std::string rate;
    int64_t days;
    double base;
    std::string amount;
    int64_t addMoney;
    std::string income;
  } cases[] = {
      {"8", 365, 365, "10000", 0, "800.00"},   {"8", 30, 360, "1000", 0, "6.66"},
      {"8", 365, 365, "18.75", 0, "1.5"},      {"8", 1, 365, "0.01", 0, "0.00"},
      {"8.5", 90, 365, "5000", 0, "104.79"},   {"8", 365, 365, "10000", 150, "801.5"},
      {"x", 365, 365, "10000", 0, "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate + " " + c.amount);
    EXPECT_EQ(ZQRInvestmentViewController::getIncom(c.rate, c.days, c.amount, c.base, c.addMoney), c.income);
  }
  // The conversion works on the text and either yields an exact value or nothing. A trailing point
  // is allowed, but a third decimal, as in 1.005, or an exponent gives no value.
  EXPECT_EQ(ZQRInvestmentViewController::yuanToFen("1000.5"), 100050);
  EXPECT_EQ(ZQRInvestmentViewController::yuanToFen("1000."), 100000);
  EXPECT_EQ(ZQRInvestmentViewController::yuanToFen("0.07"), 7);
  EXPECT_FALSE(ZQRInvestmentViewController::yuanToFen("1.005"));
  EXPECT_FALSE(ZQRInvestmentViewController::yuanToFen("1e3"));
}

// The refusals depend on what is already in the field: zero and the point are turned down at the
// start, and a point again once there is one. A refused character leaves the text alone, so 1000
// followed by the accepted ones ends as 1000.55.
TEST_F(InvestmentPageTest, TheFieldRefusesWhatIsNoAmount) {
  open();
  EXPECT_FALSE(typeChar("0")) << "no leading zero";
  EXPECT_FALSE(typeChar(".")) << "no leading point";
  for (const char* c : {"1", "2", "3", "4", "5", "6", "7"}) EXPECT_TRUE(typeChar(c));
  EXPECT_FALSE(typeChar("8")) << "an eighth character";
  ASSERT_TRUE(setAmount("1000"));
  EXPECT_TRUE(typeChar("."));
  EXPECT_FALSE(typeChar(".")) << "a second point";
  EXPECT_TRUE(typeChar("5"));
  EXPECT_TRUE(typeChar("5"));
  EXPECT_FALSE(typeChar("5")) << "a third decimal";
  EXPECT_FALSE(typeChar("a"));
  EXPECT_EQ(page->plceHolderTextView->text(), "1000.55");
}

TEST_F(InvestmentPageTest, TheWarningRowAnimatesAndAnEmptyAmountAsksForOne) {
  open();
  // Opening the page may have recorded animations of its own; after clearing, the last record
  // belongs to the edit.
  uikit::ViewAnimation::clearRecords();
  ASSERT_TRUE(setAmount("999"));
  // The row is 22 points high with a warning and 0 without one, and the change takes a quarter of
  // a second.
  EXPECT_EQ(page->waringContinerView->frame().height(), 22);
  ASSERT_FALSE(uikit::ViewAnimation::records().empty());
  EXPECT_EQ(uikit::ViewAnimation::records().back().duration, 0.25);
  EXPECT_FALSE(page->nextBtn->enabled());

  ASSERT_TRUE(setAmount(""));
  EXPECT_EQ(page->plceHolderTextView->text(), "");
  EXPECT_EQ(page->waringContinerView->frame().height(), 0);
  EXPECT_EQ(warning(), "");
  EXPECT_EQ(income(), "--");
  // An empty field is no refused amount: next stays usable, and tapping it asks for an amount
  // instead of requesting step two.
  EXPECT_TRUE(page->nextBtn->enabled());
  tapNext();
  settle();
  advance(0.1);
  EXPECT_FALSE(ScreenDriver::findByText("输入金额").empty());
  EXPECT_EQ(requestsTo("/api/app/buyPageStep2/"), 0u);
}

// The rules get the amount in hundredths of a yuan. 2000 yuan is 200000, which satisfies K1 and K2
// but not K3, hence two coupons. Before any amount is typed all three are counted and the button
// is off.
TEST_F(InvestmentPageTest, CouponCountsFollowTheAmount) {
  json p = product();
  p["promotions"] = {{{"promotionId", "K1"}, {"js", "function check(a){return a>=200000}"}},
                     {{"promotionId", "K2"}, {"js", "function check(a){return a>=100000}"}},
                     {{"promotionId", "K3"}, {"js", "function check(a){return a>=300000}"}}};
  stepOne = ok(p);
  open();
  EXPECT_FALSE(page->promotionInfoView->hidden);
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "3张优惠券可用");
  EXPECT_FALSE(page->selectPromotionBtn->enabled());

  ASSERT_TRUE(setAmount("2000"));
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "2张优惠券可用");
  EXPECT_TRUE(page->selectPromotionBtn->enabled());
  EXPECT_FALSE(page->disclosureView->hidden);

  // K2's rule would accept 150000, but 1500 misses the step of 1,000, and a refused amount makes
  // no coupon available.
  ASSERT_TRUE(setAmount("1500"));
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "无可用优惠券");
  EXPECT_FALSE(page->selectPromotionBtn->enabled());

  // Every rule says no: still the coupon page may open for a valid amount.
  p["promotions"] = {{{"promotionId", "K1"}, {"js", "function check(a){return false}"}}};
  stepOne = ok(p);
  nav->pop(false);
  open();
  ASSERT_TRUE(setAmount("1000"));
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "无可用优惠券");
  EXPECT_TRUE(page->selectPromotionBtn->enabled());
}

// A promotion that arrives selected in the first place belongs to the purchase: its row is hidden
// here and in step two, and an edit doesn't drop it. That is the opposite of a coupon picked by
// the user, which an edit clears.
TEST_F(InvestmentPageTest, APreselectedFirstPromotionHidesTheRowAndTravelsToStepTwo) {
  json p = product();
  p["promotions"] = {{{"promotionId", "C9"}, {"isSelected", 1}, {"js", "function check(a){return true}"}}};
  stepOne = ok(p);
  open();
  EXPECT_TRUE(page->promotionInfoView->hidden);
  ASSERT_TRUE(page->selectedPromotion());
  EXPECT_EQ(page->selectedPromotion()->promotionId, "C9");
  ASSERT_TRUE(setAmount("3000"));
  ASSERT_TRUE(page->selectedPromotion()) << "edits keep the pre-selected promotion";

  tapNext();
  settle();
  advance(1);
  settle();
  auto two = std::dynamic_pointer_cast<ZQRInvestmentStepTwoViewController>(nav->topViewController());
  ASSERT_TRUE(two);
  // 3000 yuan is handed to step two as 300000.
  EXPECT_EQ(two->purchaseAmount(), 300000);
  ASSERT_TRUE(two->promotion());
  EXPECT_EQ(two->promotion()->promotionId, "C9");
  EXPECT_TRUE(two->couponView->hidden) << "a pre-selected promotion shows no coupon row";
}

TEST_F(InvestmentPageTest, AChosenCouponShowsInTheRowUntilTheAmountChanges) {
  json p = product();
  p["promotions"] = {{{"promotionId", "K1"}, {"js", "function check(a){return true}"}}};
  stepOne = ok(p);
  open();
  ASSERT_TRUE(setAmount("10000"));
  // Kept for comparison, so the test sees that the coupon really changed the displayed income and
  // not just its colour.
  const std::string plainIncome = income();
  ZQRPromotionModel coupon;
  coupon.promotionId = "K1";
  coupon.prefValue = "5";
  coupon.unit = "元";
  coupon.name = "满减券";
  // Worth 1.50 yuan. The plain income for 10,000 yuan is 209.589, and with the coupon 211.089,
  // shown as 211.08.
  coupon.addMoney = 150;
  page->popViewControllerWithSelectedCoupon(coupon);
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "5元 满减券");
  EXPECT_EQ(page->investmentVCModel()->selectedPromotionID(), "K1");
  EXPECT_EQ(income(), "211.08");
  EXPECT_EQ(page->incomeColor(), uikit::Color::rgb(255, 59, 48));
  EXPECT_NE(income(), plainIncome);

  // Coming back without a coupon while one is chosen means going without. Coming back empty a
  // second time, with none chosen, returns the row to the count.
  page->popViewControllerWithSelectedCoupon(std::nullopt);
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "不使用优惠券");
  EXPECT_FALSE(page->selectedPromotion());
  page->popViewControllerWithSelectedCoupon(std::nullopt);
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "1张优惠券可用");

  page->popViewControllerWithSelectedCoupon(coupon);
  // A new amount may no longer satisfy the coupon's rule, so the choice is dropped with the edit.
  // The income of 419.17 for 20,000 yuan is therefore the plain one.
  ASSERT_TRUE(setAmount("20000"));
  EXPECT_FALSE(page->selectedPromotion()) << "an edit clears the choice";
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "1张优惠券可用");
  EXPECT_EQ(income(), "419.17");
}

TEST_F(InvestmentPageTest, NextLoadsStepTwoAndPushesIt) {
  open();
  ASSERT_TRUE(setAmount("1000"));
  tapNext();
  settle();
  advance(1);
  settle();
  EXPECT_EQ(statistics("FixedFinancialBuyStepOneBuyClick"), 1u);
  // The digest is taken over the code D1, the amount 100000 and the version, joined without
  // separators; the path then repeats the code and the amount.
  EXPECT_EQ(requestsTo("/api/app/buyPageStep2/v1/" + sha512Hex("D1100000v1") + "/D1/100000"), 1u);
  auto two = std::dynamic_pointer_cast<ZQRInvestmentStepTwoViewController>(nav->topViewController());
  ASSERT_TRUE(two);
  EXPECT_EQ(two->purchaseAmount(), 100000);
  EXPECT_FALSE(two->promotion());
  // The spinner may have been removed from its parent or not exist at all; both count as stopped.
  EXPECT_FALSE(page->nextBtn->layerView() && page->nextBtn->layerView()->superview()) << "the spinner stopped";

  // A failure shows the server's message and stays.
  nav->pop(false);
  settle();
  // The page still holds the amount after the return, so a second tap on next requests step two
  // again and this time meets the failure.
  stepTwo = failure("额度不足");
  tapNext();
  settle();
  advance(1);
  settle();
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_FALSE(ScreenDriver::findByText("额度不足").empty());
}

// The user logs out after a valid amount was typed, so the next button is still enabled. The tap
// itself must find out, and must neither send the request nor count the click.
TEST_F(InvestmentPageTest, NothingHappensWhileLoggedOut) {
  open();
  ASSERT_TRUE(setAmount("1000"));
  logOutThroughKit();
  settle();
  tapNext();
  settle();
  EXPECT_EQ(requestsTo("/api/app/buyPageStep2/"), 0u);
  EXPECT_EQ(statistics("FixedFinancialBuyStepOneBuyClick"), 0u);
}

TEST_F(InvestmentPageTest, TheCardChooserGetsTheCardAndItsAnswerBecomesTheChosenCard) {
  platform::ClassRegistry::shared().registerType<AnsweringChooser, uikit::ViewController>(
      cards::ZQRSelectBankViewController::kClassName, "ZQRBaseViewController");
  open();
  // Calls the row's handler directly. The chooser it creates answers within the call, so the
  // chosen card is already replaced when the page settles.
  page->seleBankCardClck();
  settle();
  EXPECT_EQ(statistics("FixedFinancialBankClick"), 1u);
  ASSERT_TRUE(AnsweringChooser::given);
  EXPECT_EQ(AnsweringChooser::given->lastNo(), "1234");
  EXPECT_EQ(AnsweringChooser::givenType, "2");
  EXPECT_EQ(session::ZQRUserInfoCenter::share()->userModel->selectBankCard()->lastNo(), "9999");
  EXPECT_EQ(page->bankIDLable->text(), "尾号9999");
  // The card before had a limit on display and the new one has none, so the text must be emptied
  // and not left standing.
  EXPECT_EQ(page->bankLImitAmoutLable->text(), "");
}

TEST_F(InvestmentPageTest, LateRepliesForAGonePageDoNothing) {
  // Both cards are cleared first, so a card found in the session at the end could only come from
  // the late reply.
  session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(std::nullopt);
  session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(std::nullopt);
  page = std::make_shared<ZQRInvestmentViewController>();
  auto model = std::make_shared<wealth::ZQRProjectDetailModel>();
  model->displayCode = "D1";
  page->setProjectDetailMoel(model);
  // Both replies wait at the server until the page is gone, however fast
  // the machine answers.
  backend().hold();
  nav->push(page, false);
  runUntilIdle();
  // The two requests may reach the server one after the other, so the loop waits until both have
  // been seen. The bound of 100 rounds keeps it from running on if one is never sent.
  for (int spins = 0; spins < 100 && (requestsTo(kStepOne) == 0 || requestsTo(kCard) == 0); ++spins) {
    ASSERT_TRUE(backend().waitForHeldRequest());
    runUntilIdle();
  }
  std::weak_ptr<ZQRInvestmentViewController> weak = page;
  nav->pop(false);
  // Drops the fixture's own pointer. After that, nothing but the pending requests could keep the
  // page alive, and the weak pointer shows whether they do.
  page.reset();
  backend().release();
  settle();
  advance(1);
  EXPECT_FALSE(weak.lock());
  // The counts are still one each: leaving the page must not lead to a retry when the replies come
  // in.
  EXPECT_EQ(requestsTo(kStepOne), 1u);
  EXPECT_EQ(requestsTo(kCard), 1u);
  EXPECT_FALSE(session::ZQRUserInfoCenter::share()->userModel->selectBankCard());
}

// The page scrolls just far enough to leave 30 points between the warning row and the keyboard.
// With the row ending at 500 and the keyboard starting at 450, the offset would be 500 + 30 - 450
// = 80.
TEST_F(InvestmentPageTest, TheKeyboardLiftsThePageByTheOverlap) {
  open();
  // Lower the page so that the keyboard covers the warning row.
  auto frame = page->mainScrollView->frame();
  frame.origin.y += 300;
  page->mainScrollView->setFrame(frame);
  // Converting to no view gives window coordinates, the ones the keyboard's frame is compared in.
  // The position is taken before the tap, because the scrolling moves it.
  const auto before = page->waringContinerView->convertRectTo(page->waringContinerView->bounds(), nullptr);
  auto tapped = ScreenDriver::tapView(page->plceHolderTextView);
  ASSERT_TRUE(tapped.ok) << tapped.error;
  settle();
  ASSERT_TRUE(page->plceHolderTextView->isFirstResponder());
  const auto keyboard = uikit::Keyboard::shared().frame();
  ASSERT_GT(before.maxY() + 30, keyboard.y()) << "the test needs an overlap";
  EXPECT_NEAR(page->mainScrollView->contentOffset().y, before.maxY() + 30 - keyboard.y(), 0.5);
  const auto after = page->waringContinerView->convertRectTo(page->waringContinerView->bounds(), nullptr);
  EXPECT_NEAR(after.maxY() + 30, keyboard.y(), 0.5);

  ASSERT_TRUE(page->touchControl);
  EXPECT_TRUE(page->touchControl->superview()) << "a touch outside the field ends editing";
  // A finger on the page beside its rows and above the keyboard.
  std::optional<uikit::Point> beside;
  const auto fromScreen = [&](uikit::Point p) { return page->touchControl->convertPointFrom(p, nullptr); };
  // Searches downwards in steps of two points along both edges for a spot where the touch area
  // itself is hit, since the rows lie in its way elsewhere. Screen points are converted because
  // the area has coordinates of its own.
  for (double y = 70; y < keyboard.y() && !beside; y += 2)
    for (double x : {2.0, uikit::Screen::width() - 2})
      if (!beside && uikit::TouchInjector::hitView(page->touchControl, fromScreen({x, y})) == page->touchControl)
        beside = fromScreen({x, y});
  ASSERT_TRUE(beside) << ScreenDriver::dump();
  // The touch ends on nothing: the area goes away as the finger lands.
  uikit::TouchInjector::tap(page->touchControl, *beside);
  settle();
  // Ending the edit removes the touch area and takes the offset back to zero, so the page can be
  // used normally again.
  EXPECT_FALSE(page->touchControl->superview());
  EXPECT_EQ(page->mainScrollView->contentOffset().y, 0);
}

}  // namespace
}  // namespace qf::buy
