/*
 * Checks the third-party login panel: which partners it lists, where it places them, and how it
 * reacts to touches. Each test registers partners first and builds a panel afterwards. The layout
 * test reads the frames of a panel that was never added to a window, for every pairing of screen
 * size and case; the others use showPanel, because a tap or a text search needs the panel on
 * screen. A panel that has closed is not shown again; a fresh one is built.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/login/RQASIntegratedThirdPartyEntranceView.h"
#include "platform/runtime/Device.h"
#include "platform/ui/TouchInjector.h"
#include "tests/accountkit/ui/KitScreenFixture.h"
#include "tests/accountkit/ui/PartnerRegistration.h"

namespace qf::accountkit::ui::test {
namespace {

using Keys = std::vector<std::string>;

class PartnerPanelTest : public KitScreenFixture {
 protected:
  void TearDown() override {
    // The device object is shared by the whole process and the layout test leaves it at 414 wide.
    // Without this reset, a later test that expects a centre of 375 / 2 would depend on the order
    // of the tests.
    platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
    KitScreenFixture::TearDown();
  }
  // A panel shown over the host page, as the login screen shows it.
  std::shared_ptr<RQASIntegratedThirdPartyEntranceView> showPanel() {
    auto panel = RQASIntegratedThirdPartyEntranceView::instanceWithNib();
    panel->setFrame(host->view()->frame());
    host->view()->addSubview(panel);
    // Taps and frame checks go by position, so the new subview has to be laid out before it is
    // returned.
    window->layoutIfNeeded();
    return panel;
  }
  PartnerRegistration partners;
};

TEST_F(PartnerPanelTest, ListsTheRegisteredPartnersOfTheRegionInOneCentredRow) {
  struct Case {
    const char* name;
    const char* region;
    std::set<std::string> registered;
    bool wechatInstalled;
    Keys shown;
    // Gap between neighbouring buttons. It is 0 for a lone partner, where the factor n - 1 cancels
    // it anyway.
    double spacing;
  } cases[] = {
      {"four in CN", "CN", {kThirdLoginSuperID, kThirdLoginQQ, kThirdLoginWechat, kThirdLoginWeibo, kThirdLoginGoogle}, true,
       {kThirdLoginSuperID, kThirdLoginQQ, kThirdLoginWechat, kThirdLoginWeibo}, 35},
      {"WeChat app missing", "CN", {kThirdLoginSuperID, kThirdLoginQQ, kThirdLoginWechat, kThirdLoginWeibo}, false,
       {kThirdLoginSuperID, kThirdLoginQQ, kThirdLoginWeibo}, 50},
      {"two elsewhere", "US", {kThirdLoginFacebook, kThirdLoginGoogle, kThirdLoginQQ}, true,
       {kThirdLoginFacebook, kThirdLoginGoogle}, 90},
      {"one elsewhere, CN keys ignored", "US", {kThirdLoginGoogle, kThirdLoginQQ, kThirdLoginWechat, kThirdLoginSuperID}, true,
       {kThirdLoginGoogle}, 0},
      {"all three elsewhere", "US", {kThirdLoginFacebook, kThirdLoginTwitter, kThirdLoginGoogle}, true,
       {kThirdLoginFacebook, kThirdLoginTwitter, kThirdLoginGoogle}, 50},
  };
  using Size = platform::Device::ScreenSize;
  for (Size size : {Size::Small320x568, Size::Medium375x667, Size::Large414x736}) {
    platform::Device::current().selectScreen(size);
    double w = platform::Device::current().screen.width;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at width " + std::to_string(w));
      // Starts from a fresh manager, so that partners registered for the preceding case cannot
      // show up in this one. Region and keys must be set again after it.
      RQASUserManager::resetShared();
      PartnerRegistration::setRegion(c.region);
      partners.registerKeys(c.registered, c.wechatInstalled);
      auto panel = RQASIntegratedThirdPartyEntranceView::instanceWithNib();
      ASSERT_TRUE(panel);
      EXPECT_EQ(panel->keyArray(), c.shown);
      double n = static_cast<double>(c.shown.size());
      // Margin left on either side of the row of 47-wide buttons. Four buttons with gaps of 35 at
      // width 375 give (375 - 105 - 188) / 2 = 41, so they start at 41, 123, 205 and 287, and the
      // last ends at 334, again 41 from the edge.
      double outer = (w - c.spacing * (n - 1) - 47 * n) / 2;
      for (size_t i = 0; i < c.shown.size(); ++i) {
        auto button = panel->buttonFor(c.shown[i]);
        auto label = panel->labelFor(c.shown[i]);
        ASSERT_TRUE(button && label);
        EXPECT_EQ(button->superview(), panel->mainView);
        EXPECT_DOUBLE_EQ(button->frame().x(), outer + static_cast<double>(i) * (47 + c.spacing));
        EXPECT_DOUBLE_EQ(button->frame().y(), 67);
        EXPECT_DOUBLE_EQ(label->frame().y(), button->frame().maxY() + 8);
        EXPECT_DOUBLE_EQ(label->frame().midX(), button->frame().midX());
      }
      // Partners not listed are not in the panel at all.
      for (const char* key : {kThirdLoginSuperID, kThirdLoginQQ, kThirdLoginWechat, kThirdLoginWeibo,
                              kThirdLoginFacebook, kThirdLoginTwitter, kThirdLoginGoogle}) {
        bool listed = std::find(c.shown.begin(), c.shown.end(), key) != c.shown.end();
        EXPECT_EQ(panel->buttonFor(key) != nullptr, listed) << key;
      }
    }
  }
}

TEST_F(PartnerPanelTest, TheLonePartnerElsewhereShowsItsNameCentred) {
  PartnerRegistration::setRegion("US");
  partners.registerKeys({kThirdLoginGoogle});
  auto panel = showPanel();
  EXPECT_EQ(panel->tipLabel->text(), "请选择登录方式");
  auto label = panel->labelFor(kThirdLoginGoogle);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Google+");
  EXPECT_DOUBLE_EQ(panel->buttonFor(kThirdLoginGoogle)->frame().midX(), 375.0 / 2);
  EXPECT_EQ(ScreenDriver::findByText("Google+").size(), 1u);
}

TEST_F(PartnerPanelTest, APartnerTapRunsTheBlockWhileShownThenRemovesThePanel) {
  partners.registerKeys({kThirdLoginSuperID, kThirdLoginQQ});
  // The second round leaves thirdActionBlock unset: a tap must still remove the panel when there
  // is nothing to call.
  for (bool withBlock : {true, false}) {
    auto panel = showPanel();
    std::vector<std::string> tapped;
    bool shownDuringBlock = false;
    if (withBlock) {
      // The block is stored in the panel, so it takes a raw pointer; a captured shared_ptr would
      // make the panel own itself.
      panel->thirdActionBlock = [&, raw = panel.get()](const std::string& key) {
        tapped.push_back(key);
        shownDuringBlock = raw->superview() != nullptr;
      };
    }
    ASSERT_TRUE(ScreenDriver::tapView(panel->buttonFor(kThirdLoginQQ))) << ScreenDriver::dump();
    EXPECT_FALSE(panel->superview());
    if (withBlock) {
      EXPECT_EQ(tapped, Keys{kThirdLoginQQ});
      EXPECT_TRUE(shownDuringBlock);
    }
  }
}

TEST_F(PartnerPanelTest, TheDimmedAreaAndTheCloseMarkCloseThePanelTheWhitePanelDoesNot) {
  partners.registerKeys({kThirdLoginQQ});
  auto panel = showPanel();
  // Inside the white panel, away from every control.
  ASSERT_TRUE(uikit::TouchInjector::tap(panel->mainView, uikit::Point{5, 60}));
  EXPECT_TRUE(panel->superview());
  ASSERT_TRUE(uikit::TouchInjector::tap(panel, uikit::Point{20, 20}));
  EXPECT_FALSE(panel->superview());

  panel = showPanel();
  ASSERT_TRUE(ScreenDriver::tapView(panel->cancelImageView)) << ScreenDriver::dump();
  EXPECT_FALSE(panel->superview());
}

}  // namespace
}  // namespace qf::accountkit::ui::test
