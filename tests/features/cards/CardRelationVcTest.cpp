/*
 * Drives the bind-card page through real taps and typing against a scripted backend, and checks
 * what is sent, what appears and where the user ends up. The test fixture puts a mark page on the
 * Mine tab's stack and the bind page above it, so that "back to the opener" can be seen as the
 * mark page being on top. A test sets bindReply, opens the page, fills rows 2 to 4, confirms and
 * then moves the virtual clock past the delays it wants to measure. Cases that share a test also
 * share the stack and the request log, so they pop back to the mark page and compare counts with
 * earlier ones.
 */
#include "features/cards/ZQRCardRelationVc.h"

#include <optional>
#include <string>
#include <vector>

#include "features/buy/ZQRPaySDKManager.h"
#include "features/cards/InPutView.h"
#include "platform/partners/WalletSdk.h"
#include "features/cards/base/BankCard.h"
#include "features/cards/base/CardLimitLab.h"
#include "features/cards/base/ZQRCashBox.h"
#include "features/cards/base/ZQRSuccessView.h"
#include "platform/ui/TextField.h"
#include "session/MesCodeBtn.h"
#include "session/ZQRBindMark.h"
#include "session/ZQRPassVc.h"
#include "tests/features/cards/CardPagesFixture.h"
#include "ui/LongPressButton.h"
#include "ui/RichLabel.h"

namespace qf::cards::test {
namespace {

// The Mine tab's stack: a mark page, then the bind page as an opener sets
// it up.
class CardRelationVcTest : public CardPagesFixture {
 protected:
  // The base SetUp must run first: it makes the tabs that navs[3] comes from and logs the user in.
  // Afterwards the stack holds the root and the mark page.
  void SetUp() override {
    CardPagesFixture::SetUp();
    nav = navs[3];
    tabs->setSelectedIndex(3);
    mark = std::make_shared<shell::ZQRBaseViewController>();
    nav->push(mark, false);
    settle();
  }
  // The test's own references go before the base teardown, so the pages are not kept alive by this
  // class while the session and the windows are taken down.
  void TearDown() override {
    page.reset();
    mark.reset();
    nav.reset();
    CardPagesFixture::TearDown();
  }

  // kMyCards only sets fromeCardVc, and success then shows the overlay. kChooser installs a
  // success block instead, which receives the reply and takes the overlay's place.
  enum class Opener { kMyCards, kChooser };
  void open(Opener opener = Opener::kMyCards) {
    page = std::make_shared<ZQRCardRelationVc>();
    page->setMarkVc(mark);
    if (opener == Opener::kMyCards) {
      page->fromeCardVc = true;
    } else {
      page->setBindSuccess([this](const ZQRCardBindModel& reply) { handed.push_back(reply); });
    }
    nav->push(page, false);
    finish();
  }
  void typeInto(int index, const std::string& text) {
    auto tapped = ScreenDriver::tapView(page->inputFiledWithIndex(index));
    ASSERT_TRUE(tapped.ok) << tapped.error;
    auto typed = ScreenDriver::type(text);
    ASSERT_TRUE(typed.ok) << typed.error;
  }
  // Rows 0 and 1 already hold the name and the identity number from the user info, so only the
  // card number, the phone and the SMS code are typed. The default phone passes the page's check;
  // a test that wants a refusal passes its own.
  void fill(const std::string& phone = "13800138000") {
    typeInto(2, "6222020200112233445");
    typeInto(3, phone);
    typeInto(4, "123456");
  }
  void confirm() {
    auto tapped = ScreenDriver::tapView(page->press);
    ASSERT_TRUE(tapped.ok) << tapped.error;
  }
  // Confirms and lets the reply arrive, the virtual clock standing still.
  void confirmAndReply() {
    // The request log grows over all the cases of a test, so the wait is for one more bind than
    // before. It also waits for the button to stop requesting, because a logged request does not
    // mean that its reply has been handled. finish() would move the clock by 1.1 s and run past
    // the 0.25 s and 0.5 s delays that callers measure from here.
    const size_t before = requestsTo(kBind);
    confirm();
    ASSERT_TRUE(pump([&] { return requestsTo(kBind) == before + 1 && !page->press->isRequesting(); }));
    runUntilIdle();
  }
  std::shared_ptr<ZQRSuccessView> overlay() const {
    auto found = ScreenDriver::findByClassName("ZQRSuccessView");
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ZQRSuccessView>(found.front());
  }
  std::shared_ptr<ZQRCashBox> cashBox() const {
    auto found = ScreenDriver::findByClassName("ZQRCashBox");
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ZQRCashBox>(found.front());
  }
  // These are the texts as displayed, so the card number comes back with the blanks the field puts
  // in.
  std::vector<std::string> rowTexts() const {
    std::vector<std::string> texts;
    for (int i = 2; i <= 4; ++i) texts.push_back(page->inputWithIndex(i)->text());
    return texts;
  }

