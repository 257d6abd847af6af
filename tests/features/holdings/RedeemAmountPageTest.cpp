/*
 * Tests the page where the amount to redeem is typed, from the limits that decide how it opens to
 * a full redemption with password and message code. Limits and committed amounts are in fen, while
 * the field and the captions show yuan. The typed text passes a filter, is compared with both
 * bounds and, if accepted, becomes commitRedeemMoney; the next button then writes it to the shared
 * model as inPutRedeemMoney. The password page receives that same model, so its contents carry the
 * redemption forward.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/ZQRPickBankViewController.h"
#include "features/holdings/ZQRRedeemResultVc.h"
#include "features/holdings/ZQRRedeemTradePasswordViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "session/SafeInput.h"
#include "session/SafeKeyBoard.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRSingleFiled.h"
#include "shell/services/ZQRConstant.h"
#include "tests/features/holdings/RedemptionFixture.h"
#include "ui/KeyView.h"
#include "ui/ZQRKeyboardNumber.h"
#include "web/ZQRWebViewController.h"

namespace qf::holdings::test {
namespace {

using uikit::Color;

// The first two are the next button when disabled and enabled. The line below the field is grey
// when it explains a limit and red when it rejects the typed amount.
const Color kAmountGrey = Color::rgb(181, 195, 206);
const Color kAmountBlue = Color::rgb(33, 143, 255);
const Color kLineGrey = Color::rgb(152, 152, 152);
const Color kLineRed = Color::rgb(244, 93, 74);

class RedeemAmountPageTest : public RedemptionFixture {
 protected:
  std::shared_ptr<ZQRPickBankViewController> openAmount(const json& fields) {
    auto page = std::make_shared<ZQRPickBankViewController>();
    // The limits are read from the model when the page opens, so it has to be set before open().
    page->setCurrentDepositDetailModel(model(fields));
    return open(page);
  }
  // Clears the field with the delete key, then types the keys.
  static void type(const ZQRPickBankViewController& page, const std::string& keys) {
    auto& field = page.redeemMoneyTextField;
    // The amount keyboard works on the focused field, so the field is tapped first unless it
    // already has the focus.
    if (!field->isFirstResponder()) {
      ASSERT_TRUE(ScreenDriver::tapView(field));
    }
    auto press = [&](int64_t tag) {
      auto key = page.keyBoard->viewWithTag(tag);
      ASSERT_TRUE(key) << tag;
      const auto tapped = ScreenDriver::tapView(key);
      ASSERT_TRUE(tapped) << tag << ": " << tapped.error;
    };
    while (!field->text().empty()) press(12);
    // The keys 1 to 9 have their digit as tag, the point is 10, zero is 11 and delete is 12.
    // "12.5" therefore presses 1, 2, 10 and 5.
    for (char c : keys) press(c == '.' ? 10 : c == '0' ? 11 : c - '0');
  }
  static std::string judgement(const ZQRPickBankViewController& page) { return page.judgeInputMoneyLabel->text(); }
};

// The smaller of the current and the daily limit applies. If it is above the minimum the field is
// open, with case 0 for the current limit and 1 for the daily one. If it is not above the minimum,
// everything must go at once: the field is filled and locked, with case 2 or 3. Nothing redeemable
// gives case 5.
TEST_F(RedeemAmountPageTest, TheLimitsChooseHowThePageOpens) {
  struct Case {
    const char* name;
    json fields;
    unsigned redeemCase;
    bool fieldEnabled;
    const char* fieldText;
    const char* placeholder;
    bool next;
    const char* line;
    std::optional<Color> lineColor;
    const char* commit;  // what "next" hands on when the page decides it
  } cases[] = {
      {"nothing", {{"currentRedeemable", 0}}, 5, false, "", "可赎回金额0.00元", false, "", std::nullopt, nullptr},
      {"absent", json::object(), 5, false, "", "可赎回金额0.00元", false, "", std::nullopt, nullptr},
      {"not_a_number", {{"currentRedeemable", "abc"}}, 5, false, "", "可赎回金额0.00元", false, "", std::nullopt, nullptr},
      {"up_to_current",
       {{"currentRedeemable", 500000}, {"dailyCurrentRedeemable", 500000}, {"minRedeemable", 100}},
       0, true, "", "最小1元,最大5,000.00元", false, "", std::nullopt, nullptr},
      {"up_to_daily",
       {{"currentRedeemable", 2000000}, {"dailyCurrentRedeemable", 1000000}, {"minRedeemable", 100}},
       1, true, "", "最小1元,最大10,000.00元", false, "单人单日最大可赎回:10,000元", kLineGrey, nullptr},
      {"whole_current",
       {{"currentRedeemable", 100}, {"dailyCurrentRedeemable", 1000}, {"minRedeemable", 100}},
       2, false, "1.00", "", true, "可赎回金额小于等于1元时，需一次性全部赎回", kLineGrey, "100"},
      {"whole_daily",
       {{"currentRedeemable", 5000}, {"dailyCurrentRedeemable", 100}, {"minRedeemable", 100}},
       3, false, "1.00", "", true, "可赎回金额小于等于1元时，需一次性全部赎回", kLineGrey, "100"},
      {"no_daily_limit", {{"currentRedeemable", 5000}, {"minRedeemable", 100}}, 0, true, "", "最小1元,最大50.00元", false,
       "", std::nullopt, nullptr},
      {"no_minimum", {{"currentRedeemable", 5000}, {"dailyCurrentRedeemable", 10000}}, 0, true, "",
       "最小0元,最大50.00元", false, "", std::nullopt, nullptr},
  };
  // In up_to_daily 2000000 fen are held but 1000000 may go per day, so the placeholder ends at
  // 10,000.00元. In whole_daily the daily 100 equals the minimum of 100, so 1.00 is filled in and
  // 100 handed on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = openAmount(c.fields);
    // The case is optional, so it has to be present before it is read in the next check.
    ASSERT_TRUE(page->redeemCase);
    EXPECT_EQ(*page->redeemCase, c.redeemCase);
    EXPECT_EQ(page->redeemMoneyTextField->enabled(), c.fieldEnabled);
    EXPECT_EQ(page->redeemMoneyTextField->text(), c.fieldText);
    // The locked cases already show an amount, so their placeholder is not compared.
    if (*c.placeholder) {
      EXPECT_EQ(page->redeemMoneyTextField->placeholder, c.placeholder);
    }
    EXPECT_EQ(page->sureMoneyBtn->enabled(), c.next);
    EXPECT_EQ(page->sureMoneyBtn->backgroundColor, c.next ? kAmountBlue : kAmountGrey);
    EXPECT_EQ(judgement(*page), c.line);
    if (c.lineColor) {
      EXPECT_EQ(page->judgeInputMoneyLabel->textColor, *c.lineColor);
    }
    // The page chose these amounts itself, so the next button must work without any typing and put
    // the amount into the model.
    if (c.commit) {
      ASSERT_TRUE(ScreenDriver::tapView(page->sureMoneyBtn));
      settle();
      EXPECT_EQ(page->currentDepositDetailModel()->inPutRedeemMoney, c.commit);
      EXPECT_TRUE(std::dynamic_pointer_cast<ZQRRedeemTradePasswordViewController>(nav->topViewController()));
    }
    // Popping to the account page works from either place, as some cases have gone on to the
    // password page.
    nav->popTo(account, false);
    settle();
  }
}

// Both bounds are inclusive: 1 yuan is 100 fen and passes, 0.99 is 99 and fails, 10000 is 1000000
// and passes, 10000.01 is 1000001 and fails.
TEST_F(RedeemAmountPageTest, TypedAmountsAreCheckedInFenAgainstBothBounds) {
  auto page = openAmount({{"currentRedeemable", 1000000}, {"dailyCurrentRedeemable", 1000000}, {"minRedeemable", 100}});
  struct Case {
    const char* typed;
    bool next;
    const char* line;
    std::optional<Color> color;
    const char* commit;
  } cases[] = {
      {"1", true, "", std::nullopt, "100"},
      {"10000", true, "", std::nullopt, "1000000"},
      {"0.99", false, "最小赎回金额为1元", kLineRed, nullptr},
      {"10000.01", false, "最大赎回金额为10,000.00元", kLineRed, nullptr},
      {"12.5", true, "", std::nullopt, "1250"},
      {"", false, "", std::nullopt, nullptr},
      {"0", false, "最小赎回金额为1元", kLineRed, nullptr},
  };
  // One page serves all the rows, so a red message or an enabled button left over from the row
  // before would also fail here. The empty row must clear the message, and 0 must bring it back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(*page, c.typed);
    EXPECT_EQ(page->redeemMoneyTextField->text(), c.typed);
    EXPECT_EQ(page->sureMoneyBtn->enabled(), c.next);
    EXPECT_EQ(judgement(*page), c.line);
    if (c.color) {
      EXPECT_EQ(page->judgeInputMoneyLabel->textColor, *c.color);
    }
    // The amount to commit is compared only for accepted input.
    if (c.commit) {
      EXPECT_EQ(page->commitRedeemMoney, c.commit);
    }
  }
}

TEST_F(RedeemAmountPageTest, AmountsAreExactAndNothingIsNeverRedeemed) {
  // In binary floating point 1.15 times 100 comes out just below 115, and cutting that off would
  // give 114 and reject the minimum itself. Both the exact hit and the value one fen below are
  // checked.
  auto odd = openAmount({{"currentRedeemable", 100000}, {"dailyCurrentRedeemable", 100000}, {"minRedeemable", 115}});
  type(*odd, "1.15");
  EXPECT_TRUE(odd->sureMoneyBtn->enabled());
  EXPECT_EQ(odd->commitRedeemMoney, "115");
  type(*odd, "1.14");
  EXPECT_FALSE(odd->sureMoneyBtn->enabled());

  // A minimum that is absent and one of 0 must behave alike, so the null case leaves the key out
  // of the reply.
  for (const json& minimum : {json(nullptr), json(0)}) {
    SCOPED_TRACE(minimum.dump());
    json fields = {{"currentRedeemable", 5000}, {"dailyCurrentRedeemable", 10000}};
    if (!minimum.is_null()) fields["minRedeemable"] = minimum;
    auto page = openAmount(fields);
    // With no minimum to fall short of, zero still may not go on, and there is no message since no
    // bound was broken.
    for (const char* zero : {"0", "0.", "0.00"}) {
      type(*page, zero);
      EXPECT_EQ(page->redeemMoneyTextField->text(), zero);
      EXPECT_FALSE(page->sureMoneyBtn->enabled()) << zero;
      EXPECT_EQ(judgement(*page), "") << zero;
    }
    // One fen is the smallest amount that can be redeemed, and it is committed as "1".
    type(*page, "0.01");
    EXPECT_TRUE(page->sureMoneyBtn->enabled());
    EXPECT_EQ(page->commitRedeemMoney, "1");
  }

  auto daily = openAmount({{"currentRedeemable", 2000000}, {"dailyCurrentRedeemable", 1000000}, {"minRedeemable", 100}});
  // An accepted amount takes the grey hint about the daily limit away.
  type(*daily, "5");
  EXPECT_EQ(judgement(*daily), "");
  type(*daily, "");
  EXPECT_EQ(judgement(*daily), "单人单日最大可赎回:10,000元") << "an empty field shows the daily limit again";
}

// The filter decides key by key, so a refused key leaves the text as it was and later keys go on
// from there.
TEST_F(RedeemAmountPageTest, TheFilterKeepsTwoDecimalsAndNoLeadingZero) {
  auto page = openAmount({{"currentRedeemable", 500000}, {"dailyCurrentRedeemable", 500000}, {"minRedeemable", 100}});
  struct Case {
    const char* keys;  // "<" is the delete key
    const char* shown;
  } cases[] = {
      {"05", "0"},     {"0.", "0."},     {".", "0."},  {"1..", "1."}, {"1.23", "1.23"},
      {"1.234", "1.23"}, {"12<", "1"}, {"0", "0"},   {"70", "70"},
  };
  auto press = [&](char c) {
    // This is the same key layout that type() uses, with "<" added for delete.
    const int64_t tag = c == '<' ? 12 : c == '.' ? 10 : c == '0' ? 11 : c - '0';
    const auto tapped = ScreenDriver::tapView(page->keyBoard->viewWithTag(tag));
    ASSERT_TRUE(tapped) << c << ": " << tapped.error;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // Typing nothing empties the field through the delete key, so each row starts from an empty
    // text.
    type(*page, "");
    // A failed assertion inside the lambda ends just the lambda, so this wrapper is needed to stop
    // the test as well.
    for (const char* k = c.keys; *k; ++k) ASSERT_NO_FATAL_FAILURE(press(*k));
    // In "05" the 5 is refused after the zero, a lone point gets a zero in front, the second point
    // of "1.." is dropped, and in "1.234" the third decimal is.
    EXPECT_EQ(page->redeemMoneyTextField->text(), c.shown);
  }

  // No key types a letter, and the driver cannot put the cursor before the
  // text: those two are asked of the filter itself.
  auto& field = *page->redeemMoneyTextField;
  field.setText("1");
  // The range {1, 0} replaces nothing and inserts after the 1.
  EXPECT_FALSE(page->shouldChangeCharacters(field, {1, 0}, "a"));
  field.setText("1.23");
  // Inserting 4 at the start gives 41.23. The two decimals are already full, but the limit
  // concerns digits after the point, so this one is allowed.
  EXPECT_TRUE(page->shouldChangeCharacters(field, {0, 0}, "4")) << "a digit before the point";
}

// Covers the texts that depend on the product, the way to the explanation page and back, and the
// handover to the password page.
TEST_F(RedeemAmountPageTest, CaptionsExplanationAndTheStepOn) {
  struct Caption {
    json fields;
    const char* tip;
    const char* processing;
  } captions[] = {
      {{{"productProperties", "1000000000000000000"}, {"dealWithMoey", 1234}}, "包括份额待确认、赎回处理中和锁定期金额", "12.34元"},
      {{{"productProperties", "0000000000000000000"}}, "包括份额待确认金额和赎回处理中金额", "0.00元"},
      {json::object(), "包括份额待确认金额和赎回处理中金额", "0.00元"},
  };
  // The longer tip, which also names the locked amount, goes with the first flag set. Flags that
  // are all zero and flags that are absent give the shorter one, and 1234 fen in processing read
  // 12.34元.
  for (const auto& c : captions) {
    auto page = openAmount(c.fields);
    EXPECT_EQ(page->tiptitleLabel->text(), c.tip);
    EXPECT_EQ(page->dealWithMoneyLabel->text(), c.processing);
    nav->popTo(account, false);
    settle();
  }

  auto page = openAmount({{"projectName", "珂垣活期"},
                          {"currentRedeemable", 1000000},
                          {"dailyCurrentRedeemable", 1000000},
                          {"minRedeemable", 100}});
  EXPECT_EQ(page->titleLabel()->text(), "赎回");
  EXPECT_EQ(page->projectNameLabel->text(), "珂垣活期");
  EXPECT_EQ(page->sureMoneyBtn->layer()->cornerRadius, 6);
  // The count is taken after the page has opened, so the comparison further down covers just the
  // return from the explanation.
  const size_t exposed = events("ZQRPickBankViewController").size();
  auto help = page->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(help);
  ASSERT_TRUE(ScreenDriver::tapView(help->customView()));
  settle();
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), shell::ZQRConstant::share()->h5_server_base_URL() + "/mquplatform/redeem/redeemExplain.html");
  EXPECT_EQ(web->webTitle(), "赎回说明");
  nav->pop(false);
  settle();
  EXPECT_EQ(events("ZQRPickBankViewController").size(), exposed + 1) << "each appearance";

  type(*page, "12.5");
  // The model is remembered before the step on, to compare instances and not merely contents.
  auto shared = page->currentDepositDetailModel();
  ASSERT_TRUE(ScreenDriver::tap("下一步"));
  settle();
  auto next = std::dynamic_pointer_cast<ZQRRedeemTradePasswordViewController>(nav->topViewController());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->currentDepositDetailModel, shared) << "the same model goes on";
  EXPECT_EQ(shared->inPutRedeemMoney, "1250");
  const auto clicks = events("RedeemNextBtnClickCount");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_NE(clicks[0].find("5.2"), std::string::npos) << "the password page is the target";
  // Going back must leave the typed text and the enabled button as they were, so the user can go
  // on without typing again.
  ASSERT_TRUE(ScreenDriver::back());
  settle();
  advance(1);
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_EQ(page->redeemMoneyTextField->text(), "12.5");
  EXPECT_TRUE(page->sureMoneyBtn->enabled());
  EXPECT_EQ(judgement(*page), "");
}

// Follows one redemption over real page changes: amount, password, message code, order and result.
// The three routes must exist before the steps that call them, and each wait makes sure a step's
// request has gone out before the next tap.
TEST_F(RedeemAmountPageTest, ARedemptionRunsFromTheAmountToItsResult) {
  route("/api/pay/verifyTradePassword", [](const RecordedRequest&) { return ok({{"result", true}}); });
  route("/api/order/sendMessageCode/", [](const RecordedRequest&) { return ok({{"result", 1}}); });
  route("/api/order/redeem/", [](const RecordedRequest&) {
    return ok({{"result", "1"}, {"nowTime", "2017-03-05 00:00:00"}, {"effectTime", "2017-03-06 00:00:00"}});
  });
  auto amount = openAmount({{"projectName", "珂垣活期"},
                            {"projectCode", "P1"},
                            {"venderCode", "V1"},
                            {"currentRedeemable", 1000000},
                            {"dailyCurrentRedeemable", 1000000},
                            {"minRedeemable", 100}});
  type(*amount, "12.5");
  ASSERT_TRUE(ScreenDriver::tap("下一步"));
  settle();
  advance(1);
  auto password = std::dynamic_pointer_cast<ZQRRedeemTradePasswordViewController>(nav->topViewController());
  ASSERT_TRUE(password);
  // The 12.5 that was typed is shown with two decimals on the password page.
  EXPECT_TRUE(shows("12.50"));

  // This is the secure keyboard of the password input, a different one from the amount page's, and
  // it must be up before its keys are tapped.
  auto keyboard = password->input->keyBoard();
  ASSERT_TRUE(keyboard && keyboard->isShowing());
  for (char c : std::string("123456")) {
    const auto tapped = ScreenDriver::tapView(keyboard->viewWithTag(c - '0'));
    ASSERT_TRUE(tapped) << c << ": " << tapped.error;
  }
  // No button is tapped in between: entering the sixth digit sends the password for checking.
  awaitRequests("/api/pay/verifyTradePassword", 1);
  EXPECT_TRUE(shows("密码正确"));

  // Confirming doesn't place the order yet; it first has a message code sent.
  ASSERT_TRUE(ScreenDriver::tap("确认"));
  awaitRequests("/api/order/sendMessageCode/", 1);
  advance(1);
  auto box = password->weakBox();
  // The box for the code is held by the password page and must be on screen before its field can
  // be tapped.
  ASSERT_TRUE(box && box->showing());
  ASSERT_TRUE(ScreenDriver::tapView(box->filed));
  ASSERT_TRUE(ScreenDriver::type("8888"));
  ASSERT_TRUE(ScreenDriver::tapView(box->btn));
  // The order goes out only after the code has been entered and the box's button tapped.
  awaitRequests("/api/order/redeem/", 1);
  advance(1);

  auto body = lastTo("/api/order/redeem/")->paramMap();
  // The order gathers values from three steps: 12.5 yuan as 1250 fen from the amount page, the
  // password from its keyboard and the code from the box.
  EXPECT_EQ(body["redeemAmount"], "1250");
  EXPECT_EQ(body["tradePassWord"], "123456");
  EXPECT_EQ(body["messageCode"], "8888");
  EXPECT_TRUE(std::dynamic_pointer_cast<ZQRRedeemResultVc>(nav->topViewController()));
  // The box has to be gone once the result page is on top.
  EXPECT_FALSE(box->showing());
}

}  // namespace
}  // namespace qf::holdings::test
