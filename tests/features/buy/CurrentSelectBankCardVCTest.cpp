/*
 * Drives the purchase page from outside, through taps, keypad keys and canned server replies, and
 * checks its labels, the orders it sends and the result page that follows. The class fixture adds
 * the page, a card chooser double and the reply for the page's own data request to what it
 * inherits; requests on other paths fall through to the inherited answers. A test sets its replies
 * first and then calls open(), because the page asks for its data on opening. Typing, closing the
 * keypad and tapping the buy button come in that order, as closing the keypad runs the amount
 * check that enables the button.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRCurrentSelectBankCardVC.h"
#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "features/cards/ZQRSelectBankViewController.h"
#include "foundation/DateText.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/features/buy/CurrentPurchaseFixture.h"
#include "ui/ZQRKeyboardNumber.h"
#include "web/ZQRWebViewController.h"

namespace qf::buy {
namespace {

using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;

// The digest covers the display code C01, the token and the version joined without separators,
// while the path repeats the parts separately. The comparison in answer() is exact, so a page that
// joined the parts in another order would miss this reply and get the inherited answer instead.
const std::string kBookPath = "/apiadapter/buy/currentBook/v1/" + sha512Hex("1C01tk123v1") + "/tk123/1/C01";

// The card chooser as a test drives it: it keeps what it is handed.
class ChooserDouble : public cards::ZQRSelectBankViewController {
 public:
  // The block is stored and not run, so a test decides when the user has chosen by calling answer
  // itself. That leaves time to look at the page and at the handed card before the choice arrives.
  void setSelectBank(const std::optional<cards::ZQRBankCardModel>& card, const std::string& busiType,
                     SelectBankBlock block) override {
    handed = card;
    type = busiType;
    answer = std::move(block);
  }
  std::optional<cards::ZQRBankCardModel> handed;
  std::string type;
  SelectBankBlock answer;
};

// Limits are in hundredths of a yuan: "5000000" is 50,000 yuan. A JSON null leaves the singleLimit
// key out altogether, which is a different case from an empty string, and a number is passed
// through as a number.
json cardJson(const json& limit = "5000000") {
  json card{{"bankName", "招商银行"}, {"bankCardNoMask", "6225********1234"}, {"bankCode", "CMB"}, {"payCardId", "C1"}};
  if (!limit.is_null()) card["singleLimit"] = limit;
  return card;
}

// Reads the run loop's clock, so it follows the same time that advance() moves. The fields run
// from year to second with fixed widths, which lets two results be compared as strings in time
// order.
std::string beijingNow() {
  return foundation::DateText::format(platform::RunLoop::main().wallNow(), "yyyy-MM-dd HH:mm:ss",
                                   foundation::DateText::Regime::Fixed);
}

// Wraps the data in the success envelope. Replies for failures, or without any data, are built by
// hand in the tests that need them.
Reply book(const json& data) { return Reply::json({{"result", 1}, {"code", 0}, {"data", data}}); }

// The purchase page opened as the product page opens it: made by its name,
// titled, handed the product and the display code, pushed on the Wealth tab.
class CurrentSelectBankCardVCTest : public test::CurrentPurchaseFixture {
 protected:
  // The double is registered under the real chooser's class name, so the page gets it when it
  // creates the chooser by that name. This has to happen before a test taps the card row.
  void SetUp() override {
    CurrentPurchaseFixture::SetUp();
    ZQRCurrentSelectBankCardVC::registerPage();
    platform::ClassRegistry::shared().registerType<ChooserDouble, uikit::ViewController>(
        "ZQRSelectBankViewController", "ZQRBaseViewController");
    // The starting reply carries a card and no promotions. A test that wants something else
    // assigns bookReply before open(), since the page has already taken its reply by the time
    // open() returns.
    bookReply = book({{"defaultBank", cardJson()}, {"promotions", json::array()}});
  }
  // The user model and the current device are shared by the whole process, so the card and the
  // screen size a test chose are put back here. The page is released first, while the inherited
  // set-up it works with still exists.
  void TearDown() override {
    page.reset();
    session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(std::nullopt);
    platform::Device::resetCurrent();
    CurrentPurchaseFixture::TearDown();
  }
  // The reply is picked when the request arrives, so the value bookReply has at that moment
  // counts.
  Reply answer(const qf::testing::RecordedRequest& r) override {
    if (r.path == kBookPath) return bookReply;
    return CurrentPurchaseFixture::answer(r);
  }

  // The extra object changes fields of the product, for example {"stepAmount", 1}. Model and
  // display code are set before the push because the data request needs them. The ASSERT leaves
  // only this helper, not the test that called it.
  void open(const json& extra = json::object()) {
    auto made = platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRCurrentSelectBankCardVC");
    page = std::dynamic_pointer_cast<ZQRCurrentSelectBankCardVC>(made);
    ASSERT_TRUE(page);
    made->setTitle("购买");
    made->hidesBottomBarWhenPushed = true;
    // The two inputs are reached by casting to their interfaces, so this also checks that the page
    // can be filled by a caller that knows nothing but those interfaces.
    std::dynamic_pointer_cast<shell::ZQRCurrentProductInput>(made)->setModel(product(extra));
    std::dynamic_pointer_cast<shell::ZQRDisplayCodeInput>(made)->setDisplayCode("C01");
    nav->push(made, false);
    finish();
  }
  // Taps the field unless it is being edited, then the keypad's keys ('<'
  // is the delete key); a character no key gives goes in as a hardware
  // keyboard would type it. The field's text afterwards.
  std::string type(const std::string& keys) {
    // A tap on a field that is already being edited ends that edit and begins a new one, which
    // would run the amount check between two calls. Skipping the tap lets successive calls
    // continue one edit.
    if (!page->mTextField->isEditing()) {
      const auto tapped = ScreenDriver::tapView(page->mTextField);
      EXPECT_TRUE(tapped) << tapped.error;
      EXPECT_TRUE(page->mTextField->isEditing()) << "the tap begins editing";
    }
    auto keypad = page->mTextField->inputView;
    for (char key : keys) {
      // Letters bypass the keypad and go to insertText one at a time, so the field's own filter
      // has to refuse them.
      const bool digit = key >= '0' && key <= '9';
      if (!digit && key != '.' && key != '<') {
        page->mTextField->insertText(std::string(1, key));
        continue;
      }
      // Key tags: 1 to 9 carry their own value, the point is 10, zero is 11 and delete is 12. So
      // "0.5" taps the tags 11, 10 and 5.
      const int64_t tag = key == '<' ? 12 : key == '.' ? 10 : key == '0' ? 11 : key - '0';
      const auto tapped = ScreenDriver::tapView(keypad->viewWithTag(tag));
      EXPECT_TRUE(tapped) << key << ": " << tapped.error;
    }
    return page->mTextField->text();
  }
  // Empties the field with the delete key.
  void clearField() {
    // Typing nothing only makes sure the field is being edited, so that the delete key has a
    // target. The loop then takes one character off per round until the field is empty, and leaves
    // the field in editing.
    type("");
    while (page->mTextField->hasText()) type("<");
  }
  // Taps the buy button as the user does; a refusal says why.
  ::testing::AssertionResult tapBuy() {
    // Turns the driver's result into a gtest one, so that ASSERT_TRUE(tapBuy()) prints why a tap
    // was refused, for instance on a disabled button.
    auto result = ScreenDriver::tapView(page->btnNext);
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error;
  }
  // A touch on the page beside the field, as the user closes the keypad.
  void closeKeypad() {
    // Halfway between the left edge and the field, at the field's middle height: a field starting
    // at x = 20 is touched at x = 10. The hit test first makes sure the touch area itself receives
    // the finger there and no other view does.
    const auto field = page->mTextField->frame();
    const uikit::Point beside{field.x() / 2, field.y() + field.height() / 2};
    ASSERT_EQ(uikit::TouchInjector::hitView(page->touchControl, beside), page->touchControl);
    ASSERT_TRUE(uikit::TouchInjector::tap(page->touchControl, beside));
    finish();
  }
  // Types the amount afresh and closes the keypad, which checks it; the
  // message shown.
  std::string check(const std::string& amount) {
    // Clearing first means that the result doesn't depend on what an earlier check left in the
    // field. An empty amount works too: check("") closes the keypad on an empty field and returns
    // the message for that.
    clearField();
    type(amount);
    closeKeypad();
    return page->labelHint->text();
  }
  size_t bookRequests() {
    // The comparison adds 1 for a matching path and 0 otherwise.
    size_t n = 0;
    for (const auto& r : backend().requests()) n += r.path == kBookPath;
    return n;
  }
  // Null unless the page on top is the double, so callers assert the result before they use it.
  std::shared_ptr<ChooserDouble> chooser() const {
    return std::dynamic_pointer_cast<ChooserDouble>(nav->topViewController());
  }

  Reply bookReply = book(json::object());
  std::shared_ptr<ZQRCurrentSelectBankCardVC> page;
};

// The step is in hundredths of a yuan: 10000 reads as 100元 and 150 as 1.50元. A step of 1 is the
// smallest unit and restricts nothing, so it is left out of the placeholder, as is a null one.
TEST_F(CurrentSelectBankCardVCTest, OpensWithTheProductItsPlaceholderAndTheKeypad) {
  struct Case {
    json step;
    std::string placeholder;
  } cases[] = {{1, "100元起投"}, {10000, "100元起投,100元递增"}, {nullptr, "100元起投"}, {150, "100元起投,1.50元递增"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step.dump());
    // Each round starts from the root page, so the page of the round before doesn't stay on the
    // stack beneath the new one.
    nav->popToRoot(false);
    open({{"stepAmount", c.step}});
    EXPECT_EQ(page->mTextField->placeholder, c.placeholder);
  }
  ASSERT_TRUE(page->ownTitleLabel());
  EXPECT_EQ(page->ownTitleLabel()->text(), "购买");
  EXPECT_EQ(page->labelName->text(), "珂珂高");
  EXPECT_EQ(page->labelEaring7->text(), "昨日年化：3.5%~6.0%");
  auto keypad = std::dynamic_pointer_cast<ui::ZQRKeyboardNumber>(page->mTextField->inputView);
  ASSERT_TRUE(keypad);
  EXPECT_TRUE(keypad->keyboardPoint());
  EXPECT_EQ(keypad->limitNumberCount(), 12);
  // The consent box starts ticked, so a valid amount is all that the buy button waits for.
  EXPECT_TRUE(page->isSelect);
  EXPECT_EQ(page->btnAgree->currentImage()->name(), "agreement_focus");
  EXPECT_EQ(page->agreementLabel->attributedString.string(),
            "本人已阅读《产品风险揭示书》《风险揭示书》且已理解上述内容，并承担相关风险。");
  EXPECT_EQ(page->agreementLabel->lineSpace, 4);
  // The text takes the screen's width less 87 points for what stands beside it; 375 is the width
  // of the default screen.
  EXPECT_EQ(page->agreementLabel->frame().width(), 375 - 87);
}

// An empty list must drop the contract names from the sentence and still keep its beginning and
// end. The dump is cut to the one line holding that text, because links of other views would
// otherwise count.
TEST_F(CurrentSelectBankCardVCTest, AnEmptyContractListStillShowsTheConsentLineWithoutLinks) {
  open({{"projectContracts", json::array()}});
  const std::string dump = ScreenDriver::dump();
  const auto at = dump.find("text=\"本人已阅读且已理解上述内容，并承担相关风险。\"");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string line = dump.substr(at, dump.find('\n', at) - at);
  EXPECT_EQ(line.find("links="), std::string::npos) << line;
  EXPECT_TRUE(page->agreementLabel->links().empty());
}

TEST_F(CurrentSelectBankCardVCTest, ThePurchaseDataGivesTheCardUnderTheMask) {
  // Holding the server keeps the request open, which is the only stretch in which the mask can be
  // seen. The page is therefore pushed by hand here: open() runs finish() after the push.
  backend().hold();
  auto made = platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRCurrentSelectBankCardVC");
  page = std::dynamic_pointer_cast<ZQRCurrentSelectBankCardVC>(made);
  page->setModel(product());
  page->setDisplayCode("C01");
  nav->push(page, false);
  runUntilIdle();
  ASSERT_TRUE(backend().waitForHeldRequest());
  // The view added last lies in front. Keeping a pointer to it lets the test ask after the reply
  // whether it has left the window.
  auto mask = window->subviews().back();
  ASSERT_TRUE(mask->backgroundColor);
  EXPECT_TRUE(mask->backgroundColor->sameAs(uikit::Color::black(0.3))) << "the mask covers the window";
  EXPECT_EQ(mask->subviews().size(), 1u) << "with the activity view";
  backend().release();
  finish();
  EXPECT_FALSE(mask->superview());
  EXPECT_EQ(bookRequests(), 1u);
  // Compares with a literal because kBookPath is computed with the same function: a change in the
  // digest would alter the page's path and the expected one alike and go unnoticed.
  EXPECT_EQ(sha512Hex("1C01tk123v1").substr(0, 16), "996e815762c657c4");

  EXPECT_EQ(page->labelBankName->text(), "招商银行");
  EXPECT_EQ(page->labelBankCard->text(), "尾号1234");
  EXPECT_EQ(page->labelBankLimit->text(), "单笔限额5万元");
  EXPECT_TRUE(page->labelSeletBankCard->hidden);
  const auto& user = *session::ZQRUserInfoCenter::share()->userModel;
  ASSERT_TRUE(user.defaultBankCard());
  EXPECT_EQ(user.defaultBankCard()->payCardId, "C1");
  ASSERT_TRUE(user.selectBankCard());
  EXPECT_EQ(user.selectBankCard()->payCardId, "C1") << "the default card is the selected one too";
  EXPECT_FALSE(page->featureStr);
}

// The stored limit divided by 1,000,000 gives ten-thousands of yuan, with trailing zeros dropped:
// 500000 becomes 0.5 and 1234567 becomes 1.234567. Strings and numbers are both read; an empty,
// non-digit or absent limit shows no text.
TEST_F(CurrentSelectBankCardVCTest, TheCardRowShowsTheLimitInTenThousands) {
  struct Case {
    json limit;
    std::string text;
  } cases[] = {{"5000000", "单笔限额5万元"},     {"500000", "单笔限额0.5万元"}, {"1234567", "单笔限额1.234567万元"},
               {5000000, "单笔限额5万元"},       {"", ""},                      {"12a", ""},
               {nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.dump());
    nav->popToRoot(false);
    bookReply = book({{"defaultBank", cardJson(c.limit)}});
    open();
    EXPECT_EQ(page->labelBankLimit->text(), c.text);
  }
  // The page of the last round has a card without a limit, so 60,000 yuan gets past the card check
  // and meets the product's own maximum of 50,000.
  EXPECT_EQ(check("60000"), "最大投资金额为50,000元") << "a limit that is no digit string never blocks";
}

// Covers three kinds of reply: successful ones without a card, refused ones, and ones whose parts
// have the wrong JSON type. In all of them the page must show the prompt, accept an amount and
// send an order. A wrongly typed promotion list discards the valid card that came with it.
TEST_F(CurrentSelectBankCardVCTest, WithoutACardOrDataThePromptShowsAndThePageStaysUsable) {
  struct Case {
    std::string name;
    Reply reply;
    std::string message;
  } cases[] = {
      {"no card", book({{"promotions", json::array()}}), ""},
      {"no data", Reply::json({{"result", 1}, {"code", 0}}), ""},
      {"server failure", Reply::json({{"result", 0}, {"code", 3001}, {"message", "服务繁忙"}}), "服务繁忙"},
      {"transport failure", Reply::json({{"result", 0}}, 500), "网络连接失败，请稍后重试"},
      {"promotions not objects", book({{"defaultBank", cardJson()}, {"promotions", json::array({"P9"})}}),
       "服务异常，请一会再试"},
      {"card not an object", book({{"defaultBank", "C1"}}), "服务异常，请一会再试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nav->popToRoot(false);
    cards::ZQRBankCardModel earlier;
    ASSERT_TRUE(earlier.initWithDictionary(cardJson()));
    // A card is put in the session before each opening, so that the missing card on the page comes
    // from the reply and not from a session that was empty anyway.
    session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(earlier);
    bookReply = c.reply;
    open();
    EXPECT_FALSE(page->labelSeletBankCard->hidden) << "the prompt shows";
    EXPECT_TRUE(page->labelBankName->text().empty());
    if (c.message.empty()) {
      EXPECT_FALSE(session::ZQRUserInfoCenter::share()->userModel->selectBankCard()) << "a reply without a card clears both";
    } else {
      EXPECT_FALSE(ScreenDriver::findByText(c.message).empty()) << "the message shows";
    }
    EXPECT_EQ(type("100"), "100") << "the page stays usable";
    // Orders add up over the rounds, so each round compares with the count it started from.
    const size_t before = orders().size();
    closeKeypad();
    ASSERT_TRUE(tapBuy());
    finish();
    EXPECT_EQ(orders().size(), before + 1) << "and buys without a card";
    // The order just sent leaves the wallet open. Cancelling closes it before the next round goes
    // back to the root page.
    wallet->reportCancel();
    finish();
  }
}

// The feature is "promotion:" plus the id, and needs both a selected mark on the first entry and
// an id in it. A selected second entry is ignored: P8 unselected before P9 selected gives no
// feature.
TEST_F(CurrentSelectBankCardVCTest, OnlyAFirstPreselectedPromotionBecomesTheFeature) {
  struct Case {
    std::string name;
    json promotions;
    std::optional<std::string> feature;
  } cases[] = {
      {"first selected", json::array({{{"promotionId", "P9"}, {"isSelected", 1}}}), "promotion:P9"},
      {"second selected", json::array({{{"promotionId", "P8"}, {"isSelected", 0}}, {{"promotionId", "P9"}, {"isSelected", 1}}}),
       std::nullopt},
      {"empty", json::array(), std::nullopt},
      {"selected without id", json::array({{{"isSelected", 1}}}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nav->popToRoot(false);
    bookReply = book({{"defaultBank", cardJson(nullptr)}, {"promotions", c.promotions}});
    // With a step of 1 the amount 150 is valid; the product's usual step of 100 yuan would stop it
    // before an order is sent.
    open({{"stepAmount", 1}});
    EXPECT_EQ(page->featureStr, c.feature);
    type("150");
    const size_t before = orders().size();
    closeKeypad();
    ASSERT_TRUE(tapBuy());
    finish();
    // The list is kept in a local because body below refers to an element inside it.
    auto sent = orders();
    ASSERT_EQ(sent.size(), before + 1) << page->labelHint->text();
    auto& body = sent.back();
    EXPECT_EQ(body["orderType"], "4");
    // Amounts travel in hundredths of a yuan, so 150 yuan is sent as 15000.
    EXPECT_EQ(body["projectFeeAmount"], "15000");
    // Looks for the key before reading it, so that an order without a feature compares as absent
    // and not as one with an empty value.
    EXPECT_EQ(body.count("feature") ? std::optional<std::string>(body["feature"]) : std::nullopt, c.feature);
    wallet->reportCancel();
    finish();
  }
}

TEST_F(CurrentSelectBankCardVCTest, TheFieldTakesAtMostSevenDigitsAndTwoDecimals) {
  open();
  struct Case {
    std::string keys, text;
  } cases[] = {
      {"05", "0"},           {"0.5", "0.5"},         {"1.234", "1.23"},        {"12345678", "1234567"},
      {"1234567.8", "1234567.8"}, {"1a2", "12"},     {".5", "0.5"},            {"1..2", "1.2"},
      {"12<3", "13"},        {"1.23<<<", "1"},        {"0<<5", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    clearField();
    EXPECT_EQ(type(c.keys), c.text);
  }
  // An empty field and an amount that is too small have different messages: the first names the
  // starting amount, the second comes from comparing 1 yuan with the minimum of 100.
  EXPECT_EQ(check(""), "最低起投金额100元");
  type("1");
  EXPECT_TRUE(page->labelHint->text().empty()) << "every change clears the message first";
  EXPECT_EQ(check("1"), "最小投资金额为100元");
  type("a");
  EXPECT_TRUE(page->labelHint->text().empty()) << "a refused one too";
}

// The minimum comes first: 99.99 is no multiple of the step either, yet gets the minimum's
// message. An amount equal to the minimum passes even when the card limit or the stock is 50 yuan,
// whereas 200 is refused by each. A step of zero or less switches the step check off, and a null
// maximum or stock counts as zero. With a step of 50, 100.5 is 10050 and divides evenly; 100.25 is
// 10025 and leaves 25.
TEST_F(CurrentSelectBankCardVCTest, AmountsAreCheckedInTheirOrder) {
  struct Case {
    std::string amount;
    json extra;
    std::optional<std::string> cardLimit;
    std::string message;
  } cases[] = {
      {"", json::object(), std::nullopt, "最低起投金额100元"},
      {"99.99", json::object(), std::nullopt, "最小投资金额为100元"},
      {"100", json::object(), std::nullopt, ""},
      {"150", json::object(), std::nullopt, "递增金额为100元"},
      {"60000", json::object(), std::nullopt, "最大投资金额为50,000元"},
      {"4000", {{"usableStock", 300000}}, std::nullopt, "最大投资金额为3,000元"},
      {"100", json::object(), "5000", ""},
      {"100", {{"usableStock", 5000}}, std::nullopt, ""},
      {"200", json::object(), "5000", "投资金额超过银行限额，请重新填写或更换银行卡支付"},
      {"200", {{"usableStock", 5000}}, std::nullopt, "最大投资金额为50元"},
      {"200", {{"stepAmount", 0}}, std::nullopt, ""},
      {"150.5", {{"stepAmount", -1}}, std::nullopt, ""},
      {"200", {{"maxPurchaseAmount", nullptr}}, std::nullopt, "最大投资金额为0元"},
      {"200", {{"usableStock", nullptr}}, std::nullopt, "最大投资金额为0元"},
      {"5.", {{"minPurchaseAmount", 500}}, std::nullopt, ""},
      {"100.5", {{"stepAmount", 50}}, std::nullopt, ""},
      {"100.25", {{"stepAmount", 50}}, std::nullopt, "递增金额为0.50元"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount + " " + c.extra.dump() + " " + c.cardLimit.value_or("-"));
    nav->popToRoot(false);
    // A case without a card limit sends a card that lacks the key, so only the product's own
    // bounds can refuse the amount.
    bookReply = book({{"defaultBank", cardJson(c.cardLimit ? json(*c.cardLimit) : json(nullptr))}});
    open(c.extra);
    EXPECT_EQ(check(c.amount), c.message);
  }
}

// Two conditions enable the buy button: a tick in the consent box and an amount in the field that
// has been through the check. The steps take them away one at a time and in both orders.
TEST_F(CurrentSelectBankCardVCTest, ATouchBesideTheFieldChecksTheAmountAndTheTickBoxGatesBuying) {
  open();
  EXPECT_EQ(type("100"), "100") << "a tap on the field keeps it editing for the keypad";
  EXPECT_TRUE(ScreenDriver::dump().find("focused") != std::string::npos);
  EXPECT_FALSE(page->btnNext->enabled()) << "the button waits for the check";
  closeKeypad();
  EXPECT_FALSE(page->mTextField->isEditing());
  EXPECT_EQ(page->labelHint->text(), "");
  EXPECT_TRUE(page->btnNext->enabled());

  ASSERT_TRUE(ScreenDriver::tapView(page->btnAgree));
  EXPECT_EQ(page->btnAgree->currentImage()->name(), "agreement_normal");
  EXPECT_FALSE(page->btnNext->enabled()) << "unticked, even with a valid amount";
  // A valid check while the box is unticked must not enable the button; the tick below then does
  // so without a new check.
  EXPECT_EQ(check("200"), "");
  EXPECT_FALSE(page->btnNext->enabled());
  ASSERT_TRUE(ScreenDriver::tapView(page->btnAgree));
  EXPECT_EQ(page->btnAgree->currentImage()->name(), "agreement_focus");
  EXPECT_TRUE(page->btnNext->enabled());
  clearField();
  // Two taps bring the box back to ticked, so what keeps the button disabled afterwards is the
  // empty field.
  ASSERT_TRUE(ScreenDriver::tapView(page->btnAgree));
  ASSERT_TRUE(ScreenDriver::tapView(page->btnAgree));
  EXPECT_FALSE(page->btnNext->enabled()) << "ticked but empty";

  clearField();
  type("150");
  // The cursor is moved to the front on purpose. The zero typed at the end of this test gives 1500
  // only if beginning the new edit moved the cursor behind the last digit.
  page->mTextField->setSelectedRange({0, 0});
  ASSERT_TRUE(ScreenDriver::tapView(page->mTextField));
  EXPECT_EQ(page->labelHint->text(), "递增金额为100元") << "a tap on the field being edited ends that edit";
  EXPECT_TRUE(page->mTextField->isEditing()) << "and begins a new one";
  EXPECT_EQ(type("0"), "1500") << "with the cursor at the end";
}

// The content's height is the screen's height plus whatever the text needs beyond the room it has.
// On the 667-point screen with 215 points of room, a text 400 points high would give 667 + 185 =
// 852.
TEST_F(CurrentSelectBankCardVCTest, TheContentGrowsWithATallAgreementText) {
  json contracts = json::array();
  for (int i = 0; i < 30; ++i) {
    contracts.push_back({{"contractName", "珂珂高产品服务协议及风险揭示书第" + std::to_string(i) + "部分"},
                         {"contractUrl", "https://h5.example/" + std::to_string(i)}});
  }
  struct Case {
    platform::Device::ScreenSize size;
    double height, freeHeight, space;
  } cases[] = {{platform::Device::ScreenSize::Medium375x667, 667, 215, 20},
               {platform::Device::ScreenSize::Tiny320x480, 480, 93, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // The size is chosen before the page is made, so the page lays itself out for it from the
    // start.
    platform::Device::current().selectScreen(c.size);
    nav->popToRoot(false);
    open({{"projectContracts", contracts}});
    const double h = page->agreementLabel->height();
    // Without an overflow the formula below would describe a shrinking page, so the test first
    // makes sure that thirty contracts exceed the room.
    ASSERT_GT(h, c.freeHeight);
    EXPECT_EQ(page->mScrollViewHeight->constant(), c.height + (h - c.freeHeight));
    EXPECT_EQ(page->btnSpaceBottom->constant(), c.space);
    EXPECT_EQ(page->agreementLabel->frame().width(), uikit::Screen::width() - 87);
  }
  // Returns to the larger screen, where the product's usual short text fits and nothing is added
  // to the height.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
  nav->popToRoot(false);
  open();
  EXPECT_EQ(page->mScrollViewHeight->constant(), 667) << "a short text keeps the screen's height";
}

TEST_F(CurrentSelectBankCardVCTest, ALinkOpensItsOwnContractPageToFit) {
  open();
  ASSERT_EQ(page->agreementLabel->links().size(), 2u);
  // Taps the second of the two links: opening the first contract, or the same one for both, would
  // show in the title and in the address.
  const auto tapped = ScreenDriver::tap("《风险揭示书》");
  ASSERT_TRUE(tapped) << tapped.error;
  finish();
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->webTitle(), "风险揭示书");
  EXPECT_EQ(web->url(), "https://h5.example/b");
  // Scaling to fit is asked for only when the page isn't shown in a UIWebView, so the expected
  // value depends on which kind of view is in use.
  EXPECT_EQ(web->scalesPageToFit(), !web->isUIWebView());
}

// Goes through the whole exchange: the row opens the chooser with the card on display, the answer
// replaces the selected card in the session, and the page shows it after the return. The amount
// check must then use the new card's limit.
TEST_F(CurrentSelectBankCardVCTest, TheChooserGetsTheShownCardAndItsAnswerIsShown) {
  open();
  ASSERT_TRUE(ScreenDriver::tapView(page->bankRow));
  finish();
  EXPECT_EQ(statistics("IdCurrentFinancialBankClick"), 1u);
  EXPECT_NE(statisticsLine("IdCurrentFinancialBankClick").find("\"tar_page\":\"2.9\""), std::string::npos);
  auto picker = chooser();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->handed);
  EXPECT_EQ(picker->handed->payCardId, "C1");
  EXPECT_EQ(picker->type, "1");
  cards::ZQRBankCardModel other;
  ASSERT_TRUE(other.initWithDictionary({{"bankName", "工商银行"}, {"bankCardNoMask", "6222********9876"}, {"singleLimit", "500000"}, {"payCardId", "C2"}}));
  ASSERT_TRUE(picker->answer);
  // The answer is given while the chooser is still on top, and the pop follows, in the order in
  // which a user's choice happens.
  picker->answer(other);
  nav->pop(false);
  finish();
  EXPECT_EQ(session::ZQRUserInfoCenter::share()->userModel->selectBankCard()->payCardId, "C2");
  EXPECT_EQ(page->labelBankName->text(), "工商银行");
  EXPECT_EQ(page->labelBankCard->text(), "尾号9876");
  EXPECT_EQ(page->labelBankLimit->text(), "单笔限额0.5万元");
  EXPECT_EQ(check("200"), "") << "the new card's limit counts";
  // The new limit of 500000 is 5,000 yuan. 5001 is no multiple of the step either, so this also
  // shows that the card limit is checked before the step.
  EXPECT_EQ(check("5001"), "投资金额超过银行限额，请重新填写或更换银行卡支付");
}

// The button can be tapped although the amount was refused, so the purchase itself has to stop: no
// order leaves, and the click isn't counted as a purchase.
TEST_F(CurrentSelectBankCardVCTest, ACheckMessageStopsThePurchase) {
  open();
  type("150");
  closeKeypad();
  ASSERT_TRUE(tapBuy());
  finish();
  EXPECT_EQ(page->labelHint->text(), "递增金额为100元");
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(statistics("ZQRCurrentBuySureVC_buyNow"), 0u);
}

// Status 0 leads to the success page with its three steps; 1, 2 and 3 lead to the other result
// page with the wallet's message. Each case also names the notifications that the result page's
// button posts. Only status 2 posts none and goes back to the page registered for continuing.
TEST_F(CurrentSelectBankCardVCTest, EachWalletOutcomeShowsItsResultPage) {
  auto continuePage = std::make_shared<test::ProductPageDouble>();
  ZQRPayTrantsManager::sharePayTrantsManager().registPopVC(continuePage, ZQRPayTrantsManager::kContinue);
  struct Case {
    int64_t status;
    json result;
    std::vector<std::string> posted;
    bool returns;
  } cases[] = {
      {0, {{"bank_code", "CMB"}, {"processTime", "2026-12-14 10:00:00"}}, {"NoticeFication_selectIndex 3"}, false},
      {0, {{"bank_code", "CMB"}}, {"NoticeFication_selectIndex 3"}, false},
      {1, {{"error_message", "余额不足"}}, {"ZQRTransactionRecordsNoticeFication 1"}, false},
      {3, {{"error_message", "处理中"}}, {"ZQRTransactionRecordsNoticeFication 1"}, false},
      {2, {{"error_message", "失败"}}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    nav->popToRoot(false);
    nav->push(continuePage, false);
    finish();
    // Drops the notifications of the round before and of building the stack, since the whole list
    // is compared at the end of the round.
    posted.clear();
    open();
    // Statistics are never reset within the test, so each round remembers the counts it started
    // with.
    const size_t exposures = statistics("ZQRWalletPayResultExpose");
    const size_t clicks = statistics("ZQRWalletPayResultClick");
    const size_t buys = statistics("ZQRCurrentBuySureVC_buyNow");
    type("200");
    closeKeypad();
    ASSERT_TRUE(tapBuy());
    finish();
    EXPECT_EQ(statistics("ZQRCurrentBuySureVC_buyNow"), buys + 1);
    EXPECT_EQ(statisticsLine("ZQRCurrentBuySureVC_buyNow").find("tar_page"), std::string::npos);
    ASSERT_TRUE(wallet->hasOpenOrder());
    // Taken just before the wallet reports. When the result has no processTime, the page's time
    // must lie between this moment and the time read after it.
    const std::string reportedAt = beijingNow();
    wallet->reportResult(c.result, c.status);
    finish();
    EXPECT_EQ(statistics("ZQRWalletPayResultExpose"), exposures + 1);
    // The purchase page is already gone while the result is on display, so leaving the result
    // can't bring the user back to a finished purchase.
    EXPECT_EQ(nav->topViewController(), continuePage) << "the manager pops the purchase page";
    if (c.status == 0) {
      auto success = resultPage<ZQRSuccessPayResultViewController>();
      ASSERT_TRUE(success);
      ASSERT_EQ(success->table->numberOfRows(0), 3);
      auto step = [&](int row) {
        auto cell = std::dynamic_pointer_cast<ZQRSuccessPayResultTbleViewCell>(success->table->cellForRow({0, row}));
        EXPECT_TRUE(cell);
        // Falls back to a fresh cell when the cast gives null. The failed expectation is still
        // reported, and the label checks that follow have an object to read.
        return cell ? cell : ZQRSuccessPayResultTbleViewCell::loadFromLayout();
      };
      EXPECT_EQ(step(0)->titleLabel->text(), "支付完成");
      const std::string paidAt = step(0)->subtitleLabel->text();
      if (c.result.contains("processTime")) {
        EXPECT_EQ(paidAt, "2026-12-14 10:00:00");
      } else {
        EXPECT_GE(paidAt, reportedAt) << "now, in UTC+8";
        EXPECT_LE(paidAt, beijingNow());
      }
      EXPECT_EQ(step(1)->titleLabel->text(), "份额确认");
      EXPECT_EQ(step(1)->subtitleLabel->text(), "2026-12-15");
      EXPECT_EQ(step(2)->titleLabel->text(), "开始计息");
      EXPECT_EQ(step(2)->subtitleLabel->text(), "2026-12-16");
      ASSERT_TRUE(success->titleLabel());
      EXPECT_EQ(success->titleLabel()->text(), "支付结果");
      ASSERT_TRUE(ScreenDriver::tapView(success->leftButton));
    } else {
      auto other = resultPage<ZQRNomoalPayResultsViewController>();
      ASSERT_TRUE(other);
      EXPECT_EQ(other->ordertype, 4);
      EXPECT_EQ(other->message, c.result["error_message"]);
      ASSERT_TRUE(ScreenDriver::tapView(other->mainButton));
    }
    finish();
    EXPECT_EQ(posted, c.posted);
    if (c.returns) {
      EXPECT_EQ(statistics("ZQRWalletPayResultClick"), clicks + 1);
      EXPECT_NE(statisticsLine("ZQRWalletPayResultClick").find("\"tar_page\":\"2.1\""), std::string::npos)
          << "with the continue page's class as target";
      EXPECT_EQ(nav->topViewController(), continuePage);
    }
  }
}

// The order succeeds here and the request after it fails. That leaves the user on the purchase
// page with the wallet closed, so the same amount can be tried again without opening the page
// anew.
TEST_F(CurrentSelectBankCardVCTest, AFailedPayParameterRequestLeavesThePageForAnotherTry) {
  payParamsReply = Reply::json({{"result", 0}, {"code", 3001}, {"message", "订单已关闭"}});
  open();
  type("200");
  closeKeypad();
  ASSERT_TRUE(tapBuy());
  finish();
  EXPECT_FALSE(ScreenDriver::findByText("订单已关闭").empty()) << "the message shows";
  EXPECT_EQ(nav->topViewController(), page) << "the page stays";
  EXPECT_FALSE(wallet->hasOpenOrder());
  // The server recovers before the second attempt; the field still holds 200.
  payParamsReply = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"tradeList", "TL"}, {"totalAmout", "200.00"}}}});
  advance(3);
  closeKeypad();
  ASSERT_TRUE(tapBuy());
  finish();
  // The first attempt counts too, since its order had gone out before the pay parameters failed.
  // The second attempt doesn't reuse that order.
  EXPECT_EQ(orders().size(), 2u) << "buying again orders anew";
  EXPECT_TRUE(wallet->hasOpenOrder());
  wallet->reportCancel();
  finish();
}

// Unlike a failure of the pay parameters, a failure here ends on the result page, with the
// server's message and the order type 4.
TEST_F(CurrentSelectBankCardVCTest, AFailedBasicParameterRequestShowsTheFailurePage) {
  // An empty model replaces the one in the shared handle, so that parameters left from before
  // can't stand in for the request that is to fail.
  ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<ZQRBasicParamsModel>());
  basicReply = Reply::json({{"result", 0}, {"code", 4002}, {"message", "支付参数错误"}});
  open();
  type("200");
  closeKeypad();
  ASSERT_TRUE(tapBuy());
  finish();
  auto other = resultPage<ZQRNomoalPayResultsViewController>();
  ASSERT_TRUE(other);
  EXPECT_EQ(other->message, "支付参数错误");
  EXPECT_EQ(other->ordertype, 4);
}

// The reply arrives after the page has left the stack. The page must have been destroyed despite
// its pending request, and the card in the reply must not reach the session.
TEST_F(CurrentSelectBankCardVCTest, LateAnswersForAGonePageDoNothing) {
  backend().hold();
  auto made = platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRCurrentSelectBankCardVC");
  std::dynamic_pointer_cast<ZQRCurrentSelectBankCardVC>(made)->setModel(product());
  std::dynamic_pointer_cast<ZQRCurrentSelectBankCardVC>(made)->setDisplayCode("C01");
  nav->push(made, false);
  runUntilIdle();
  ASSERT_TRUE(backend().waitForHeldRequest());
  std::weak_ptr<uikit::ViewController> weak = made;
  // The test's own strong pointer has to go before the pop, or it would keep the page alive and
  // the weak pointer would prove nothing. The fixture's page member stays unset here for the same
  // reason.
  made.reset();
  nav->popToRoot(false);
  advance(1);
  backend().release();
  finish();
  EXPECT_FALSE(weak.lock());
  EXPECT_FALSE(session::ZQRUserInfoCenter::share()->userModel->selectBankCard()) << "a gone page applies nothing";
}

}  // namespace
}  // namespace qf::buy
