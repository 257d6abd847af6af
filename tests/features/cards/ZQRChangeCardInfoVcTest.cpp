/*
 * Follows a card change from the info page, by way of the chooser, to the old-card page and its
 * certification. The info page offers the user's cards for an old-card and a new-card row, and its
 * button opens the old-card page with parameters holding both ids. That page sends the typed
 * number to the server and, if certified, passes the same parameters on to the next page.
 * offered() and choose() work as a pair, the first leaving the chooser open for the second.
 */
#include "features/cards/ZQRChangeCardInfoVc.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "features/cards/InPutView.h"
#include "features/cards/ZQRCardSelectVc.h"
#include "features/cards/ZQRCommitChangeCardMessageVC.h"
#include "features/cards/ZQROriginCardnfoVc.h"
#include "features/cards/base/BankCard.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "platform/runtime/UserDefaults.h"
#include "session/ZQRUserInfoCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/ChangeFlowFixture.h"
#include "ui/AnimationLabel.h"
#include "ui/LongPressButton.h"

namespace qf::cards {
namespace {

using uikit::driver::ScreenDriver;

// These are parts of request paths, not whole ones: the list request also carries "/v3/" and ends
// in "/0".
constexpr const char* kInfoCards = "/api/user/myCards/";
constexpr const char* kInfoMap = "/api/extra/map";
constexpr const char* kInfoCertify = "/api/user/cardCertification";

class ChangeCardInfoTest : public test::ChangeFlowFixture {
 protected:
  // The user data is loaded before the page is made, so the name and id rows have something to
  // show.
  std::shared_ptr<ZQRChangeCardInfoVc> open() {
    session::ZQRUserInfoCenter::share()->requestData();
    finish();
    auto page = std::make_shared<ZQRChangeCardInfoVc>();
    navs[0]->push(page, false);
    finish();
    return page;
  }
  // Null when no view has the tag or when the view found is not an input row.
  std::shared_ptr<InPutView> row(const std::shared_ptr<ZQRChangeCardInfoVc>& page, int tag) {
    return std::dynamic_pointer_cast<InPutView>(page->scroll->viewWithTag(tag));
  }
  // Opens the row's chooser and returns the banks it offers, in order.
  std::vector<std::string> offered(const std::shared_ptr<ZQRChangeCardInfoVc>& page, int tag) {
    tap(row(page, tag));
    finish();
    auto chooser = topAs<ZQRCardSelectVc>();
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(chooser);
    std::vector<std::string> banks;
    if (chooser)
      for (const auto& card : chooser->list) banks.push_back(card->bankName.value_or(""));
    return banks;
  }
  // Taps the chooser's picture of the bank.
  void choose(const std::string& bank) {
    auto chooser = topAs<ZQRCardSelectVc>();
    ASSERT_TRUE(chooser);
    // Pictures carry their position counted from 1 as tag, so the card at index 0 has tag 1. The
    // first card with the bank's name is taken.
    for (size_t i = 0; i < chooser->list.size(); ++i) {
      if (chooser->list[i]->bankName != bank) continue;
      tap(chooser->scroll->viewWithTag(static_cast<int64_t>(i + 1)));
      finish();
      return;
    }
    FAIL() << bank << " not offered";
  }
  // Gives "" for a row without a chosen card and also for a missing row or label.
  std::string rightText(const std::shared_ptr<ZQRChangeCardInfoVc>& page, int tag) {
    auto r = row(page, tag);
    return r && r->rightLabel() ? r->rightLabel()->text() : "";
  }
  // An info page with A as old and B as new card, and the old-card page on top.
  std::shared_ptr<ZQROriginCardnfoVc> toOldCardPage() {
    auto page = open();
    offered(page, ZQRChangeCardInfoVc::kOriginTag);
    choose("工商银行");
    offered(page, ZQRChangeCardInfoVc::kExchangeTag);
    choose("招商银行");
    tap(page->press);
    finish();
    // Null if the old-card page did not open, which the tests check first.
    return topAs<ZQROriginCardnfoVc>();
  }
};

TEST_F(ChangeCardInfoTest, RowsAndButtonAndTheEntryRequests) {
  auto page = open();
  const std::vector<std::pair<int, std::string>> rows{
      {10, "姓名"}, {11, "身份证号"}, {12, "选择原银行卡"}, {13, "选择新银行卡"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    auto r = row(page, rows[i].first);
    ASSERT_TRUE(r) << rows[i].first;
    // Rows are stacked 50 apart from the top: 0, 50, 100 and 150.
    EXPECT_EQ(r->frame().y(), 50.0 * static_cast<double>(i));
    // A chooser row shows its caption as placeholder until a card is chosen, so the text is tried
    // first and the placeholder second.
    const auto shown = r->text().empty() ? r->filed()->placeholder : r->text();
    if (i < 2) {
      EXPECT_EQ(r->titleLabel()->text(), rows[i].second);
      // Name and id come from the user's data and cannot be typed over.
      EXPECT_FALSE(r->inPutState());
    } else {
      EXPECT_EQ(shown, rows[i].second);
    }
  }
  EXPECT_EQ(row(page, 10)->text(), "张三");
  EXPECT_EQ(row(page, 11)->text(), "110101199001011234");
  // Four rows of 50 end at 200, which leaves a gap of 50 above the button.
  EXPECT_EQ(page->press->frame().y(), 250);
  EXPECT_EQ(page->press->titleLabel()->text(), "下一步");
  EXPECT_FALSE(page->press->enabled());
  auto lists = requestsTo(kInfoCards);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_NE(lists[0].path.find("/v3/"), std::string::npos);
  EXPECT_EQ(lists[0].path.substr(lists[0].path.size() - 2), "/0");
  EXPECT_EQ(requestsTo(kInfoMap).size(), 1u);

  // With the map cached a second page does not ask for it again.
  open();
  EXPECT_EQ(requestsTo(kInfoMap).size(), 1u);
  // The card list, unlike the map, is asked for anew by each page.
  EXPECT_EQ(requestsTo(kInfoCards).size(), 2u);
}

TEST_F(ChangeCardInfoTest, TheChooserLeavesOutTheRowsCardAndMovesACardBetweenRows) {
  auto page = open();
  // No card is chosen yet, so the whole list is offered.
  EXPECT_EQ(offered(page, 12), (std::vector<std::string>{"工商银行", "招商银行", "农业银行"}));
  // Pictures stacked from y 10, 10 apart, each showing its kind.
  auto chooser = topAs<ZQRCardSelectVc>();
  auto first = std::dynamic_pointer_cast<BankCard>(chooser->scroll->viewWithTag(1));
  auto second = std::dynamic_pointer_cast<BankCard>(chooser->scroll->viewWithTag(2));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->frame().y(), 10);
  EXPECT_EQ(second->frame().y(), first->frame().maxY() + 10);
  // Starting at 10 with a gap of 10, a second picture at 150 means that one is 130 high.
  EXPECT_EQ(second->frame().y(), 150);
  EXPECT_EQ(std::dynamic_pointer_cast<BankCard>(chooser->scroll->viewWithTag(3))->cardkind->text(), "信用卡");
  choose("工商银行");
  EXPECT_EQ(top(), page);
  EXPECT_EQ(rightText(page, 12), "工商银行(尾号1234)");
  // One card is not enough; the button waits for both rows.
  EXPECT_FALSE(page->press->enabled());

  // A old: the new-card row offers B and C.
  EXPECT_EQ(offered(page, 13), (std::vector<std::string>{"招商银行", "农业银行"}));
  choose("招商银行");
  EXPECT_EQ(rightText(page, 13), "招商银行(尾号5678)");
  EXPECT_TRUE(page->press->enabled());

  // Reopening the old row never offers its own card; moving B there empties the new row.
  EXPECT_EQ(offered(page, 12), (std::vector<std::string>{"招商银行", "农业银行"}));
  choose("招商银行");
  EXPECT_EQ(rightText(page, 12), "招商银行(尾号5678)");
  EXPECT_EQ(rightText(page, 13), "");
  // Id 12 is the card of 招商银行. A card cannot be old and new at once, so taking it for the old row
  // clears the new one and the button goes off again.
  EXPECT_EQ(page->originCardModel->bankCardId, 12);
  EXPECT_FALSE(page->exchangeCardModel);
  EXPECT_FALSE(page->press->enabled());
}

TEST_F(ChangeCardInfoTest, NextMakesFreshParametersWithBothCardIds) {
  auto oldPage = toOldCardPage();
  ASSERT_TRUE(oldPage);
  ASSERT_TRUE(oldPage->param);
  EXPECT_EQ(oldPage->param->oldCardId, 11);
  EXPECT_EQ(oldPage->param->changeCardId, 12);
  // A mark on the first parameters: if the next tap used the same object again, the reason would
  // turn up in it.
  oldPage->param->reason = "earlier";
  ASSERT_TRUE(ScreenDriver::back().ok);
  finish();
  auto page = topAs<ZQRChangeCardInfoVc>();
  ASSERT_TRUE(page);
  tap(page->press);
  finish();
  auto again = topAs<ZQROriginCardnfoVc>();
  ASSERT_TRUE(again);
  // oldPage still holds its parameters, so their address cannot have been used again and unequal
  // pointers do mean two objects.
  EXPECT_NE(again->param, oldPage->param);
  EXPECT_FALSE(again->param->reason);
}

TEST_F(ChangeCardInfoTest, TheOldCardPageLayoutAndItsButton) {
  auto page = toOldCardPage();
  ASSERT_TRUE(page);
  EXPECT_FALSE(ScreenDriver::findByText(ZQROriginCardnfoVc::kHint).empty());
  // While the field is empty the caption is blank and the placeholder explains the row; the first
  // digit brings up the caption 卡号.
  EXPECT_EQ(page->input->titleLabel()->text(), "");
  EXPECT_EQ(page->input->filed()->placeholder, "输入原银行卡号");
  EXPECT_EQ(page->press->frame().y(), page->input->frame().maxY() + 60);
  EXPECT_FALSE(page->press->enabled());
  // The tap gives the field the focus that type() and backspace() need.
  tap(page->input->filed());
  ASSERT_TRUE(ScreenDriver::type("6").ok);
  finish();
  EXPECT_TRUE(page->press->enabled());
  EXPECT_EQ(page->input->titleLabel()->text(), "卡号");
  ASSERT_TRUE(ScreenDriver::backspace().ok);
  EXPECT_EQ(page->input->text(), "");
  // Typing has switched the button on, and deleting the digit does not switch it off.
  EXPECT_TRUE(page->press->enabled());
  // The empty number goes to the server, which decides.
  answer(kInfoCertify, ok({{"result", false}, {"message", "卡号有误"}}));
  tap(page->press);
  finish();
  auto sent = requestsTo(kInfoCertify);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].paramMap()["bankCardNo"], "");
  EXPECT_EQ(alerts(), std::vector<std::string>{"卡号有误"});
}