  std::shared_ptr<uikit::NavigationController> nav;
  std::shared_ptr<shell::ZQRBaseViewController> mark;
  std::shared_ptr<ZQRCardRelationVc> page;
  // Filled only by the block that open() installs for kChooser. A test with several cases clears
  // it where it counts the entries.
  std::vector<ZQRCardBindModel> handed;
};

TEST_F(CardRelationVcTest, TheFormShowsTheCertifiedUserAndWaitsForTheRest) {
  open();
  EXPECT_EQ(page->titleLabel()->text(), "增加银行卡");
  EXPECT_TRUE(page->privateMark());
  // Rows that belong together are 50 apart (14.5 and 64.5, 246.5 and 296.5); the steps around row
  // 2 are 91 (64.5 to 155.5 to 246.5), which leaves room for the bank link at 129.
  const double ys[] = {14.5, 64.5, 155.5, 246.5, 296.5};
  for (int i = 0; i < 5; ++i) {
    auto row = page->inputWithIndex(i);
    ASSERT_TRUE(row) << i;
    EXPECT_EQ(row->tag, 100 + i);
    EXPECT_EQ(row->frame().y(), ys[i]) << "row " << i;
    EXPECT_EQ(row->superview(), page->scroll);
  }
  auto links = ScreenDriver::findByText("查看支持银行");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]->frame().y(), 129);
  EXPECT_EQ(page->inputWithIndex(0)->text(), "张三");
  EXPECT_EQ(page->inputWithIndex(1)->text(), "3301**********1234");
  for (int i : {0, 1}) {
    EXPECT_FALSE(page->inputWithIndex(i)->inPutState()) << i;
    // The tap itself may succeed or not; what counts is that the field never gets the keyboard.
    EXPECT_FALSE(ScreenDriver::tapView(page->inputFiledWithIndex(i)).ok && page->inputFiledWithIndex(i)->isFirstResponder())
        << "row " << i << " does not edit";
  }
  EXPECT_EQ(page->inputFiledWithIndex(2)->placeholder, "输入储蓄卡号");
  EXPECT_EQ(page->inputFiledWithIndex(3)->placeholder, "输入银行预留手机号");
  EXPECT_EQ(page->inputFiledWithIndex(4)->placeholder, "输入验证码");
  for (int i = 0; i < 5; ++i) {
    // Only rows 0 and 3 have another row directly below them in the same group, so only they carry
    // a separating line.
    EXPECT_EQ(page->inputWithIndex(i)->viewWithTag(InPutView::kLineTag) != nullptr, i == 0 || i == 3) << i;
  }
  ASSERT_TRUE(page->bindMark);
  EXPECT_TRUE(page->bindMark->ticked());
  // The button's position is derived from the bottom of the agreement label, so it moves along
  // when the label's text takes more height.
  EXPECT_EQ(page->press->frame().y(), page->bindMark->label->frame().maxY() + 15);
  EXPECT_EQ(page->press->titleForState(0), "同意并确认");
  EXPECT_FALSE(page->press->enabled());
}

