/*
 * Checks a result screen that slides over the window, picks its texts, picture and bottom button
 * from an integer kind and two user flags, and hands the index of the pressed button to a
 * callback. Tests build a view through showKind, whose callback appends to calls, then move the
 * clock with advance before they read frames or tap. Those calls, the flags and the logger lines
 * belong to the fixture and outlive a single view, so a test that shows several views clears what
 * it is about to count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accountkit/service/RQASUserManager.h"
#include "features/cards/base/BankCard.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "features/cards/base/ZQRSuccessView.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/base/CardViewsFixture.h"
#include "ui/LongPressButton.h"

namespace qf::cards::test {
namespace {

using uikit::Color;
using uikit::Rect;
using uikit::ViewAnimation;
using uikit::driver::ScreenDriver;

class SuccessViewTest : public CardViewsFixture {
 protected:
  // The kind and the card are set before show(), and the default null card leaves the card picture
  // out. The callback captures the fixture, so a view must not report after the test object is
  // gone.
  std::shared_ptr<ZQRSuccessView> showKind(int kind, std::shared_ptr<ZQRBankCardModel> card = nullptr) {
    auto view = ZQRSuccessView::initWithAction([this](int index) { calls.push_back(index); });
    view->setKind(kind);
    view->setBankModel(std::move(card));
    view->show();
    return view;
  }
  static std::shared_ptr<ZQRBankCardModel> icbcCard() {
    auto card = std::make_shared<ZQRBankCardModel>();
    card->bankCode = "ICBC";
    card->bankCardNoMask = "6222 **** **** 1234";
    return card;
  }
  // Searches by class name, so a view left over from an earlier round counts too, not just the
  // latest one.
  bool onScreen() const { return !ScreenDriver::findByClassName("ZQRSuccessView").empty(); }
  // Reported indexes in order: 0 from the done button, 1 from the bottom button; it stays empty if
  // nobody was told.
  std::vector<int> calls;
};

TEST_F(SuccessViewTest, KindsAndTheUsersFlagsChooseTextsPictureButtonAndStatistics) {
  // The bottom button for (no trade password, not tested), (none, tested),
  // (trade password, not tested), (both); "" for none.
  struct Case {
    int kind;
    std::string bar, main, picture;
    std::string buttons[4];
    // Empty for a kind that must log neither exposure event.
    std::string exposure;
  };
  // For kind 0 the title depends on the trade password alone, for kinds 1 and 3 the button depends
  // on the risk test alone, and kinds 2, 4 and 5 have no button.
  const Case cases[] = {
      {0, "绑卡成功", "银行卡增加成功", "c_s", {"去设置支付密码", "去设置支付密码", "前往投资", "前往投资"},
       "IdBankCardSuccessShow"},
      {1, "实名认证成功", "实名认证成功", "id_s", {"立即风险测评", "", "立即风险测评", ""}, "IdRealNameSuccessShow"},
      {2, "更改支付密码成功", "更改支付密码成功", "cp_s", {"", "", "", ""}, ""},
      {3, "设置支付密码成功", "设置支付密码成功", "cp_s", {"立即风险测评", "", "立即风险测评", ""}, ""},
      {4, "重置支付密码成功", "重置支付密码成功", "rs_s", {"", "", "", ""}, ""},
      {5, "提交成功", "提交成功", "c_s", {"", "", "", ""}, ""},
  };
  const std::vector<std::string> exposures{"IdBankCardSuccessShow", "IdRealNameSuccessShow"};
  for (const auto& c : cases) {
    for (int flagsIndex = 0; flagsIndex < 4; ++flagsIndex) {
      // The index holds both flags as bits: 2 gives a trade password without a risk test, which is
      // the third button column.
      flags->tradePassword = flagsIndex >= 2;
      flags->riskTested = flagsIndex % 2 == 1;
      SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " trade password " << flags->tradePassword
                                      << " risk tested " << flags->riskTested);
      // All rounds write to the same log and list, so without clearing, the exact counts below
      // would include earlier rounds.
      loggerLines.clear();
      calls.clear();
      auto view = showKind(c.kind);
      // Half a second outlasts the slide-in, which ends after 0.45 s, so taps meet a view at rest.
      advance(0.5);
      EXPECT_EQ(view->lab->text(), c.bar);
      EXPECT_EQ(view->mainLabel->text(), c.main);
      ASSERT_TRUE(view->picture->image());
      EXPECT_EQ(view->picture->image()->name(), c.picture);
      for (const auto& name : exposures) {
        // Both names are counted for each kind, so an event logged for the wrong kind fails just
        // as a missing one does.
        EXPECT_EQ(statistics(name).size(), name == c.exposure ? 1u : 0u) << name;
      }
      const std::string& button = c.buttons[flagsIndex];
      EXPECT_EQ(view->press ? view->press->currentTitle() : "", button);
      if (view->press) {
        ASSERT_TRUE(ScreenDriver::tapView(view->press));
        EXPECT_EQ(calls, std::vector<int>{1});
        auto clicks = statistics("IdBankCardToBuyClick");
        ASSERT_EQ(clicks.size(), c.kind == 0 ? 1u : 0u);
        if (c.kind == 0) {
          // The target is the widget itself for a user who can invest at once.
          EXPECT_EQ(clicks[0].find("\"tar_page\":\"3.1.3.1\"") != std::string::npos, flags->tradePassword)
              << clicks[0];
        }
      } else {
        ASSERT_TRUE(ScreenDriver::tapView(view->doneButton));
        EXPECT_EQ(calls, std::vector<int>{0});
      }
      // The slide-out takes 0.25 s; after 0.3 s the view must have left the window.
      advance(0.3);
      EXPECT_FALSE(onScreen());
    }
  }
}

TEST_F(SuccessViewTest, ContentSitsBelowTheBarByScreenHeight) {
  auto view = showKind(0, icbcCard());
  advance(0.5);
  // The view rests 30 points above the window and is 30 taller than the 667-point screen, so the
  // bar at y 30 inside it meets the screen's top edge.
  EXPECT_EQ(view->frame(), (Rect{0, -30, 375, 697}));
  EXPECT_EQ(view->backgroundColor, Color::rgb(243, 244, 248));
  EXPECT_EQ(view->bar->frame(), (Rect{0, 30, 375, 64}));
  EXPECT_EQ(view->bar->backgroundColor, Color::rgb(17, 123, 206));
  EXPECT_EQ(view->lab->frame(), (Rect{60, 20, 255, 44}));
  EXPECT_EQ(view->doneButton->frame(), (Rect{315, 20, 60, 44}));
  EXPECT_EQ(view->picture->frame(), (Rect{127.5, 180, 120, 120}));
  EXPECT_EQ(view->mainLabel->frame(), (Rect{0, 330, 375, 30}));
  auto card = std::dynamic_pointer_cast<BankCard>(view->viewWithTag(ZQRSuccessView::kCardTag));
  ASSERT_TRUE(card);
  // Margins of 16 leave 375 - 32 = 343 points of width, and the ratio 686:260 gives a height of
  // 130. The button follows 30 below: 380 + 130 + 30 = 540.
  EXPECT_EQ(card->frame(), (Rect{16, 380, 343, 130}));
  EXPECT_EQ(card->nameLabel->text(), "工商银行");
  EXPECT_EQ(card->idLabel->text(), "6222 **** **** 1234");
  EXPECT_EQ(view->press->frame(), (Rect{16, 540, 343, 44}));

  // These kinds have a button only while the risk test is not taken, so this loop relies on the
  // fixture's initial flags.
  for (int kind : {1, 3}) {
    SCOPED_TRACE(kind);
    auto other = showKind(kind);
    EXPECT_EQ(other->press->frame().y(), 420);
    EXPECT_FALSE(other->viewWithTag(ZQRSuccessView::kCardTag));
  }

  auto submitted = showKind(5);
  ASSERT_TRUE(submitted->explanation);
  EXPECT_EQ(submitted->explanation->frame(), (Rect{30, 380, 315, 120}));
  EXPECT_EQ(submitted->explanation->numberOfLines, 7);
  // rfind with position 0 tests for a prefix; the rest of the text is left open.
  EXPECT_EQ(submitted->explanation->text().rfind("您的换卡申请将在3-5个工作日处理完成", 0), 0u);
  EXPECT_FALSE(submitted->press);

  auto bare = showKind(0);
  EXPECT_FALSE(bare->viewWithTag(ZQRSuccessView::kCardTag)) << "no card given, no picture of it";
  // The room for the card is kept even without one, so the button does not move up.
  EXPECT_EQ(bare->press->frame().y(), 540);
}

TEST_F(SuccessViewTest, ASmallScreenRaisesThePicture) {
  // The screen is chosen before the window is made again, so that the window gets the small size.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Tiny320x480);
  makeWindow();
  auto view = showKind(0, icbcCard());
  advance(0.5);
  EXPECT_EQ(view->frame(), (Rect{0, -30, 320, 510}));
  // Picture, label and card all move up by the same 90 points: 180 to 90, 330 to 240 and 380 to
  // 290.
  EXPECT_EQ(view->picture->frame(), (Rect{100, 90, 120, 120}));
  EXPECT_EQ(view->mainLabel->frame().y(), 240);
  // The width is 320 - 32 = 288, so the height is about 109.2 and the button starts at about 429.2
  // in the view, or 399.2 on the 480-point screen.
  const double cardHeight = 288.0 * 260 / 686;
  EXPECT_EQ(view->viewWithTag(ZQRSuccessView::kCardTag)->frame(), (Rect{16, 290, 288, cardHeight}));
  EXPECT_EQ(view->press->frame().y(), 270 + 50 + cardHeight);
  ASSERT_TRUE(ScreenDriver::tapView(view->press)) << ScreenDriver::dump();
}

TEST_F(SuccessViewTest, SlidesInPastTheTopDropsAndReturns) {
  const double t0 = loop().now();
  auto view = showKind(2);
  EXPECT_EQ(view->superview(), window);
  struct Stage {
    double end, y;
  };
  // Ends are counted from the call to show(), so the three animations last 0.25, 0.1 and 0.1 s.
  const Stage stages[] = {{0.25, -30}, {0.35, 0}, {0.45, -30}};
  for (size_t i = 0; i < std::size(stages); ++i) {
    SCOPED_TRACE(i);
    auto records = ViewAnimation::records();
    // One record more per stage shows that each animation starts when the one before it ends,
    // instead of all being queued at once.
    ASSERT_EQ(records.size(), i + 1);
    EXPECT_NEAR(records[i].startedAt + records[i].duration - t0, stages[i].end, 1e-9);
    // The frame already holds the target of the running animation, not a position on the way.
    EXPECT_EQ(view->frame().y(), stages[i].y);
    advance(records[i].startedAt + records[i].duration - loop().now());
  }
  advance(1);
  EXPECT_EQ(ViewAnimation::records().size(), 3u);
  EXPECT_EQ(view->frame().y(), -30);
}

TEST_F(SuccessViewTest, EachCloseSlidesOutAndReportsOnceOrNotAtAll) {
  // "完成" reports 0 at once; the view leaves when the slide-out ends.
  auto done = showKind(2);
  advance(0.5);
  ASSERT_TRUE(ScreenDriver::tap("完成"));
  EXPECT_EQ(calls, std::vector<int>{0});
  ASSERT_EQ(ViewAnimation::records().back().duration, 0.25);
  // 667 is the window's height, so the view leaves downwards; its frame has the final value while
  // it is still in the window.
  EXPECT_EQ(done->frame().y(), 667);
  EXPECT_EQ(done->superview(), window);
  advance(0.25);
  EXPECT_FALSE(done->superview());

  // The bottom button records its click first, then leaves with 1.
  flags->tradePassword = true;
  calls.clear();
  loggerLines.clear();
  auto bound = showKind(0, icbcCard());
  advance(0.5);
  ASSERT_TRUE(ScreenDriver::tap("前往投资"));
  EXPECT_EQ(statistics("IdBankCardToBuyClick").size(), 1u);
  EXPECT_EQ(calls, std::vector<int>{1});
  advance(0.25);
  EXPECT_FALSE(bound->superview());

  // A close during the slide-in: the rest of the bounce does not bring it back.
  calls.clear();
  auto early = showKind(4);
  // 0.3 s falls in the second stage, which runs from 0.25 to 0.35 s, so the last stage is still to
  // come when the view is closed.
  advance(0.3);
  ASSERT_TRUE(ScreenDriver::tapView(early->doneButton));
  advance(1);
  EXPECT_FALSE(early->superview());
  EXPECT_EQ(early->frame().y(), 667);
  EXPECT_EQ(calls, std::vector<int>{0});

  // A logout takes it away and tells nobody.
  calls.clear();
  auto shown = showKind(1);
  advance(0.5);
  platform::NotificationCenter::defaultCenter().post(accountkit::kRQASDidLogoutNotification);
  advance(0.25);
  EXPECT_FALSE(shown->superview());
  EXPECT_FALSE(onScreen());
  EXPECT_TRUE(calls.empty());
  // The local pointer keeps the removed view alive, so a second logout would show up here if the
  // view still reacted with a report.
  platform::NotificationCenter::defaultCenter().post(accountkit::kRQASDidLogoutNotification);
  advance(1);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace qf::cards::test