TEST_F(ChangeCardInfoTest, CertificationRepliesAndTheButtonAlwaysComesBack) {
  struct Case {
    const char* name;
    qf::testing::Reply reply;
    bool pushed;
    std::vector<std::string> alerts;
  };
  const std::vector<Case> cases{
      {"certified", ok({{"result", true}}), true, {}},
      {"refused", ok({{"result", false}, {"message", "卡号与原卡不符"}}), false, {"卡号与原卡不符"}},
      {"failed", failure("服务繁忙"), false, {"服务繁忙"}},
  };
  // One page serves all the cases, so each later case also shows that the button works again after
  // the reply before it.
  auto page = toOldCardPage();
  ASSERT_TRUE(page);
  tap(page->input->filed());
  ASSERT_TRUE(ScreenDriver::type("6222020200112233").ok);
  // The field shows the number in groups of four, while the parameters and the request below carry
  // the bare 16 digits.
  EXPECT_EQ(page->input->text(), "6222 0202 0011 2233");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui->alerts.clear();
    answer(kInfoCertify, c.reply);
    // The two checks that follow have to come before finish(), which lets the reply arrive and
    // ends the busy state.
    tap(page->press);
    // Busy, and the keyboard has gone.
    EXPECT_TRUE(page->press->isRequesting());
    EXPECT_FALSE(page->input->filed()->isFirstResponder());
    finish();
    EXPECT_FALSE(page->press->isRequesting());
    EXPECT_EQ(page->param->originCardNo, "6222020200112233");
    auto sent = requestsTo(kInfoCertify).back().paramMap();
    EXPECT_EQ(sent["bankCardNo"], "6222020200112233");
    // Certification names the old card by its id, 11, and not the new one.
    EXPECT_EQ(sent["cardId"], "11");
    EXPECT_EQ(alerts(), c.alerts);
    auto region = topAs<ZQRCommitChangeCardMessageVC>();
    EXPECT_EQ(static_cast<bool>(region), c.pushed);
    if (region) {
      // The same object is handed on, not a copy, so what later pages fill in joins what was
      // gathered here.
      EXPECT_EQ(region->param, page->param);
      // Returns to the old-card page, where the next case taps the button again.
      ASSERT_TRUE(ScreenDriver::back().ok);
      finish();
    }
    EXPECT_EQ(page->input->text(), "6222 0202 0011 2233");
  }
}