TEST_F(CardRelationVcTest, TheButtonWantsEveryRowAndTheAgreement) {
  // The bits of filled choose the rows to type: 5 is binary 101, so the card number and the SMS
  // code are typed and the phone stays empty. Only 7 fills all three. Each combination gets a
  // fresh page.
  for (int filled = 0; filled < 8; ++filled) {
    open();
    const std::string texts[] = {"6222020200112233445", "13800138000", "123456"};
    for (int i = 0; i < 3; ++i) {
      if (filled & (1 << i)) typeInto(2 + i, texts[i]);
    }
    const bool all = filled == 7;
    EXPECT_EQ(page->press->enabled(), all) << "rows " << filled << ", ticked";
    ASSERT_TRUE(ScreenDriver::tapView(page->bindMark->mark).ok);
    EXPECT_FALSE(page->bindMark->ticked());
    EXPECT_FALSE(page->press->enabled()) << "rows " << filled << ", not ticked";
    // Ticking again must look at the rows once more: with filled at 5 the button has to stay
    // disabled, and with 7 it has to come back.
    ASSERT_TRUE(ScreenDriver::tapView(page->bindMark->mark).ok);
    EXPECT_EQ(page->press->enabled(), all) << "rows " << filled << ", ticked again";
    nav->popTo(mark, false);
    finish();
  }
}

TEST_F(CardRelationVcTest, ABadPhoneStopsTheConfirmBeforeAnythingIsSent) {
  open();
  // Ten digits beginning with 2 are no mobile number. The button is enabled all the same, because
  // it asks only whether the rows have text; the number is judged on confirm.
  fill("2123456789");
  ASSERT_TRUE(page->press->enabled());
  confirm();
  EXPECT_EQ(page->inputWithIndex(3)->hint(), InPutView::kPhoneHint);
  EXPECT_FALSE(page->press->enabled());
  EXPECT_EQ(clickTarget("IdBankCardSureClick"), "<none>");
  finish();
  EXPECT_EQ(requestsTo(kBind), 0u);
}

TEST_F(CardRelationVcTest, AValidFormIsSentWithoutBlanksWhileTheButtonWaits) {
  open();
  fill();
  // With the reply held back, the state between the tap and the answer stays put long enough to be
  // examined. The hold must come before the confirm, or the reply could arrive first.
  backend().hold();
  confirm();
  ASSERT_TRUE(backend().waitForHeldRequest());
  EXPECT_EQ(clickTarget("IdBankCardSureClick"), "3.1.3");
  EXPECT_EQ(clickTarget("IdBankCardMesSureClick"), "3.1.3");
  EXPECT_TRUE(page->press->isRequesting());
  EXPECT_FALSE(ScreenDriver::tapView(page->inputFiledWithIndex(2)).ok) << "touches are blocked";
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(page->inputFiledWithIndex(i)->isFirstResponder()) << i;
  backend().release();
  finish();
  // A successful bind reloads the user info, so the last request is not the bind. The loop goes
  // through the log and keeps the latest request on the bind path.
  auto request = backend().lastRequest();
  for (const auto& r : backend().requests())
    if (r.path == kBind) request = r;
  ASSERT_TRUE(request);
  const auto params = request->paramMap();
  // The field displays this number in groups of four; the request must carry the bare digits.
  EXPECT_EQ(params.at("bankCardNo"), "6222020200112233445");
  EXPECT_EQ(params.at("cardId"), "3301**********1234");
  EXPECT_EQ(params.at("userName"), "张三");
  EXPECT_EQ(params.at("telephone"), "13800138000");
  EXPECT_EQ(params.at("messageCode"), "123456");
  EXPECT_EQ(params.at("platform"), "1");
  EXPECT_EQ(params.at("version"), "v1");
  EXPECT_TRUE(params.count("blackBox"));
  EXPECT_TRUE(params.count("appKey"));
  EXPECT_FALSE(page->press->isRequesting());
  EXPECT_EQ(page->press->titleForState(0), "同意并确认");
}

