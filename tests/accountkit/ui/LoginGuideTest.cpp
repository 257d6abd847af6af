/*
 * Builds the login guide directly, without the login screen, and checks where its parts lie and
 * what its two buttons report. Tapping needs the guide inside the host's laid-out window, so the
 * second test adds it there first.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/login/RQASLoginGuideView.h"
#include "platform/ui/Screen.h"
#include "tests/accountkit/ui/KitScreenFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class LoginGuideTest : public KitScreenFixture {};

TEST_F(LoginGuideTest, ContentIsPlacedForTheScreenItIsMadeFor) {
  auto guide = RQASLoginGuideView::initWithFrame(uikit::Screen::bounds());
  EXPECT_EQ(guide->closeButton->frame(), (uikit::Rect{345, 32, 40, 40}));
  EXPECT_NEAR(guide->contentUpLable->frame().y(), 470, 1e-9);
  // The lower text hangs 20 below the upper one, the button ends 10 above the bottom of a screen
  // 667 high, and both are centred on 375 / 2 = 187.5.
  EXPECT_DOUBLE_EQ(guide->contentDownLable->frame().y(), guide->contentUpLable->frame().maxY() + 20);
  EXPECT_DOUBLE_EQ(guide->loginButton->frame().maxY(), 667 - 10);
  EXPECT_DOUBLE_EQ(guide->loginButton->frame().midX(), 375.0 / 2);
  EXPECT_DOUBLE_EQ(guide->contentUpLable->frame().midX(), 375.0 / 2);
  EXPECT_EQ(guide->loginButton->titleForState(uikit::Normal), "合作方登录");
  EXPECT_EQ(guide->contentUpLable->text(), "刷脸登录，震撼上线");
  EXPECT_EQ(guide->contentDownLable->text(), "谁让我们活在一个看脸的世界");
}

TEST_F(LoginGuideTest, ButtonsReportTheirIndexAndDoNothingWithoutABlock) {
  auto guide = RQASLoginGuideView::initWithFrame(uikit::Screen::bounds());
  host->view()->addSubview(guide);
  window->layoutIfNeeded();
  ASSERT_TRUE(ScreenDriver::tapView(guide->closeButton)) << ScreenDriver::dump();
  ASSERT_TRUE(ScreenDriver::tap("合作方登录"));
  // With no block set, both taps must pass without effect and leave the guide in place.
  EXPECT_FALSE(guide->hidden);
  EXPECT_TRUE(guide->superview());

  std::vector<long> reported;
  guide->buttonClickBlock = [&](long index) { reported.push_back(index); };
  ASSERT_TRUE(ScreenDriver::tapView(guide->closeButton));
  ASSERT_TRUE(ScreenDriver::tap("合作方登录"));
  // The close button reports 0 and the login button 1. Hiding the guide is left to whoever set the
  // block.
  EXPECT_EQ(reported, (std::vector<long>{0, 1}));
  EXPECT_FALSE(guide->hidden) << "the guide never hides itself";
}

}  // namespace
}  // namespace qf::accountkit::ui::test