// Every row but the last has a separator along its bottom on each screen,
// the name row too though the page gives it the separator's own tag; taking
// the separator away takes only the separator.
TEST_F(ChangeCardInfoTest, EveryRowButTheLastHasItsSeparatorOnEachScreen) {
  for (auto size : {platform::Device::ScreenSize::Medium375x667, platform::Device::ScreenSize::Small320x568}) {
    useScreen(size);
    const double w = uikit::Screen::width();
    SCOPED_TRACE(w);
    // Drops the page laid out for the previous screen size, so the one measured is built for this
    // size.
    navs[0]->popToRoot(false);
    auto page = open();
    const auto seen = ScreenDriver::visibleViews();
    for (int tag : {ZQRChangeCardInfoVc::kNameTag, ZQRChangeCardInfoVc::kIdTag, ZQRChangeCardInfoVc::kOriginTag,
                    ZQRChangeCardInfoVc::kExchangeTag}) {
      SCOPED_TRACE(tag);
      auto r = row(page, tag);
      ASSERT_TRUE(r);
      std::vector<std::shared_ptr<uikit::View>> lines;
      // Looks at the row's direct subviews and not at the row itself, whose own tag may equal the
      // separator's.
      for (const auto& sub : r->subviews())
        if (sub->tag == InPutView::kLineTag) lines.push_back(sub);
      if (tag == ZQRChangeCardInfoVc::kExchangeTag) {
        EXPECT_TRUE(lines.empty());
        continue;
      }
      ASSERT_EQ(lines.size(), 1u);
      // The line is the last half point of a 50-point row and starts 15 in: on a 375-wide screen
      // it is 360 wide, on a 320-wide one 305.
      EXPECT_EQ(lines[0]->frame(), (uikit::Rect{15, 49.5, w - 15, 0.5}));
      // Being a subview is not enough; the line must also be among the views actually visible on
      // screen.
      EXPECT_NE(std::find(seen.begin(), seen.end(), lines[0]), seen.end());
    }
    auto name = row(page, ZQRChangeCardInfoVc::kNameTag);
    name->removeLine();
    // The row shares its tag with the line, so a removal that searched by tag from the row could
    // take out the row itself. It must still be in the scroll view.
    EXPECT_EQ(name->superview(), page->scroll);
    EXPECT_TRUE(std::none_of(name->subviews().begin(), name->subviews().end(),
                             [](const auto& sub) { return sub->tag == InPutView::kLineTag; }));
  }
}