TEST_F(CardRelationVcTest, ABoundCardShowsTheOverlayOrGoesBackToTheOpener) {
  struct Case {
    const char* name;
    Opener opener;
    bool tradePassword;
    json bank;
    std::string button;  // "" for no overlay
  } cases[] = {
      {"my cards, trade password", Opener::kMyCards, true, card(7), "前往投资"},
      {"my cards, no trade password", Opener::kMyCards, false, card(7), "去设置支付密码"},
      {"no card in the reply", Opener::kMyCards, true, nullptr, "前往投资"},
      {"chooser", Opener::kChooser, true, card(7), ""},
  };
  for (const auto& c : cases) {
    // This reloads the user info itself, so it has to come before the count of user-info requests
    // is taken below.
    setTradePassword(c.tradePassword);
    json reply{{"result", true}};
    // A null bank leaves the key out of the reply altogether. The bind still counts as a success,
    // and the overlay appears without its card view.
    if (!c.bank.is_null()) reply["bank"] = c.bank;
    bindReply = ok(reply);
    handed.clear();
    open(c.opener);
    fill();
    // Statistics and requests pile up from case to case, so each case checks for exactly one more
    // than it found.
    const size_t added = statistics("IdBankCardBindSuccess");
    const size_t infos = requestsTo(kUserInfo);
    confirmAndReply();
    finish();
    EXPECT_EQ(statistics("IdBankCardBindSuccess"), added + 1) << c.name;
    EXPECT_EQ(requestsTo(kUserInfo), infos + 1) << c.name;
    EXPECT_EQ(page->press->titleForState(0), "同意并确认") << c.name;
    if (c.button.empty()) {
      EXPECT_FALSE(overlay()) << c.name;
      ASSERT_EQ(handed.size(), 1u) << c.name;
      ASSERT_TRUE(handed[0].bank);
      EXPECT_EQ(handed[0].bank->payCardId, "C7");
      EXPECT_EQ(nav->topViewController(), mark) << c.name;
    } else {
      auto shown = overlay();
      ASSERT_TRUE(shown) << c.name;
      EXPECT_EQ(shown->kind(), 0);
      EXPECT_EQ(shown->viewWithTag(ZQRSuccessView::kCardTag) != nullptr, !c.bank.is_null()) << c.name;
      ASSERT_TRUE(shown->press) << c.name;
      EXPECT_EQ(shown->press->titleForState(0), c.button) << c.name;
      EXPECT_EQ(nav->topViewController(), page) << c.name;
      // The overlay is closed by its own button, so that the next case does not find it still on
      // the window.
      ASSERT_TRUE(ScreenDriver::tap("完成").ok) << c.name;
      finish();
    }
    nav->popTo(mark, false);
    finish();
  }
}

TEST_F(CardRelationVcTest, APromotionShowsItsBoxHalfASecondLaterEvenAfterThePop) {
  struct Case {
    const char* name;
    Opener opener;
    json promotion;
    bool box;
  } cases[] = {
      {"overlay", Opener::kMyCards, {{"name", "绑卡体验金"}, {"money", 1999}}, true},
      {"popped for the chooser", Opener::kChooser, {{"name", "绑卡体验金"}, {"money", 1999}}, true},
      {"empty promotion", Opener::kMyCards, json::object(), false},
  };
  for (const auto& c : cases) {
    bindReply = ok({{"result", true}, {"bank", card(7)}, {"promotionInfo", c.promotion}});
    open(c.opener);
    fill();
    confirmAndReply();
    // confirmAndReply() leaves the clock still, so the 0.5 s run from here: nothing at 0.45 s, the
    // box at 0.55 s. A finish() before this would already have passed the limit.
    advance(0.45);
    EXPECT_FALSE(cashBox()) << c.name << ": not before 0.5 s";
    advance(0.1);
    settle();
    auto box = cashBox();
    EXPECT_EQ(box != nullptr, c.box) << c.name;
    if (box) {
      EXPECT_EQ(box->titleLabel->text(), "绑卡体验金");
      // The amount comes in hundredths of a yuan and the remainder is dropped, not rounded: 1999 /
      // 100 gives 19, not 20.
      EXPECT_EQ(box->moneyLabel->text(), "19元") << "whole yuan";
      auto close = ScreenDriver::findByTag(ZQRCashBox::kCloseIconTag);
      ASSERT_FALSE(close.empty());
      ASSERT_TRUE(ScreenDriver::tapView(close.front()).ok);
    }
    finish();
    // Only the my-cards cases have an overlay under the box; for the chooser the page has popped
    // and there is nothing to hide.
    if (auto shown = overlay()) {
      shown->hiden();
      finish();
    }
    nav->popTo(mark, false);
    finish();
  }
}

