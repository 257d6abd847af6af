/*
 * Checks the page a redemption ends on, in its accepted and security-risk forms, and the separate
 * failure page: their texts, styling and ways out. The result page draws on two models and a risk
 * flag that must be set before it opens, so showResult() builds them by hand and no redemption
 * request is needed. Placeholder pages lie between the account and the result, because leaving has
 * to skip them. Later tests repeat the exits on stacks too short to contain the account.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/holdings/ZQRRedeemFailVc.h"
#include "features/holdings/ZQRRedeemResultVc.h"
#include "features/holdings/net/ZQRorderRedeemModel.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TouchInjector.h"
#include "tests/features/holdings/RedemptionFixture.h"
#include "tests/support/runtime/ScopedTimeZone.h"
#include "ui/TelInfoBox.h"

namespace qf::holdings::test {

using uikit::Color;

namespace {

const Color kResultBlue = Color::rgb(37, 145, 255);

// The amount and password pages below the result, as the redemption leaves them.
class RedeemResultPagesTest : public RedemptionFixture {
 protected:
  // The stack becomes root, account, two placeholders and the result, five pages in all when it
  // starts from the account. The model check uses EXPECT because a fatal ASSERT cannot be used in
  // a function that returns a value.
  std::shared_ptr<ZQRRedeemResultVc> showResult(bool risk, const json& reply) {
    auto deposit = model({{"projectName", "珂垣活期"}});
    deposit->inPutRedeemMoney = "1250";
    auto redeem = std::make_shared<ZQRorderRedeemModel>();
    EXPECT_TRUE(redeem->initWithDictionary(reply));
    nav->push(std::make_shared<session::test::TabRootPage>("ZQRPickBankViewController"), false);
    nav->push(std::make_shared<session::test::TabRootPage>("ZQRRedeemTradePasswordViewController"), false);
    auto page = std::make_shared<ZQRRedeemResultVc>();
    page->currentDepositDetailModel = deposit;
    page->orderRedeemModel = redeem;
    page->isSafeRisk = risk;
    return open(page);
  }
  static json accepted() {
    return {{"result", "1"}, {"nowTime", "2017-03-05 08:00:00"}, {"effectTime", "2017-03-06 00:00:00"}};
  }
};

// Eight in the morning on the 5th in China is 16:00 on the 4th in Los Angeles, so converting to
// the phone's zone would change both the hour and the day shown. The arrival text keeps only the
// date part of effectTime.
TEST_F(RedeemResultPagesTest, TheAcceptedRedemptionShowsItsAmountAndTimes) {
  // The server's times as it wrote them, on a phone 16 hours behind.
  qf::testing::ScopedTimeZone zone("America/Los_Angeles");
  auto page = showResult(false, accepted());
  EXPECT_EQ(page->titleLabel()->text(), "赎回结果");
  EXPECT_EQ(page->redeemProductName->text(), "珂垣活期");
  EXPECT_EQ(page->redeemProductMoney->text(), "赎回:12.50元");
  EXPECT_EQ(page->commitApplicationTime->text(), "2017-03-05 08:00:00");
  EXPECT_EQ(page->preCommitTime->text(), "预计到账时间:2017-03-06");
  EXPECT_EQ(page->stateImageView->image()->name(), "pay_result_success");
  EXPECT_EQ(page->lookMyAsset->tag, 1001);
  EXPECT_EQ(page->lookMyAsset->layer()->cornerRadius, 12);
  EXPECT_EQ(page->lookMyAsset->layer()->borderWidth, 1);
  EXPECT_EQ(page->lookMyAsset->layer()->borderColor, kResultBlue);
  EXPECT_EQ(page->lookMyAsset->currentTitleColor(), kResultBlue);
  EXPECT_EQ(page->shopMoreWealth->tag, 1002);
  EXPECT_EQ(page->shopMoreWealth->layer()->cornerRadius, 12);
  EXPECT_EQ(page->shopMoreWealth->backgroundColor, kResultBlue);
  EXPECT_EQ(events("ZQRRedeemResultVc").size(), 1u) << "the exposure";

  // Without effectTime the whole arrival text is empty; its prefix must not appear alone.
  auto noEffect = showResult(false, {{"result", "1"}, {"nowTime", "2017-03-05 08:00:00"}});
  EXPECT_EQ(noEffect->preCommitTime->text(), "");
  EXPECT_EQ(noEffect->commitApplicationTime->text(), "2017-03-05 08:00:00");
}

TEST_F(RedeemResultPagesTest, UnderASecurityRiskTheHotlinesAreLinksToTheCallBox) {
  // The reply is the same accepted one as in the normal case, with an effectTime, so the flag
  // alone must choose the icon and replace the arrival date with the hotlines.
  auto page = showResult(true, accepted());
  EXPECT_EQ(page->stateImageView->image()->name(), "safeRisk");
  EXPECT_EQ(page->preCommitTime->text(), "理财客服热线：400-000-0000  010-0000-0000");
  EXPECT_EQ(page->preCommitTime->attributedString.attributesAt(0).color, Color::rgb(33, 143, 255));
  EXPECT_EQ(page->redeemSuccessLable->text(), "账户存在安全风险，请致电客服");
  EXPECT_EQ(page->redeemSuccessLable->textColor, Color::rgb(244, 93, 74));
  const auto& links = page->preCommitTime->links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].string, "400-000-0000");
  EXPECT_EQ(links[1].string, "010-0000-0000");
  for (const auto& link : links) {
    SCOPED_TRACE(link.string);
    ASSERT_FALSE(link.rects.empty());
    // Links are regions inside one label, not views of their own, so the touch is placed at a
    // point. A link can have several rectangles, and the first is enough to hit it.
    ASSERT_TRUE(uikit::TouchInjector::tap(page->preCommitTime, link.rects.front().center()));
    advance(1);
    auto boxes = ScreenDriver::findByClassName("TelInfoBox");
    ASSERT_EQ(boxes.size(), 1u);
    auto box = std::dynamic_pointer_cast<ui::TelInfoBox>(boxes.front());
    EXPECT_EQ(box->telLabel->text(), link.string);
    // Closed before the next link is tapped, since the search above expects exactly one box.
    box->hiden();
    advance(1);
  }
}

// Each way out starts from a newly built result page. Two pages left after going back means root
// and account, so the placeholders were removed as well. Event counts add up over the test: one
// after the first button, two after the second.
TEST_F(RedeemResultPagesTest, BothWaysOutReturnToTheAccountOrTheProducts) {
  showResult(false, accepted());
  ASSERT_TRUE(ScreenDriver::back());
  settle();
  advance(1);
  EXPECT_EQ(nav->topViewController(), account);
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  showResult(false, accepted());
  ASSERT_TRUE(ScreenDriver::tap("查看我的资产"));
  advance(1);
  EXPECT_EQ(nav->topViewController(), account);
  ASSERT_EQ(events("RedeemResultComplateBtnClick").size(), 1u);

  // Declared before the observer's token and therefore destroyed after it; the handler writes here
  // by reference.
  std::vector<json> posted;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      "NoticeFicationSelectIndePushName", nullptr, [&](const platform::Notification& note) {
        // The pointer form of any_cast gives null for another type, so a notification with a
        // different object is ignored instead of throwing.
        if (auto object = std::any_cast<json>(&note.object)) posted.push_back(*object);
      });
  showResult(false, accepted());
  ASSERT_TRUE(ScreenDriver::tap("继续理财"));
  advance(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], (json{{"selectindex", 1}, {"className", "ZQRProductViewController"}}));
  const auto clicks = events("RedeemResultComplateBtnClick");
  ASSERT_EQ(clicks.size(), 2u);
}

TEST_F(RedeemResultPagesTest, ShortStacksPopToTheRoot) {
  // orderRedeemModel stays unset, so the page must also load without it.
  auto page = std::make_shared<ZQRRedeemResultVc>();
  page->currentDepositDetailModel = model({{"projectName", "珂垣活期"}});
  nav->popToRoot(false);
  settle();
  auto alone = std::make_shared<uikit::NavigationController>(page);
  window->rootViewController()->present(alone, false);
  settle();
  advance(1);
  // Calls the handler directly on a page that is the root of its own navigation controller. There
  // is neither an account page to return to nor anything to pop.
  page->didClicklookMyAsset(*page->lookMyAsset);
  advance(1);
  EXPECT_EQ(alone->topViewController(), page) << "nothing to pop, nothing breaks";
  alone->dismiss(false);
  settle();
}

TEST_F(RedeemResultPagesTest, TheFailurePageExplainsAndReturns) {
  nav->push(std::make_shared<session::test::TabRootPage>("ZQRPickBankViewController"), false);
  auto page = open(std::make_shared<ZQRRedeemFailVc>());
  EXPECT_EQ(page->titleLabel()->text(), "赎回结果");
  EXPECT_EQ(page->iconView->image()->name(), "failIcon");
  EXPECT_EQ(page->iconView->frame().size, (uikit::Size{120, 120}));
  EXPECT_EQ(page->titleLab->text(), "赎回失败");
  EXPECT_EQ(page->titleLab->textColor, Color::rgb(51, 51, 51));
  EXPECT_EQ(page->messageLab->text(), "系统正在为您核算收益，请于明天重新赎回");
  EXPECT_EQ(page->messageLab->textColor, Color::rgb(254, 78, 78));
  EXPECT_EQ(page->sureButton->backgroundColor, Color::rgb(33, 143, 255));
  EXPECT_EQ(page->sureButton->layer()->cornerRadius, 12);
  EXPECT_FALSE(ScreenDriver::back()) << "no back button";
  // The stack is root, account, placeholder and failure page, so the button must go back two
  // pages, not one.
  auto tapped = ScreenDriver::tap("确定");
  ASSERT_TRUE(tapped) << tapped.error;
  advance(1);
  EXPECT_EQ(nav->topViewController(), account);

  // Now only the root lies beneath the failure page, so there is no account to stop at.
  nav->popToRoot(false);
  settle();
  open(std::make_shared<ZQRRedeemFailVc>());
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "a short stack pops to the root";
}

}  // namespace
}  // namespace qf::holdings::test