TEST_F(ChangeCardInfoTest, AFailedListIsShownAndAskedForAgainOnATap) {
  answer(kInfoCards, failure("卡列表暂不可用"));
  auto page = open();
  EXPECT_EQ(alerts(), std::vector<std::string>{"卡列表暂不可用"});
  answer(kInfoCards, ok({{"result", {nullptr}}}));
  // With no list loaded, a tap on a chooser row asks for the list again instead of opening the
  // chooser.
  tap(row(page, 12));
  finish();
  // A null entry fails the list as a format error.
  EXPECT_EQ(requestsTo(kInfoCards).size(), 2u);
  // Alerts add up: one from the entry request and one from this second failure.
  EXPECT_EQ(alerts().size(), 2u);
  EXPECT_EQ(top(), page);
  answer(kInfoCards, ok(cardList()));
  tap(row(page, 12));
  // One request at a time: a second tap while it runs sends nothing more.
  tap(row(page, 13));
  finish();
  // The entry, the first retry and one for the pair of taps make three.
  EXPECT_EQ(requestsTo(kInfoCards).size(), 3u);
  // A list that arrives after a tap does not open the chooser by itself; that takes the next tap,
  // made by offered() below.
  EXPECT_EQ(top(), page);
  EXPECT_EQ(offered(page, 12).size(), 3u);
}

}  // namespace
}  // namespace qf::cards