TEST_F(CardRelationVcTest, ARefusalOrAFailureKeepsTheForm) {
  struct Case {
    const char* name;
    Reply reply;
    std::string message;
    double delay;
  } cases[] = {
      {"result NO", ok({{"result", false}}), "绑卡失败", 0},
      {"server failure", refused("银行卡信息有误"), "银行卡信息有误", 0.25},
      {"session expired", refused("登录失效", 1014), "重新登录", 0.25},
  };
  for (const auto& c : cases) {
    bindReply = c.reply;
    open();
    fill();
    confirmAndReply();
    // A reply that says NO shows its message at once, while a failed request shows it after 0.25
    // s. The checks lie on both sides of that: at 0.2 s nothing, at 0.5 s the message.
    if (c.delay > 0) {
      advance(0.2);
      EXPECT_FALSE(shows(c.message)) << c.name << ": not before 0.25 s";
    }
    advance(0.3);
    settle();
    EXPECT_TRUE(shows(c.message)) << c.name;
    // Nothing typed is lost. The 19 digits read back as four groups of four and one of three,
    // since this is the display text.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"6222 0202 0011 2233 445", "13800138000", "123456"})) << c.name;
    EXPECT_FALSE(overlay()) << c.name;
    EXPECT_EQ(page->press->titleForState(0), "同意并确认");
    if (shows("重新登录")) closeReLoginBox();
    // The time and the reset clear the message away; otherwise the next case could find this one's
    // text and pass or fail on it.
    advance(5);
    finish();
    ui::UIApplicationMCAlertView::resetAlertWindow();
    nav->popTo(mark, false);
    finish();
  }
}

