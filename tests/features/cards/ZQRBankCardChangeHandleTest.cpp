/*
 * Checks where the handler leads when a user wants to change or bind a bank card. Tests set the
 * user's state with user() and the server's replies with answer(), call the handler, and look at
 * the top page, the alerts and the requests sent. A change reloads the user first, then asks for
 * the card list, and opens the info page if both allow it. Binding needs no card list: it opens
 * the bind page at once for a user with a trade password and goes through the access gate for one
 * without.
 */
#include "features/cards/ZQRBankCardChangeHandle.h"

#include <gtest/gtest.h>

#include "features/cards/ZQRCardRelationVc.h"
#include "features/cards/ZQRChangeCardInfoVc.h"
#include "platform/ui/Button.h"
#include "session/ZQRUserCheckBox.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/TestGatePages.h"
#include "tests/features/cards/ChangeFlowFixture.h"

namespace qf::cards {
namespace {

using qf::testing::Reply;

constexpr const char* kGateCards = "/api/user/myCards/";

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ChangeHandleTest : public test::ChangeFlowFixture {};

TEST_F(ChangeHandleTest, ChangeIsDecidedByTheReloadedUser) {
  struct Case {
    const char* name;
    bool tradePassword, changing;
    size_t cards;
    bool listFails;
    std::string alert;  // "" when the info page opens
  };
  // Each refusal has a single cause: the first two cases have three cards, so the card count
  // cannot be what stops them, and one card against two marks the lower limit.
  const std::vector<Case> cases{
      {"no trade password", false, false, 3, false, ZQRBankCardChangeHandle::kNoTradePasswordText},
      {"change under way", true, true, 3, false, ZQRBankCardChangeHandle::kChangingText},
      {"one card", true, false, 1, false, ZQRBankCardChangeHandle::kTooFewCardsText},
      {"two cards", true, false, 2, false, ""},
      {"list fails", true, false, 2, true, "卡列表暂不可用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the info page that an earlier case may have left on this stack.
    navs[1]->popToRoot(false);
    tabs->setSelectedIndex(1);
    ui->alerts.clear();
    user(c.tradePassword, c.changing);
    answer(kGateCards, c.listFails ? failure("卡列表暂不可用") : ok(cardList(c.cards)));
    const size_t listsBefore = requestsTo(kGateCards).size();
    ZQRBankCardChangeHandle::toChangeBankCard();
    finish();
    // The list is asked for just when both checks on the user pass. Two cards give 2 requests, the
    // handler's and the info page's; one card gives 1; no trade password gives 0.
    const bool listed = c.tradePassword && !c.changing;
    // The info page lists the cards again on entry.
    EXPECT_EQ(requestsTo(kGateCards).size() - listsBefore, listed ? (c.alert.empty() ? 2u : 1u) : 0u);
    if (c.alert.empty()) {
      EXPECT_TRUE(alerts().empty());
      // On the current tab's stack, not the first tab's.
      EXPECT_TRUE(std::dynamic_pointer_cast<ZQRChangeCardInfoVc>(navs[1]->topViewController()));
      EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
    } else {
      EXPECT_EQ(alerts(), std::vector<std::string>{c.alert});
      EXPECT_EQ(navs[1]->viewControllers().size(), 1u);
    }
  }
}

TEST_F(ChangeHandleTest, AStaleModelWithoutTradePasswordDoesNotStopAReplyWithOne) {
  // The local model is set to say the opposite of the reply below, so the info page opens just if
  // the handler goes by the reply.
  session::ZQRUserInfoCenter::share()->userModel->setHasTradePassword(false);
  session::ZQRUserInfoCenter::share()->userModel->setUserProperties(std::string(16, '0'));
  user(true, false);
  ZQRBankCardChangeHandle::toChangeBankCard();
  finish();
  EXPECT_TRUE(alerts().empty());
  EXPECT_TRUE(topAs<ZQRChangeCardInfoVc>());
}

TEST_F(ChangeHandleTest, BindingWithTradePasswordOpensTheBindPageOverTheTopPage) {
  // Taken before the call, because the bind page must name as its mark the page that was on top
  // then.
  auto before = navs[0]->topViewController();
  ZQRBankCardChangeHandle::toBindNewBankCard();
  finish();
  auto bind = topAs<ZQRCardRelationVc>();
  ASSERT_TRUE(bind);
  EXPECT_EQ(bind->markVc(), before);
  EXPECT_TRUE(bind->fromeCardVc);
  EXPECT_TRUE(requestsTo(kGateCards).empty());
}

TEST_F(ChangeHandleTest, BindingWithoutTradePasswordGoesThroughTheAccessGateFirst) {
  // The fixture's login is replaced by one whose properties are all zeros, and the replies are set
  // up again after it.
  logOutThroughKit();
  finish();
  logInUnlocked("u1", "tk123", std::string(16, '0'));
  routeBackend();
  user(false, false);
  ZQRBankCardChangeHandle::toBindNewBankCard();
  finish();
  // The gate asks for the missing set-up; giving up there opens nothing.
  auto box = checkBox();
  ASSERT_TRUE(box) << presentedClassName();
  EXPECT_FALSE(topAs<ZQRCardRelationVc>());
  box->tap();
  finish();
  EXPECT_FALSE(checkBox());
  EXPECT_FALSE(topAs<ZQRCardRelationVc>());
  EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
}

TEST_F(ChangeHandleTest, BindingWithoutTradePasswordOpensTheBindPageWhenTheGatePasses) {
  logOutThroughKit();
  finish();
  // Certified, a card bound, the questionnaire done; no trade password.
  const std::string props = "0000000001000011";
  logInUnlocked("u1", "tk123", props);
  routeBackend();
  // The reply repeats the properties of the login, so a reload of the user leaves the state as it
  // was.
  answer("/api/user/userInfo/",
         ok({{"userProperties", props}, {"realUserName", "张三"}, {"cardId", "110101199001011234"}}));
  auto before = top();
  ZQRBankCardChangeHandle::toBindNewBankCard();
  finish();
  auto box = checkBox();
  ASSERT_TRUE(box) << presentedClassName();
  std::shared_ptr<uikit::Button> go;
  // The box's button for going on is recognised by having a title; buttons without one are passed
  // over.
  for (const auto& v : box->subviews()) {
    auto button = std::dynamic_pointer_cast<uikit::Button>(v);
    if (button && !button->currentTitle().empty()) go = button;
  }
  ASSERT_TRUE(go);
  tap(go);
  advance(1);
  settle();
  auto certify = presentedPage<session::test::TestCertifyPage>();
  ASSERT_TRUE(certify) << presentedClassName();
  // Plays the part of the user completing the page: result 1 with an empty object, after which the
  // bind page is expected.
  certify->finish(1, nlohmann::json::object());
  advance(1);
  settle();
  finish();
  auto bind = topAs<ZQRCardRelationVc>();
  ASSERT_TRUE(bind) << top()->className();
  EXPECT_TRUE(bind->fromeCardVc);
  EXPECT_EQ(bind->markVc(), before);
}

TEST_F(ChangeHandleTest, LoggedOutNothingIsSentOrShown) {
  logOutThroughKit();
  finish();
  // Counts requests to every path, so any call at all made while logged out would show.
  const size_t before = backend().requests().size();
  for (bool change : {true, false}) {
    ZQRBankCardChangeHandle::changeCardLogic(change);
    finish();
  }
  EXPECT_EQ(backend().requests().size(), before);
  EXPECT_TRUE(alerts().empty());
  EXPECT_TRUE(ui->boxes.empty());
  EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
}

TEST_F(ChangeHandleTest, AFailedReloadGoesToTheErrorHandler) {
  answer("/api/user/userInfo/", failure("服务繁忙"));
  ZQRBankCardChangeHandle::toChangeBankCard();
  finish();
  EXPECT_EQ(alerts(), std::vector<std::string>{"服务繁忙"});
  // The handler stops at the failed reload and does not go on to the card list.
  EXPECT_TRUE(requestsTo(kGateCards).empty());

  // An expired session offers a new login instead.
  ui->alerts.clear();
  // With code 1014 the same kind of failure takes another way: one box, no alert and no new page.
  answer("/api/user/userInfo/", failure("登录已过期", 1014));
  ZQRBankCardChangeHandle::toBindNewBankCard();
  finish();
  EXPECT_TRUE(alerts().empty());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace qf::cards