TEST_F(CardRelationVcTest, TheOverlayLeadsOnByTheUsersTradePasswordAndOpener) {
  struct Case {
    const char* name;
    int index;
    bool tradePassword;
    bool fromeCardVc;
    std::string tap;
    std::string result;  // "pass", "wealth", "mark"
  } cases[] = {
      {"1, no password", 1, false, true, "去设置支付密码", "pass"},
      {"1, no password, other opener", 1, false, false, "去设置支付密码", "pass"},
      {"1, password, my cards", 1, true, true, "前往投资", "wealth"},
      {"1, password, other opener", 1, true, false, "前往投资", "mark"},
      {"0, my cards", 0, true, true, "完成", "mark"},
      {"0, other opener", 0, false, false, "完成", "mark"},
  };
  for (const auto& c : cases) {
    setTradePassword(c.tradePassword);
    // The "wealth" case leaves the second tab selected, so the Mine tab has to be chosen again
    // before the page is pushed on its stack.
    tabs->setSelectedIndex(3);
    bindReply = ok({{"result", true}, {"bank", card(7)}});
    // The page is made here and not by open(), because the kChooser opener installs a success
    // block and then no overlay appears. Without a block the overlay shows whatever fromeCardVc
    // says, and that flag can be varied alone.
    page = std::make_shared<ZQRCardRelationVc>();
    page->setMarkVc(mark);
    page->fromeCardVc = c.fromeCardVc;
    nav->push(page, false);
    finish();
    fill();
    confirmAndReply();
    finish();
    ASSERT_TRUE(overlay()) << c.name;
    // Taken after the bind has reloaded the user info, so the difference below counts only what
    // the tap on the overlay causes.
    const size_t infos = requestsTo(kUserInfo);
    auto tapped = ScreenDriver::tap(c.tap);
    ASSERT_TRUE(tapped.ok) << c.name << ": " << tapped.error;
    finish();
    if (c.result == "pass") {
      auto pass = std::dynamic_pointer_cast<session::ZQRPassVc>(nav->topViewController());
      ASSERT_TRUE(pass) << c.name;
      EXPECT_EQ(pass->kind, 5);
      // The password page inherits the mark page, so that finishing there can lead back to the
      // same opener.
      EXPECT_EQ(pass->check->markVc.lock(), mark) << c.name;
    } else if (c.result == "wealth") {
      EXPECT_EQ(tabs->selectedIndex(), 1u) << c.name;
      EXPECT_EQ(nav->viewControllers().size(), 1u) << c.name << ": the stack at its root";
    } else {
      EXPECT_EQ(tabs->selectedIndex(), 3u) << c.name;
      EXPECT_EQ(nav->topViewController(), mark) << c.name;
      EXPECT_EQ(requestsTo(kUserInfo), infos + (c.fromeCardVc ? 1 : 0)) << c.name << ": reload only for my cards";
    }
    // The way to wealth empties the stack down to its root and takes the mark page off; it is
    // pushed again because the next case pops to it.
    if (nav->viewControllers().size() == 1) nav->push(mark, false);
    nav->popTo(mark, false);
    finish();
  }
}

TEST_F(CardRelationVcTest, BackSkipsAnIdentityCheckBelow) {
  struct Case {
    const char* name;
    int belowKind;  // -1: a plain page below
    size_t stackAfter;
  } cases[] = {{"identity check below", 7, 2}, {"set-password page below", 5, 3}, {"plain page below", -1, 3}};
  for (const auto& c : cases) {
    nav->popTo(mark, false);
    auto middle = std::make_shared<shell::ZQRBaseViewController>();
    nav->push(middle, false);
    if (c.belowKind >= 0) {
      auto pass = std::make_shared<session::ZQRPassVc>();
      pass->kind = c.belowKind;
      nav->push(pass, false);
    } else {
      nav->push(std::make_shared<shell::ZQRBaseViewController>(), false);
    }
    finish();
    page = std::make_shared<ZQRCardRelationVc>();
    page->setMarkVc(mark);
    nav->push(page, false);
    finish();
    auto back = ScreenDriver::back();
    ASSERT_TRUE(back.ok) << back.error;
    finish();
    // root, mark, middle, the page below.
    EXPECT_EQ(nav->viewControllers().size(), c.stackAfter + 1) << c.name;
  }
}

TEST_F(CardRelationVcTest, TheSmsButtonSendsToTheTypedPhoneAndAReleasedPageLetsGoOfTheKeyboard) {
  open();
  typeInto(3, "13800138000");
  auto code = page->inputWithIndex(4)->codeButton();
  ASSERT_TRUE(code);
  ASSERT_TRUE(ScreenDriver::tapView(code).ok);
  finish();
  std::optional<RecordedRequest> sms;
  for (const auto& r : backend().requests())
    if (r.path == kSms) sms = r;
  ASSERT_TRUE(sms);
  EXPECT_EQ(sms->paramMap().at("telephone"), "13800138000");

  typeInto(2, "6222");
  // The test keeps the field itself, so its keyboard state can still be read once the page that
  // owned it is gone.
  auto field = page->inputFiledWithIndex(2);
  ASSERT_TRUE(field->isFirstResponder());
  std::weak_ptr<ZQRCardRelationVc> weak = page;
  nav->popTo(mark, false);
  // The stack and this member both hold the page; it can only expire when both have let go.
  page.reset();
  finish();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(CardRelationVcTest, AReplyAfterThePageHasGoneTouchesNothingOfItButABindStillCounts) {
  struct Case {
    const char* name;
    Reply reply;
    std::string message;
    bool bound;
  } cases[] = {
      {"failure", refused("网络超时"), "网络超时", false},
      {"refused", ok({{"result", false}}), "绑卡失败", false},
      {"bound, with a promotion",
       ok({{"result", true}, {"bank", card(7)}, {"promotionInfo", {{"name", "绑卡体验金"}, {"money", 500}}}}), "",
       true},
  };
  for (const auto& c : cases) {
    bindReply = c.reply;
    open(Opener::kChooser);
    fill();
    backend().hold();
    confirm();
    ASSERT_TRUE(backend().waitForHeldRequest()) << c.name;
    std::weak_ptr<ZQRCardRelationVc> weak = page;
    nav->popTo(mark, false);
    page.reset();
    // Work already queued may hold the page for a moment, so the queue is drained before the
    // check. The request is still held back at that point, so the expiry shows that a bind under
    // way does not keep its page alive.
    runUntilIdle();
    EXPECT_TRUE(weak.expired()) << c.name;
    const size_t infos = requestsTo(kUserInfo);
    backend().release();
    finish();
    EXPECT_TRUE(handed.empty()) << c.name << ": no opener's block for a page gone";
    if (!c.message.empty()) {
      EXPECT_TRUE(shows(c.message)) << c.name << ": the message still shows on the window";
    }
    EXPECT_EQ(nav->topViewController(), mark) << c.name;
    // Reloading the user info and showing the box depend on the bind's result and not on the page,
    // so they happen without it; a failure or a refusal causes neither.
    EXPECT_EQ(requestsTo(kUserInfo), infos + (c.bound ? 1 : 0)) << c.name << ": the new card is in the user info";
    advance(0.6);
    settle();
    auto box = cashBox();
    EXPECT_EQ(box != nullptr, c.bound) << c.name << ": the experience money still shows";
    if (box) {
      // 500 hundredths make 5 yuan.
      EXPECT_EQ(box->moneyLabel->text(), "5元");
      auto close = ScreenDriver::findByTag(ZQRCashBox::kCloseIconTag);
      ASSERT_FALSE(close.empty());
      ASSERT_TRUE(ScreenDriver::tapView(close.front()).ok);
    }
    advance(5);
    finish();
  }
}

TEST_F(CardRelationVcTest, ACardAddedFromTheWalletReturnsToThePurchaseWithoutAnOverlay) {
  auto wallet = std::make_shared<platform::partners::WalletStandIn>();
  platform::partners::WalletSDKHeader::install(wallet);
  // The mark page stands for the purchase page that opened the wallet.
  auto pay = buy::ZQRPaySDKManager::make();
  pay->PaySDK({{"tradeList", "TL"}}, "https://pay.example", std::string("PID"), "AID", "", mark,
              [](const json&, int64_t) {});
  finish();
  ASSERT_TRUE(wallet->hasOpenOrder());
  // The wallet's report makes the purchase side push the bind page on the stack of the page given
  // to PaySDK, with that page as the mark to return to.
  wallet->reportAddBankCard();
  finish();
  page = std::dynamic_pointer_cast<ZQRCardRelationVc>(nav->topViewController());
  ASSERT_TRUE(page) << "pushed on the purchase page's stack";
  EXPECT_EQ(page->markVc(), mark);
  // The user leaves the wallet's page and binds the card on the page behind it.
  wallet->reportCancel();
  finish();
  fill();
  confirmAndReply();
  finish();
  EXPECT_EQ(nav->topViewController(), mark);
  EXPECT_FALSE(overlay());
  platform::partners::WalletSDKHeader::install(nullptr);
}

}  // namespace
}  // namespace qf::cards::test
